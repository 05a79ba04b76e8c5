// The caption buttons: a button bar in the form's top-right corner, built from the caption
// button flags, and the dispatch of its clicks to the application's routines or to the
// form's own minimise, maximise, restore and close.

#include <windows.h>

#include <array>
#include <initializer_list>
#include <optional>
#include <string>

#include "ui/core/component_registry.h"
#include "ui/core/ui_library.h"
#include "ui/forms/caption_button_bar.h"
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

void SkinForm::BuildCaptionButtons(int flags) {
  CaptionButtonBar* bar = captionButtons.bar.get();
  if (bar && bar->Exists()) bar->Close();
  const int width = BarWidth(flags, captionButtons.style);
  if (width == 0) return;
  // Without a bar from the control module the form has no caption buttons and keeps its limits.
  if (!bar) {
    captionButtons.bar = MakeCaptionButtonBar();
    bar = captionButtons.bar.get();
    if (!bar) return;
  }

  HWND window = binding.window;
  RECT client{};
  GetClientRect(window, &client);
  const int style = captionButtons.style;
  if (IsKnownStyle(style)) {
    const ByteSet& picture = style == 0 ? CaptionButtonsImage0 : CaptionButtonsImage1;
    captionButtons.images.LoadStrip(picture, style == 0 ? kStyle0Separator : kStripSeparatorColor);
    // The bar reaches two pixels past the border on the right and over it at the top, so
    // the buttons sit on the border's inner line.
    const int x = RectWidth(client) - width - border.width + 2;
    const int y = border.width - (style == 0 ? 2 : 3);
    bar->Create(window, x, y, width, kBarHeight, captionButtons.images);
    for (const CaptionButtonKind& kind : kCaptionButtonKinds) {
      if (!(flags & kind.flag)) continue;
      const int position = bar->AddButton(kind.frames[static_cast<std::size_t>(style)], kind.tip);
      if (kind.flag == kCaptionMaximize) captionButtons.maximizeIndex = position;
    }
  }
  captionButtons.images.Clear();
  bar->SetClickRoutine(GetOwnMethodThunk(kCaptionClickOperation, kCaptionClickArguments).AsRoutine());
  bar->RaiseToTopLayer();
  SetSizeLimits(width + 2 * border.width, kMinimumHeightWithButtons);
}

int SkinForm::OnCaptionButtonClick(HWND, int, int button) {
  // The routines get the form's own window, whichever window the bar reports.
  HWND window = binding.window;
  if (RegistryIndexOf(window) <= 0) return 0;
  const std::string tip = captionButtons.bar ? captionButtons.bar->GetButtonTip(button) : std::string();
  const bool inert = captionButtons.inert;
  // A routine answering non-zero has done the button's work itself.
  const auto declined = [window](const UserRoutine& routine, std::initializer_list<intptr_t> extra = {}) {
    if (!routine) return true;
    EventArgs args{WindowArg(window)};
    for (const intptr_t value : extra) args.Add(value);
    return CallRoutineWithArgs(routine, args) == 0;
  };
  if (tip == kCloseTip) {
    if (!inert && declined(handlers.closeButton)) Close();
  } else if (tip == kMinimizeTip) {
    if (!inert && declined(handlers.minimizeButton)) Minimize();
  } else if (tip == kMaximizeTip || tip == kRestoreTip) {
    const bool maximize = tip == kMaximizeTip;
    captionButtons.maximizeIndex = button;
    if (!inert && declined(handlers.maximizeButton, {maximize ? 1 : 0})) {
      if (maximize) Maximize();
      else Restore();
    }
  } else if (tip == kSkinTip) {
    // The skin and menu buttons open something; inert buttons still do.
    declined(handlers.skinButton);
  } else if (tip == kMenuTip) {
    declined(handlers.menuButton);
  }
  return 1;
}

void SkinForm::SetCaptionButtons(std::optional<int> flags, std::optional<int> style) {
  if (style) captionButtons.style = *style;
  if (flags) BuildCaptionButtons(*flags);
  Refresh();
}

void SkinForm::ResetCaptionButtons(int flags, std::optional<int> style) {
  captionButtons.images.Clear();
  if (style) captionButtons.style = *style;
  BuildCaptionButtons(flags);
}

void SkinForm::SetCaptionButtonHandlers(UserRoutine menu, UserRoutine skin, UserRoutine minimize,
                                        UserRoutine maximize, UserRoutine close) {
  handlers.menuButton = std::move(menu);
  handlers.skinButton = std::move(skin);
  handlers.minimizeButton = std::move(minimize);
  handlers.maximizeButton = std::move(maximize);
  handlers.closeButton = std::move(close);
}

RECT SkinForm::GetCaptionButtonBarRect() const {
  const CaptionButtonBar* bar = captionButtons.bar.get();
  if (!bar || !bar->Exists()) return RECT{0, 0, 0, 0};
  return GetComponentRect(bar->ComponentIndex());
}

bool SkinForm::HasCaptionButtonBar() const { return captionButtons.bar && captionButtons.bar->Exists(); }

void SkinForm::PlaceCaptionButtonBar(int formWidth) {
  if (!HasCaptionButtonBar()) return;
  const int style = captionButtons.style;
  if (!IsKnownStyle(style)) return;
  // Against a border the bar overlaps it as when it was built; without one it stays inside,
  // but for style 1, which always rises one pixel.
  const int b = border.width;
  const bool bordered = b > 0;
  const int x = formWidth - captionButtons.bar->Width() - b + (bordered ? 2 : 0);
  const int y = style == 0 ? b - (bordered ? 2 : 0) : b - (bordered ? 3 : 1);
  captionButtons.bar->MoveTo(x, y);
}

void SkinForm::ShowMaximizeButtonAsRestore(bool restore) {
  if (!HasCaptionButtonBar() || !IsKnownStyle(captionButtons.style)) return;
  const auto style = static_cast<std::size_t>(captionButtons.style);
  // A layered window shows the change with its next presentation.
  captionButtons.bar->ModifyButton(captionButtons.maximizeIndex, restore ? kRestoreFrames[style] : kMaximizeFrames[style],
                                   restore ? kRestoreTip : kMaximizeTip, !pictures.layered);
}
