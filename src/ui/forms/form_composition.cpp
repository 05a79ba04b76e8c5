#include "ui/forms/form_composition.h"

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
#include "ui/forms/form_properties.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

// An embedded library window whose parent composes it into its own picture; its form knows
// that parent, a window without one names it in its property.
bool ComposedByLayeredParent(HWND embeddedWindow, const SkinForm* form) {
  return IsPresentedLayered(form ? form->Owner()
                                 : reinterpret_cast<HWND>(ReadOwnProperty(embeddedWindow, kEmbeddingParentProperty)));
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
  const RECT rect = record.FormRect();
  return RECT{rect.left, rect.top, rect.right + grow, rect.bottom + grow};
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
  bool embedded;    // a library window embedded as a child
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
                   form ? form->Painting().IsLayered() : IsPresentedLayered(window),
                   form ? form->IsEmbedded() : ReadOwnProperty(window, kEmbeddedFormProperty) == 1};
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
  const bool clipped = record.ParentIndex() > 0 || plan.skinBorder;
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
    if (!record || record->released || !record->surface || !record->IsVisible()) continue;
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
  const HWND window = plan.window;
  const bool embedded = plan.embedded;
  // A ground kept at full alpha takes the form's alpha here, with the cross-fade's step.
  const int cacheAlpha = plan.form ? plan.form->Background().CacheAlpha() : 255;
  const int groundAlpha = (options.alpha.value_or(255) * cacheAlpha + 127) / 255;
  // A plain ground with nothing under it covers the area whole: it needs no clear first.
  const bool plainGround =
      plan.form && plan.form->Painting().HasPlainGround() && !options.crossFadeSource && !embedded;
  GdiFlush();
  if (plainGround) {
    plan.form->Painting().FillPlainGround(picture, area, groundAlpha);
  } else {
    FillPictureArea(picture, area, 0);
  }
  HDC dc = picture.Dc();
  // Blends are kept inside the area by their own rectangles; only what draws the window's
  // whole extent needs the area as a clip.
  if (embedded) {
    if (!ComposedByLayeredParent(window, plan.form)) {
      if (plan.partial) ClipTo(dc, area);
      DrawHostBackgrounds(window, dc);
      SelectClipRgn(dc, nullptr);
    }
  } else if (options.crossFadeSource) {
    BlendSame(dc, area, options.crossFadeSource, 255);
  }
  if (!plainGround)
    BlendSame(dc, area,
              plan.form ? plan.form->Painting().GetBackgroundCacheDC() : ReadDcProperty(window, kBackgroundCacheProperty),
              groundAlpha);

  const RECT* partArea = plan.partial ? &area : nullptr;
  if (plan.entry) {
    DrawComponentList(plan, plan.entry->zOrder, dc);
    DrawComponentList(plan, plan.entry->topLayer, dc);
  }
  if (plan.entry && plan.layered && !plan.entry->embeddedWindows.empty()) {
    if (plan.partial) ClipTo(dc, area);
    DrawEmbeddedWindows(window, *plan.entry, dc, partArea);
    SelectClipRgn(dc, nullptr);
  }
}
}  // namespace

SIZE PictureSize(HDC dc) {
  BITMAP bitmap{};
  HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
  if (!selected || !GetObjectW(selected, sizeof bitmap, &bitmap)) return SIZE{0, 0};
  return SIZE{bitmap.bmWidth, bitmap.bmHeight};
}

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
