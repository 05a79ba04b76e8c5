#include "ui/core/input_method.h"

#include <imm.h>

#include <algorithm>

namespace {

// Takes the window's input context for one call and gives it back.
class ContextOf {
 public:
  explicit ContextOf(HWND window) : window_(window), context_(ImmGetContext(window)) {}
  ~ContextOf() {
    if (context_) ImmReleaseContext(window_, context_);
  }
  ContextOf(const ContextOf&) = delete;
  ContextOf& operator=(const ContextOf&) = delete;
  HIMC Context() const { return context_; }

 private:
  HWND window_;
  HIMC context_;
};

class SystemInputMethod : public InputMethod {
 public:
  void MoveCompositionWindow(HWND window, POINT at) override {
    const ContextOf context(window);
    if (!context.Context()) return;
    COMPOSITIONFORM form{};
    ImmGetCompositionWindow(context.Context(), &form);
    // A forced position set by someone else stays; a point style follows the caret.
    if (form.dwStyle & CFS_FORCE_POSITION) return;
    form.dwStyle = CFS_POINT;
    form.ptCurrentPos = at;
    ImmSetCompositionWindow(context.Context(), &form);
  }

  std::optional<std::wstring> ReadResult(HWND window) override {
    const ContextOf context(window);
    if (!context.Context()) return std::nullopt;
    const LONG bytes = ImmGetCompositionStringW(context.Context(), GCS_RESULTSTR, nullptr, 0);
    if (bytes <= 0) return std::nullopt;
    std::wstring text(static_cast<std::size_t>(bytes) / sizeof(wchar_t), L'\0');
    const LONG read = ImmGetCompositionStringW(context.Context(), GCS_RESULTSTR, text.data(),
                                               static_cast<DWORD>(text.size() * sizeof(wchar_t)));
    if (read <= 0) return std::nullopt;
    // The length the second call reports is the one to trust.
    text.resize(std::min(text.size(), static_cast<std::size_t>(read) / sizeof(wchar_t)));
    return text;
  }
};

SystemInputMethod systemInputMethod;
InputMethod* installed = nullptr;

}  // namespace

InputMethod& CurrentInputMethod() { return installed ? *installed : systemInputMethod; }

void InstallInputMethod(InputMethod* method) { installed = method; }
