#include "ui/forms/form_composition.h"

#include <algorithm>
#include <vector>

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

// An embedded library window whose parent composes it into its own picture.
bool ComposedByLayeredParent(HWND window) {
  return ReadOwnProperty(window, kEmbeddedFormProperty) == 1 &&
         IsPresentedLayered(reinterpret_cast<HWND>(ReadOwnProperty(window, kEmbeddingParentProperty)));
}

// The form object keeps the pictures; the properties only mirror them for other windows,
// and a stale handle there must never be drawn from.
HDC CompositeOf(HWND window) {
  if (SkinForm* form = FormOfWindow(window)) return form->Painting().Composite().Dc();
  return ReadDcProperty(window, kCompositeProperty);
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

// What one composition reads of the window once, before it draws.
struct Composition {
  HWND window;
  RegistryEntry* entry;
  SkinForm* form;
  RECT whole;  // the window rectangle at (0, 0)
  RECT area;   // what is composed: the whole, or the part asked for, inside it
  bool partial;
  bool skinBorder;  // the client area is clipped inside the skin's border
  bool layered;     // presented with per-pixel alpha: embedded windows are drawn into it
};

Composition Plan(HWND window, const ComposeOptions& options) {
  RegistryEntry* entry = RegistryEntryOf(window);
  // The form behind the entry, as FormOfWindow finds it, without asking the window again.
  SkinForm* form = entry ? dynamic_cast<SkinForm*>(entry->form) : nullptr;
  Composition plan{window,
                   entry,
                   form,
                   {},
                   {},
                   options.componentIndex > 0 || options.rect.has_value(),
                   ReadOwnProperty(window, kSkinBorderProperty) > 0,
                   form ? form->Painting().IsLayered() : IsPresentedLayered(window)};
  RECT bounds{};
  if (GetWindowRect(window, &bounds)) plan.whole = RECT{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
  plan.area = plan.whole;
  if (options.rect) {
    plan.area = *options.rect;
  } else if (options.componentIndex > 0) {
    const ComponentRecord* record = plan.entry ? plan.entry->Component(options.componentIndex) : nullptr;
    plan.area = record ? DrawnArea(*record) : RECT{};
  }
  plan.area = ClampTo(plan.area, plan.whole);
  return plan;
}

void DrawComponent(const Composition& plan, int componentIndex, const ComponentRecord& record, HDC dc) {
  // Only a nested component or a skin border narrows what a component may cover.
  const bool clipped = record.parentIndex > 0 || plan.skinBorder;
  HDC surface = record.surface.Dc();
  RECT drawn = DrawnArea(record);
  if (!plan.partial) {
    // What lies left of or above the window is skipped; the rest is drawn whole from the edge.
    const int sourceX = drawn.left <= 0 ? -drawn.left : 0;
    const int sourceY = drawn.top <= 0 ? -drawn.top : 0;
    drawn = ClampTo(drawn, plan.whole);
    if (drawn.right <= drawn.left || drawn.bottom <= drawn.top) return;
    if (clipped) ClipToComponentAncestors(plan.window, componentIndex, dc, drawn, false);
    BlendPart(dc, drawn.left, drawn.top, drawn.right - drawn.left, drawn.bottom - drawn.top, surface, sourceX,
              sourceY, 255);
    if (clipped) SelectClipRgn(dc, nullptr);
    return;
  }
  RECT inside{};
  if (!IntersectRects(drawn, plan.area, inside)) return;
  // The blend stays inside the area by itself; a clip region would only slow it down.
  if (clipped) ClipToComponentAncestors(plan.window, componentIndex, dc, plan.area, true);
  BlendPart(dc, inside.left, inside.top, inside.right - inside.left, inside.bottom - inside.top, surface,
            inside.left - drawn.left, inside.top - drawn.top, 255);
  if (clipped) SelectClipRgn(dc, nullptr);
}

void DrawComponentList(const Composition& plan, const std::vector<int>& order, HDC dc) {
  for (int componentIndex : order) {
    if (componentIndex == 0) continue;
    const ComponentRecord* record = plan.entry->Component(componentIndex);
    if (!record || record->released || !record->surface || !record->visible) continue;
    DrawComponent(plan, componentIndex, *record, dc);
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

    HDC source = CompositeOf(child);
    if (!area) {
      source = ComposeIntoComposite(child);
    } else {
      RECT meeting{};
      if (IntersectRects(placed, *area, meeting)) {
        OffsetRect(&meeting, -placed.left, -placed.top);
        ComposeOptions options;
        options.rect = meeting;
        source = ComposeIntoComposite(child, options);
      }
    }
    BlendPart(dc, placed.left + sourceX, placed.top + sourceY, visible.right - visible.left,
              visible.bottom - visible.top, source, sourceX, sourceY, 255);
  }
}

// Draws the planned area of the picture afresh; what lies outside it stays as it is.
void ComposeInto(const Composition& plan, const ComposeOptions& options, const MemoryDc& picture) {
  const RECT& area = plan.area;
  if (area.right <= area.left || area.bottom <= area.top) return;
  GdiFlush();
  for (int y = area.top; y < area.bottom; ++y)
    std::fill_n(&picture.Bits()[static_cast<size_t>(picture.Height() - 1 - y) * picture.Width() + area.left],
                area.right - area.left, 0u);
  HDC dc = picture.Dc();
  const HWND window = plan.window;
  // Blends are kept inside the area by their own rectangles; only what draws the window's
  // whole extent needs the area as a clip.
  if (ReadOwnProperty(window, kEmbeddedFormProperty) == 1) {
    if (!ComposedByLayeredParent(window)) {
      if (plan.partial) ClipTo(dc, area);
      DrawHostBackgrounds(window, dc);
      SelectClipRgn(dc, nullptr);
    }
  } else if (options.crossFadeSource) {
    BlendSame(dc, area, options.crossFadeSource, 255);
  }
  // A ground kept at full alpha takes the form's alpha here, with the cross-fade's step.
  const int cacheAlpha = plan.form ? plan.form->Background().CacheAlpha() : 255;
  BlendSame(dc, area,
            plan.form ? plan.form->Painting().GetBackgroundCacheDC() : ReadDcProperty(window, kBackgroundCacheProperty),
            (options.alpha.value_or(255) * cacheAlpha + 127) / 255);

  const RECT* partArea = plan.partial ? &area : nullptr;
  if (plan.entry) {
    DrawComponentList(plan, plan.entry->zOrder, dc);
    DrawComponentList(plan, plan.entry->topLayer, dc);
  }
  if (plan.entry && plan.layered) {
    if (plan.partial) ClipTo(dc, area);
    DrawEmbeddedWindows(window, *plan.entry, dc, partArea);
    SelectClipRgn(dc, nullptr);
  }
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

void DrawHostBackgrounds(HWND window, HDC dc) {
  // The parent chain only: a top-level window's owner is no backdrop.
  std::vector<HWND> ancestors;
  HWND desktop = GetDesktopWindow();
  for (HWND parent = GetAncestor(window, GA_PARENT); parent && parent != desktop;
       parent = GetAncestor(parent, GA_PARENT))
    ancestors.push_back(parent);
  std::reverse(ancestors.begin(), ancestors.end());

  const HWND embeddingParent = reinterpret_cast<HWND>(ReadOwnProperty(window, kEmbeddingParentProperty));
  for (HWND ancestor : ancestors) {
    const RECT placed = GetWindowRectRelativeTo(window, ancestor);
    const RECT visible = VisibleRectInAncestor(window, ancestor);
    const int x = placed.left < 0 ? -placed.left : 0;
    const int y = placed.top < 0 ? -placed.top : 0;
    const int width = RectWidth(visible);
    const int height = RectHeight(visible);
    auto blend = [&](HDC source, int alpha) {
      if (source) AlphaBlendPerPixel(dc, x, y, width, height, source, visible.left, visible.top, width, height, alpha);
    };
    HDC cache = ReadDcProperty(ancestor, kBackgroundCacheProperty);
    if (const ComposeOptions fade = CrossFadeOptionsOf(ancestor); ancestor == embeddingParent && fade.alpha) {
      blend(fade.crossFadeSource, 255);
      blend(cache, *fade.alpha == 0 ? 255 : *fade.alpha);
    } else {
      blend(cache, 255);
    }
  }
}

ComposeOptions CrossFadeOptions(const CrossFadeView& fade) {
  ComposeOptions options;
  if (fade.running) {
    options.crossFadeSource = fade.source;
    options.alpha = fade.alpha;
  }
  return options;
}

ComposeOptions CrossFadeOptionsOf(HWND window) {
  if (const ComponentHost* host = HostOf(window)) return CrossFadeOptions(host->CrossFade());
  return CrossFadeOptions({ReadOwnProperty(window, kCrossFadeRunningProperty) == 1,
                           ReadDcProperty(window, kCrossFadeSourceProperty),
                           static_cast<int>(ReadOwnProperty(window, kCrossFadeAlphaProperty))});
}

HDC ComposeIntoComposite(HWND window, const ComposeOptions& options) {
  const Composition plan = Plan(window, options);
  if (!plan.form) return nullptr;
  MemoryDc* slot = &plan.form->Painting().MutableComposite();
  const int width = plan.whole.right, height = plan.whole.bottom;
  if (!*slot || slot->Width() != width || slot->Height() != height) {
    MemoryDc renewed = CreateMemoryDc(plan.whole);
    if (!renewed) return nullptr;
    // Outside the area a partial composition keeps what was shown, as far as it reaches.
    if (*slot && plan.partial) BitBlt(renewed.Dc(), 0, 0, width, height, slot->Dc(), 0, 0, SRCCOPY);
    *slot = std::move(renewed);
    PublishComposite(window, *slot);
  }
  ComposeInto(plan, options, *slot);
  return slot->Dc();
}

MemoryDc ComposeWindowImage(HWND window, const ComposeOptions& options) {
  const Composition plan = Plan(window, options);
  MemoryDc picture = CreateMemoryDc(plan.whole);
  if (!picture) return {};
  if (HDC composite = ComposeIntoComposite(window, options)) {
    BitBlt(picture.Dc(), 0, 0, picture.Width(), picture.Height(), composite, 0, 0, SRCCOPY);
    return picture;
  }
  // A window without a form object keeps no composite of its own: what its property holds
  // stays outside the area.
  if (HDC shown = CompositeOf(window); shown && plan.partial)
    BitBlt(picture.Dc(), 0, 0, picture.Width(), picture.Height(), shown, 0, 0, SRCCOPY);
  ComposeInto(plan, options, picture);
  return picture;
}

// ---------------------------------------------------------------------------------------
// The form's presenting, layered mode and picture

void FormPainting::Refresh(std::optional<bool> rebuild) {
  HWND window = form_.WindowHandle();
  if (!window) return;
  const bool presentOnly = rebuild.has_value() && !*rebuild;
  const bool layered = IsPresentedLayered(window);
  if (layered) {
    if (!presentOnly) Redraw(false, true);
    if (HDC composed = ComposeIntoComposite(window)) {
      CurrentFormPresenter().PresentLayered(window, composed);
      DropPendingPresent();
    }
  } else if (presentOnly) {
    state_.paintPending = true;
    InvalidateRect(window, nullptr, FALSE);
  } else {
    Redraw(true, form_.IsEmbedded());
  }
  if (!state_.firstShowPending || form_.Animations().ShowKind() != kShowNone) return;
  SetNumberProperty(window, kFirstShowDoneProperty, 1);
  state_.firstShowPending = false;
  if (layered) return;
  // The window itself has not been painted yet: its WM_PAINT does that.
  state_.paintPending = true;
  InvalidateRect(window, nullptr, FALSE);
}

void FormPainting::RepaintFromCache(HWND window) {
  const bool embedded = form_.IsEmbedded();
  if (embedded && IsPresentedLayered(form_.Owner())) {
    HWND host = form_.Owner();
    if (HDC composed = ComposeIntoComposite(host, CrossFadeOptionsOf(host)))
      CurrentFormPresenter().PresentLayered(host, composed);
    return;
  }
  if (!embedded && ReadOwnProperty(window, kFirstShowDoneProperty) != 1) return;
  HDC composed = ComposeIntoComposite(window, CrossFadeOptions(form_.Background().CrossFadeNow()));
  if (!composed) return;
  if (!embedded && IsPresentedLayered(window)) {
    CurrentFormPresenter().PresentLayered(window, composed);
    DropPendingPresent();
    return;
  }
  const FormPlacement& placement = form_.Placement();
  CurrentFormPresenter().CopyToWindow(window, composed, placement.WindowWidth(), placement.WindowHeight(), false);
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
    state_.firstShowPending = false;
    SetNumberProperty(window, kFirstShowDoneProperty, 1);
    return;
  }
  if (embedded) {
    if (PresentsItself(owner)) {
      Redraw(true, false);
      return;
    }
    if (ReadOwnProperty(owner, kFirstShowDoneProperty) != 1) return;
  }
  HDC composed = ComposeIntoComposite(window, CrossFadeOptions(form_.Background().CrossFadeNow()));
  if (!composed) return;
  if (IsPresentedLayered(window)) {
    CurrentFormPresenter().PresentLayered(window, composed);
    DropPendingPresent();
  } else if (HasDialogFrame(window)) {
    Refresh();
  } else {
    CurrentFormPresenter().CopyToWindow(window, composed, form_.Placement().WindowWidth(),
                                        form_.Placement().WindowHeight(), false);
  }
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
  if (!kept_.layeredStyleFlag || !state_.backgroundCache || !GetWindowRect(window, &bounds)) return;
  CurrentFormPresenter().PresentLayeredAt(window, state_.backgroundCache.Dc(), POINT{bounds.left, bounds.top},
                                          SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top},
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
