#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../drawing/image_samples.h"
#include "app/shell/threads.h"
#include "app/shell/window_properties.h"
#include "probe_component.h"
#include "support/test_windows.h"
#include "ui/core/library_fixture.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/image_encoding.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/nine_grid.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

RECT TestWorkArea() { return RECT{0, 0, 1024, 728}; }

class SkinFormTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    SetWorkAreaRoutineForTesting(TestWorkArea);
  }
  void TearDown() override {
    for (SkinForm* each : {&form, &other})
      if (HWND window = each->WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    SetWorkAreaRoutineForTesting(nullptr);
    LibraryTest::TearDown();
  }

  static FormCreateOptions Hidden() {
    FormCreateOptions options;
    options.visible = false;
    return options;
  }
  static FormCreateOptions HiddenTakingDrops() {
    FormCreateOptions options = Hidden();
    options.acceptFiles = true;
    return options;
  }

  SkinForm form;
  SkinForm other;
};

intptr_t Property(HWND window, const wchar_t* name) { return ReadOwnProperty(window, name); }
bool HasProperty(HWND window, const wchar_t* name) { return GetPropW(window, name) != nullptr; }

// ---- Styles and placement ----

TEST(FormWindowStyles, FollowModalVisibleLayeredAndTaskbar) {
  struct Case {
    bool modal;
    bool visible;
    bool layered;
    bool inTaskbar;
    DWORD style;
    DWORD exStyle;
  };
  const Case cases[] = {
      {false, true, true, true, 0x920A0000, 0x000C0000},
      {false, false, true, true, 0x820A0000, 0x000C0000},
      {true, false, true, true, 0x920A0040, 0x000C0000},
      {false, true, true, false, 0x920A0000, WS_EX_LAYERED | WS_EX_TOOLWINDOW},
      {false, true, false, true, 0x920A0000, WS_EX_APPWINDOW},
  };
  for (const Case& c : cases) {
    FormCreateOptions options;
    options.modal = c.modal;
    options.visible = c.visible;
    options.layered = c.layered;
    options.inTaskbar = c.inTaskbar;
    const FormWindowStyles styles = ChooseFormWindowStyles(options);
    EXPECT_EQ(styles.style, c.style) << c.modal << c.visible;
    EXPECT_EQ(styles.exStyle, c.exStyle) << c.layered << c.inTaskbar;
  }
  FormCreateOptions given;
  given.style = WS_POPUP;
  EXPECT_EQ(ChooseFormWindowStyles(given).style, static_cast<DWORD>(WS_POPUP));
}

TEST_F(SkinFormTest, CreatedWindowCarriesTheChosenStylesAndClass) {
  HWND window = form.Create(Hidden());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)) & ~WS_CLIPSIBLINGS, 0x820A0000u);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)) & (WS_EX_LAYERED | WS_EX_APPWINDOW),
            0x000C0000u);
  EXPECT_EQ(form.ClassName(), "toviWindow_" + std::to_string(form.RegistryIndex()));
  EXPECT_TRUE(GetClassLongPtrW(window, GCL_STYLE) & CS_DBLCLKS);
  EXPECT_EQ(RegistryEntryOf(window)->form, &form);
}

TEST_F(SkinFormTest, FormWithoutPositionIsCentredInTheWorkArea) {
  HWND window = form.Create(Hidden());
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 302);
  EXPECT_EQ(rect.top, 214);
  EXPECT_EQ(rect.right - rect.left, 420);
  EXPECT_EQ(rect.bottom - rect.top, 300);
}

TEST(FormPlacement, OwnerCentresAMissingCoordinateOnly) {
  HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 100, 50, 500, 401, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  POINT at = PlaceNewForm(std::nullopt, std::nullopt, 100, 100, owner);
  EXPECT_EQ(at.x, 300);
  EXPECT_EQ(at.y, 200);  // 50 + 150.5 cut toward zero
  at = PlaceNewForm(7, std::nullopt, 100, 100, owner);
  EXPECT_EQ(at.x, 7);
  DestroyWindow(owner);
}

// ---- Arguments and properties ----

TEST_F(SkinFormTest, ArgumentDefaultsAndCaptionFontAfterCreation) {
  ASSERT_NE(form.Create(Hidden()), nullptr);
  EXPECT_EQ(form.CaptionHeight(), -1);
  EXPECT_EQ(form.Frame().kept().alpha, 255);
  EXPECT_EQ(form.GetBackgroundColor(), -1);
  EXPECT_EQ(form.GetBackgroundAlpha(), 255);
  EXPECT_EQ(form.Draggable(), 1);
  const FormCaption::State& caption = form.Caption().state();
  EXPECT_EQ(caption.fontName, LibraryFontName);
  EXPECT_EQ(caption.fontColor, 0xFFFFFFu);
  EXPECT_EQ(caption.fontSize, 13);
  EXPECT_TRUE(caption.glow);
  EXPECT_EQ(caption.glowColor, 0x808080u);
  EXPECT_EQ(form.GetBackgroundCacheDC(), nullptr);  // hidden and never shown: nothing drawn yet

  FormCreateOptions given = Hidden();
  given.captionHeight = 30;
  given.borderAlpha = 100;
  ASSERT_NE(other.Create(given), nullptr);
  EXPECT_EQ(other.CaptionHeight(), 30);
  EXPECT_EQ(other.Frame().kept().alpha, 100);
}

TEST_F(SkinFormTest, PropertyTableFollowsLayeredRoundedAndClip) {
  struct Case {
    bool layered;
    bool rounded;
    bool clip;
    int cornerRadius;
    intptr_t layeredProperty;  // -1: absent
    intptr_t border;           // -1: absent
    intptr_t clipRadius;       // -1: absent
  };
  const Case cases[] = {
      {true, false, false, 0, 1, -1, -1},
      {false, false, false, 0, -1, -1, -1},
      {false, true, false, 0, -1, 1, -1},
      {false, true, true, 9, -1, 1, 5},
      {true, true, true, 9, 1, 1, 9},
  };
  for (const Case& c : cases) {
    SkinForm probe;
    FormCreateOptions options = Hidden();
    options.layered = c.layered;
    options.rounded = c.rounded;
    options.clipToRegion = c.clip;
    options.cornerRadius = c.cornerRadius;
    HWND window = probe.Create(options);
    ASSERT_NE(window, nullptr);
    SCOPED_TRACE(testing::Message() << c.layered << c.rounded << c.clip);
    EXPECT_EQ(Property(window, kRegistryIndexProperty), probe.RegistryIndex());
    EXPECT_EQ(Property(window, kCreatedByFormProperty), 1);
    EXPECT_TRUE(HasProperty(window, kFormProcedureProperty));
    EXPECT_TRUE(HasProperty(window, kFormCursorProperty));
    EXPECT_EQ(HasProperty(window, kLayeredFormProperty) ? Property(window, kLayeredFormProperty) : -1,
              c.layeredProperty);
    EXPECT_EQ(HasProperty(window, kSkinBorderProperty) ? Property(window, kSkinBorderProperty) : -1, c.border);
    EXPECT_EQ(HasProperty(window, kClipRadiusProperty) ? Property(window, kClipRadiusProperty) : -1,
              c.clipRadius);
    EXPECT_EQ(probe.BorderWidth(), c.rounded ? 2 : 0);
    DestroyWindow(window);
  }
}

TEST_F(SkinFormTest, SecondCreateOnALiveFormReturnsZeroAndAfterDestructionMakesANewWindow) {
  HWND first = form.Create(Hidden());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(form.Create(Hidden()), nullptr);
  EXPECT_EQ(form.WindowHandle(), first);

  DestroyWindow(first);
  EXPECT_EQ(form.WindowHandle(), nullptr);
  HWND second = form.Create(Hidden());
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(form.ClassName(), "toviWindow_" + std::to_string(form.RegistryIndex()));
}

TEST_F(SkinFormTest, RefusedWindowGivesBackItsEntryAndClass) {
  FormCreateOptions options = Hidden();
  options.createHandler = [](const EventArgs&) -> intptr_t { return 0; };
  // A style the system refuses for a top-level window without a parent.
  options.style = WS_CHILD;
  EXPECT_EQ(form.Create(options), nullptr);
  EXPECT_EQ(FindFreeRegistryEntry(), 1);
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), L"toviWindow_1", &info));
}

TEST_F(SkinFormTest, BoundFormStandsAtItsOffsetFromALibraryOwner) {
  FormCreateOptions ownerOptions = Hidden();
  ownerOptions.x = 100;
  ownerOptions.y = 80;
  HWND owner = other.Create(ownerOptions);
  FormCreateOptions options = Hidden();
  options.owner = owner;
  options.boundToOwner = true;
  options.x = 10;
  options.y = 20;
  options.width = 50;
  options.height = 40;
  HWND window = form.Create(options);
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 110);
  EXPECT_EQ(rect.top, 100);
  const BoundWindow& item = RegistryEntryOf(owner)->boundWindows.at(0);
  EXPECT_EQ(item.window, window);
  EXPECT_EQ(item.xOffset, 10);
  EXPECT_EQ(item.yOffset, 20);
}

// ---- Window procedure ----

TEST_F(SkinFormTest, SystemCloseIsIgnoredUntilCloseIsRequested) {
  HWND window = form.Create(Hidden());
  EXPECT_EQ(SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0), 1);
  EXPECT_TRUE(IsWindow(window));
  int closed = 0;
  form.SetClosedHandler([&](const EventArgs&) -> intptr_t { return ++closed; });
  form.Close();
  EXPECT_TRUE(test::PumpUntil([&] { return !IsWindow(window); }, 2000));
  EXPECT_EQ(closed, 1);
}

TEST_F(SkinFormTest, ClosingRoutineMustAnswerOne) {
  HWND window = form.Create(Hidden());
  form.SetClosingHandler([](const EventArgs&) -> intptr_t { return 2; });
  EXPECT_EQ(SendMessageW(window, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(SkinFormTest, SystemCommandsAreComparedWhole) {
  HWND window = form.Create(Hidden());
  SendMessageW(window, WM_SYSCOMMAND, 0xF032, 0);  // SC_MAXIMIZE with a hit-test code
  EXPECT_FALSE(form.IsMaximized());
  SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(form.IsMaximized());
  SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(form.IsMinimized());
  SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(form.IsMinimized());
  EXPECT_TRUE(form.IsMaximized());  // back to the state it left
}

TEST_F(SkinFormTest, FixedAnswers) {
  HWND window = form.Create(Hidden());
  EXPECT_EQ(SendMessageW(window, WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ(SendMessageW(window, WM_PAINT, 0, 0), 0);
  // A block that holds no list is no drop: answered 0 and left to its owner.
  HGLOBAL drop = GlobalAlloc(GHND, sizeof(DROPFILES) + 4);
  EXPECT_EQ(SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0), 0);
  EXPECT_NE(GlobalSize(drop), 0u);
  GlobalFree(drop);
  EXPECT_EQ(SendMessageW(window, private_message::kGetBackgroundAlpha, 0, 0), 255);
  EXPECT_EQ(SendMessageW(window, private_message::kBackgroundChanged, 0, 0), 0);
}

TEST_F(SkinFormTest, AddressMessagesReachTheFormOnlyInProcess) {
  HWND window = form.Create(Hidden());
  EXPECT_EQ(SendToFormProcedure(window, private_message::kGetInstancePointer), reinterpret_cast<intptr_t>(&form));
  EXPECT_EQ(SendMessageW(window, private_message::kGetInstancePointer, 0, 0), 0);
  const char text[] = "用户";
  SendToFormProcedure(window, private_message::kSetUserText, reinterpret_cast<WPARAM>(text));
  EXPECT_STREQ(reinterpret_cast<const char*>(SendToFormProcedure(window, private_message::kGetUserText)), "用户");
  EXPECT_EQ(SendMessageW(window, private_message::kGetUserText, 0, 0), 0);
}

TEST_F(SkinFormTest, HookPhasesRunBeforeAndAfterTheFormsOwnHandling) {
  for (int phase : {0, 1}) {
    SkinForm probe;
    std::vector<std::string> order;
    probe.SetMessageHook([&](const EventArgs& args) -> intptr_t {
      if (args[2] == WM_CREATE) order.push_back("hook");
      if (args[2] == WM_ERASEBKGND) order.push_back("erase");
      if (args[2] == WM_SYSCOMMAND) order.push_back("command");
      return 0;
    }, phase);
    FormCreateOptions options = Hidden();
    options.createHandler = [&](const EventArgs&) -> intptr_t {
      order.push_back("create");
      return 0;
    };
    HWND window = probe.Create(options);
    SendMessageW(window, WM_ERASEBKGND, 0, 0);     // answered: no phase 1
    SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);  // no phase 1 either
    const std::vector<std::string> expected = phase == 0
                                                  ? std::vector<std::string>{"hook", "create", "erase", "command"}
                                                  : std::vector<std::string>{"create", "hook"};
    EXPECT_EQ(order, expected) << "phase " << phase;
    DestroyWindow(window);
  }
}

TEST_F(SkinFormTest, KeysCarryKeyFlagsAndTabMovesFocusOnKeyUp) {
  HWND window = form.Create(Hidden());
  std::vector<EventArgs> downs, ups;
  form.SetKeyDownHandler([&](const EventArgs& args) -> intptr_t { return downs.push_back(args), 1; });
  form.SetKeyUpHandler([&](const EventArgs& args) -> intptr_t { return ups.push_back(args), 0; });

  BYTE keys[256]{};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_SHIFT] = 0x80;
  keys[VK_MENU] = 0;
  SetKeyboardState(keys);
  SendMessageW(window, WM_KEYDOWN, 'A', 0);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0][0], reinterpret_cast<intptr_t>(window));
  EXPECT_EQ(downs[0][1], 'A');
  EXPECT_EQ(downs[0][2], kKeyCtrl | kKeyShift);

  // A component the Tab key can move the focus to.
  test::ProbeComponent component;
  ASSERT_EQ(component.Add(window, {10, 10, 20, 20}), 1);
  component.record().focusable = true;
  // The key-up routine answers 0: consumed, so no Tab handling.
  EXPECT_EQ(SendMessageW(window, WM_KEYUP, VK_TAB, 0), 0);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0][1], VK_TAB);
  EXPECT_EQ(form.GetFocusedComponent(), 0);

  // A key-up whose key went down elsewhere raises nothing, and Tab still moves the focus.
  SendMessageW(window, WM_KEYUP, VK_TAB, 0);
  EXPECT_EQ(ups.size(), 1u);
  EXPECT_EQ(form.GetFocusedComponent(), 1);
  keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  DestroyWindow(window);
}

// A form of the program that answers some messages itself, as the main window will.
class OwnHandlingForm : public SkinForm {
 public:
  std::vector<UINT> seen;

 protected:
  FormAnswer OnFormMessage(const FormMessage& m) override {
    if (m.message >= WM_APP) seen.push_back(m.message);
    if (m.message == WM_APP + 3) return 33;
    if (m.message == WM_ERASEBKGND) return 7;  // the form's own row answers 1
    if (m.message == WM_KEYDOWN && m.wParam == 'B') return 0;
    return std::nullopt;
  }
};

TEST_F(SkinFormTest, ADerivedFormHandlesItsOwnMessagesBeforeTheFormsTable) {
  OwnHandlingForm probe;
  std::vector<UINT> after;
  HWND window = probe.Create(Hidden());
  ASSERT_NE(window, nullptr);
  probe.SetMessageHook([&](const EventArgs& args) -> intptr_t {
    after.push_back(static_cast<UINT>(args[2]));
    return 0;
  }, 1);
  std::vector<intptr_t> keys;
  probe.SetKeyDownHandler([&](const EventArgs& args) -> intptr_t { return keys.push_back(args[1]), 1; });

  EXPECT_EQ(SendMessageW(window, WM_APP + 3, 0, 0), 33);
  EXPECT_EQ(SendMessageW(window, WM_ERASEBKGND, 0, 0), 7) << "answered before the form's own row";
  SendMessageW(window, WM_KEYDOWN, 'B', 0);
  SendMessageW(window, WM_KEYDOWN, 'C', 0);
  EXPECT_EQ(keys, std::vector<intptr_t>{'C'}) << "what the derived form leaves goes on to the form";
  EXPECT_EQ(SendMessageW(window, WM_APP + 4, 0, 0), 0);
  EXPECT_EQ(probe.seen, (std::vector<UINT>{WM_APP + 3, WM_APP + 4}));
  EXPECT_EQ(std::count(after.begin(), after.end(), static_cast<UINT>(WM_APP + 3)), 0) << "an answer ends the message";
  EXPECT_EQ(std::count(after.begin(), after.end(), static_cast<UINT>(WM_APP + 4)), 1);
  DestroyWindow(window);
}

// A drop block as the shell hands it over: the header, then wide names, then an empty one.
HGLOBAL MakeDrop(const std::vector<std::wstring>& names) {
  std::size_t bytes = sizeof(DROPFILES) + sizeof(wchar_t);
  for (const std::wstring& name : names) bytes += (name.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GHND, bytes);
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(header) + sizeof(DROPFILES));
  for (const std::wstring& name : names) {
    std::memcpy(text, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    text += name.size() + 1;
  }
  GlobalUnlock(block);
  return block;
}

TEST_F(SkinFormTest, DroppedFilesArriveInOrderAsProgramText) {
  HWND window = form.Create(HiddenTakingDrops());
  std::vector<std::string> names;
  form.SetFileDropHandler([&](HWND from, const std::string& name, int hot) {
    EXPECT_EQ(from, window);
    EXPECT_EQ(hot, 0);
    names.push_back(name);
  });
  // The Thai name has no code page 936 form and is skipped.
  HGLOBAL drop = MakeDrop({L"C:\\a.mp3", L"C:\\\u94C3\u58F0.mp3", L"C:\\\u0E01.mp3",
                           L"C:\\" + std::wstring(300, L'x') + L".mp3"});
  EXPECT_EQ(SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0), 563);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "C:\\a.mp3");
  EXPECT_EQ(names[1], "C:\\铃声.mp3");
  EXPECT_EQ(names[2], "C:\\" + std::string(300, 'x') + ".mp3");
}

TEST_F(SkinFormTest, DropIsReleasedWithoutARoutine) {
  HWND window = form.Create(HiddenTakingDrops());
  HGLOBAL drop = MakeDrop({L"C:\\a.mp3"});
  SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  EXPECT_EQ(GlobalSize(drop), 0u);  // DragFinish freed it
}

std::vector<std::pair<HWND, UINT>> filterCalls;
BOOL WINAPI RecordFilter(HWND window, UINT message, DWORD, void*) {
  filterCalls.emplace_back(window, message);
  return TRUE;
}

TEST_F(SkinFormTest, FileDropsAreAllowedOnTheAcceptingWindowOnly) {
  filterCalls.clear();
  SetMessageFilterRoutineForTesting(RecordFilter);
  FormCreateOptions options = Hidden();
  options.acceptFiles = true;
  HWND window = form.Create(options);
  SetMessageFilterRoutineForTesting(nullptr);
  EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  const std::vector<std::pair<HWND, UINT>> expected{{window, WM_DROPFILES}, {window, 0x49}};
  EXPECT_EQ(filterCalls, expected);
}

TEST_F(SkinFormTest, ModalFormDisablesTheOthersAndAnyEndReenablesThem) {
  FormCreateOptions ownerOptions = Hidden();
  HWND others = other.Create(ownerOptions);
  ASSERT_TRUE(IsWindowEnabled(others));

  bool otherEnabledDuringRun = true;
  bool strayNullSeen = false;
  HWND modalWindow = nullptr;
  form.SetMessageHook([&](const EventArgs& args) -> intptr_t {
    const auto window = reinterpret_cast<HWND>(args[0]);
    if (args[2] == WM_APP) {
      otherEnabledDuringRun = IsWindowEnabled(others);
      // A WM_NULL for another window does not end the run...
      PostMessageW(others, WM_NULL, 0, 0);
      PostMessageW(window, WM_APP + 1, 0, 0);
    } else if (args[2] == WM_APP + 1) {
      strayNullSeen = true;
      // ...one for the form does: its close is asked for.
      PostMessageW(window, WM_NULL, 0, 0);
    }
    return 0;
  }, 0);
  FormCreateOptions options = Hidden();
  options.modal = true;
  options.createHandler = [&](const EventArgs& args) -> intptr_t {
    modalWindow = reinterpret_cast<HWND>(args[0]);
    PostMessageW(modalWindow, WM_APP, 0, 0);
    return 0;
  };
  HWND window = form.Create(options);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window, modalWindow);
  EXPECT_FALSE(otherEnabledDuringRun);
  EXPECT_TRUE(strayNullSeen);
  EXPECT_FALSE(IsWindowEnabled(others));
  EXPECT_TRUE(IsWindowEnabled(window));
  test::PumpMessagesFor(50);  // the posted close command: ignored, no close was requested
  EXPECT_TRUE(IsWindow(window));
  DestroyWindow(window);
  EXPECT_TRUE(IsWindowEnabled(others));
}

TEST_F(SkinFormTest, QuitInsideTheModalRunIsPostedAgain) {
  FormCreateOptions options = Hidden();
  options.modal = true;
  options.createHandler = [](const EventArgs&) -> intptr_t {
    PostQuitMessage(7);
    return 0;
  };
  HWND window = form.Create(options);
  ASSERT_NE(window, nullptr);
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

// ---- Image helpers ----

std::vector<uint8_t> GuidedPng() {
  return test::MakePng(12, 10, [](int x, int y) -> uint32_t {
    if (y == 1 && x == 5) return kGuideColour;
    return 0xFF336699;
  });
}

ByteSet Reencoded(const ByteSet& png, std::string_view format) {
  StreamImage image;
  image.LoadFromBytes(png);
  return EncodeImage(image.GetImage(), format);
}

TEST_F(SkinFormTest, NineGridGuidesCountOnlyInSmallPngs) {
  const ByteSet guided = GuidedPng();
  EXPECT_TRUE(HasNineGridGuides(guided));
  EXPECT_FALSE(HasNineGridGuides(test::MakePng(12, 10, [](int, int) -> uint32_t { return 0xFF336699; })));
  const ByteSet jpeg = Reencoded(guided, "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}");
  ASSERT_FALSE(jpeg.empty());
  EXPECT_FALSE(HasNineGridGuides(jpeg));
  ByteSet padded = guided;
  padded.resize(1024000, 0);
  EXPECT_TRUE(HasNineGridGuides(padded));
  padded.push_back(0);
  EXPECT_FALSE(HasNineGridGuides(padded));
}

TEST_F(SkinFormTest, PlainPictureOfANonLayeredFormFadesIntoItsSampledColour) {
  const ByteSet uniform = test::MakePng(40, 20, [](int, int) -> uint32_t { return 0xFF204080; });
  ByteSet copy = uniform;
  EXPECT_EQ(SampleImageColor(copy), RGB(0x20, 0x40, 0x80));
  const ByteSet plain = test::MakePng(40, 20, [](int x, int) -> uint32_t { return x < 20 ? 0xFF204080 : 0xFFC0C0C0; });

  FormCreateOptions options = Hidden();
  options.layered = false;
  options.backgroundImage = plain;
  options.imageMode = 1;
  ASSERT_NE(form.Create(options), nullptr);
  copy = plain;
  EXPECT_EQ(static_cast<COLORREF>(form.GetBackgroundColor()), SampleImageColor(copy));
  EXPECT_EQ(form.GetBackgroundAlpha(), 255);
  EXPECT_NE(form.GetBackgroundImageBytes(), plain);

  options.layered = true;
  ASSERT_NE(other.Create(options), nullptr);
  EXPECT_EQ(other.GetBackgroundImageBytes(), plain);
}

TEST_F(SkinFormTest, FeatheredEdgesTurnIntoTheColour) {
  ByteSet image = test::MakePng(20, 20, [](int, int) -> uint32_t { return 0xFFFFFFFF; });
  const ByteSet feathered = FeatherImageEdges(image, 5, RGB(255, 0, 0));
  StreamImage decoded;
  ASSERT_EQ(decoded.LoadFromBytes(feathered), Gdiplus::Ok);
  auto* bitmap = static_cast<Gdiplus::GpBitmap*>(decoded.GetImage());
  Gdiplus::ARGB inside = 0, corner = 0;
  Gdiplus::DllExports::GdipBitmapGetPixel(bitmap, 2, 2, &inside);
  Gdiplus::DllExports::GdipBitmapGetPixel(bitmap, 19, 19, &corner);
  EXPECT_EQ(inside, 0xFFFFFFFFu);
  EXPECT_GT((corner >> 16) & 0xFF, corner & 0xFF);  // reddened
}

TEST(DefaultIcons, ComeFromTheProgramsIconGroup) {
  HICON small = nullptr, big = nullptr;
  LoadDefaultIcons(small, big);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(big, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(big, &info));
  BITMAP bitmap{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  EXPECT_EQ(bitmap.bmWidth, 32);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(small);
  DestroyIcon(big);
}

}  // namespace
