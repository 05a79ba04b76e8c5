// The painting part's composite: renewed and presented (the refresh, the WM_PAINT roads),
// the layered mode it is presented in, and the picture read back as pixels or an image.
// Composing itself is below, in the composer of form_composition.h.

#include <algorithm>
#include <vector>

#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/component_rendering.h"
#include "ui/core/form_presenter.h"
#include "ui/core/window_support.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/image_encoding.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

// An embedded form presents by itself in a host of another library instance or a host
// outside any library; a host of this library presents it.
bool PresentsItself(HWND host) {
  return ReadOwnProperty(host, kForeignHostIndexProperty) > 0 ||
         (ReadOwnProperty(host, kForeignHostIndexProperty) == 0 && RegistryIndexOf(host) == 0);
}

// Windows with a present under way: a present asked for from inside one (composing can
// make a control repaint) is dropped, not queued.
std::vector<HWND> presentingWindows;

class PresentScope {
 public:
  explicit PresentScope(HWND window) : window_(window) {
    entered_ = std::find(presentingWindows.begin(), presentingWindows.end(), window) == presentingWindows.end();
    if (entered_) presentingWindows.push_back(window);
  }
  ~PresentScope() {
    if (entered_) presentingWindows.erase(std::find(presentingWindows.begin(), presentingWindows.end(), window_));
  }
  PresentScope(const PresentScope&) = delete;
  PresentScope& operator=(const PresentScope&) = delete;
  bool Entered() const { return entered_; }

 private:
  HWND window_;
  bool entered_ = false;
};

int ReadPixel(const MemoryDc& picture, int x, int y) {
  if (!picture.Bits() || x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) return -1;
  GdiFlush();
  const uint32_t pixel = picture.Bits()[static_cast<size_t>(picture.Height() - 1 - y) * picture.Width() + x];
  return static_cast<int>(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
}

}  // namespace

PresentTarget PresentTargetOf(HWND window, bool layered, HWND embeddingOwner) {
  if (layered) return PresentTarget{PresentTarget::Road::Layered, window, {}};
  if (embeddingOwner && IsPresentedLayered(embeddingOwner)) {
    const RECT offset = GetWindowRectRelativeTo(window, embeddingOwner);
    return PresentTarget{PresentTarget::Road::LayeredOwner, embeddingOwner, POINT{offset.left, offset.top}};
  }
  return PresentTarget{PresentTarget::Road::Copy, window, {}};
}

PresentTarget FormPainting::Target() const {
  return PresentTargetOf(form_.WindowHandle(), state_.layered, form_.IsEmbedded() ? form_.Owner() : nullptr);
}

void FormPainting::PresentArea(const RECT& area) {
  HWND window = form_.WindowHandle();
  if (!window || IsRectEmpty(&area)) return;
  const PresentScope scope(window);
  if (!scope.Entered()) return;
  if (!state_.firstShowDone) return;

  const PresentTarget target = Target();
  const RECT onTarget = target.Place(area);
  if (target.window == window) {
    MarkPresentPending(onTarget);
    return;
  }
  // An embedded form shows through its owner's picture: the owner's form presents it.
  if (::MarkPresentPending(target.window, onTarget)) return;
  ComposeOptions options = CrossFadeOptionsOf(target.window);
  options.rect = onTarget;
  if (HDC composed = ComposeIntoComposite(target.window, options)) PresentPicture(target, composed, &onTarget);
}

void FormPainting::Refresh(std::optional<bool> rebuild) {
  HWND window = form_.WindowHandle();
  if (!window) return;
  // Hidden since it was made: its first show composes and presents it.
  if (state_.firstShowPending && !form_.IsEmbedded() && !IsWindowVisible(window)) return;
  const bool presentOnly = rebuild.has_value() && !*rebuild;
  const PresentTarget target = PresentTargetOf(window, IsPresentedLayered(window), nullptr);
  const bool layered = target.road == PresentTarget::Road::Layered;
  bool presented = false;
  if (layered) {
    if (!presentOnly) Redraw(false, true);
    if (HDC composed = ComposeIntoComposite(window)) {
      PresentPicture(target, composed, nullptr);
      DropPendingPresent();
      presented = true;
    }
  } else if (presentOnly) {
    state_.paintPending = true;
    InvalidateRect(window, nullptr, FALSE);
  } else {
    Redraw(true, form_.IsEmbedded());
  }
  // What is on screen now is what a pending WM_PAINT would present again (the one a show
  // posts, say); a first show with an animation still needs it.
  const bool showAnimationWaits = state_.firstShowPending && form_.Animations().ShowKind() != kShowNone;
  if (presented && !showAnimationWaits) state_.paintPending = false;
  if (!state_.firstShowPending || showAnimationWaits) return;
  EndFirstShow(window);
  if (layered) return;
  // The window itself has not been painted yet: its WM_PAINT does that.
  state_.paintPending = true;
  InvalidateRect(window, nullptr, FALSE);
}

void FormPainting::RepaintFromCache(HWND window) {
  const bool embedded = form_.IsEmbedded();
  // An embedded form is presented with its owner's picture, or by copy.
  const PresentTarget target =
      PresentTargetOf(window, !embedded && IsPresentedLayered(window), embedded ? form_.Owner() : nullptr);
  if (target.road == PresentTarget::Road::LayeredOwner) {
    if (HDC composed = ComposeIntoComposite(target.window, CrossFadeOptionsOf(target.window)))
      PresentPicture(target, composed, nullptr);
    return;
  }
  if (!embedded && !state_.firstShowDone) return;
  HDC composed = ComposeIntoComposite(window, CrossFadeOptions(form_.Background().CrossFadeNow()));
  if (!composed) return;
  const FormPlacement& placement = form_.Placement();
  PresentPicture(target, composed, nullptr, SIZE{placement.WindowWidth(), placement.WindowHeight()});
  if (target.road == PresentTarget::Road::Layered) DropPendingPresent();
}

void FormPainting::OnPaint(HWND window, HDC) {
  const bool embedded = form_.IsEmbedded();
  HWND owner = form_.Owner();
  if (state_.firstShowPending) {
    if (embedded) {
      Redraw(PresentsItself(owner), true);
    } else {
      const int animation = form_.Animations().ShowKind();
      if (animation >= 1 && ReadOwnProperty(window, kShowAnimationStartedProperty) == 0) {
        SetNumberProperty(window, kShowAnimationStartedProperty, 1);
        Redraw(false, true);
        form_.Animations().PlayShowAnimation(animation);
        // A window destroyed while it was being shown leaves nothing to finish.
        if (!IsWindow(window)) return;
      } else {
        Redraw(true, true);
      }
      FollowOwnerWithShadow(window, 0, 1);
    }
    EndFirstShow(window);
    return;
  }
  if (embedded) {
    if (PresentsItself(owner)) {
      Redraw(true, false);
      return;
    }
    if (!::IsFirstShowDone(owner)) return;
  }
  HDC composed = ComposeIntoComposite(window, CrossFadeOptions(form_.Background().CrossFadeNow()));
  if (!composed) return;
  // By the window's own flag: an embedded form that gets here paints its own window.
  const PresentTarget target = PresentTargetOf(window, IsPresentedLayered(window), nullptr);
  if (target.road == PresentTarget::Road::Copy && HasDialogFrame(window)) {
    Refresh();
    return;
  }
  PresentPicture(target, composed, nullptr, SIZE{form_.Placement().WindowWidth(), form_.Placement().WindowHeight()});
  if (target.road == PresentTarget::Road::Layered) DropPendingPresent();
}

void FormPainting::CopyDCToComposite(HDC dc) {
  RECT area{};
  GetClientRect(form_.WindowHandle(), &area);
  const FormPlacement& placement = form_.Placement();
  if (placement.WindowWidth() != 0 && placement.WindowHeight() != 0) {
    area.right = placement.WindowWidth();
    area.bottom = placement.WindowHeight();
  }
  HDC composite = state_.composite.Dc();
  if (!composite || !dc) return;
  BitBlt(composite, area.left, area.top, area.right - area.left, area.bottom - area.top, dc, area.left, area.top,
         SRCCOPY);
}

void FormPainting::SetLayeredMode(bool layered) {
  HWND window = form_.WindowHandle();
  if (layered) MakeWindowLayered(window, false);
  else ClearLayeredStyle(window);
  SetNumberProperty(window, kLayeredFormProperty, layered ? 1 : 0);
  state_.layered = layered;
  form_.Caption().LayoutCaptionText();
  form_.Background().ApplyWindowRegion();
  form_.CaptionButtons().PlaceCaptionButtonBar(form_.Width());
  Refresh();
}

bool FormPainting::SetLayered(HWND window, std::optional<bool> layered, bool redraw) {
  if (layered) {
    HWND target = window ? window : form_.WindowHandle();
    const LONG_PTR bit = WS_EX_LAYERED;
    ModifyWindowLong(target, GWL_EXSTYLE, *layered ? 0 : bit, *layered ? bit : 0);
    kept_.layeredStyleFlag = *layered;
  }
  if (window) {
    InvalidateRect(window, nullptr, TRUE);
    if (redraw) {
      UpdateWindow(window);
      Refresh();
    }
  } else if (redraw) {
    RECT bounds{};
    GetWindowRect(form_.WindowHandle(), &bounds);
    UpdateLayeredFromCache(RECT{0, 0, bounds.right, bounds.bottom});
  }
  return kept_.layeredStyleFlag;
}

void FormPainting::UpdateLayeredFromCache(const RECT&) {
  // Without the style flag the window shows no layered picture that the cache could renew.
  RECT bounds{};
  HWND window = form_.WindowHandle();
  if (!kept_.layeredStyleFlag || !GetWindowRect(window, &bounds)) return;
  const SIZE size{bounds.right - bounds.left, bounds.bottom - bounds.top};
  // A plain ground keeps no cache: the same picture is filled in for the present.
  MemoryDc filled;
  if (!state_.backgroundCache && state_.plainGround) {
    filled = CreateMemoryDc(RECT{0, 0, size.cx, size.cy});
    FillPlainGround(filled, RECT{0, 0, size.cx, size.cy}, 255);
  }
  HDC picture = filled ? filled.Dc() : state_.backgroundCache.Dc();
  if (!picture) return;
  CurrentFormPresenter().PresentLayeredAt(window, picture, POINT{bounds.left, bounds.top}, size,
                                          form_.Background().state().alpha & 0xFF);
}

int FormPainting::ModifyWindowLong(HWND window, int index, LONG_PTR removeBits, LONG_PTR addBits, UINT swpFlags) {
  const LONG_PTR old = GetWindowLongPtrW(window, index);
  const LONG_PTR changed = (old & ~removeBits) | addBits;
  if (changed == old) return 0;
  SetWindowLongPtrW(window, index, changed);
  if (swpFlags != 0)
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return 1;
}

int FormPainting::IsCompositePixelEmpty(int x, int y) {
  const MemoryDc& composite = state_.composite;
  if (!composite.Bits() || x < 0 || y < 0 || x >= composite.Width() || y >= composite.Height()) return 0;
  GdiFlush();
  return composite.Bits()[static_cast<size_t>(composite.Height() - 1 - y) * composite.Width() + x] == 0 ? 1 : 0;
}

int FormPainting::GetCompositePixelColor(int x, int y) {
  if (!ComponentRegistry->Entry(form_.RegistryIndex())) return -1;
  if (form_.IsEmbedded()) {
    HWND owner = form_.Owner();
    if (!IsPresentedLayered(owner)) return ReadPixel(state_.composite, x, y);
    SkinForm* host = FormOfWindow(owner);
    if (!host) return ReadPixel(ComposeWindowImage(owner), x, y);
    ComposeIntoComposite(owner);
    return ReadPixel(host->Painting().Composite(), x, y);
  }
  if (state_.layered) ComposeIntoComposite(form_.WindowHandle());
  return ReadPixel(state_.composite, x, y);
}

ByteSet FormPainting::SnapshotToImage(const std::string& format, std::optional<int> width, std::optional<int> height) {
  const int targetWidth = width.value_or(form_.Placement().WindowWidth());
  const int targetHeight = height.value_or(form_.Placement().WindowHeight());
  if (targetWidth < 1 || targetHeight < 1) return {};
  HDC composed = ComposeIntoComposite(form_.GetHostWindow());
  if (!composed) return {};
  const MemoryDc scaled = CreateBitmapDC(targetWidth, targetHeight);
  if (!scaled.Bits()) return {};
  const SIZE size = PictureSize(composed);
  StretchBlt(scaled.Dc(), 0, 0, targetWidth, targetHeight, composed, 0, 0, size.cx, size.cy, SRCCOPY);
  GdiFlush();
  // The rows are bottom-up: GDI+ reads the top one last in memory, stepping backwards.
  const INT stride = -4 * targetWidth;
  auto* top = reinterpret_cast<BYTE*>(scaled.Bits() + static_cast<size_t>(targetHeight - 1) * targetWidth);
  Gdiplus::GpBitmap* made = nullptr;
  if (Gdiplus::DllExports::GdipCreateBitmapFromScan0(targetWidth, targetHeight, stride, PixelFormat32bppRGB, top,
                                                     &made) != Gdiplus::Ok)
    return {};
  const OwnedGdipBitmap bitmap(made);
  return EncodeImage(bitmap.get(), format.empty() ? std::string_view(kBmpFormatText) : std::string_view(format));
}
