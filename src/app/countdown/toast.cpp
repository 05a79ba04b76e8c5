#include "app/countdown/toast.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "app/shell/builtin_resources.h"
#include "app/shell/program_constants.h"
#include "app/shell/threads.h"
#include "resource_ids.h"
#include "ui/menus_pictures/image_layout.h"
#include "ui/controls/label.h"
#include "ui/core/fonts.h"
#include "ui/drawing/text_measure.h"
#include "ui/forms/form_creation.h"
#include "ui/forms/skin_form.h"
#include "ui/menus_pictures/picture_box.h"

GlobalObject<ToastParts> Toast("Toast");

namespace {

constexpr int kToastFontSize = 15;
constexpr int kToastFontStyle = 1;  // bold
constexpr int kLabelX = 75;
constexpr int kRightMargin = 40;  // as far from the right edge as the sign from the left
// GDI+ trims a line that measures its box exactly: a few pixels more keep every character.
constexpr int kMeasureSlack = 4;

struct ToastSize {
  int width, labelWidth;
};

// The message whole, in whatever font the family resolves to: wider than the layout's when
// it must be, never narrower.
ToastSize SizeFor(const std::string& text) {
  const int needed = MeasureText(text, AppFontName, kToastFontSize, kToastFontStyle) + kMeasureSlack;
  return {std::max(kToastWidth, kLabelX + needed + kRightMargin), std::max(kToastLabelWidth, needed)};
}

}  // namespace

bool DelayWithMessages(int64_t amount, WaitUnit unit) { return WaitPumpingMessages(amount, unit); }

bool IsToastShowing() { return Toast.Exists() && Toast->showing; }

HWND ToastWindowHandle() { return IsToastShowing() && Toast->form ? Toast->form->GetHostWindow() : nullptr; }

std::string ToastText() { return IsToastShowing() && Toast->label ? Toast->label->Text() : std::string(); }

void ShowToast(const std::string& text) {
  ToastParts& toast = *Toast;
  if (toast.showing) {
    // The outer call's wait sees the new deadline.
    const ToastSize size = SizeFor(text);
    if (size.width != toast.form->Width()) {
      const RECT area = GetWorkArea();
      toast.form->MoveAndResize(area.left + (area.right - area.left - size.width) / 2, std::nullopt, size.width);
    }
    toast.label->SetBounds(std::nullopt, std::nullopt, size.labelWidth);
    toast.label->Text(text);
    toast.deadline = GetTickCount64() + kToastShownMs;
    return;
  }
  toast.form.emplace();
  FormCreateOptions options;
  const ToastSize size = SizeFor(text);
  options.width = size.width;
  options.height = kToastHeight;
  // Shown below without taking the activation: the field being typed into keeps the focus.
  options.visible = false;
  options.backgroundImage = LoadBuiltinResource(IDR_TOAST_BACKGROUND_IMAGE);
  options.imageMode = kImageStretched;
  options.draggable = true;
  options.resizable = false;
  options.mouseTransparent = false;
  options.layered = true;
  options.rounded = false;
  options.borderColor = 0;
  options.clipToRegion = false;
  options.showAnimation = kShowUnfoldFromLeft;
  options.closeAnimation = kCloseCollapseToMiddleRow;
  options.captionShown = false;
  options.topmost = true;
  options.inTaskbar = false;
  options.borderVariant = 1;
  options.borderAlpha = 210;
  options.cornerRadius = 10;
  const HWND window = toast.form->Create(options);
  if (!window) {
    toast.form.reset();
    return;
  }
  FontRecord font = MakeFontRecord(AppFontName, 0xFFFFFF, 0xFFFFFF, kToastFontSize, kToastFontStyle, false, 0);
  SetComponentFont(window, 0, font);
  toast.label.emplace();
  toast.label->Create(window,
                      {.place = {.x = kLabelX, .y = 45, .width = size.labelWidth, .height = 30},
                       .caption = text,
                       .ellipsis = true});
  toast.picture.emplace();
  toast.picture->Create(window, {.place = {.x = 40, .y = 45, .width = 25, .height = 25},
                                 .image = LoadBuiltinResource(IDR_TOAST_ICON_IMAGE),
                                 .imageMode = kImageStretched});
  toast.form->SetVisible(true);
  toast.showing = true;
  toast.deadline = GetTickCount64() + kToastShownMs;
  for (uint64_t now = GetTickCount64(); now < toast.deadline && IsWindow(window); now = GetTickCount64())
    DelayWithMessages(static_cast<int64_t>(toast.deadline - now));
  toast.showing = false;
  if (IsWindow(window)) toast.form->CloseAndRelease();
  if (IsWindow(window)) DestroyWindow(window);
  toast.picture.reset();
  toast.label.reset();
  toast.form.reset();
}
