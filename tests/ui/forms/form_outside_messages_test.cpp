// Messages another process can send or post to a form with structures, handles or sizes in
// them: they change nothing unless what they carry holds.

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "first_show.h"
#include "app/shell/threads.h"
#include "app/shell/window_properties.h"
#include "support/test_windows.h"
#include "ui/core/library_fixture.h"
#include "ui/drawing/image_samples.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr int kWidth = 300, kHeight = 200;

enum class Sender { ThisThread, OtherThread, Posted };
const char* NameOf(Sender sender) {
  return sender == Sender::ThisThread ? "this thread" : sender == Sender::OtherThread ? "another thread" : "posted";
}

// Delivers a message as the sender would; another thread stands for another process, whose
// messages arrive the same way. Posted ones go through the program's own pump.
void Deliver(Sender sender, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (sender) {
    case Sender::ThisThread:
      SendMessageW(window, message, wParam, lParam);
      break;
    case Sender::OtherThread: {
      std::atomic<bool> done{false};
      std::thread other([&] {
        SendMessageW(window, message, wParam, lParam);
        done = true;
      });
      test::PumpUntil([&] { return done.load(); }, 5000);
      other.join();
      break;
    }
    case Sender::Posted:
      PostMessageW(window, message, wParam, lParam);
      break;
  }
  DispatchPendingMessages();
}

class FormOutsideMessages : public test::LibraryTest {
 protected:
  void TearDown() override {
    if (window && IsWindow(window)) DestroyWindow(window);
    LibraryTest::TearDown();
  }

  HWND CreateForm(bool acceptFiles = true) {
    FormCreateOptions options;
    options.visible = false;
    options.x = 10;
    options.y = 10;
    options.width = kWidth;
    options.height = kHeight;
    options.acceptFiles = acceptFiles;
    options.createHandler = [this](const EventArgs&) -> intptr_t {
      ++created;
      return 0;
    };
    form = std::make_unique<SkinForm>();
    window = form->Create(options);
    return window;
  }

  std::unique_ptr<SkinForm> form;
  HWND window = nullptr;
  int created = 0;
};

// ---- Drops ----

// A drop block as the shell makes one: the header, then the names, each ending in a zero, and
// a closing zero. `cut` bytes are taken off its end.
HGLOBAL MakeDrop(const std::vector<std::wstring>& names, bool wide = true, DWORD offset = sizeof(DROPFILES),
                 std::size_t cut = 0) {
  std::vector<unsigned char> list;
  for (const std::wstring& name : names) {
    if (wide) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(name.c_str());
      list.insert(list.end(), bytes, bytes + (name.size() + 1) * sizeof(wchar_t));
    } else {
      const std::string narrow(name.begin(), name.end());
      list.insert(list.end(), narrow.c_str(), narrow.c_str() + narrow.size() + 1);
    }
  }
  list.resize(list.size() + (wide ? sizeof(wchar_t) : 1), 0);
  const std::size_t size = sizeof(DROPFILES) + list.size() - cut;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  DROPFILES header{};
  header.pFiles = offset;
  header.fWide = wide;
  std::memcpy(bytes, &header, sizeof header);
  std::memcpy(bytes + sizeof header, list.data(), list.size() - cut);
  GlobalUnlock(block);
  return block;
}

HGLOBAL MakeBlock(const std::vector<uint8_t>& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

// Only a drop on a form that takes drops, in a block of this process holding a well-formed
// list, reaches the drop routine and is freed; nothing pumps messages while the names are
// handed over. Anything else is left alone, its block unfreed.
TEST_F(FormOutsideMessages, OnlyAWellFormedDropOfThisProcessOnAFormThatTakesDropsIsDelivered) {
  const std::vector<std::wstring> names = {L"C:\\a.txt", L"C:\\文件夹\\b.png"};
  int stackValue = 0;
  struct Case {
    const char* what;
    bool acceptFiles;
    std::function<HGLOBAL()> make;
    bool delivered;
  };
  const Case cases[] = {
      {"a wide list", true, [&] { return MakeDrop(names); }, true},
      {"an ANSI list", true, [] { return MakeDrop({L"C:\\a.txt", L"C:\\c.doc"}, false); }, true},
      {"a form that takes no drops", false, [&] { return MakeDrop(names); }, false},
      {"the list's offset past the block", true, [&] { return MakeDrop(names, true, 4000); }, false},
      {"the offset inside the header", true, [&] { return MakeDrop(names, true, 8); }, false},
      {"no closing zero", true, [&] { return MakeDrop(names, true, sizeof(DROPFILES), 2); }, false},
      {"a name cut short", true, [&] { return MakeDrop(names, true, sizeof(DROPFILES), 8); }, false},
      {"a picture's block", true, [] { return MakeBlock(test::MakeSolidPng(8, 8, 0xFF102030)); }, false},
      {"an address on the stack", true, [&] { return reinterpret_cast<HGLOBAL>(&stackValue); }, false},
      {"a made-up handle", true, [] { return reinterpret_cast<HGLOBAL>(static_cast<intptr_t>(0x7FFE1238)); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(CreateForm(c.acceptFiles));
    std::vector<std::string> log;
    test::TestWindow other(50, 50, WS_POPUP, 0, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_APP) log.push_back("message");
      return std::nullopt;
    });
    form->SetFileDropHandler([&](HWND, const std::string& name, int) {
      log.push_back(name);
      PostMessageW(other.hwnd(), WM_APP, 0, 0);
    });
    HGLOBAL block = c.make();
    const bool ownBlock = GlobalSize(block) != 0;
    SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
    if (c.delivered) {
      ASSERT_EQ(log.size(), 2u);
      EXPECT_EQ(log[1].substr(0, 3), "C:\\");
      EXPECT_EQ(GlobalSize(block), 0u) << "a delivered drop is freed";
      DispatchPendingMessages();
      EXPECT_EQ(log.size(), 4u) << "the messages posted meanwhile wait for the pump";
    } else {
      EXPECT_TRUE(log.empty());
      if (ownBlock) {
        EXPECT_NE(GlobalSize(block), 0u) << "a refused block is not freed";
        GlobalFree(block);
      }
    }
    DestroyWindow(window);
  }
}

// ---- Window positions ----

SIZE CacheSize(const SkinForm& form) {
  BITMAP bitmap{};
  HGDIOBJ picture = GetCurrentObject(form.GetBackgroundCacheDC(), OBJ_BITMAP);
  if (!picture || !GetObjectW(picture, sizeof bitmap, &bitmap)) return {0, 0};
  return {bitmap.bmWidth, bitmap.bmHeight};
}

// A forged WM_WINDOWPOSCHANGING sizes nothing: the background cache follows the window's real
// size after a change, and a size beyond the virtual screen is not taken, whoever sends it.
TEST_F(FormOutsideMessages, AForgedPositionChangeSizesNoCache) {
  ASSERT_TRUE(CreateForm());
  // Its cache is read: it shows once first, since a hidden form never shown draws nothing.
  ASSERT_TRUE(test::ShowUntilFirstPaint(*form));
  form->Redraw(false, true);
  ASSERT_EQ(CacheSize(*form).cx, kWidth);
  const int screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN), screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  struct Case {
    Sender sender;
    int width, height;
  };
  const Case cases[] = {
      {Sender::ThisThread, 16000, 16000},
      {Sender::OtherThread, 16000, 16000},
      {Sender::OtherThread, kWidth + 200, kHeight + 100},
      {Sender::ThisThread, screenWidth + 1, kHeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.sender)) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    WINDOWPOS position{window, nullptr, 10, 10, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE};
    Deliver(c.sender, window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    form->Redraw(false, true);
    const SIZE cache = CacheSize(*form);
    EXPECT_EQ(cache.cx, kWidth);
    EXPECT_EQ(cache.cy, kHeight);
    EXPECT_EQ(form->Width(), kWidth);
  }
  // A real change still takes its size, within the screen.
  SetWindowPos(window, nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  form->Redraw(false, true);
  EXPECT_EQ(CacheSize(*form).cx, 400);
  EXPECT_EQ(CacheSize(*form).cy, 250);
  EXPECT_LE(CacheSize(*form).cx, screenWidth);
  EXPECT_LE(CacheSize(*form).cy, screenHeight);
}

// The size routine follows the window's real size whoever changed it: a size set or a restore
// from another thread arrives inside a sent message, where WM_WINDOWPOSCHANGING is not taken.
TEST_F(FormOutsideMessages, TheSizeRoutineFollowsAChangeMadeFromAnotherThread) {
  ASSERT_TRUE(CreateForm());
  std::vector<std::pair<intptr_t, intptr_t>> sizes;
  form->SetSizeChangingHandler([&](const EventArgs& args) -> intptr_t {
    sizes.emplace_back(args[1], args[2]);
    return 0;
  });
  ShowWindow(window, SW_SHOWNOACTIVATE);
  const auto fromOtherThread = [&](std::function<void()> action) {
    std::atomic<bool> done{false};
    std::thread other([&] {
      action();
      done = true;
    });
    test::PumpUntil([&] { return done.load(); }, 5000);
    other.join();
    DispatchPendingMessages();
  };
  fromOtherThread([&] { SetWindowPos(window, nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); });
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back(), std::make_pair(intptr_t{400}, intptr_t{250}));
  EXPECT_EQ(form->Width(), 400);

  // A minimised window keeps the layout of its restored size, so a restore from anywhere finds
  // it as it was.
  sizes.clear();
  SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(IsIconic(window));
  EXPECT_TRUE(sizes.empty()) << "the minimised size reached the layout";
  fromOtherThread([&] { ShowWindow(window, SW_RESTORE); });
  ASSERT_FALSE(IsIconic(window));
  for (const auto& size : sizes) EXPECT_EQ(size, std::make_pair(intptr_t{400}, intptr_t{250}));
  EXPECT_EQ(form->Width(), 400);
  // Sized while minimised, the window is laid out for its new size when it comes back.
  SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(IsIconic(window));
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  ASSERT_TRUE(GetWindowPlacement(window, &placement));
  placement.rcNormalPosition.right = placement.rcNormalPosition.left + 480;
  placement.rcNormalPosition.bottom = placement.rcNormalPosition.top + 300;
  placement.showCmd = SW_SHOWMINNOACTIVE;
  ASSERT_TRUE(SetWindowPlacement(window, &placement));
  sizes.clear();
  fromOtherThread([&] { ShowWindow(window, SW_RESTORE); });
  ASSERT_FALSE(IsIconic(window));
  ASSERT_FALSE(sizes.empty()) << "the restore to a new size reached the layout";
  EXPECT_EQ(sizes.back(), std::make_pair(intptr_t{480}, intptr_t{300}));
  EXPECT_EQ(form->Width(), 480);

  // A forged change of the same road sizes nothing.
  sizes.clear();
  WINDOWPOS forged{window, nullptr, 10, 10, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE};
  Deliver(Sender::OtherThread, window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&forged));
  Deliver(Sender::OtherThread, window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&forged));
  EXPECT_TRUE(sizes.empty());
  EXPECT_EQ(form->Width(), 480);
}

// ---- Creation ----

// The form's set-up runs once per window: a WM_CREATE that comes later, from anyone, neither
// runs it again nor clears what it set.
TEST_F(FormOutsideMessages, AForgedCreateRunsNoSetUpAgain) {
  for (Sender sender : {Sender::ThisThread, Sender::OtherThread, Sender::Posted}) {
    SCOPED_TRACE(NameOf(sender));
    created = 0;
    ASSERT_TRUE(CreateForm());
    ASSERT_EQ(created, 1);
    ASSERT_EQ(form->AddImageLayer(test::MakeSolidPng(10, 10, 0xFF00FF00), 0, 0), 1);
    CREATESTRUCTW creation{};
    creation.cx = 16000;
    creation.cy = 16000;
    Deliver(sender, window, WM_CREATE, 0, sender == Sender::Posted ? 0 : reinterpret_cast<LPARAM>(&creation));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(form->AddImageLayer(test::MakeSolidPng(10, 10, 0xFF0000FF), 0, 0), 2) << "the first layer stayed";
    DestroyWindow(window);
  }
}

}  // namespace
