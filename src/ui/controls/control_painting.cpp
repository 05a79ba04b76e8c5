// A control's surface, its paint and the presenting of its area: the form's picture is
// composed again for that area only and only that area reaches the screen. The surface is
// kept while the control keeps its size; an invalidation paints and presents a part of it.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "ui/controls/ui_control.h"
#include "ui/core/component_registry.h"
#include "ui/core/component_rendering.h"
#include "ui/core/window_support.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/gdip_owners.h"

using namespace Gdiplus::DllExports;

namespace {


// The component's rectangle widened on the right and below by its glow frame, inside the window.
RECT DrawnArea(HWND window, const ComponentRecord& record) {
  const int grow = record.glow.size > 0 ? 2 * record.glow.size : 0;
  const RECT rect = record.FormRect();
  RECT area{rect.left, rect.top, rect.right + grow, rect.bottom + grow};
  RECT bounds{};
  if (GetWindowRect(window, &bounds)) {
    const RECT whole{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    IntersectRect(&area, &area, &whole);
  }
  return area;
}

ByteSet EncodeDib(MemoryDc& picture, const std::string& format) {
  Gdiplus::GpBitmap* pixels = picture.PixelBitmap();
  if (!pixels) return {};
  GdiFlush();
  return EncodeImage(pixels, format.empty() ? kPngFormatText : std::string_view(format));
}

}  // namespace

MemoryDc UiControl::CreateSurfaceDc() const { return CreateMemoryDc(RECT{0, 0, width, height}); }

HDC UiControl::SurfaceDc() const {
  const ComponentRecord* record = Record();
  return record ? record->surface.Dc() : nullptr;
}

bool UiControl::SurfaceFits() const {
  const ComponentRecord* record = Record();
  return record && record->surface && record->surface.Bits() && record->surface.Width() == width &&
         record->surface.Height() == height;
}

HDC UiControl::BeginPaint(PaintReason reason) {
  ComponentRecord* record = Record();
  if (!record || !RegistryEntryOf(hostWindow)) return nullptr;
  // Before its form's first show nobody sees a control: the setters of a form being built
  // paint nothing, and the first show paints each control once (a render).
  if (reason == PaintReason::Redraw && !IsWindowVisible(hostWindow)) {
    const ComponentHost* host = Host();
    if (!host || !host->FirstShowDone()) return nullptr;
  }
  if (ComponentVisible() == 0) {
    // Hidden: its old picture leaves the screen with one present of its area.
    if (reason != PaintReason::Render) Present();
    if ((record = Record())) record->surface.Reset();
    return nullptr;
  }
  if (!SurfaceFits()) {
    record->surface = CreateSurfaceDc();
    ClipSurface(state.paintArea);
    return record->surface.Dc();
  }
  // The kept surface: what is painted again starts transparent, and nothing lands outside it.
  const RECT area = state.paintArea.value_or(RECT{0, 0, width, height});
  const MemoryDc& surface = record->surface;
  GdiFlush();
  FillPictureArea(surface, area, 0);
  ClipSurface(state.paintArea);
  return surface.Dc();
}

void UiControl::ClipSurface(const std::optional<RECT>& area) const {
  HDC surface = SurfaceDc();
  if (!surface) return;
  SelectClipRgn(surface, nullptr);
  if (area) IntersectClipRect(surface, area->left, area->top, area->right, area->bottom);
}

void UiControl::Invalidate(const RECT& local) {
  RECT area{};
  const RECT whole{0, 0, width, height};
  if (!IsCreated() || !IntersectRect(&area, &local, &whole)) return;
  // No picture of the control's size to mend (never painted, resized, framed by a glow):
  // the whole control is drawn.
  if (!SurfaceFits()) {
    Redraw();
    return;
  }
  state.paintArea = area;
  Paint(PaintReason::Redraw);
  state.paintArea.reset();
  ClipSurface(std::nullopt);
}

void UiControl::Paint(PaintReason reason, intptr_t, intptr_t) {
  if (reason != PaintReason::Render && reason != PaintReason::Redraw) return;
  if (state.captureRequested) {
    // The capture is drawn apart: the surface keeps the picture the form shows.
    state.captureRequested = false;
    if (!Record() || ComponentVisible() == 0) return;
    const OwnedGdipBitmap bitmap = NewArgbBitmap(width, height);
    if (!bitmap) return;
    GdipCanvas canvas;
    if (canvas.FromImage(bitmap.get())) {
      DrawContent(canvas);
      canvas.Release();
    }
    state.captured = EncodeImage(bitmap.get(), kPngFormatText);
    return;
  }
  if (ComponentRecord* record = Record(); record && record->glow.size <= 0 && !GetDrawHook() && DrawsNothing()) {
    // Nothing to show: no picture of the control's size is kept, and one shown before leaves.
    if (record->surface) {
      record->surface.Reset();
      if (reason == PaintReason::Redraw) Present();
    }
    return;
  }
  HDC surface = BeginPaint(reason);
  if (!surface) return;
  GdipCanvas canvas;
  if (const std::optional<RECT>& area = state.paintArea) {
    // A part goes through the DC, whose clip a control may rely on (a label's text).
    canvas.FromHdc(surface, nullptr, componentIndex, hostWindow);
    if (canvas.GetGraphics())
      GdipSetClipRectI(canvas.GetGraphics(), area->left, area->top, area->right - area->left,
                       area->bottom - area->top, Gdiplus::CombineModeReplace);
  } else if (ComponentRecord* painted = Record()) {
    // The whole picture is drawn straight into its pixels.
    canvas.FromPicture(painted->surface, componentIndex, hostWindow);
  }
  DrawContent(canvas);
  const ComponentRecord* record = Record();
  if (record && record->glow.size > 0) {
    // The glow frame replaces the surface, and with it the DC this canvas draws on.
    canvas.Release();
    DrawComponentAndHook(hostWindow, GetDrawHook(), GetDrawHookEnabled() ? 1 : 0, componentIndex, nullptr, surface);
  } else {
    DrawComponentAndHook(hostWindow, GetDrawHook(), GetDrawHookEnabled() ? 1 : 0, componentIndex,
                         canvas.GetGraphics(), surface);
    canvas.Release();
  }
  if (reason == PaintReason::Redraw) Present();
}

void UiControl::DrawContent(GdipCanvas& canvas) {
  if (state.backColor == kNoBackColor || state.backAlpha < 1) return;
  Gdiplus::GpSolidFill* brush = nullptr;
  const auto alpha = static_cast<uint8_t>(std::min(state.backAlpha, 255));
  if (GdipCreateSolidFill(ColorToArgb(static_cast<COLORREF>(state.backColor), alpha), &brush) != Gdiplus::Ok) return;
  GdipFillRectangleI(canvas.GetGraphics(), brush, 0, 0, width, height);
  GdipDeleteBrush(brush);
}

bool UiControl::HasPendingUpdate() const {
  RECT pending{};
  return hostWindow && GetUpdateRect(hostWindow, &pending, FALSE) && !IsRectEmpty(&pending);
}

void UiControl::Present() {
  const ComponentRecord* record = Record();
  if (!hostWindow || !record) return;
  RECT area = DrawnArea(hostWindow, *record);
  if (state.paintArea) {
    // An invalidation shows only what it painted again.
    area = *state.paintArea;
    OffsetRect(&area, formX, formY);
  }
  PresentArea(area);
}

void UiControl::PresentPart(const RECT& local) {
  const ComponentRecord* record = Record();
  if (!hostWindow || !record) return;
  RECT area = local;
  OffsetRect(&area, formX, formY);
  const RECT drawn = DrawnArea(hostWindow, *record);
  if (IntersectRect(&area, &area, &drawn)) PresentArea(area);
}

void UiControl::PresentArea(const RECT& area) {
  if (!Record() || IsRectEmpty(&area)) return;
  if (ComponentHost* host = Host()) host->InvalidateArea(area);
}

bool UiControl::PutSurface(MemoryDc* picture, SurfaceMerge mode) {
  ComponentRecord* record = Record();
  if (!record || !RegistryEntryOf(hostWindow)) return false;
  if (picture && *picture && mode >= SurfaceMerge::Copy && mode <= SurfaceMerge::SurfaceOver) {
    if (!record->surface) record->surface = CreateSurfaceDc();
    HDC surface = record->surface.Dc();
    HDC given = picture->Dc();
    if (mode == SurfaceMerge::Copy) {
      BitBlt(surface, 0, 0, width, height, given, 0, 0, SRCCOPY);
    } else if (mode == SurfaceMerge::PictureOver) {
      AlphaBlendPerPixel(surface, 0, 0, width, height, given, 0, 0, width, height, 255);
    } else {
      AlphaBlendPerPixel(given, 0, 0, width, height, surface, 0, 0, width, height, 255);
      BitBlt(surface, 0, 0, width, height, given, 0, 0, SRCCOPY);
    }
    picture->Reset();
  }
  Present();
  return true;
}

ByteSet UiControl::Snapshot(const std::string& format, std::optional<int> targetWidth,
                            std::optional<int> targetHeight, bool throughPaint) {
  if (!IsCreated()) return {};
  if (throughPaint) {
    // A hidden control does not paint: it answers nothing and leaves no request behind.
    if (ComponentVisible() == 0) return {};
    state.captureRequested = true;
    state.captured.clear();
    Redraw();
    state.captureRequested = false;
    ByteSet bytes = std::move(state.captured);
    state.captured.clear();
    return bytes;
  }
  const int pictureWidth = targetWidth.value_or(width), pictureHeight = targetHeight.value_or(height);
  if (pictureWidth < 1 || pictureHeight < 1) return {};
  ComponentHost* host = Host();
  if (!host) return {};
  const MemoryDc composed = host->ComposePicture(componentIndex);
  MemoryDc scaled = CreateMemoryDc(RECT{0, 0, pictureWidth, pictureHeight});
  if (!composed || !scaled) return {};
  SetStretchBltMode(scaled.Dc(), COLORONCOLOR);
  StretchBlt(scaled.Dc(), 0, 0, pictureWidth, pictureHeight, composed.Dc(), formX, formY, width, height, SRCCOPY);
  return EncodeDib(scaled, format);
}
