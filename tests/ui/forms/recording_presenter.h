#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

#include "support/pixels.h"
#include "ui/core/form_presenter.h"

namespace test {

// Records in one list, in order, what would reach the screen and the pauses between frames,
// instead of showing or sleeping. A test can act at each call, as a window procedure running
// meanwhile could.
class RecordingPresenter final : public FormPresenter {
 public:
  enum class Kind { kLayered, kLayeredAt, kLayeredArea, kCopy, kCopyArea, kPause };

  struct Call {
    Kind kind = Kind::kLayered;
    HWND window = nullptr;  // none for a pause
    HDC picture = nullptr;
    POINT position{};  // kLayeredAt: on the screen
    SIZE size{};       // kLayeredAt
    int alpha = 0;     // kLayeredAt's constant alpha; a whole layered present shows at 255
    RECT area{};       // kLayeredArea, kCopyArea: in the window's coordinates
    int width = 0, height = 0;  // kCopy
    bool clientArea = false;    // kCopy
    int pause = 0;              // kPause: milliseconds
    PixelBuffer pixels;         // the whole picture handed over, top-down, when kept
  };

  void PresentLayered(HWND window, HDC picture) override {
    Call call = Presented(Kind::kLayered, window, picture);
    call.alpha = 255;
    Record(std::move(call));
  }
  void PresentLayeredAt(HWND window, HDC picture, POINT position, SIZE size, int alpha) override {
    Call call = Presented(Kind::kLayeredAt, window, picture);
    call.position = position;
    call.size = size;
    call.alpha = alpha;
    Record(std::move(call));
  }
  void PresentLayeredArea(HWND window, HDC picture, const RECT& area) override {
    Call call = Presented(Kind::kLayeredArea, window, picture);
    call.area = area;
    Record(std::move(call));
  }
  void CopyToWindow(HWND window, HDC picture, int width, int height, bool clientArea) override {
    Call call = Presented(Kind::kCopy, window, picture);
    call.width = width;
    call.height = height;
    call.clientArea = clientArea;
    Record(std::move(call));
  }
  void CopyAreaToWindow(HWND window, HDC picture, const RECT& area) override {
    Call call = Presented(Kind::kCopyArea, window, picture);
    call.area = area;
    Record(std::move(call));
  }
  void Pause(int milliseconds) override {
    Call call;
    call.kind = Kind::kPause;
    call.pause = milliseconds;
    Record(std::move(call));
  }

  std::vector<Call> Of(std::initializer_list<Kind> kinds) const {
    std::vector<Call> found;
    for (const Call& call : calls)
      if (IsAny(call.kind, kinds)) found.push_back(call);
    return found;
  }
  std::vector<Call> Of(Kind kind) const { return Of({kind}); }
  // Every call but the pauses.
  std::vector<Call> Presents() const {
    return Of({Kind::kLayered, Kind::kLayeredAt, Kind::kLayeredArea, Kind::kCopy, Kind::kCopyArea});
  }
  size_t Count(Kind kind) const {
    size_t count = 0;
    for (const Call& call : calls) count += call.kind == kind;
    return count;
  }
  size_t Count(Kind kind, HWND window) const {
    size_t count = 0;
    for (const Call& call : calls) count += call.kind == kind && call.window == window;
    return count;
  }
  // The window of each call of the kind, in order.
  std::vector<HWND> WindowsOf(Kind kind) const {
    std::vector<HWND> windows;
    for (const Call& call : calls)
      if (call.kind == kind) windows.push_back(call.window);
    return windows;
  }
  std::vector<int> Pauses() const {
    std::vector<int> pauses;
    for (const Call& call : calls)
      if (call.kind == Kind::kPause) pauses.push_back(call.pause);
    return pauses;
  }
  void Clear() { calls.clear(); }

  std::vector<Call> calls;
  // Reading every picture costs; only tests that look at what was shown ask for it.
  bool keepPixels = false;
  // Runs after each call is recorded. Whatever it presents meanwhile is recorded too.
  std::function<void(const Call&)> onCall;

 private:
  static bool IsAny(Kind kind, std::initializer_list<Kind> kinds) {
    for (Kind wanted : kinds)
      if (kind == wanted) return true;
    return false;
  }

  Call Presented(Kind kind, HWND window, HDC picture) const {
    Call call;
    call.kind = kind;
    call.window = window;
    call.picture = picture;
    if (keepPixels && picture) {
      GdiFlush();
      call.pixels = ReadDibPixels(static_cast<HBITMAP>(GetCurrentObject(picture, OBJ_BITMAP)));
    }
    return call;
  }

  void Record(Call call) {
    calls.push_back(std::move(call));
    // A copy: the routine may record more calls, which can move the list.
    if (onCall) onCall(Call(calls.back()));
  }
};

inline std::ostream& operator<<(std::ostream& out, RecordingPresenter::Kind kind) {
  switch (kind) {
    case RecordingPresenter::Kind::kLayered: return out << "layered";
    case RecordingPresenter::Kind::kLayeredAt: return out << "layeredAt";
    case RecordingPresenter::Kind::kLayeredArea: return out << "layeredArea";
    case RecordingPresenter::Kind::kCopy: return out << "copy";
    case RecordingPresenter::Kind::kCopyArea: return out << "copyArea";
    case RecordingPresenter::Kind::kPause: return out << "pause";
  }
  return out << "kind " << static_cast<int>(kind);
}

// Puts a presenter in the system's place while it lives, and the system's back however the
// test ends, so that no early return leaves a dead presenter installed. Declared after the
// presenter it installs, it goes first.
class ScopedFormPresenter {
 public:
  explicit ScopedFormPresenter(FormPresenter& presenter) { SetFormPresenterForTesting(&presenter); }
  ~ScopedFormPresenter() { SetFormPresenterForTesting(nullptr); }
  ScopedFormPresenter(const ScopedFormPresenter&) = delete;
  ScopedFormPresenter& operator=(const ScopedFormPresenter&) = delete;
};

}  // namespace test
