// A form with every control kind built so far, stormed by another process with random sent
// and posted messages. A short run is one of the tests; a long one is run by hand:
//
//   ui_storm_tests.exe --messages 150000 [--seed N]
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/builtin_resources.h"
#include "app/shell/threads.h"
#include "../forms/first_show.h"
#include "app/shell/window_properties.h"
#include "resource_ids.h"
#include "support/address_space.h"
#include "support/child_process.h"
#include "support/pixels.h"
#include "support/test_windows.h"
#include "ui/controls/button.h"
#include "ui/controls/button_bar.h"
#include "ui/controls/label.h"
#include "ui/controls/link_label.h"
#include "ui/core/library_fixture.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/image_samples.h"
#include "ui/drawing/memory_dc.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"
#include "ui/menus_pictures/picture_box.h"
#include "ui/menus_pictures/shape.h"
#include "ui/textbox/text_box.h"
#include "ui/value_controls/check_box.h"
#include "ui/value_controls/color_picker.h"
#include "ui/value_controls/progress_bar.h"
#include "ui/value_controls/scroll_bar.h"
#include "ui/value_controls/slider.h"
#include "ui/value_controls/spin_button.h"

namespace {

long g_messages = 20000;
unsigned long g_seed = 27;

// As the sender writes them.
struct Reply {
  uint32_t message;
  uint32_t posted;
  uint64_t wParam;
  uint64_t lParam;
  uint64_t answer;
};

struct Objects {
  DWORD gdi = 0, user = 0;  // 0 where the platform does not count them
  int memoryDcs = 0;
  SIZE_T privateBytes = 0;
};

Objects CountObjects() {
  Objects objects;
  objects.gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  objects.user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  objects.memoryDcs = LiveMemoryDcCount();
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) objects.privateBytes = memory.PagefileUsage;
  return objects;
}

// True when the value is the address of committed memory of this process. A live window or GDI
// handle is no address, nor is a point of the screen packed as two 16-bit halves (the position
// queries' answers), though either may fall in the pages the platform commits below 4 GB.
bool IsOwnAddress(uint64_t value) {
  if (value < 0x10000) return false;
  const auto handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
  if (IsWindow(static_cast<HWND>(handle)) || GetObjectType(static_cast<HGDIOBJ>(handle)) != 0) return false;
  const int x = LOWORD(value), y = HIWORD(value);
  if (value <= 0xFFFFFFFFu && x < GetSystemMetrics(SM_CXVIRTUALSCREEN) && y < GetSystemMetrics(SM_CYVIRTUALSCREEN))
    return false;
  MEMORY_BASIC_INFORMATION info{};
  if (!VirtualQuery(reinterpret_cast<const void*>(static_cast<uintptr_t>(value)), &info, sizeof info)) return false;
  return info.State == MEM_COMMIT;
}

// Pixels of the rectangle that differ from the background colour.
int DrawnPixels(const test::PixelBuffer& picture, const RECT& r, uint32_t background) {
  int drawn = 0;
  for (int y = std::max(0L, r.top); y < std::min<long>(picture.height, r.bottom); ++y)
    for (int x = std::max(0L, r.left); x < std::min<long>(picture.width, r.right); ++x)
      if (picture.RgbAt(x, y) != background) ++drawn;
  return drawn;
}

class StormTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    CaptionButtonsImage0 = LoadBuiltinResource(IDR_CAPTION_BUTTONS_IMAGE0);
    CaptionButtonsImage1 = LoadBuiltinResource(IDR_CAPTION_BUTTONS_IMAGE1);
    ArrowDownImage = LoadBuiltinResource(IDR_ARROW_DOWN_IMAGE);
    ArrowRightImage = LoadBuiltinResource(IDR_ARROW_RIGHT_IMAGE);
    ScrollArrowImage = LoadBuiltinResource(IDR_SCROLL_ARROW_IMAGE);
    CheckMarkStripImage = LoadBuiltinResource(IDR_CHECK_MARK_STRIP_IMAGE);
    CheckTickImage = LoadBuiltinResource(IDR_CHECK_TICK_IMAGE);
  }
  void TearDown() override {
    if (window && IsWindow(window)) DestroyWindow(window);
    button.reset();
    label.reset();
    link.reset();
    bar.reset();
    scroll.reset();
    spin.reset();
    text.reset();
    check.reset();
    toggle.reset();
    shape.reset();
    picture.reset();
    progress.reset();
    form.reset();
    CaptionButtonsImage0.clear();
    CaptionButtonsImage1.clear();
    LibraryTest::TearDown();
  }

  // The form and one of each control, each with the rectangle it draws in.
  void BuildForm() {
    form = std::make_unique<SkinForm>();
    FormCreateOptions options;
    options.visible = false;
    options.layered = true;
    options.x = 40;
    options.y = 30;
    options.width = kWidth;
    options.height = kHeight;
    options.backgroundColor = kBackground;
    options.title = "风暴";
    options.captionHeight = 30;
    options.captionButtons = kCaptionClose | kCaptionMaximize | kCaptionMinimize | kCaptionMenu | kCaptionSkin;
    options.acceptFiles = true;
    window = form->Create(options);
    ASSERT_TRUE(window);
    ASSERT_TRUE(test::ShowUntilFirstPaint(*form));
    // Nothing a message does closes it, minimises or maximises it, or opens a link.
    auto refuse = [](const EventArgs&) -> intptr_t { return 0; };
    form->SetClosingHandler(refuse);
    form->SetCaptionButtonHandlers(refuse, refuse, refuse, refuse, refuse);

    button = std::make_unique<Button>();
    ASSERT_GE(button->CreateStyled(window, {.place = {.x = 20, .y = 50, .width = 90, .height = 30}, .caption = "按钮",
                                            .tip = "提示"}),
              1);
    rects.push_back({"button", {20, 50, 110, 80}});
    label = std::make_unique<Label>();
    ASSERT_GE(label->Create(window, {.place = {.x = 130, .y = 50, .width = 100, .height = 30}, .caption = "标签文字",
                                     .backColor = static_cast<int32_t>(RGB(200, 200, 40)), .backAlpha = 255}),
              1);
    rects.push_back({"label", {130, 50, 230, 80}});
    link = std::make_unique<LinkLabel>();
    ASSERT_GE(link->Create(window, {.place = {.x = 20, .y = 100, .width = 120, .height = 25}, .caption = "链接",
                                    .target = "https://example.invalid/", .frame = true,
                                    .frameColor = RGB(255, 255, 255)}),
              1);
    link->SetLinkClickHandler(refuse);
    rects.push_back({"link label", {20, 100, 140, 125}});
    ImageStrip strip;
    for (const uint32_t colour : {0xFFE04040u, 0xFF40E040u, 0xFF4040E0u}) strip.AddImage(test::MakeSolidPng(24, 24, colour));
    bar = std::make_unique<ButtonBar>();
    ASSERT_GE(bar->Create(window, strip, {.place = {.x = 160, .y = 100, .width = 90, .height = 24}, .spacing = 4}), 1);
    for (int image = 1; image <= 3; ++image)
      bar->AddButton({.normalImage = image, .tip = "按钮" + std::to_string(image)});
    rects.push_back({"button bar", {160, 100, 236, 124}});
    scroll = std::make_unique<ScrollBar>();
    ASSERT_GE(scroll->Create(window, {.place = {.x = 330, .y = 50, .height = 160}, .position = 40,
                                      .baseColor = RGB(0, 120, 215)}),
              1);
    rects.push_back({"scroll bar", {330, 50, 344, 210}});
    spin = std::make_unique<SpinButton>();
    ASSERT_GE(spin->Create(window, {.place = {.x = 20, .y = 150, .width = 60, .height = 25}}), 1);
    rects.push_back({"spin button", {20, 150, 80, 175}});
    text = std::make_unique<TextBox>();
    ASSERT_GE(text->Create(window, {.place = {.x = 120, .y = 145, .width = 180, .height = 60},
                                    .text = "文本框\r\n第二行"}), 1);
    rects.push_back({"text box", {120, 145, 300, 205}});
    check = std::make_unique<CheckBox>();
    ASSERT_GE(check->Create(window, {.place = {.x = 20, .y = 215, .width = 90, .height = 25},
                                     .caption = "选项",
                                     .checked = true}),
              1);
    rects.push_back({"check box", {20, 215, 110, 240}});
    toggle = std::make_unique<CheckBox>();
    ASSERT_GE(toggle->CreateSwitch(window, {.place = {.x = 130, .y = 220}}), 1);
    rects.push_back({"switch", {130, 220, 195, 246}});
    shape = std::make_unique<Shape>();
    ASSERT_GE(shape->Create(window, {.place = {.x = 370,
                                               .y = 50,
                                               .width = 70,
                                               .height = 60}, .borderColor = RGB(255, 255, 255),
                                     .penWidth = 2, .fillColor = RGB(200, 100, 0), .fillAlpha = 255}),
              1);
    rects.push_back({"shape", {370, 50, 440, 110}});
    picture = std::make_unique<PictureBox>();
    ASSERT_GE(picture->Create(window, {.place = {.x = 370, .y = 130, .width = 60, .height = 60},
                                       .image = test::MakeSolidPng(60, 60, 0xFF30C0C0)}),
              1);
    rects.push_back({"picture", {370, 130, 430, 190}});
    progress = std::make_unique<ProgressBar>();
    ASSERT_GE(progress->Create(window, {.place = {.x = 250, .y = 240, .width = 190, .height = 16}, .position = 60,
                                        .trackAlpha = 255, .barAlpha = 255}),
              1);
    rects.push_back({"progress bar", {250, 240, 440, 256}});
    slider = std::make_unique<Slider>();
    ASSERT_GE(slider->Create(window, {.place = {.x = 250, .y = 215, .width = 100}, .position = 5}), 1);
    rects.push_back({"slider", {235, 215, 365, 231}});
    picker = std::make_unique<ColorPicker>();
    ASSERT_GE(picker->Create(window, {.place = {.x = 245, .y = 100}, .color = RGB(245, 132, 83)}), 1);
    // A forged click must not start the colour dialog's own modal loop.
    picker->OpenOnClick(false);
    rects.push_back({"colour picker", {245, 100, 325, 125}});
    rects.push_back({"caption buttons", form->GetCaptionButtonBarRect()});
    // Marked shown after its caption buttons were made: they draw with the form's next redraw,
    // as at a real first show.
    form->Refresh(true);
  }

  test::PixelBuffer Compose() {
    const MemoryDc composed = ComposeWindowImage(window);
    if (!composed) return {};
    GdiFlush();
    return test::ReadDibPixels(composed.Bitmap());
  }

  static constexpr int kWidth = 460, kHeight = 280;
  static constexpr COLORREF kBackground = RGB(20, 30, 60);
  std::unique_ptr<SkinForm> form;
  HWND window = nullptr;
  std::unique_ptr<Button> button;
  std::unique_ptr<Label> label;
  std::unique_ptr<LinkLabel> link;
  std::unique_ptr<ButtonBar> bar;
  std::unique_ptr<ScrollBar> scroll;
  std::unique_ptr<SpinButton> spin;
  std::unique_ptr<TextBox> text;
  std::unique_ptr<CheckBox> check;
  std::unique_ptr<CheckBox> toggle;
  std::unique_ptr<Shape> shape;
  std::unique_ptr<PictureBox> picture;
  std::unique_ptr<ProgressBar> progress;
  std::unique_ptr<Slider> slider;
  std::unique_ptr<ColorPicker> picker;
  struct Placed {
    const char* name;
    RECT rect;
  };
  std::vector<Placed> rects;
};

TEST_F(StormTest, AFormUnderAStormFromAnotherProcessStillAnswersDrawsAndHandsOutNoAddress) {
  BuildForm();
  ASSERT_TRUE(window);
  const uint32_t background = 0xFFFFFF & ((GetRValue(kBackground) << 16) | (GetGValue(kBackground) << 8) |
                                           GetBValue(kBackground));
  const test::PixelBuffer before = Compose();
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(before.RgbAt(kWidth / 2, kHeight - 10), background);
  for (const Placed& placed : rects)
    ASSERT_GT(DrawnPixels(before, placed.rect, background), 20) << placed.name << " is drawn before the storm";
  const Objects start = CountObjects();

  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring replyFile = std::wstring(folder) + L"storm_replies_" + std::to_wstring(GetCurrentProcessId());
  wchar_t handle[32];
  std::swprintf(handle, 32, L"%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
  const std::wstring arguments = std::wstring(handle) + L" " + std::to_wstring(g_messages) + L" " +
                                 std::to_wstring(g_seed) + L" \"" + replyFile + L"\"";
  test::ChildProcess sender;
  const DWORD started = GetTickCount();
  ASSERT_TRUE(sender.Start(test::SiblingExePath(L"storm_sender.exe"), arguments));
  // The form's thread takes every message through the program's own pump meanwhile.
  const DWORD limit = static_cast<DWORD>(60000 + g_messages * 20);
  const HANDLE process = sender.ProcessHandle();
  while (sender.Running() && GetTickCount() - started < limit) {
    MsgWaitForMultipleObjects(1, &process, FALSE, 50, QS_ALLINPUT);
    DispatchPendingMessages();
    sender.Output();  // keeps its pipe from filling
  }
  ASSERT_TRUE(sender.Wait(5000)) << "the storm did not end in time";
  const DWORD elapsed = GetTickCount() - started;
  DispatchPendingMessages();
  EXPECT_EQ(sender.ExitCode(), 0u) << sender.Output();
  std::printf("storm: %ld messages (seed %lu) in %lu ms; %s", g_messages, g_seed, elapsed, sender.Output().c_str());

  // It answers another thread, and is still bound to its entry.
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(RegistryEntryOf(window) ? RegistryEntryOf(window)->window : nullptr, window);
  std::atomic<bool> answered{false}, done{false};
  std::thread other([&] {
    DWORD_PTR result = 0;
    answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
    done = true;
  });
  const bool ended = test::PumpUntil([&] { return done.load(); }, 10000);
  other.join();
  ASSERT_TRUE(ended) << "the other thread's message was not answered";
  EXPECT_TRUE(answered);

  // Back to its place and size, it still draws every control.
  if (IsIconic(window) || IsZoomed(window)) ShowWindow(window, SW_RESTORE);
  ShowWindow(window, SW_HIDE);
  SetWindowPos(window, nullptr, 40, 30, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  DispatchPendingMessages();
  form->Redraw(false, true);
  const test::PixelBuffer after = Compose();
  ASSERT_EQ(after.width, kWidth);
  ASSERT_EQ(after.height, kHeight);
  test::SaveScreenshot(after, "storm_after");
  for (const Placed& placed : rects)
    EXPECT_GT(DrawnPixels(after, placed.rect, background), 20) << placed.name << " is drawn after the storm";

  // Objects: none grown out of proportion.
  const Objects end = CountObjects();
  std::printf("objects: GDI %lu -> %lu, USER %lu -> %lu, memory DCs %d -> %d, private bytes %zu -> %zu\n",
              start.gdi, end.gdi, start.user, end.user, start.memoryDcs, end.memoryDcs,
              static_cast<size_t>(start.privateBytes), static_cast<size_t>(end.privateBytes));
  EXPECT_LE(end.gdi, start.gdi + 100);
  EXPECT_LE(end.user, start.user + 50);
  EXPECT_LE(end.memoryDcs, start.memoryDcs + 8);
  EXPECT_LE(end.privateBytes, start.privateBytes + 256u * 1024 * 1024);

  // No answer handed out an address of this process.
  std::FILE* file = _wfopen(replyFile.c_str(), L"rb");
  ASSERT_TRUE(file);
  Reply reply{};
  long replies = 0, addresses = 0;
  std::string found;
  while (std::fread(&reply, sizeof reply, 1, file) == 1) {
    ++replies;
    if (!IsOwnAddress(reply.answer)) continue;
    if (++addresses <= 10) {
      char line[128];
      std::snprintf(line, sizeof line, "message 0x%X (%llx, %llx) answered %llx\n", reply.message,
                    static_cast<unsigned long long>(reply.wParam), static_cast<unsigned long long>(reply.lParam),
                    static_cast<unsigned long long>(reply.answer));
      found += line;
    }
  }
  std::fclose(file);
  DeleteFileW(replyFile.c_str());
  EXPECT_GT(replies, g_messages / 3);
  EXPECT_EQ(addresses, 0) << found;
}

}  // namespace

int main(int argc, char** argv) {
  test::ReserveAddressSpaceBelow4Gb();
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--messages") == 0) g_messages = std::atol(argv[i + 1]);
    if (std::strcmp(argv[i], "--seed") == 0) g_seed = std::strtoul(argv[i + 1], nullptr, 10);
  }
  return RUN_ALL_TESTS();
}
