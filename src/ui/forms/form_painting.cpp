// The background cache, and how the form's window procedure answers the requests to paint,
// the changes of visibility and what a move or a resize makes the form repaint. An embedded
// or layered form must make the right window rebuild and present.

#include "ui/forms/form_painting.h"

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/shell/owned_handle.h"
#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/component_rendering.h"
#include "ui/core/form_presenter.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

// What an untouched, never-composed picture reads as: the form has not been painted yet.
constexpr int kUnpaintedGrey = 0x404040;

intptr_t Handle(const void* pointer) { return reinterpret_cast<intptr_t>(pointer); }

// A layered owner composes its embedded forms into its own picture, so it is the one to repaint.
void AskOwnerToRepaint(HWND owner, LPARAM paintCode) {
  SendMessageW(owner, private_message::kBackgroundChanged, 0, 0);
  PostMessageW(owner, WM_PAINT, 0, paintCode);
}

bool IsEmbeddedLibraryChild(HWND child) {
  return ReadOwnProperty(child, kEmbeddedFormProperty) == 1 &&
         ReadOwnProperty(child, kBoundLeftAloneProperty) != reinterpret_cast<intptr_t>(child);
}

std::vector<HWND> EmbeddedWindowsOf(HWND window) {
  const RegistryEntry* entry = RegistryEntryOf(window);
  return entry ? entry->embeddedWindows : std::vector<HWND>{};
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The background cache

void FormPainting::Redraw(bool present, bool paintComponents) {
  HWND window = form_.WindowHandle();
  if (!RegistryEntryOf(window)) return;
  // A top-level form hidden since it was made draws nothing: its first show draws it.
  if (state_.firstShowPending && !form_.IsEmbedded() && !IsWindowVisible(window)) return;
  const bool embedded = form_.IsEmbedded();
  HWND owner = form_.Owner();

  RECT area{};
  GetClientRect(window, &area);
  const FormPlacement& placement = form_.Placement();
  if (placement.WindowWidth() != 0 && placement.WindowHeight() != 0) {
    area.right = placement.WindowWidth();
    area.bottom = placement.WindowHeight();
  }
  MemoryDc& cache = state_.backgroundCache;
  // A cross-fade blends from the cache and may start from it, so a fade keeps one.
  if (!embedded && !form_.Background().CrossFadeSourceDc() && form_.Background().TakePlainGround()) {
    // A plain ground is filled in where it is composed: no picture of the window's size keeps it.
    DeleteDcIfAny(cache);
    SetNumberProperty(window, kBackgroundCacheProperty, 0);
    KeepPlainGround(window);
  } else {
    state_.plainGround.Reset();
    if (cache && cache.Bits() && cache.Width() == RectWidth(area) && cache.Height() == RectHeight(area)) {
      // The same size: cleared in place, which spares a new picture of the window's size on
      // every redraw.
      GdiFlush();
      std::fill_n(cache.Bits(), static_cast<size_t>(cache.Width()) * cache.Height(), 0u);
      SelectClipRgn(cache.Dc(), nullptr);
    } else {
      cache = CreateMemoryDc(area);
    }
    SetNumberProperty(window, kBackgroundCacheProperty, Handle(cache.Dc()));
    if (!cache) return;

    if (embedded && ReadOwnProperty(owner, kForeignHostIndexProperty) > 0) {
      const RECT placed = GetWindowRectRelativeTo(window, owner);
      if (HDC hostBackground = ReadDcProperty(owner, kHostBackgroundProperty))
        BitBlt(cache.Dc(), 0, 0, RectWidth(placed), RectHeight(placed), hostBackground, placed.left, placed.top,
               SRCCOPY);
    }

    GdipCanvas canvas;
    canvas.FromHdc(cache.Dc(), nullptr, 0, window, 0);
    if (Gdiplus::GpGraphics* graphics = canvas.GetGraphics())
      Gdiplus::DllExports::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
    form_.DrawSkin(canvas);
    FormCaption& caption = form_.Caption();
    caption.DrawIcon(canvas);
    // Taken before the title is drawn: a changed title restores its area from it.
    caption.KeepBackgroundUnderText(cache.Dc());
    caption.DrawCaptionText(true);

    DrawComponentAndHook(window, form_.GetDrawHook(), form_.GetDrawHookEnabled() ? 1 : 0, Handle(window),
                         canvas.GetGraphics(), cache.Dc());
    canvas.Release();
  }

  if (paintComponents) {
    // Index order, not z-order: each control only repaints its own surface here. The entry
    // is looked up again for every component, since a control's paint may change the list.
    for (int index = 1;; ++index) {
      RegistryEntry* entry = RegistryEntryOf(window);
      if (!entry || index > entry->ComponentCount()) break;
      ComponentRecord* record = entry->Component(index);
      if (record && !record->released && record->IsVisible() && record->element) record->element->Paint(PaintReason::Render, 0, 0);
    }
  }

  if (present) {
    const ComposeOptions options = CrossFadeOptions(form_.Background().CrossFadeNow());
    // The stored composite is presented as it is: no picture of the window's size per frame.
    if (HDC composed = ComposeIntoComposite(window, options)) {
      if (IsPresentedLayered(window))
        CurrentFormPresenter().PresentLayered(window, composed);
      else
        CurrentFormPresenter().CopyToWindow(window, composed, RectWidth(area), RectHeight(area), true);
    }
  } else if (embedded && !form_.IsPopupReparented() && state_.firstShowPending && !IsPresentedLayered(owner)) {
    // Until its first show a non-layered host copies this form's stored composite, so it is
    // kept current even when nothing is presented.
    ComposeIntoComposite(window);
  }

  if (ReadOwnProperty(window, kShowAnimationStartedProperty) != 0) state_.paintPending = false;
}

void FormPainting::KeepPlainGround(HWND window) {
  // The pixel is filled as the skin fills a whole cache, so that composing gives the same picture.
  if (!state_.plainGround) state_.plainGround = CreateMemoryDc(RECT{0, 0, 1, 1});
  state_.plainGroundAlpha = -1;
  if (!state_.plainGround.Bits()) return;
  GdiFlush();
  state_.plainGround.Bits()[0] = 0;
  GdipCanvas canvas;
  if (canvas.FromHdc(state_.plainGround.Dc(), nullptr, 0, window, 0)) {
    const OwnedGdipBrush brush = NewSolidBrush(ColorToArgb(form_.Background().Color(), 255));
    if (brush) canvas.FillRectangle(brush.get(), -1.0f, -1.0f, 3.0f, 3.0f);
  }
  canvas.Release();
  GdiFlush();
}

void FormPainting::FillPlainGround(const MemoryDc& picture, const RECT& area, int alpha) {
  if (!state_.plainGround || !picture.Bits() || area.right <= area.left || area.bottom <= area.top) return;
  if (state_.plainGroundAlpha != alpha) {
    // The ground blended at the alpha over nothing, as the cache would be: one pixel, then copies.
    MemoryDc blended = CreateMemoryDc(RECT{0, 0, 1, 1});
    if (!blended.Bits()) {
      FillPictureArea(picture, area, 0);  // drawn afresh all the same, without its ground
      return;
    }
    AlphaBlendPerPixel(blended.Dc(), 0, 0, 1, 1, state_.plainGround.Dc(), 0, 0, 1, 1, alpha);
    GdiFlush();
    state_.plainGroundBlended = blended.Bits()[0];
    state_.plainGroundAlpha = alpha;
  }
  FillPictureArea(picture, area, state_.plainGroundBlended);
}

int FormPainting::ExcludeComponentsFromClip(HDC dc) {
  RegistryEntry* entry = RegistryEntryOf(form_.WindowHandle());
  if (!entry) return 0;
  for (const auto& record : entry->components) {
    if (!record || record->released || !record->IsVisible() || record->ParentIndex() != 0) continue;
    const RECT rect = record->FormRect();
    ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  }
  return entry->ComponentCount();
}

int FormPainting::IntersectClipWithComponents(HDC dc) {
  RegistryEntry* entry = RegistryEntryOf(form_.WindowHandle());
  if (!entry) return 0;
  for (const auto& record : entry->components) {
    if (!record || record->released || record->ParentIndex() != 0) continue;
    const RECT rect = record->FormRect();
    IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  }
  return entry->ComponentCount();
}

void FormPainting::EndFirstShow(HWND window) {
  state_.firstShowPending = false;
  state_.firstShowDone = true;
  SetNumberProperty(window, kFirstShowDoneProperty, 1);
}

void FormPainting::ReleasePictures() {
  state_.backgroundCache.Reset();
  state_.plainGround.Reset();
  state_.composite.Reset();
}

// ---------------------------------------------------------------------------------------
// Visibility

FormAnswer FormPainting::OnShowWindowMessage(const FormMessage& m) {
  const bool show = m.wParam != 0;
  HWND owner = form_.Owner();
  SyncBoundWindows(m.window, 1, 1, static_cast<int>(m.wParam));
  OnShowWindow(m.window, show, m.lParam);
  if (!show)
    FollowOwnerWithShadow(m.window, 0, 1);
  else if (::IsFirstShowDone(owner))
    FollowOwnerWithShadow(m.window, 1, 1);

  if (form_.IsEmbedded()) {
    if (IsPresentedLayered(owner)) {
      if (::IsFirstShowDone(owner)) AskOwnerToRepaint(owner, kRepaintFromCacheCode);
    } else {
      state_.paintPending = true;
      PostMessageW(m.window, WM_PAINT, 0, state_.firstShowPending ? 0 : kRepaintFromCacheCode);
    }
  }
  return std::nullopt;
}

void FormPainting::ReleaseComponentSurfaces(HWND window) {
  RegistryEntry* entry = RegistryEntryOf(window);
  if (!entry) return;
  for (int index = 1; index <= entry->ComponentCount(); ++index)
    if (ComponentRecord* record = entry->Component(index)) record->surface.Reset();
}

void FormPainting::OnShowWindow(HWND window, bool show, LPARAM) {
  if (!show) {
    ForEachChildWindow(window, [](HWND child) {
      if (IsEmbeddedLibraryChild(child)) ShowWindow(child, SW_HIDE);
    });
    // A hidden form keeps no background: the next show rebuilds it at the size it has then.
    SetNumberProperty(window, kBackgroundCacheProperty, 0);
    DeleteDcIfAny(state_.backgroundCache);
    // Nor, on its own, its composite or its controls' surfaces: the show paints the controls
    // and composes the window whole. An embedded form keeps them, as its host copies its
    // composite when the form shows again.
    if (!form_.IsEmbedded()) {
      SetNumberProperty(window, kCompositeProperty, 0);
      DeleteDcIfAny(state_.composite);
      state_.pendingPresent.clear();
      ReleaseComponentSurfaces(window);
      state_.surfacesReleased = true;
    }
    return;
  }
  const bool embedded = form_.IsEmbedded();
  if (embedded) {
    ForEachChildWindow(window, [](HWND child) {
      if (IsEmbeddedLibraryChild(child) && ReadOwnProperty(child, kHiddenEmbeddedFormProperty) == 0)
        ShowWindow(child, SW_SHOWNA);
    });
  }
  if (embedded && state_.firstShowPending) {
    EndFirstShow(form_.WindowHandle());
    Redraw(false, true);
  } else {
    Redraw(false, std::exchange(state_.surfacesReleased, false));
  }
  state_.paintPending = true;
  if (IsPresentedLayered(window)) PostMessageW(window, WM_PAINT, 0, 0);
}

void FormPainting::BeginRestoreFromMinimize(HWND window) {
  state_.restoringFromMinimize = true;
  for (HWND child : EmbeddedWindowsOf(window))
    if (IsVisibleWindow(child)) PostMessageW(child, WM_PAINT, 0, 0);
}

// ---------------------------------------------------------------------------------------
// Painting

FormAnswer FormPainting::OnPaintMessage(const FormMessage& m) {
  {
    const PaintScope paint(m.window);
    Paint(m.window, paint.dc(), m.lParam == kRepaintFromCacheCode);
  }
  form_.Input().NoteMessage(WM_PAINT);
  return 0;
}

void FormPainting::PresentAgain() {
  if (HWND window = form_.WindowHandle()) Paint(window, nullptr, true);
}

void FormPainting::Paint(HWND window, HDC paintDc, bool fromCache) {
  if (state_.paintPending) {
    if (!kept_.paintSuppressed) {
      if (fromCache)
        RepaintFromCache(window);
      else
        OnPaint(window, paintDc);
    }
    state_.paintPending = false;
  } else if (!IsPresentedLayered(window)) {
    // Nothing changed: the stored picture is put back as it is. A layered window's picture
    // stays on screen by itself.
    RECT client{};
    GetClientRect(window, &client);
    if (HDC composite = ReadDcProperty(window, kCompositeProperty))
      CurrentFormPresenter().CopyToWindow(window, composite, client.right, client.bottom, true);
  }
}

FormAnswer FormPainting::OnEraseBackground(const FormMessage& m) {
  const auto dc = reinterpret_cast<HDC>(m.wParam);
  if (dc) SetBkMode(dc, TRANSPARENT);
  // Coming back from the taskbar, the system would show the class background until the
  // next paint: the last picture stands in for it.
  if (dc && !IsPresentedLayered(m.window) && state_.restoringFromMinimize) {
    if (HDC composite = ReadDcProperty(m.window, kCompositeProperty)) {
      const int saved = SaveDC(dc);
      GetDcExcludingChildren(m.window, dc);
      BitBlt(dc, 0, 0, form_.Placement().WindowWidth(), form_.Placement().WindowHeight(), composite, 0, 0, SRCCOPY);
      RestoreDC(dc, saved);
    }
  }
  form_.Input().NoteMessage(WM_ERASEBKGND);
  return 1;
}

FormAnswer FormPainting::OnBackgroundChanged(const FormMessage& m) {
  MarkPaintPending();
  form_.Input().NoteMessage(m.message);
  return 0;
}

// ---------------------------------------------------------------------------------------
// Moves and resizes

void FormPainting::AfterMove(HWND window) {
  HWND owner = form_.Owner();
  if (form_.IsEmbedded() && ::IsFirstShowDone(owner)) {
    if (IsPresentedLayered(owner)) {
      AskOwnerToRepaint(owner, 0);
    } else {
      state_.paintPending = true;
      InvalidateRect(window, nullptr, FALSE);
      BroadcastBackgroundChanged(window);
    }
  } else if (!state_.layered && !form_.Frame().state().rounded && GetCompositePixelColor(0, 0) == kUnpaintedGrey) {
    Refresh();
  }
}

void FormPainting::AfterResize(HWND window) {
  const bool embedded = form_.IsEmbedded();
  const bool visible = IsVisibleWindow(window);
  if (IsPresentedLayered(window) && visible) {
    state_.paintPending = true;
    PostMessageW(window, WM_PAINT, 0, 0);
  } else if (visible && !embedded) {
    state_.paintPending = true;
    for (HWND child : EmbeddedWindowsOf(window)) {
      if (!IsVisibleWindow(child)) continue;
      if (state_.restoringFromMinimize) {
        if (GetParent(child) == window) RefreshChildWindows(child, true);
      } else {
        SendMessageW(child, private_message::kBackgroundChanged, 0, 0);
        InvalidateRect(child, nullptr, FALSE);
      }
    }
    state_.restoringFromMinimize = false;
    // The first size of a shown form is the moment its first paint may come.
    if (kept_.paintSuppressed) {
      kept_.paintSuppressed = false;
      PostMessageW(window, WM_PAINT, 0, 0);
    }
  } else if (embedded && visible) {
    state_.paintPending = true;
    HWND owner = form_.Owner();
    if (IsPresentedLayered(owner) && ::IsFirstShowDone(owner)) AskOwnerToRepaint(owner, 0);
  }

  if (state_.layered && form_.ApplyShadow()) Refresh();
}
