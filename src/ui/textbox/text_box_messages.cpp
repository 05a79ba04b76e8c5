// The text box's message table: focus, mouse, keys and characters with the maximum-length
// gate, the input method, size, the wheel and the private messages; and the text helpers the
// messages hand text out with.

#include <windows.h>
#include <imm.h>

#include <cstring>

#include "ui/core/input_helpers.h"
#include "ui/core/input_method.h"
#include "ui/core/private_messages.h"
#include "ui/textbox/text_box.h"
#include "ui/textbox/text_input.h"

int TextBoxMessages::CountTextCharacters(std::string_view text, std::optional<int> minimum) {
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto leadByte = static_cast<BYTE>(text[i]);
    i += IsDBCSLeadByteEx(936, leadByte) && i + 1 < text.size() ? 2 : 1;
  }
  return minimum ? std::max(count, *minimum) : count;
}

std::string TextBoxMessages::WideBytesToText(const ByteSet& bytes) {
  std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
  if (!wide.empty()) std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(wchar_t));
  if (const std::size_t end = wide.find(L'\0'); end != std::wstring::npos) wide.resize(end);
  return WideToProgramText(wide);
}

int TextBox::ShowCaret() {
  int paragraph = 0, offset = 0;
  if (GetCaretOffset(paragraph, offset) == 0) return 0;
  PlaceCaret(text_.caret);
  return StartCaretBlink();
}

void TextBox::PlaceCompositionWindow() {
  ComponentHost* host = Host();
  if (!host) return;
  const RECT bounds = GetBounds();
  host->PlaceCompositionWindow({bounds.left + static_cast<LONG>(caret_.x), bounds.top + static_cast<LONG>(caret_.y)});
}

void TextBox::InsertImeResult(const std::wstring& text) {
  // Characters batched before the result stand before it.
  FlushPendingInput();
  if (Disabled() != 0 || text_.inputMode == kInputReadOnly || text.empty()) return;
  const bool outerHold = HoldTextChanged();
  InsertWideText(text);
  if (EnsureCaretVisible(text_.caret) == 0) Render(PaintReason::Redraw);
  ShowCaret();
  ReleaseTextChanged(outerHold);
}

std::optional<intptr_t> TextBox::HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_IME_STARTCOMPOSITION: PlaceCompositionWindow(); break;
    case WM_IME_COMPOSITION:
      PlaceCompositionWindow();
      if (lParam & GCS_RESULTSTR) {
        if (std::optional<std::wstring> result = CurrentInputMethod().ReadResult(GetHostWindow())) {
          InsertImeResult(*result);
          SecureZeroMemory(result->data(), result->size() * sizeof(wchar_t));
          // Taken here: the system must not send the same string again as characters.
          return 0;
        }
      }
      break;
    case WM_DESTROY: Reset(); break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE: return OnMouse(message, wParam, lParam);
    case WM_KEYDOWN:
      // A held Shift repeats its key-down; only the first one sets the anchor.
      if (wParam == VK_SHIFT && (lParam & (1 << 30)) != 0) break;
      OnKeyDown(static_cast<int>(wParam));
      break;
    case WM_CHAR:
    case WM_IME_CHAR: {
      if (text_.document.IsEmpty()) break;
      if (look_.maxLength > 0 && text_.selection.IsEmpty()) {
        // Characters waiting in the batch count as typed already.
        const int count = CountTextCharacters(Text()) + static_cast<int>(input_.pending.size());
        if (count >= look_.maxLength) break;
      }
      return OnChar(wParam, lParam);
    }
    case WM_SIZE: Relayout(); break;
    case WM_SETFOCUS:
      PlaceCaret(text_.caret);
      Render(PaintReason::Redraw);
      if (wParam == 0) StartCaretBlink();
      break;
    case WM_KILLFOCUS:
      FlushPendingInput();
      input_.selecting = false;
      StopCaretBlink();
      // The focus may still name this box while it goes.
      ReleaseKeptFrame();
      Render(PaintReason::Redraw);
      break;
    case WM_MOUSEWHEEL: {
      const bool down = HighWord(static_cast<intptr_t>(wParam)) <= 0;
      if (events_.wheel) {
        const UserRoutine routine = events_.wheel;
        CallRoutineWithArgs(routine, EventArgs{reinterpret_cast<intptr_t>(GetHostWindow()), GetComponentIndex(),
                                               ScrollPosition(), scrollBar_.IsCreated() ? scrollBar_.GetMaximum() : 0,
                                               down ? 1 : 0});
      }
      if (scrollBar_.IsCreated()) scrollBar_.Scroll(down ? 1 : 0, kScrollWheel);
      break;
    }
    case private_message::kGetText:
      input_.gotText = Text();
      return reinterpret_cast<intptr_t>(input_.gotText.c_str());
    case private_message::kCopy: return Copy() ? 1 : 0;
    case private_message::kCut: return Cut() ? 1 : 0;
    case private_message::kPaste: return Paste() ? 1 : 0;
    case private_message::kSelectAll: return SelectAll();
    case private_message::kDeleteSelection: DeleteSelection(1); return 1;
    default: break;
  }
  return std::nullopt;
}

void TextBox::OnFontNotice() {
  if (!text_.document.IsEmpty()) {
    RefreshFont();
    Relayout();
    if (scrollBar_.IsCreated()) scrollBar_.Redraw();
  }
  // A new colour alone changes no layout but every glyph.
  Render(PaintReason::Redraw);
}
