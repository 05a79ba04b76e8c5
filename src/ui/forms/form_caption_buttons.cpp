// The caption buttons: a button bar in the form's top-right corner, built from the caption
// button flags, and the dispatch of its clicks to the application's routines or to the
// form's own minimise, maximise, restore and close.

#include "ui/forms/form_caption_buttons.h"

#include <windows.h>

#include <array>
#include <initializer_list>
#include <optional>
#include <string>

#include "ui/core/component_registry.h"
#include "ui/core/ui_library.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr int kCaptionClickOperation = 1;
constexpr int kCaptionClickArguments = 3;  // window, component index, button position
constexpr int kBarHeight = 21;
constexpr int kMinimumHeightWithButtons = 30;
constexpr COLORREF kStyle0Separator = 0x7F007F;

constexpr std::optional<int> kNoFrame;  // style 1 has no disabled frames: the normal one shows

const char kSkinTip[] = "换肤";
const char kMenuTip[] = "菜单";
const char kMinimizeTip[] = "最小化";
const char kMaximizeTip[] = "最大化";
const char kRestoreTip[] = "还原";
const char kCloseTip[] = "关闭";

// The maximise button's frames by style, and what it shows while the window is maximised.
constexpr CaptionButtonFrames kMaximizeFrames[] = {{19, 20, 21, 22}, {4, 5, 6, kNoFrame}};
constexpr CaptionButtonFrames kRestoreFrames[] = {{23, 24, 25, 26}, {7, 8, 9, kNoFrame}};

struct CaptionButtonKind {
  int flag;
  const char* tip;
  std::array<CaptionButtonFrames, 2> frames;  // by style
  std::array<int, 2> width;                   // by style; the frames are this wide
};

// Left to right in the bar.
constexpr CaptionButtonKind kCaptionButtonKinds[] = {
    {kCaptionSkin, kSkinTip, {{{6, 7, 8, 9}, {16, 17, 18, kNoFrame}}}, {28, 28}},
    {kCaptionMenu, kMenuTip, {{{11, 12, 13, 14}, {13, 14, 15, kNoFrame}}}, {28, 28}},
    {kCaptionMinimize, kMinimizeTip, {{{15, 16, 17, 18}, {10, 11, 12, kNoFrame}}}, {28, 28}},
    {kCaptionMaximize, kMaximizeTip, {{kMaximizeFrames[0], kMaximizeFrames[1]}}, {28, 28}},
    {kCaptionClose, kCloseTip, {{{27, 28, 29, 30}, {1, 2, 3, kNoFrame}}}, {42, 39}},
};

bool IsKnownStyle(int style) { return style == 0 || style == 1; }

ButtonBarButton ButtonOf(const CaptionButtonFrames& frames, const std::string& tip) {
  return {.normalImage = frames.normal,
          .hoverImage = frames.hover,
          .pressedImage = frames.pressed,
          .disabledImage = frames.disabled,
          .tip = tip};
}

// Close alone is narrower in style 1; any other style only counts the square buttons.
int BarWidth(int flags, int style) {
  int width = 0;
  for (const CaptionButtonKind& kind : kCaptionButtonKinds) {
    if (!(flags & kind.flag)) continue;
    if (kind.flag == kCaptionClose) width += IsKnownStyle(style) ? kind.width[static_cast<std::size_t>(style)] : 0;
    else width += kind.width[0];
  }
  return width;
}

}  // namespace

void FormCaptionButtons::BuildCaptionButtons(int flags) {
  if (HasCaptionButtonBar()) kept_.bar->CloseComponent();
  const int width = BarWidth(flags, state_.style);
  if (width == 0) return;
  if (!kept_.bar) kept_.bar = std::make_unique<ButtonBar>();
  ButtonBar* bar = kept_.bar.get();

  HWND window = form_.WindowHandle();
  const int borderWidth = form_.Frame().BorderWidth();
  RECT client{};
  GetClientRect(window, &client);
  const int style = state_.style;
  if (IsKnownStyle(style)) {
    const ByteSet& picture = style == 0 ? CaptionButtonsImage0 : CaptionButtonsImage1;
    state_.images.LoadStrip(picture, style == 0 ? kStyle0Separator : kStripSeparatorColor);
    // The bar reaches two pixels past the border on the right and over it at the top, so
    // the buttons sit on the border's inner line.
    const int x = RectWidth(client) - width - borderWidth + 2;
    const int y = borderWidth - (style == 0 ? 2 : 3);
    bar->Create(window, state_.images, {.place = {.x = x, .y = y, .width = width, .height = kBarHeight}});
    for (const CaptionButtonKind& kind : kCaptionButtonKinds) {
      if (!(flags & kind.flag)) continue;
      const int position = bar->AddButton(ButtonOf(kind.frames[static_cast<std::size_t>(style)], kind.tip));
      if (kind.flag == kCaptionMaximize) kept_.maximizeIndex = position;
    }
  }
  state_.images.Clear();
  bar->SetButtonClickHandler(form_.GetOwnMethodThunk(kCaptionClickOperation, kCaptionClickArguments).AsRoutine());
  bar->TopLayer(true, true);
  form_.SetSizeLimits(width + 2 * borderWidth, kMinimumHeightWithButtons);
}

int FormCaptionButtons::OnCaptionButtonClick(HWND, int, int button) {
  // The routines get the form's own window, whichever window the bar reports.
  HWND window = form_.WindowHandle();
  if (RegistryIndexOf(window) <= 0) return 0;
  const std::string tip = kept_.bar ? kept_.bar->GetButtonTip(button) : std::string();
  const bool inert = state_.inert;
  const SkinForm::Handlers& handlers = form_.GetHandlers();
  const SkinForm::KeptHandlers& keptHandlers = form_.GetKeptHandlers();
  // A routine answering non-zero has done the button's work itself.
  const auto declined = [window](const UserRoutine& routine, std::initializer_list<intptr_t> extra = {}) {
    if (!routine) return true;
    EventArgs args{WindowArg(window)};
    for (const intptr_t value : extra) args.Add(value);
    return CallRoutineWithArgs(routine, args) == 0;
  };
  if (tip == kCloseTip) {
    if (!inert && declined(keptHandlers.closeButton)) form_.Close();
  } else if (tip == kMinimizeTip) {
    if (!inert && declined(keptHandlers.minimizeButton)) form_.Minimize();
  } else if (tip == kMaximizeTip || tip == kRestoreTip) {
    const bool maximize = tip == kMaximizeTip;
    kept_.maximizeIndex = button;
    if (!inert && declined(keptHandlers.maximizeButton, {maximize ? 1 : 0})) {
      if (maximize)
        form_.Maximize();
      else
        form_.Restore();
    }
  } else if (tip == kSkinTip) {
    // The skin and menu buttons open something; inert buttons still do.
    declined(handlers.skinButton);
  } else if (tip == kMenuTip) {
    declined(handlers.menuButton);
  }
  return 1;
}

void FormCaptionButtons::SetCaptionButtons(std::optional<int> flags, std::optional<int> style) {
  if (style) state_.style = *style;
  if (flags) BuildCaptionButtons(*flags);
  form_.Refresh();
}

void FormCaptionButtons::ResetCaptionButtons(int flags, std::optional<int> style) {
  state_.images.Clear();
  if (style) state_.style = *style;
  BuildCaptionButtons(flags);
}

RECT FormCaptionButtons::GetCaptionButtonBarRect() const {
  if (!HasCaptionButtonBar()) return RECT{0, 0, 0, 0};
  return form_.Input().GetComponentRect(kept_.bar->GetComponentIndex());
}

bool FormCaptionButtons::HasCaptionButtonBar() const { return kept_.bar && kept_.bar->HasHostWindow(); }

void FormCaptionButtons::PlaceCaptionButtonBar(int formWidth) {
  if (!HasCaptionButtonBar()) return;
  const int style = state_.style;
  if (!IsKnownStyle(style)) return;
  // Against a border the bar overlaps it as when it was built; without one it stays inside,
  // but for style 1, which always rises one pixel.
  const int borderWidth = form_.Frame().BorderWidth();
  const bool bordered = borderWidth > 0;
  const int x = formWidth - kept_.bar->BarWidth() - borderWidth + (bordered ? 2 : 0);
  const int y = style == 0 ? borderWidth - (bordered ? 2 : 0) : borderWidth - (bordered ? 3 : 1);
  kept_.bar->SetBounds(x, y);
}

void FormCaptionButtons::ShowMaximizeButtonAsRestore(bool restore) {
  if (!HasCaptionButtonBar() || !IsKnownStyle(state_.style)) return;
  const auto style = static_cast<std::size_t>(state_.style);
  // A layered window shows the change with its next presentation.
  const ButtonBarButton look = ButtonOf(restore ? kRestoreFrames[style] : kMaximizeFrames[style],
                                        restore ? kRestoreTip : kMaximizeTip);
  kept_.bar->ModifyButton(kept_.maximizeIndex,
                          {.normalImage = look.normalImage,
                           .hoverImage = look.hoverImage,
                           .pressedImage = look.pressedImage,
                           .disabledImage = look.disabledImage,
                           .tip = look.tip},
                          !form_.IsLayered());
}
