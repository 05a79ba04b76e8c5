// Keyboard and mouse editing of the text box: characters typed and from the input method,
// the key table, the keyboard selection from its anchor and the mouse selection from the
// press point.

#include <windows.h>

#include <algorithm>

#include "ui/core/input_helpers.h"
#include "ui/textbox/text_box.h"
#include "ui/textbox/text_input.h"

namespace {

constexpr UINT kInputBatchInterval = 20;  // ms without a new input-method character ends a batch
constexpr wchar_t kEscape = 27;
// Codes that name the Shift and Ctrl keys rather than a character.
constexpr wchar_t kShiftEcho = 16;
constexpr wchar_t kCtrlEcho = 17;

bool KeyHeld(int key) { return GetKeyState(key) < 0; }

bool SameSelection(const TextSelection& a, const TextSelection& b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() == b.IsEmpty();
  return a.start == b.start && a.end == b.end;
}

}  // namespace

// ---- Characters ----

int TextBox::OnChar(WPARAM code, LPARAM keyData) {
  if (Disabled() != 0) return 1;
  auto character = static_cast<wchar_t>(code);
  if (KeyHeld(VK_CONTROL)) {
    // Ctrl+Enter arrives as a line feed; every other Ctrl character is a shortcut's echo.
    if (character != L'\n') return 0;
    character = L'\r';
  }
  if (KeyHeld(VK_MENU)) return 0;
  if (text_.inputMode == kInputReadOnly) return 1;
  // Input-method characters come with a bare repeat count of 1: no scan code, no flags.
  return keyData == 1 ? OnImeChar(character) : OnTypedChar(character);
}

int TextBox::OnTypedChar(wchar_t code) {
  // Backspace is the key table's; Shift and Ctrl never type.
  if (code == L'\b' || code == kShiftEcho || code == kCtrlEcho) return 1;
  if (events_.character) {
    const UserRoutine routine = events_.character;
    if (CallRoutineWithArgs(routine, EventArgs{reinterpret_cast<intptr_t>(GetHostWindow()), GetComponentIndex(),
                                               static_cast<intptr_t>(code)}) == 0)
      return 0;
  }
  if (code == L'\t' || code == kEscape) return 0;
  if (!InputModeAccepts(text_.inputMode, code)) return 0;
  if (code < L' ' && code != L'\r') return 0;
  FlushPendingInput();
  const bool outerHold = HoldTextChanged();
  // The one road in replaces the selection, so a refused character leaves it standing.
  InsertWideText(std::wstring_view(&code, 1));
  ShowCaretAfterEdit();
  ReleaseTextChanged(outerHold);
  return 1;
}

int TextBox::OnImeChar(wchar_t code) {
  if (events_.character) {
    const UserRoutine routine = events_.character;
    if (CallRoutineWithArgs(routine, EventArgs{reinterpret_cast<intptr_t>(GetHostWindow()), GetComponentIndex(),
                                               static_cast<intptr_t>(code)}) == 0)
      return 0;
  }
  if (code == L'\t' || code == kEscape) return 0;
  const int mode = text_.inputMode;
  // Digits and letters boxes take no wide character; anything they refuse is dropped quietly.
  if (code > 127 && (mode == kInputDigits || mode == kInputLetters)) return 1;
  if (!InputModeAccepts(mode, code) || (code < L' ' && code != L'\r')) return 1;
  input_.arrived = true;
  input_.pending += code;
  if (input_.timer == 0) input_.timer = StartTimer(kInputBatchInterval);
  // Without a timer nothing would ever flush the batch.
  if (input_.timer == 0) FlushPendingInput();
  return 1;
}

void TextBox::FlushPendingInput() {
  if (input_.timer != 0) StopTimer(input_.timer);
  input_.timer = 0;
  input_.arrived = false;
  if (input_.pending.empty()) return;
  std::wstring text;
  text.swap(input_.pending);
  const bool outerHold = HoldTextChanged();
  // The batch goes in as one text, through the filters and the maximum length at once.
  InsertWideText(text);
  if (!text.empty()) SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
  ShowCaretAfterEdit();
  ReleaseTextChanged(outerHold);
}

bool TextBox::OnInputTimer(UINT_PTR timerId) {
  if (timerId == 0 || timerId != input_.timer) return false;
  if (!input_.arrived) FlushPendingInput();
  input_.arrived = false;
  return true;
}

void TextBox::OnTimer(HWND, UINT, UINT_PTR timerId, DWORD) {
  if (!IsFocused()) {
    StopCaretBlink();
    return;
  }
  if (OnInputTimer(timerId)) return;
  if (timerId != drawing_.caretTimer) return;
  drawing_.caretShown = !drawing_.caretShown;
  DrawCaret();
}

void TextBox::ShowCaretAfterEdit() {
  if (EnsureCaretVisible(text_.caret) == 0) Render(PaintReason::Redraw);
  PlaceCaret(text_.caret);
  SetCaretShown(true);
  DrawCaret();
}

// ---- Keys ----

void TextBox::OnKeyDown(int key) {
  if (Disabled() != 0 || text_.document.IsEmpty() || text_.caret.paragraph < 1) return;
  FlushPendingInput();
  const bool ctrl = KeyHeld(VK_CONTROL);
  const bool shift = KeyHeld(VK_SHIFT);
  const TextDocument& document = text_.document;
  TextPosition& caret = text_.caret;
  const TextPosition before = caret;
  switch (key) {
    case VK_BACK: DeleteKey(true); return;
    case VK_DELETE: DeleteKey(false); return;
    case VK_SHIFT: text_.anchor = caret; return;
    case VK_END:
      if (ctrl) {
        const TextParagraph& last = document.At(document.Count());
        caret = {document.Count(), last.LineCount(), last.lines.back().count};
      } else if (const TextLine* line = document.At(caret.paragraph).Line(caret.line)) {
        caret.column = line->count;
      }
      break;
    case VK_HOME:
      if (ctrl)
        caret = {1, 1, 0};
      else
        caret.column = 0;
      break;
    case VK_LEFT: MoveCaretLeft(); break;
    case VK_UP: MoveCaretUp(); break;
    case VK_RIGHT: MoveCaretRight(); break;
    case VK_DOWN: MoveCaretDown(); break;
    case 'A':
    case 'C':
    case 'V':
    case 'X':
      if (!ctrl || look_.shortcutsDisabled) return;
      if (key == 'A') SelectAll();
      if (key == 'C') Copy();
      if (key == 'V') Paste();
      if (key == 'X') Cut();
      return;
    default: return;
  }
  // A Shift that went down while the box lacked the focus anchors nothing: a selection begun
  // without one starts at the caret.
  if (shift && text_.selection.IsEmpty()) text_.anchor = before;
  CaretKeyTail(shift);
}

void TextBox::CaretKeyTail(bool shift) {
  if (shift) {
    ExtendSelection(text_.caret);
    if (EnsureCaretVisible(text_.caret) == 0) Render(PaintReason::Redraw);
  } else {
    if (ClearSelection() != 0) Render(PaintReason::Redraw);
    EnsureCaretVisible(text_.caret);
  }
  PlaceCaret(text_.caret);
  SetCaretShown(true);
  DrawCaret();
}

void TextBox::DeleteKey(bool backspace) {
  if (text_.inputMode == kInputReadOnly) return;
  const bool outerHold = HoldTextChanged();
  TextDocument& document = text_.document;
  if (!text_.selection.IsEmpty()) {
    DeleteSelection(0);
  } else {
    const TextPoint at = document.PointOf(text_.caret);
    if (at.paragraph < 1) {
      ReleaseTextChanged(outerHold);
      return;
    }
    const int length = document.At(at.paragraph).Length();
    bool changed = true;
    TextPosition caret = text_.caret;
    if (backspace && at.offset > 0) {
      DeleteInParagraph(at.paragraph, at.offset, at.offset);
      caret = document.PositionOf({at.paragraph, at.offset - 1});
    } else if (backspace && at.paragraph > 1) {
      const int joinAt = document.At(at.paragraph - 1).Length();
      DeleteParagraphs(at.paragraph, std::nullopt, true, true);
      caret = document.PositionOf({at.paragraph - 1, joinAt});
    } else if (!backspace && at.offset < length) {
      DeleteInParagraph(at.paragraph, at.offset + 1, at.offset + 1);
      // A caret at a line's start stays at the start of what is now there.
      caret = caret.column == 0 && caret.line > 1 ? StartPositionOf(at) : document.PositionOf(at);
    } else if (!backspace && at.paragraph < document.Count()) {
      DeleteParagraphs(at.paragraph + 1, std::nullopt, true, true);
      caret = document.PositionOf(at);
    } else {
      changed = false;  // at the very start or the very end: nothing to take
    }
    text_.caret = caret;
    if (changed) {
      UpdateScrollRange();
      UpdateVisibleLines(false);
      RaiseTextChanged();
    }
  }
  if (EnsureCaretVisible(text_.caret) == 0) {
    UpdateVisibleLines(false);
    Render(PaintReason::Redraw);
  }
  PlaceCaret(text_.caret);
  SetCaretShown(true);
  DrawCaret();
  ReleaseTextChanged(outerHold);
}

// ---- Selections ----

void TextBox::RaiseSelectionChanged() {
  const TextSelection& selection = text_.selection;
  if (!events_.selectionChanged || selection.IsEmpty()) return;
  const UserRoutine routine = events_.selectionChanged;
  // The first selected character from 1, and the characters in front of the end.
  CallRoutineWithArgs(routine, EventArgs{reinterpret_cast<intptr_t>(GetHostWindow()), GetComponentIndex(),
                                         selection.start.paragraph, selection.start.offset + 1,
                                         selection.end.paragraph, selection.end.offset});
}

void TextBox::ExtendSelection(TextPosition position) {
  const TextPoint anchor = text_.document.PointOf(text_.anchor);
  const TextPoint to = text_.document.PointOf(position);
  if (anchor.paragraph < 1 || to.paragraph < 1) return;
  const TextSelection before = text_.selection;
  if (anchor == to) {
    text_.selection = {};
    return;
  }
  SetSelection(anchor, to);
  if (!SameSelection(before, text_.selection)) RaiseSelectionChanged();
}

void TextBox::SelectToPoint(TextPosition position) {
  const TextPoint pressed = text_.document.PointOf(text_.caret);
  const TextPoint to = text_.document.PointOf(position);
  if (pressed.paragraph < 1 || to.paragraph < 1) return;
  const TextSelection before = text_.selection;
  if (pressed == to)
    text_.selection = {};
  else
    SetSelection(pressed, to);
  const bool changed = !SameSelection(before, text_.selection);
  if (changed) RaiseSelectionChanged();
  // The caret is drawn under the pointer; the logical caret stays at the press point.
  PlaceCaret(position);
  SetCaretShown(true);
  if (changed)
    Render(PaintReason::Redraw);
  else
    DrawCaret();
}

// ---- Mouse ----

std::optional<TextPosition> TextBox::HitTestClamped(int x, int y) const {
  // A point beside, above or below the text goes to the nearest place in it.
  const RECT& area = metrics_.textRect;
  return HitTest(std::clamp(x, static_cast<int>(area.left), std::max<int>(area.left, area.right - 1)),
                 std::clamp(y, static_cast<int>(area.top), std::max<int>(area.top, area.bottom - 1)));
}

std::optional<intptr_t> TextBox::OnMouse(UINT message, WPARAM, LPARAM lParam) {
  HWND host = GetHostWindow();
  const int x = ToLocalX(MouseX(lParam));
  const int y = ToLocalY(MouseY(lParam));
  switch (message) {
    case WM_LBUTTONDOWN: {
      if (Disabled() != 0 || text_.document.IsEmpty()) break;
      FlushPendingInput();
      input_.selecting = true;
      if (ClearSelection() != 0) Render(PaintReason::Redraw);
      if (const std::optional<TextPosition> hit = HitTestClamped(x, y)) {
        text_.caret = *hit;
        text_.anchor = *hit;  // Shift and the arrows go on from the press point
        PlaceCaret(text_.caret);
      }
      StartCaretBlink();
      CaptureMouseForComponent(host, GetComponentIndex());
      break;
    }
    case WM_MOUSEMOVE:
      if (!input_.selecting) break;
      if (const std::optional<TextPosition> hit = HitTestClamped(x, y)) SelectToPoint(*hit);
      break;
    case WM_LBUTTONUP: {
      ReleaseComponentCapture(host);
      if (!input_.selecting) break;
      input_.selecting = false;
      const std::optional<TextPosition> hit = HitTestClamped(x, y);
      if (hit && !text_.selection.IsEmpty()) {
        text_.caret = *hit;
        PlaceCaret(text_.caret);
      }
      break;
    }
    case WM_LBUTTONDBLCLK:
      ReleaseComponentCapture(host);
      input_.selecting = false;
      StopCaretBlink();
      break;
    case WM_MOUSEHOVER: Render(PaintReason::Redraw); break;
    case WM_MOUSELEAVE:
      input_.selecting = false;
      ReleaseComponentCapture(host);
      SetMouseCapture(nullptr, 0, host);
      Render(PaintReason::Redraw);
      break;
    default: break;
  }
  return std::nullopt;
}
