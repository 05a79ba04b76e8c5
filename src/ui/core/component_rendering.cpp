#include "ui/core/component_rendering.h"

#include <algorithm>
#include <vector>

#include "app/shell/owned_handle.h"
#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/drawing/component_lookup.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/gdip_status.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/nine_grid.h"
#include "ui/drawing/visual_state.h"

namespace {

intptr_t Handle(const void* pointer) { return reinterpret_cast<intptr_t>(pointer); }



// The record of a component index of the entry; nullptr for an index that names none.
ComponentRecord* ComponentOf(RegistryEntry* entry, intptr_t componentIndex) {
  if (!entry || componentIndex < 1 || componentIndex > entry->ComponentCount()) return nullptr;
  return entry->Component(static_cast<int>(componentIndex));
}

// The frame colour and image of a visual state; a state without one gets neither.
struct GlowLook {
  uint32_t colour = 0;
  const std::vector<uint8_t>* image = nullptr;
};

GlowLook LookOfState(const GlowEffect& glow, int state) {
  switch (state) {
    case kVisualNormal: return {static_cast<uint32_t>(glow.normalColour), &glow.normalImage};
    case kVisualHot:
    case kVisualReleased: return {static_cast<uint32_t>(glow.hoverColour), &glow.hoverImage};
    case kVisualPressed: return {static_cast<uint32_t>(glow.pressedColour), &glow.pressedImage};
    case kVisualDisabled: return {static_cast<uint32_t>(glow.disabledColour), &glow.disabledImage};
    default: return {};
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Glow frame and draw hook

int DrawComponentAndHook(HWND window, const UserRoutine& hook, int hookMode, intptr_t componentIndex,
                         Gdiplus::GpGraphics* graphics, HDC dc) {
  const ComponentRecord* record = ComponentOf(RegistryEntryOf(window), componentIndex);
  HDC surface = dc;
  if (record) {
    const int index = static_cast<int>(componentIndex);
    surface = ApplyGlowToSurface(QueryComponentRect(window, index), window, index, dc);
  }
  if (!hook || hookMode == 1 || hookMode == 2) return 1;

  // The caller's graphics object is bound to the surface the glow step released.
  OwnedGdipGraphics ownGraphics;
  if (surface != dc) {
    Gdiplus::GpGraphics* made = nullptr;
    if (Gdiplus::DllExports::GdipCreateFromHDC(surface, &made) != Gdiplus::Ok) made = nullptr;
    ownGraphics.reset(made);
    graphics = made;
  }
  DrawHookArgs args;
  args.window = Handle(window);
  args.component = componentIndex;
  args.graphics = Handle(graphics);
  args.dc = Handle(surface);
  args.code = static_cast<intptr_t>(DrawOpCode::Finished);
  args.visualState = record ? record->visualState : kVisualNormal;
  return CallRoutineWithArgs(hook, args.ToEventArgs()) != 0 ? 0 : 1;
}

HDC ApplyGlowToSurface(const RECT& componentRect, HWND window, int componentIndex, HDC surface) {
  GlowFrame frame = RenderGlowFrame(componentRect, window, componentIndex);
  ComponentRecord* record = ComponentOf(RegistryEntryOf(window), componentIndex);
  if (!frame.picture || !record) return surface;
  const RECT rect = record->FormRect();
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // The surface's own pixels, alpha included, replace the frame inside: it shows only in
  // the band around them.
  StretchBltCapture(frame.picture.Dc(), frame.size, frame.size, width, height, surface, 0, 0, width, height, SRCCOPY);
  record->surface = std::move(frame.picture);
  return record->surface.Dc();
}

GlowFrame RenderGlowFrame(const RECT& componentRect, HWND window, int componentIndex) {
  return RenderGlowFrame(componentRect, RegistryIndexOf(window), componentIndex);
}

GlowFrame RenderGlowFrame(const RECT& componentRect, int registryIndex, int componentIndex) {
  RegistryEntry* entry = ComponentRegistry.Exists() ? ComponentRegistry->Entry(registryIndex) : nullptr;
  const ComponentRecord* record = ComponentOf(entry, componentIndex);
  if (!record) return {};
  const GlowEffect& glow = record->glow;
  const int glowSize = glow.size;
  if (glowSize <= 0) return {};
  const GlowLook look = LookOfState(glow, record->visualState);
  const int width = componentRect.right - componentRect.left;
  const int height = componentRect.bottom - componentRect.top;

  GlowFrame frame;
  frame.size = glowSize;
  frame.picture = CreateMemoryDc(RECT{0, 0, width + 2 * glowSize, height + 2 * glowSize});
  if (!frame.picture) return {};
  GdipCanvas canvas;
  canvas.FromHdc(frame.picture.Dc());

  if (glow.mode == GlowMode::Image) {
    StreamImage image;
    if (look.image && image.LoadFromBytes(*look.image) == Gdiplus::Ok) {
      // Only a right or bottom margin makes a frame that stretches; a left or top one alone
      // does not.
      if (glow.marginRight > 0 || glow.marginBottom > 0) {
        const NineGridMargins margins{glow.marginLeft, glow.marginTop, glow.marginRight, glow.marginBottom};
        DrawImageNineSlice(canvas, image.GetImage(), 0, 0, width + 2 * glowSize, height + 2 * glowSize, margins);
      } else {
        canvas.DrawImageAt(image.GetImage(), 0, 0, Gdiplus::UnitPixel);
      }
    }
    canvas.Release();
    return frame;
  }

  if (look.colour == 0) return {};
  Gdiplus::GpPen* madePen = nullptr;
  Gdiplus::DllExports::GdipCreatePen1(look.colour, static_cast<Gdiplus::REAL>(glowSize), Gdiplus::UnitPixel, &madePen);
  OwnedGdipPen pen(madePen);
  if (pen) {
    Gdiplus::DllExports::GdipSetPenDashStyle(pen.get(), static_cast<Gdiplus::DashStyle>(glow.dashStyle));
    canvas.DrawRectangle(pen.get(), glowSize / 2.0f, glowSize / 2.0f, static_cast<float>(width + glowSize), static_cast<float>(height + glowSize));
  }
  canvas.Release();
  return frame;
}

bool StretchBltCapture(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                       int sourceWidth, int sourceHeight, DWORD rasterOp) {
  const DWORD operation = (rasterOp == 0 ? SRCCOPY : rasterOp) | CAPTUREBLT;
  if (StretchBlt(destination, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, operation))
    return true;
  LastGdipStatus = Gdiplus::GenericError;
  return false;
}

// ---------------------------------------------------------------------------------------
// Window geometry

RECT GetWindowRectRelativeTo(HWND window, HWND reference) {
  RECT rect{};
  GetWindowRect(window, &rect);
  RECT referenceRect{};
  GetWindowRect(reference, &referenceRect);
  OffsetRect(&rect, -referenceRect.left, -referenceRect.top);
  return rect;
}

RECT VisibleRectInAncestor(HWND window, HWND ancestor) {
  if (!ancestor) ancestor = GetAncestor(window, GA_PARENT);
  RECT own{};
  GetWindowRect(window, &own);
  RECT outer{};
  GetWindowRect(ancestor, &outer);
  return RECT{own.left < outer.left ? 0 : own.left - outer.left, own.top < outer.top ? 0 : own.top - outer.top,
              std::min(outer.right, own.right) - outer.left, std::min(outer.bottom, own.bottom) - outer.top};
}

// ---------------------------------------------------------------------------------------
// Device-context copies and the cursor

OwnedBitmap CopyDCToBitmap(HDC dc, int width, int height) {
  OwnedBitmap bitmap(CreateDib32(width, height));
  if (!bitmap) return bitmap;
  const OwnedMemoryDc scratch(CreateCompatibleDC(nullptr));
  if (!scratch) return nullptr;
  {
    const ScopedSelection selected(scratch.get(), bitmap.get());
    BitBlt(scratch.get(), 0, 0, width, height, dc, 0, 0, SRCCOPY);
  }
  return bitmap;
}

OwnedBitmap CopyDCToBitmap(MemoryDc& source, int width, int height, std::optional<bool> deleteSource) {
  OwnedBitmap bitmap = CopyDCToBitmap(source.Dc(), width, height);
  if (deleteSource.value_or(true)) source.Reset();
  return bitmap;
}

POINT CursorPosInComponent(HWND window, int componentIndex) {
  const ComponentRecord* record = ComponentOf(RegistryEntryOf(window), componentIndex);
  if (!record) return POINT{0, 0};
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  return POINT{cursor.x - record->FormRect().left, cursor.y - record->FormRect().top};
}
