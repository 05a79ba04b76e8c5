#include "ui/drawing/gdip_canvas.h"

#include <string>

#include "app/shell/threads.h"
#include "ui/drawing/component_lookup.h"
#include "ui/drawing/visual_state.h"
#include "ui/drawing/gdip_canvas_internal.h"

using namespace Gdiplus::DllExports;
using canvas_detail::Address;
using canvas_detail::Handle;

std::string DrawFinishedText;


EventArgs DrawHookArgs::ToEventArgs() const {
  EventArgs args;
  args.Add(window);
  args.Add(component);
  args.Add(graphics);
  args.Add(dc);
  for (intptr_t value : operation) args.Add(value);
  for (intptr_t value : user) args.Add(value);
  args.Add(names);
  args.Add(code);
  args.Add(visualState);
  return args;
}

DrawHookArgs DrawHookArgs::FromEventArgs(const EventArgs& args) {
  DrawHookArgs result;
  result.window = args[0];
  result.component = args[1];
  result.graphics = args[2];
  result.dc = args[3];
  for (std::size_t i = 0; i < result.operation.size(); ++i) result.operation[i] = args[4 + i];
  for (std::size_t i = 0; i < result.user.size(); ++i) result.user[i] = args[9 + i];
  result.names = args[13];
  result.code = args[14];
  result.visualState = args[15];
  return result;
}

Gdiplus::RectF MakeRect(float x, float y, float width, float height) { return Gdiplus::RectF(x, y, width, height); }

Gdiplus::Rect MakeRectI(int32_t x, int32_t y, int32_t width, int32_t height) {
  return Gdiplus::Rect(x, y, width, height);
}

int32_t PackPoint16(int32_t x, int32_t y) {
  return static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu));
}

FlatBrush::~FlatBrush() {
  if (created_ && brush_) GdipDeleteBrush(brush_);
}

FlatBrush::FlatBrush(FlatBrush&& other) noexcept
    : brush_(std::exchange(other.brush_, nullptr)),
      created_(std::exchange(other.created_, false)),
      kind_(other.kind_) {}

FlatBrush& FlatBrush::operator=(FlatBrush&& other) noexcept {
  if (this != &other) {
    if (created_ && brush_) GdipDeleteBrush(brush_);
    brush_ = std::exchange(other.brush_, nullptr);
    created_ = std::exchange(other.created_, false);
    kind_ = other.kind_;
  }
  return *this;
}

GdipCanvas::~GdipCanvas() { ReleaseQuietly(); }

GdipCanvas::GdipCanvas(GdipCanvas&& other) noexcept { TakeFrom(other); }

GdipCanvas& GdipCanvas::operator=(GdipCanvas&& other) noexcept {
  if (this != &other) {
    ReleaseQuietly();
    TakeFrom(other);
  }
  return *this;
}

void GdipCanvas::TakeFrom(GdipCanvas& other) noexcept {
  attachedGraphics_ = std::exchange(other.attachedGraphics_, nullptr);
  targetDc_ = std::exchange(other.targetDc_, nullptr);
  targetWindow_ = std::exchange(other.targetWindow_, nullptr);
  registryIndex_ = std::exchange(other.registryIndex_, 0);
  componentIndex_ = std::exchange(other.componentIndex_, 0);
  hookMode_ = std::exchange(other.hookMode_, 0);
  currentGraphics_ = std::exchange(other.currentGraphics_, nullptr);
  ownedGraphics_ = std::exchange(other.ownedGraphics_, nullptr);
  givenDc_ = std::exchange(other.givenDc_, nullptr);
  sourceWindow_ = std::exchange(other.sourceWindow_, nullptr);
  windowDc_ = std::exchange(other.windowDc_, nullptr);
  drawsPixels_ = std::exchange(other.drawsPixels_, false);
  hookRoutine_ = std::move(other.hookRoutine_);  // keeps its address, which componentIndex_ names
}

void GdipCanvas::ReleaseQuietly() noexcept {
  // A paint that ends early still gives everything back; a hook's exception ends here.
  try {
    Release();
  } catch (...) {
  }
}

void GdipCanvas::Attach(Gdiplus::GpGraphics* graphics) {
  attachedGraphics_ = graphics;
  SetCurrentGraphics(graphics);
  SetTarget();
}

void GdipCanvas::SetCurrentGraphics(Gdiplus::GpGraphics* graphics) {
  currentGraphics_ = graphics;
  SetOwnedGraphics(graphics);
}

void GdipCanvas::SetOwnedGraphics(Gdiplus::GpGraphics* graphics) {
  if (ownedGraphics_ && ownedGraphics_ != graphics) GdipDeleteGraphics(ownedGraphics_);
  ownedGraphics_ = graphics;
}

void* GdipCanvas::Alloc(size_t size) { return GdipAlloc(size); }

void GdipCanvas::Free(void* pointer) { GdipFree(pointer); }

void GdipCanvas::SetTarget(HDC dc, HWND window, int registryIndex, int componentIndex, int hookMode) {
  hookRoutine_.reset();
  if (!attachedGraphics_) {
    dc = nullptr;
    window = nullptr;
    registryIndex = componentIndex = hookMode = 0;
  }
  targetDc_ = dc;
  targetWindow_ = window;
  registryIndex_ = registryIndex;
  componentIndex_ = componentIndex;
  hookMode_ = hookMode;
}

void GdipCanvas::SetTarget(HDC dc, HWND window, int registryIndex, UserRoutine hook) {
  SetTarget(dc, window, registryIndex, 0, 1);
  if (!attachedGraphics_ || !hook) return;
  hookRoutine_ = std::make_unique<UserRoutine>(std::move(hook));
  componentIndex_ = Address(*hookRoutine_);
}

namespace {

Gdiplus::GpStatus CreateGraphics(HDC dc, HANDLE device, Gdiplus::GpGraphics** graphics) {
  *graphics = nullptr;
  const Gdiplus::GpStatus status = device ? GdipCreateFromHDC2(dc, device, graphics) : GdipCreateFromHDC(dc, graphics);
  if (status != Gdiplus::Ok) *graphics = nullptr;
  return status;
}

}  // namespace

bool GdipCanvas::FromWindow(HWND window, bool wholeWindow, HANDLE device, int componentIndex) {
  Release();
  windowDc_ = wholeWindow ? GetWindowDC(window) : GetDC(window);
  Gdiplus::GpGraphics* graphics = nullptr;
  RecordGdipStatus(CreateGraphics(windowDc_, device, &graphics));
  sourceWindow_ = window;
  Attach(graphics);
  if (window) SetTarget(windowDc_, window, LookupRegistryIndex(window), componentIndex, 0);
  return LastGdipStatus == Gdiplus::Ok;
}

bool GdipCanvas::FromHdc(HDC dc, HANDLE device, int componentIndex, HWND window, int hookMode) {
  // Whatever the canvas still holds is given back first, so a second binding leaks nothing.
  Release();
  Gdiplus::GpGraphics* graphics = nullptr;
  RecordGdipStatus(CreateGraphics(dc, device, &graphics));
  Attach(graphics);
  sourceWindow_ = window;
  if (window) SetTarget(dc, window, LookupRegistryIndex(window), componentIndex, hookMode);
  givenDc_ = dc;
  return LastGdipStatus == Gdiplus::Ok;
}

bool GdipCanvas::FromHdc(HDC dc, HANDLE device, UserRoutine hook, HWND window) {
  if (!FromHdc(dc, device, 0, window, 1)) return false;
  if (window) SetTarget(dc, window, LookupRegistryIndex(window), std::move(hook));
  return true;
}

bool GdipCanvas::FromImage(Gdiplus::GpImage* image) {
  Release();
  Gdiplus::GpGraphics* graphics = nullptr;
  if (!RecordGdipStatus(GdipGetImageGraphicsContext(image, &graphics))) graphics = nullptr;
  Attach(graphics);
  return LastGdipStatus == Gdiplus::Ok;
}

bool GdipCanvas::FromPicture(MemoryDc& picture, int componentIndex, HWND window, int hookMode) {
  Gdiplus::GpBitmap* pixels = picture.PixelBitmap();
  if (!pixels) return FromHdc(picture.Dc(), nullptr, componentIndex, window, hookMode);
  Release();
  // GDI may still hold drawing for these pixels in its queue.
  GdiFlush();
  Gdiplus::GpGraphics* graphics = nullptr;
  if (!RecordGdipStatus(GdipGetImageGraphicsContext(pixels, &graphics))) graphics = nullptr;
  Attach(graphics);
  sourceWindow_ = window;
  if (window) SetTarget(picture.Dc(), window, LookupRegistryIndex(window), componentIndex, hookMode);
  givenDc_ = picture.Dc();
  drawsPixels_ = graphics != nullptr;
  return LastGdipStatus == Gdiplus::Ok;
}

intptr_t GdipCanvas::CallHook(const UserRoutine& hook, const DrawHookArgs& args) const {
  const intptr_t answer = CallRoutineWithArgs(hook, args.ToEventArgs());
  if (drawsPixels_) GdiFlush();
  return answer;
}

bool GdipCanvas::Release() {
  if (windowDc_) {
    ReleaseDC(sourceWindow_, windowDc_);
    windowDc_ = nullptr;
  }
  if (!ownedGraphics_) return false;

  UserRoutine hook;
  if (sourceWindow_ && componentIndex_ != 0 && HasDrawHook(registryIndex_, componentIndex_, &hook)) {
    DrawHookArgs notice;
    notice.window = Handle(sourceWindow_);
    notice.component = componentIndex_;
    notice.graphics = Handle(attachedGraphics_);
    notice.dc = Handle(targetDc_);
    notice.names = reinterpret_cast<intptr_t>(DrawFinishedText.c_str());
    notice.code = static_cast<intptr_t>(DrawOpCode::Finished);
    // What a hook drew on the DC after the last operation lands before this one draws.
    if (drawsPixels_) GdiFlush();
    CallHook(hook, notice);
  }

  drawsPixels_ = false;
  RecordGdipStatus(GdipDeleteGraphics(std::exchange(ownedGraphics_, nullptr)));
  Attach(nullptr);
  return LastGdipStatus == Gdiplus::Ok;
}

bool GdipCanvas::HasDrawHook(int registryIndex, intptr_t componentIndex, UserRoutine* routine,
                             DrawHookInfo* info) const {
  if (!LookupHasEntry(registryIndex)) return false;
  if (hookMode_ == 1) {
    // Only the canvas's own routine can be called: any other value names nothing callable.
    const bool found = componentIndex != 0 && hookRoutine_ && *hookRoutine_ && componentIndex == Address(*hookRoutine_);
    if (routine) *routine = found ? *hookRoutine_ : UserRoutine();
    return found;
  }
  return LookupDrawHook(registryIndex, componentIndex, routine, info);
}

bool GdipCanvas::CallDrawHook(HWND window, int registryIndex, intptr_t componentIndex, HDC dc, intptr_t value5,
                              intptr_t value6, intptr_t value7, intptr_t value8, intptr_t value9,
                              DrawOpCode code) const {
  if (registryIndex <= 0) return false;
  UserRoutine hook;
  DrawHookInfo info;
  if (!HasDrawHook(registryIndex, componentIndex, &hook, &info)) return false;
  if (!dc) return false;

  DrawHookArgs args;
  args.window = Handle(window);
  args.component = componentIndex;
  args.graphics = Handle(attachedGraphics_);
  args.dc = Handle(dc);
  args.operation = {value5, value6, value7, value8, value9};
  if (hookMode_ != 1) {
    // info is the canvas's own copy: the hook may change the values it came from.
    args.user = {info.value1, info.value2, info.value3, info.value4};
    if (!info.valueNames.empty()) args.names = reinterpret_cast<intptr_t>(info.valueNames.c_str());
    args.visualState = GetComponentVisualState(window, componentIndex);
  }
  args.code = static_cast<intptr_t>(code);
  return CallHook(hook, args) != 0;
}

int GdipCanvas::GetComponentVisualState(HWND window, intptr_t componentIndex) {
  return LookupVisualState(window, componentIndex);
}

intptr_t canvas_detail::PenWidthValue(Gdiplus::GpPen* pen) {
  Gdiplus::REAL width = 0;
  if (GdipGetPenWidth(pen, &width) != Gdiplus::Ok) return 0;
  return canvas_detail::TruncateToInt(width);
}

intptr_t canvas_detail::PenColorValue(Gdiplus::GpPen* pen) {
  Gdiplus::ARGB color = 0;
  if (GdipGetPenColor(pen, &color) != Gdiplus::Ok) return 0;
  return canvas_detail::ColorValue(color);
}
