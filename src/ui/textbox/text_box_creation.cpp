// Creation, reset and the text property of the text box.

#include "ui/textbox/text_box.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "ui/core/private_messages.h"
#include "ui/textbox/byte_buffer.h"
#include "ui/textbox/text_input.h"

namespace {

constexpr int kDefaultWidth = 100;
constexpr int kDefaultHeight = 80;
constexpr int kDefaultBackAlpha = 200;
constexpr int kPlainBorderWidth = 2;
constexpr COLORREF kNoBorder = static_cast<COLORREF>(-1);
constexpr int kDefaultScrollBarWidth = 12;
constexpr int kScrollArrowLength = 15;
constexpr COLORREF kSpinButtonAccent = 0xC0C0C0;
constexpr int kIBeamCursor = 3;

std::span<const uint8_t> BytesOf(std::wstring_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size() * sizeof(wchar_t)};
}

}  // namespace

TextBox::~TextBox() { Reset(); }

int TextBox::Create(HWND host, const TextBoxCreateOptions& options) {
  if (GetComponentIndex() >= 1) return GetComponentIndex();
  const ControlPlacement place = options.place.WithDefaultSize(kDefaultWidth, kDefaultHeight);
  const int w = *place.width, h = *place.height;
  const COLORREF back = options.backColor.value_or(0xFFFFFF);
  const StatePainter unconfigured;
  const StatePainter& style = options.style ? *options.style : unconfigured;
  TextBoxFrame frame;
  if (style.IsConfigured()) {
    frame.borderWidth = style.GetBorderWidth();
    frame.cornerRadius = style.GetCornerRadius();
    frame.borderColor = options.borderColor;
  } else if (options.borderShown.value_or(true)) {
    frame.borderWidth = kPlainBorderWidth;
    frame.borderColor = options.borderColor;
  } else {
    frame.borderColor = kNoBorder;
  }
  const int index = UiControl::Create(host, {.place = place,
                                             .caption = options.text,
                                             .backColor = static_cast<int32_t>(back),
                                             .backAlpha = options.backAlpha.value_or(kDefaultBackAlpha),
                                             .focusable = true,
                                             .style = &style,
                                             .kind = kKindTextBox,
                                             .borderWidth = frame.borderWidth,
                                             .cornerRadius = frame.cornerRadius});
  if (index == 0) return 0;

  const int mode = options.inputMode.value_or(kInputAny);
  look_.multiLine = options.multiLine;
  look_.maxLength = options.maxLength;
  look_.leftPadding = options.leftPadding != 0 ? options.leftPadding : 3;
  look_.topPadding = options.topPadding;
  look_.rightPadding = options.rightPadding;
  look_.disabledTextColor = options.disabledTextColor.value_or(kTextGreyColor);
  look_.disabledTextAlpha = options.disabledTextAlpha.value_or(254);
  look_.caretColor = options.caretColor != 0 ? options.caretColor : kTextGreyColor;
  look_.caretAlpha = options.caretAlpha != 0 ? options.caretAlpha : 254;
  look_.selectionColor = options.selectionColor.value_or(kTextSelectionColor);
  look_.selectionAlpha = options.selectionAlpha.value_or(255);
  look_.selectedTextColor = back;
  look_.selectedTextAlpha = 255;
  if (mode == kInputPassword) look_.passwordMask = PasswordMaskOf(options.passwordMask);
  frame.scrollBarWidth = options.scrollBarWidth.value_or(kDefaultScrollBarWidth);
  if (look_.multiLine) {
    frame.scrollBarShown = options.scrollBarShown.value_or(true);
    text_.inputMode = mode == kInputPassword ? kInputAny : mode;
  } else {
    look_.alignment = options.alignment.value_or(kTextAlignLeft);
    text_.inputMode = mode;
  }
  frame_ = frame;
  metrics_.multiLine = look_.multiLine;
  metrics_.alignment = look_.alignment;
  metrics_.lineSpacing = std::max(1, options.spacing.value_or(1));
  metrics_.paragraphSpacing = options.spacing.value_or(0);

  SetCursor(kIBeamCursor);
  RefreshFont();

  const int border = frame_.borderWidth;
  const int barWidth = frame_.scrollBarWidth;
  scrollBar_.Create(host, {.place = {.parent = index,
                                     .x = w - border - barWidth,
                                     .y = border + 1,
                                     .width = barWidth,
                                     .height = h - 2 * border - 2},
                           .baseColor = options.scrollBarColor,
                           .fadeMode = !options.scrollBarAlwaysDrawn.value_or(true),
                           .style = options.scrollBarStyle.value_or(kScrollBarRounded),
                           .arrowLength = options.scrollBarArrows.value_or(true) ? kScrollArrowLength : 0,
                           .visible = false,
                           .inTopLayer = false});
  scrollBar_.WheelStep(metrics_.LineHeight());
  scrollBar_.SetDisabled(true);
  if (frame_.scrollBarShown) scrollBar_.SetVisible(true);
  scrollBar_.SetPositionChangedHandler([this](const EventArgs& args) -> intptr_t {
    OnScrollBarMoved(static_cast<int>(args[2]));
    return 0;
  });
  // Placed and given its step routine by the spin mode.
  spinButton_.Create(host, {.place = {.parent = index},
                            .stacked = true,
                            .accentColor = kSpinButtonAccent,
                            .visible = false});
  spinButton_.Style(kSpinArrowsOnly);
  spinButton_.SetStepHandler([this](const EventArgs& args) -> intptr_t {
    OnSpinStep(static_cast<int>(args[2]));
    return 0;
  });

  text_.document.ResetToEmpty(metrics_.LineHeight());
  text_.caret = {1, 1, 0};
  UpdateScrollRange();
  PositionParagraphs(1);
  UpdateVisibleLines(true);
  if (!options.text.empty()) {
    InsertText(options.text);
    UpdateScrollRange();
  }
  return index;
}

void TextBox::Reset() {
  ReplaceHiddenText({});
  StopDrawing();
  if (input_.timer != 0) StopTimer(input_.timer);
  if (!input_.pending.empty()) SecureZeroMemory(input_.pending.data(), input_.pending.size() * sizeof(wchar_t));
  input_ = {};
  text_ = {};
  frame_ = {};
  // The look stays for the next creation, and the layout follows it.
  metrics_ = {.multiLine = look_.multiLine, .alignment = look_.alignment};
  visible_ = {};
  caret_ = {};
  spin_ = {};
  events_ = {};
  measuredFont_ = {};
  image_.Dispose();
}

// ---- The text as a whole ----

std::string TextBox::Text(std::optional<std::string> text, std::optional<int> redraw) {
  if (text) {
    if (text_.document.IsEmpty()) return *text;  // not created
    Clear();
    InsertText(*text);
    PlaceCaret(text_.caret);
    if (redraw.value_or(1) != 0) Paint(PaintReason::Redraw);
    return *text;
  }
  if (text_.inputMode == kInputPassword) return WideToProgramText(text_.hidden);
  ByteBuffer joined;
  joined.Open();
  for (int p = 1; p <= text_.document.Count(); ++p) {
    if (p > 1) joined.Append(BytesOf(L"\r\n"));
    joined.Append(BytesOf(text_.document.At(p).text));
  }
  const ByteSet bytes = joined.Read();
  std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(wchar_t));
  return WideToProgramText(wide);
}

void TextBox::Clear() {
  if (text_.document.IsEmpty()) return;  // not created
  text_.selection = {};
  ReplaceHiddenText({});
  text_.caret = {1, 1, 0};
  text_.document.ResetToEmpty(metrics_.LineHeight());
  PositionParagraphs(1);
  UpdateScrollRange();
  UpdateVisibleLines(true);
}
