#include "ui/forms/form_composition.h"

#include <algorithm>

#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/window_support.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/image_encoding.h"
#include "ui/forms/form_presenter.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_rendering.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

HDC DcProperty(HWND window, const wchar_t* name) { return reinterpret_cast<HDC>(ReadOwnProperty(window, name)); }

bool PresentedLayered(HWND window) { return ReadOwnProperty(window, kLayeredFormProperty) == 1; }

// An embedded library window whose parent composes it into its own picture.
bool ComposedByLayeredParent(HWND window) {
  return ReadOwnProperty(window, kEmbeddedFormProperty) == 1 &&
         PresentedLayered(reinterpret_cast<HWND>(ReadOwnProperty(window, kEmbeddingParentProperty)));
}

// The form object keeps the pictures; the properties only mirror them for other windows,
// and a stale handle there must never be drawn from.
HDC BackgroundCacheOf(HWND window) {
  if (SkinForm* form = FormOfWindow(window)) return form->GetBackgroundCacheDC();
  return DcProperty(window, kBackgroundCacheProperty);
}

HDC CompositeOf(HWND window) {
  if (SkinForm* form = FormOfWindow(window)) return form->Composite().Dc();
  return DcProperty(window, kCompositeProperty);
}

// A window without a form object has nowhere to keep a picture: it keeps none.
MemoryDc* CompositeSlotOf(HWND window) {
  SkinForm* form = FormOfWindow(window);
  return form ? &form->MutableComposite() : nullptr;
}

void PublishComposite(HWND window, const MemoryDc& composite) {
  SetNumberProperty(window, kCompositeProperty, reinterpret_cast<intptr_t>(composite.Dc()));
}

SIZE PictureSize(HDC dc) {
  BITMAP bitmap{};
  HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
  if (!selected || !GetObjectW(selected, sizeof bitmap, &bitmap)) return SIZE{0, 0};
  return SIZE{bitmap.bmWidth, bitmap.bmHeight};
}

// Blends at most w x h of the source from (sourceX, sourceY) to (x, y), unstretched. GDI
// refuses a blend whose source reaches past its bitmap, so the part is cut to what it holds.
void BlendPart(HDC destination, int x, int y, int w, int h, HDC source, int sourceX, int sourceY, int alpha) {
  if (!source || sourceX < 0 || sourceY < 0) return;
  const SIZE size = PictureSize(source);
  w = std::min(w, static_cast<int>(size.cx) - sourceX);
  h = std::min(h, static_cast<int>(size.cy) - sourceY);
  if (w <= 0 || h <= 0) return;
  AlphaBlendPerPixel(destination, x, y, w, h, source, sourceX, sourceY, w, h, alpha);
}

void BlendSame(HDC destination, const RECT& area, HDC source, int alpha) {
  BlendPart(destination, area.left, area.top, area.right - area.left, area.bottom - area.top, source, area.left,
            area.top, alpha);
}

// The surface includes the glow frame on every side, so it reaches 2g beyond the rectangle
// to the right and below while its corner stays at the rectangle's.
RECT DrawnArea(const ComponentRecord& record) {
  const int grow = record.glow.size > 0 ? 2 * record.glow.size : 0;
  return RECT{record.rect.left, record.rect.top, record.rect.right + grow, record.rect.bottom + grow};
}

RECT ClampTo(RECT area, const RECT& bounds) {
  area.left = std::max(area.left, bounds.left);
  area.top = std::max(area.top, bounds.top);
  area.right = std::min(area.right, bounds.right);
  area.bottom = std::min(area.bottom, bounds.bottom);
  // An area wholly outside stays empty instead of turning inside out.
  area.right = std::max(area.right, area.left);
  area.bottom = std::max(area.bottom, area.top);
  return area;
}

void ClipTo(HDC dc, const RECT& area) {
  SelectClipRgn(dc, nullptr);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
}

void DrawComponent(HWND window, int componentIndex, const ComponentRecord& record, HDC dc, const RECT& whole,
                   const RECT* area) {
  HDC surface = record.surface.Dc();
  RECT drawn = DrawnArea(record);
  if (!area) {
    // What lies left of or above the window is skipped; the rest is drawn whole from the edge.
    const int sourceX = drawn.left <= 0 ? -drawn.left : 0;
    const int sourceY = drawn.top <= 0 ? -drawn.top : 0;
    drawn = ClampTo(drawn, whole);
    if (drawn.right <= drawn.left || drawn.bottom <= drawn.top) return;
    ClipToComponentAncestors(window, componentIndex, dc, drawn, false);
    BlendPart(dc, drawn.left, drawn.top, drawn.right - drawn.left, drawn.bottom - drawn.top, surface, sourceX,
              sourceY, 255);
    SelectClipRgn(dc, nullptr);
    return;
  }
  RECT inside{};
  if (!IntersectRects(drawn, *area, inside)) return;
  ClipTo(dc, *area);
  ClipToComponentAncestors(window, componentIndex, dc, *area, false);
  BlendPart(dc, inside.left, inside.top, inside.right - inside.left, inside.bottom - inside.top, surface,
            inside.left - drawn.left, inside.top - drawn.top, 255);
  SelectClipRgn(dc, nullptr);
}

void DrawComponentList(HWND window, RegistryEntry& entry, const std::vector<int>& order, HDC dc, const RECT& whole,
                       const RECT* area) {
  for (int componentIndex : order) {
    if (componentIndex == 0) continue;
    const ComponentRecord* record = entry.Component(componentIndex);
    if (!record || record->released || !record->surface || !record->visible) continue;
    DrawComponent(window, componentIndex, *record, dc, whole, area);
  }
}

// A layered form shows its embedded library windows only through its own picture.
void DrawEmbeddedWindows(HWND window, const RegistryEntry& entry, HDC dc, const RECT* area) {
  // The list can change while a child composes (it may embed windows of its own).
  const std::vector<HWND> children = entry.embeddedWindows;
  for (HWND child : children) {
    if (!IsWindow(child) || !IsWindowVisible(child)) continue;
    const RECT visible = VisibleRectInAncestor(child, GetParent(child));
    const RECT placed = GetWindowRectRelativeTo(child, window);
    const RECT inParent = GetWindowRectRelativeTo(child, GetParent(child));
    const int sourceX = inParent.left < 0 ? -inParent.left : 0;
    const int sourceY = inParent.top < 0 ? -inParent.top : 0;

    MemoryDc childPicture;
    if (!area) {
      childPicture = ComposeWindowImage(child);
    } else {
      RECT meeting{};
      if (IntersectRects(placed, *area, meeting)) {
        OffsetRect(&meeting, -placed.left, -placed.top);
        ComposeOptions options;
        options.rect = meeting;
        childPicture = ComposeWindowImage(child, options);
      }
    }
    HDC source = childPicture.Dc();
    if (childPicture) {
      if (MemoryDc* slot = CompositeSlotOf(child)) {
        *slot = std::move(childPicture);
        PublishComposite(child, *slot);
        source = slot->Dc();
      }
    } else if (area) {
      source = CompositeOf(child);
    }
    BlendPart(dc, placed.left + sourceX, placed.top + sourceY, visible.right - visible.left,
              visible.bottom - visible.top, source, sourceX, sourceY, 255);
  }
}

void StoreComposite(HWND window, const MemoryDc& picture, const RECT& whole, const RECT* componentArea) {
  MemoryDc* slot = CompositeSlotOf(window);
  if (!slot) return;
  const int width = whole.right, height = whole.bottom;
  if (componentArea) {
    if (!*slot) *slot = CreateMemoryDc(whole);
    const RECT& a = *componentArea;
    if (*slot && a.right > a.left && a.bottom > a.top)
      BitBlt(slot->Dc(), a.left, a.top, a.right - a.left, a.bottom - a.top, picture.Dc(), a.left, a.top, SRCCOPY);
  } else {
    // A picture of the same size is overwritten whole, which is as good as a new one.
    if (!*slot || slot->Width() != width || slot->Height() != height) *slot = CreateMemoryDc(whole);
    if (*slot) BitBlt(slot->Dc(), 0, 0, width, height, picture.Dc(), 0, 0, SRCCOPY);
  }
  PublishComposite(window, *slot);
}

// The form's picture, over the previous background while its cross-fade runs.
MemoryDc ComposeCrossFaded(HWND window, HDC crossFadeSource) {
  ComposeOptions options;
  if (ReadOwnProperty(window, kCrossFadeRunningProperty) == 1) {
    options.crossFadeSource = crossFadeSource;
    options.alpha = static_cast<int>(ReadOwnProperty(window, kCrossFadeAlphaProperty));
  }
  return ComposeWindowImage(window, options);
}

// An embedded form presents by itself in a host of another library instance or a host
// outside any library; a host of this library presents it.
bool PresentsItself(HWND host) {
  return ReadOwnProperty(host, kForeignHostIndexProperty) > 0 ||
         (ReadOwnProperty(host, kForeignHostIndexProperty) == 0 && RegistryIndexOf(host) == 0);
}

int ReadPixel(const MemoryDc& picture, int x, int y) {
  if (!picture.Bits() || x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) return -1;
  GdiFlush();
  const uint32_t pixel = picture.Bits()[static_cast<size_t>(picture.Height() - 1 - y) * picture.Width() + x];
  return static_cast<int>(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
}

}  // namespace

MemoryDc ComposeWindowImage(HWND window, const ComposeOptions& options) {
  RECT bounds{};
  if (!GetWindowRect(window, &bounds)) return {};
  const RECT whole{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
  RegistryEntry* entry = RegistryEntryOf(window);
  MemoryDc picture = CreateMemoryDc(whole);
  if (!picture) return {};
  HDC dc = picture.Dc();

  const bool partial = options.componentIndex > 0 || options.rect.has_value();
  RECT area = whole;
  if (partial) {
    if (options.rect) {
      area = *options.rect;
    } else {
      const ComponentRecord* record = entry ? entry->Component(options.componentIndex) : nullptr;
      area = record ? DrawnArea(*record) : RECT{};
    }
    area = ClampTo(area, whole);
    if (HDC composite = CompositeOf(window)) {
      ExcludeClipRect(dc, area.left, area.top, area.right, area.bottom);
      BitBlt(dc, 0, 0, whole.right, whole.bottom, composite, 0, 0, SRCCOPY);
    }
    ClipTo(dc, area);
  }

  if (ReadOwnProperty(window, kEmbeddedFormProperty) == 1) {
    if (!ComposedByLayeredParent(window)) DrawHostBackgrounds(window, dc);
  } else if (options.crossFadeSource) {
    BlendSame(dc, options.componentIndex > 0 ? area : whole, options.crossFadeSource, 255);
  }
  BlendSame(dc, area, BackgroundCacheOf(window), options.alpha.value_or(255));

  const RECT* partArea = partial ? &area : nullptr;
  if (entry) {
    DrawComponentList(window, *entry, entry->zOrder, dc, whole, partArea);
    DrawComponentList(window, *entry, entry->topLayer, dc, whole, partArea);
  }
  if (partial) ClipTo(dc, area);
  else SelectClipRgn(dc, nullptr);

  if (entry && PresentedLayered(window)) DrawEmbeddedWindows(window, *entry, dc, partArea);
  SelectClipRgn(dc, nullptr);

  if (!ComposedByLayeredParent(window))
    StoreComposite(window, picture, whole, options.componentIndex > 0 ? &area : nullptr);
  return picture;
}

void SkinForm::Refresh(std::optional<bool> rebuild) {
  HWND window = binding.window;
  if (!window) return;
  const bool presentOnly = rebuild.has_value() && !*rebuild;
  const bool layered = PresentedLayered(window);
  if (layered) {
    if (!presentOnly) Redraw(false, true);
    if (const MemoryDc picture = ComposeWindowImage(window)) CurrentFormPresenter().PresentLayered(window, picture.Dc());
  } else if (presentOnly) {
    pictures.paintPending = true;
    InvalidateRect(window, nullptr, FALSE);
  } else {
    Redraw(true, binding.embedded);
  }
  if (!pictures.firstShowPending || animation.show != kShowNone) return;
  SetNumberProperty(window, kFirstShowDoneProperty, 1);
  pictures.firstShowPending = false;
  if (layered) return;
  // The window itself has not been painted yet: its WM_PAINT does that.
  pictures.paintPending = true;
  InvalidateRect(window, nullptr, FALSE);
}

void SkinForm::RepaintFromCache(HWND window) {
  if (binding.embedded && PresentedLayered(binding.owner)) {
    HWND host = binding.owner;
    if (const MemoryDc picture = ComposeCrossFaded(host, DcProperty(host, kCrossFadeSourceProperty)))
      CurrentFormPresenter().PresentLayered(host, picture.Dc());
    return;
  }
  if (!binding.embedded && ReadOwnProperty(window, kFirstShowDoneProperty) != 1) return;
  const MemoryDc picture = ComposeCrossFaded(window, crossFade.source.Dc());
  if (!picture) return;
  if (!binding.embedded && PresentedLayered(window)) {
    CurrentFormPresenter().PresentLayered(window, picture.Dc());
    return;
  }
  CurrentFormPresenter().CopyToWindow(window, picture.Dc(), sizing.windowWidth, sizing.windowHeight, false);
}

void SkinForm::OnPaint(HWND window, HDC) {
  if (pictures.firstShowPending) {
    if (binding.embedded) {
      Redraw(PresentsItself(binding.owner), true);
    } else {
      if (animation.show >= 1 && ReadOwnProperty(window, kShowAnimationStartedProperty) == 0) {
        SetNumberProperty(window, kShowAnimationStartedProperty, 1);
        Redraw(false, true);
        // The show animation is not played yet: the form appears at once.
        Refresh(false);
      } else {
        Redraw(true, true);
      }
      FollowOwnerWithShadow(window, 0, 1);
    }
    pictures.firstShowPending = false;
    SetNumberProperty(window, kFirstShowDoneProperty, 1);
    return;
  }
  if (binding.embedded) {
    if (PresentsItself(binding.owner)) {
      Redraw(true, false);
      return;
    }
    if (ReadOwnProperty(binding.owner, kFirstShowDoneProperty) != 1) return;
  }
  const MemoryDc picture = ComposeCrossFaded(window, crossFade.source.Dc());
  if (!picture) return;
  if (PresentedLayered(window)) CurrentFormPresenter().PresentLayered(window, picture.Dc());
  else if (HasDialogFrame(window)) Refresh();
  else CurrentFormPresenter().CopyToWindow(window, picture.Dc(), sizing.windowWidth, sizing.windowHeight, false);
}

void SkinForm::CopyDCToComposite(HDC dc) {
  RECT area{};
  GetClientRect(binding.window, &area);
  if (sizing.windowWidth != 0 && sizing.windowHeight != 0) {
    area.right = sizing.windowWidth;
    area.bottom = sizing.windowHeight;
  }
  HDC composite = pictures.composite.Dc();
  if (!composite || !dc) return;
  BitBlt(composite, area.left, area.top, area.right - area.left, area.bottom - area.top, dc, area.left, area.top,
         SRCCOPY);
}

void SkinForm::SetLayeredMode(bool layered) {
  HWND window = binding.window;
  if (layered) MakeWindowLayered(window, false);
  else ClearLayeredStyle(window);
  SetNumberProperty(window, kLayeredFormProperty, layered ? 1 : 0);
  pictures.layered = layered;
  LayoutCaptionText();
  ApplyWindowRegion();
  Refresh();
}

bool SkinForm::SetLayered(HWND window, std::optional<bool> layered, bool redraw) {
  if (layered) {
    HWND target = window ? window : binding.window;
    const LONG_PTR bit = WS_EX_LAYERED;
    ModifyWindowLong(target, GWL_EXSTYLE, *layered ? 0 : bit, *layered ? bit : 0);
    pictures.layeredStyleFlag = *layered;
  }
  if (window) {
    InvalidateRect(window, nullptr, TRUE);
    if (redraw) {
      UpdateWindow(window);
      Refresh();
    }
  } else if (redraw) {
    RECT bounds{};
    GetWindowRect(binding.window, &bounds);
    UpdateLayeredFromCache(RECT{0, 0, bounds.right, bounds.bottom});
  }
  return pictures.layeredStyleFlag;
}

void SkinForm::UpdateLayeredFromCache(const RECT&) {
  // Without the style flag the window shows no layered picture that the cache could renew.
  RECT bounds{};
  if (!pictures.layeredStyleFlag || !pictures.backgroundCache || !GetWindowRect(binding.window, &bounds)) return;
  CurrentFormPresenter().PresentLayeredAt(binding.window, pictures.backgroundCache.Dc(), POINT{bounds.left, bounds.top},
                                          SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top},
                                          background.alpha & 0xFF);
}

int SkinForm::ModifyWindowLong(HWND window, int index, LONG_PTR removeBits, LONG_PTR addBits, UINT swpFlags) {
  const LONG_PTR old = GetWindowLongPtrW(window, index);
  const LONG_PTR changed = (old & ~removeBits) | addBits;
  if (changed == old) return 0;
  SetWindowLongPtrW(window, index, changed);
  if (swpFlags != 0)
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return 1;
}

int SkinForm::IsCompositePixelEmpty(int x, int y) {
  const MemoryDc& composite = pictures.composite;
  if (!composite.Bits() || x < 0 || y < 0 || x >= composite.Width() || y >= composite.Height()) return 0;
  GdiFlush();
  return composite.Bits()[static_cast<size_t>(composite.Height() - 1 - y) * composite.Width() + x] == 0 ? 1 : 0;
}

int SkinForm::GetCompositePixelColor(int x, int y) {
  if (!ComponentRegistry->Entry(registryIndex)) return -1;
  if (binding.embedded) {
    if (!PresentedLayered(binding.owner)) return ReadPixel(pictures.composite, x, y);
    return ReadPixel(ComposeWindowImage(binding.owner), x, y);
  }
  if (!pictures.layered) return ReadPixel(pictures.composite, x, y);
  return ReadPixel(ComposeWindowImage(binding.window), x, y);
}

ByteSet SkinForm::SnapshotToImage(const std::string& format, std::optional<int> width, std::optional<int> height) {
  const int targetWidth = width.value_or(sizing.windowWidth);
  const int targetHeight = height.value_or(sizing.windowHeight);
  if (targetWidth < 1 || targetHeight < 1) return {};
  MemoryDc scaled;
  {
    const MemoryDc picture = ComposeWindowImage(GetHostWindow());
    if (!picture) return {};
    scaled = CreateBitmapDC(targetWidth, targetHeight);
    if (!scaled.Bits()) return {};
    StretchBlt(scaled.Dc(), 0, 0, targetWidth, targetHeight, picture.Dc(), 0, 0, picture.Width(), picture.Height(),
               SRCCOPY);
  }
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
