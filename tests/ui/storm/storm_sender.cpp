// Sends and posts random messages to one window of another process, as a hostile program
// could, and writes what each sent message answered to a file for that process to check.
//
//   storm_sender <window, hexadecimal> <messages> <seed> <reply file>
//
// Parameters lean to 0, 1, -1, the largest values, points inside the window and values that
// look like addresses. Messages whose parameters the system copies between processes get a
// buffer of this process (random, or zeros where it holds pointers the system follows), so that
// the sender itself never faults. Left out (LeftOut): messages that start the system's modal
// loops and those by which any program may close a window.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <vector>

namespace {

// One sent message and its answer, as the checking test reads them.
struct Reply {
  uint32_t message;
  uint32_t posted;
  uint64_t wParam;
  uint64_t lParam;
  uint64_t answer;
};

// Messages the system copies between processes through pointers in their parameters.
bool CarriesPointer(UINT message) {
  switch (message) {
    case WM_CREATE: case WM_SETTEXT: case WM_GETTEXT: case WM_WININICHANGE: case WM_DEVMODECHANGE:
    case WM_GETMINMAXINFO: case WM_DRAWITEM: case WM_MEASUREITEM: case WM_DELETEITEM: case WM_COMPAREITEM:
    case WM_WINDOWPOSCHANGING: case WM_WINDOWPOSCHANGED: case WM_COPYDATA: case WM_HELP:
    case WM_STYLECHANGING: case WM_STYLECHANGED: case WM_NCCREATE: case WM_NCCALCSIZE: case WM_GETDLGCODE:
    case WM_NEXTMENU: case WM_SIZING: case WM_MOVING: case WM_DEVICECHANGE: case WM_MDICREATE:
    case WM_MDIGETACTIVE: case WM_ASKCBFORMATNAME: case WM_GETTEXTLENGTH: case WM_NOTIFY:
    case 0x227: case 0x22B: case 0x22C: case 0x22D: case 0x22E:  // the old drag-and-drop messages
      return true;
    default:
      // The edit, list, combo and scroll bar messages of the system's own controls.
      return (message >= 0xB0 && message <= 0xFF) || (message >= 0x140 && message <= 0x1AF);
  }
}

// Structures whose pointers the system follows when it copies them: zeros only.
bool HoldsPointers(UINT message) {
  switch (message) {
    case WM_CREATE: case WM_NCCREATE: case WM_MDICREATE: case WM_COPYDATA: case WM_NCCALCSIZE:
    case WM_DEVICECHANGE: case WM_HELP: case WM_NOTIFY:
      return true;
    default:
      return (message >= 0xB0 && message <= 0xFF) || (message >= 0x140 && message <= 0x1AF);
  }
}

// Undocumented: the taskbar's request for another process's system menu at a point.
constexpr UINT kPopupSystemMenu = 0x313;

// Left out, first, what ends a window or its thread's loop, which any program may do:
// WM_CLOSE, WM_QUIT, WM_DESTROY, WM_NCDESTROY. Then what starts a modal loop of the system
// in the default window procedure (Wine's user32 and win32u defwnd.c): a loop started late in
// the storm outlives it, as nothing is left to end it, and the form's thread never comes back
// to the test:
//   WM_SYSCOMMAND: moving and sizing, menus, scroll bars;
//   WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK: on the caption, a border, a frame button or a scroll
//     bar they track it or send WM_SYSCOMMAND;
//   WM_NCRBUTTONDOWN (on the caption it waits for the release), WM_NCRBUTTONUP (Windows opens
//     the system menu there), WM_CONTEXTMENU and kPopupSystemMenu: the system menu;
//   WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR, and the WM_KEYUP of F10 or Alt: the menu from the
//     keyboard, for a window with a system menu, as the form has.
// And the notices of loops that are not running, whose end never comes: WM_ENTERSIZEMOVE,
// WM_ENTERMENULOOP. (WM_RBUTTONUP asks for WM_CONTEXTMENU, which opens the menu only over a
// system caption; the form has none.)
bool LeftOut(UINT message, uint64_t wParam) {
  switch (message) {
    case WM_CLOSE: case WM_QUIT: case WM_DESTROY: case WM_NCDESTROY:
    case WM_SYSCOMMAND: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK: case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP: case WM_CONTEXTMENU: case kPopupSystemMenu: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
    case WM_SYSCHAR: case WM_ENTERSIZEMOVE: case WM_ENTERMENULOOP:
      return true;
    case WM_KEYUP:
      return wParam == VK_F10 || wParam == VK_MENU || wParam == VK_LMENU || wParam == VK_RMENU;
    default:
      return false;
  }
}

// Messages worth aiming at more often than chance would: those that carry a structure or a
// handle the form might trust, and the mouse over its controls.
constexpr UINT kAimed[] = {
    WM_DROPFILES, WM_TIMER,       0x118 /*WM_SYSTIMER*/, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
    WM_NCCREATE,  WM_CREATE,      WM_SIZE,               WM_MOVE,              WM_GETMINMAXINFO,
    WM_PAINT,     WM_ERASEBKGND,  WM_SETCURSOR,          WM_MOUSEMOVE,         WM_LBUTTONDOWN,
    WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,      WM_RBUTTONUP,         WM_MOUSEWHEEL,
    WM_MOUSELEAVE, WM_KEYDOWN,    WM_KEYUP,              WM_CHAR,              WM_SETFOCUS,
    WM_KILLFOCUS, WM_ACTIVATE,    WM_SHOWWINDOW,         WM_SETTEXT,           WM_GETTEXT,
    WM_NCHITTEST, WM_CAPTURECHANGED, WM_IME_COMPOSITION, WM_IME_CHAR,          WM_SETFONT,
};

// The library's own message numbers, as another process could guess them.
constexpr UINT kLibrary[] = {0x481, 0x482, 0x484, 0x485, 0x486, 0x487, 0x489, 0x48E, 0x4A2, 0x4A3,
                             0x17D0A, 0x17D19, 0x17D1C, 0x17D23, 0x17D24, 0x17D26, 0x17D27, 0x17D28,
                             0x17D29, 0x17D35, 0x17D45};

class Storm {
 public:
  Storm(HWND target, uint32_t seed) : target_(target), random_(seed), buffer_(16384) {
    RECT client{};
    GetClientRect(target, &client);
    width_ = client.right > 0 ? client.right : 300;
    height_ = client.bottom > 0 ? client.bottom : 200;
  }

  UINT PickMessage() {
    switch (Below(10)) {
      case 0: case 1: case 2: return kAimed[Below(std::size(kAimed))];
      case 3: return kLibrary[Below(std::size(kLibrary))];
      case 4: case 5: case 6: return static_cast<UINT>(Below(WM_USER));
      case 7: return WM_USER + static_cast<UINT>(Below(0x200));
      case 8: return static_cast<UINT>(Below(0x10000));
      default: return static_cast<UINT>(random_());
    }
  }

  uint64_t PickValue() {
    switch (Below(12)) {
      case 0: case 1: return 0;
      case 2: return 1;
      case 3: return ~uint64_t{0};
      case 4: return 0x7FFFFFFF;
      case 5: return 0xFFFFFFFF;
      case 6: return 0x7FFFFFFFFFFFFFFFull;
      case 7: return MAKELONG(Below(width_ + 20), Below(height_ + 20));  // a point on the window
      case 8: return Below(0x100);
      case 9: return 0x10000 + (Below(0x7FFF0000) & ~uint64_t{7});  // a low address
      case 10: return (uint64_t{1} << 32) + (uint64_t{Below(0x40000000)} << 4);  // the heap above 4 GB
      default: return (uint64_t{random_()} << 32) | random_();
    }
  }

  void FillBuffer(UINT message) {
    const bool zeros = HoldsPointers(message);
    for (std::size_t i = 0; i < buffer_.size(); ++i) {
      if (zeros) {
        buffer_[i] = 0;
        continue;
      }
      const uint64_t value = PickValue();
      buffer_[i] = Below(4) == 0 ? 0 : static_cast<uint32_t>(value);
    }
    buffer_.back() = 0;  // a text read from it ends inside it
  }

  // One message: sent (and its answer written) or posted.
  void Fire(std::FILE* replies) {
    UINT message = 0;
    uint64_t wParam = 0, lParam = 0;
    do {
      message = PickMessage();
      wParam = PickValue();
      lParam = PickValue();
    } while (LeftOut(message, wParam));
    if (CarriesPointer(message)) {
      FillBuffer(message);
      // The system copies answers back by the sizes given: small ones.
      wParam = Below(64);
      lParam = Below(3) == 0 ? 0 : reinterpret_cast<uint64_t>(buffer_.data());
    }
    const bool post = Below(3) == 0;
    Reply reply{message, post ? 1u : 0u, wParam, lParam, 0};
    if (post) {
      PostMessageW(target_, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
      ++posted_;
    } else {
      DWORD_PTR answer = 0;
      if (SendMessageTimeoutW(target_, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam),
                              SMTO_ABORTIFHUNG, 250, &answer))
        reply.answer = answer;
      else
        ++timedOut_;
      ++sent_;
      std::fwrite(&reply, sizeof reply, 1, replies);
    }
    // Posted messages are let through in small heaps, so that the queue never fills.
    if (posted_ % 64 == 63) SendMessageTimeoutW(target_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, nullptr);
  }

  long sent_ = 0, posted_ = 0, timedOut_ = 0;

 private:
  uint64_t Below(uint64_t limit) { return limit ? random_() % limit : 0; }

  HWND target_;
  std::mt19937 random_;
  std::vector<uint32_t> buffer_;
  int width_ = 300, height_ = 200;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: storm_sender <window> <messages> <seed> <reply file>\n");
    return 2;
  }
  const auto target = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::wcstoull(argv[1], nullptr, 16)));
  const long count = std::wcstol(argv[2], nullptr, 10);
  const auto seed = static_cast<uint32_t>(std::wcstoul(argv[3], nullptr, 10));
  std::FILE* replies = _wfopen(argv[4], L"wb");
  if (!IsWindow(target) || !replies) return 3;
  Storm storm(target, seed);
  for (long i = 0; i < count && IsWindow(target); ++i) storm.Fire(replies);
  std::fclose(replies);
  std::printf("sent %ld, posted %ld, timed out %ld\n", storm.sent_, storm.posted_, storm.timedOut_);
  return IsWindow(target) ? 0 : 1;
}
