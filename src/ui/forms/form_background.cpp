// The background a form's skin shows: colour, image and mode, the cross-fade between two
// looks, image layers, and the rounded window region.

#include <windows.h>

#include <algorithm>
#include <vector>

#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/private_messages.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/memory_stream.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_presenter.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr int kDefaultCrossFadeInterval = 60;
constexpr int kCrossFadeFirstAlpha = 25;
constexpr int kCrossFadeAlphaStep = 25;
constexpr int kCrossFadeLastAlpha = 250;

UINT_PTR SystemWindowTimer(HWND window, UINT_PTR id, UINT interval) { return SetTimer(window, id, interval, nullptr); }

WindowTimerRoutine windowTimerRoutine = SystemWindowTimer;

RECT ClientRectOf(HWND window) {
  RECT client{};
  if (window) GetClientRect(window, &client);
  return client;
}

// A form not presented with per-pixel alpha does not draw its embedded forms into its own
// picture: each repaints itself over the new background.
void TellEmbeddedFormsBackgroundChanged(HWND window) {
  const RegistryEntry* entry = RegistryEntryOf(window);
  if (!entry) return;
  // A child's answer may change the list.
  const std::vector<HWND> children = entry->embeddedWindows;
  for (HWND child : children) {
    if (!IsWindow(child)) continue;
    SendMessageW(child, private_message::kBackgroundChanged, 0, 0);
    InvalidateRect(child, nullptr, FALSE);
  }
}

}  // namespace

void SetWindowTimerRoutineForTesting(WindowTimerRoutine routine) {
  windowTimerRoutine = routine ? routine : SystemWindowTimer;
}

// ---------------------------------------------------------------------------------------
// Colour, image and mode

void SkinForm::SetBackground(const BackgroundChange& change) {
  HWND window = binding.window;
  const RECT client = ClientRectOf(window);

  if (change.color) background.color = *change.color;
  if (change.alpha) background.alpha = *change.alpha;
  if (change.imageBytes) {
    background.sliced = HasNineGridGuides(*change.imageBytes);
    if (background.sliced)
      background.painter.SetNineGridMode(*change.imageBytes);
    else
      background.painter.Reset();
    background.imageBytes = *change.imageBytes;
    background.image.Reset();
    PrepareBackgroundImage(background.imageBytes);
  }
  if (change.imageMode) background.imageMode = *change.imageMode;

  if (binding.embedded) {
    // The host draws this form into its own picture, or its next paint does.
    pictures.paintPending = true;
    if (IsPresentedLayered(binding.owner))
      PostMessageW(window, WM_PAINT, 0, 0);
    else
      InvalidateRect(window, nullptr, FALSE);
    return;
  }

  if (change.crossFade) {
    // The fade starts from what the cache shows now, also in the middle of another fade.
    MemoryDc source = CreateMemoryDc(client);
    if (source && pictures.backgroundCache)
      BitBlt(source.Dc(), 0, 0, RectWidth(client), RectHeight(client), pictures.backgroundCache.Dc(), 0, 0, SRCCOPY);
    crossFade.source = std::move(source);
    if (window) SetNumberProperty(window, kCrossFadeSourceProperty, reinterpret_cast<intptr_t>(crossFade.source.Dc()));
    Redraw(false, false);
    StartBackgroundCrossFade(change.interval.value_or(kDefaultCrossFadeInterval));
    return;
  }

  Redraw(true, false);
  if (!IsPresentedLayered(window)) TellEmbeddedFormsBackgroundChanged(window);
}

void SkinForm::SetBackgroundImageMode(std::optional<int> mode, bool refresh) {
  background.imageMode = mode.value_or(0);
  if (refresh) Refresh();
}

void SkinForm::SetBackgroundImageOffset(int x, int y) {
  background.imageX = x;
  background.imageY = y;
}

void SkinForm::PrepareBackgroundImage(const ByteSet& bytes) {
  if (bytes.empty()) {
    background.image.Reset();
    return;
  }
  StreamImage decoded;
  if (decoded.LoadFromBytes(bytes) == Gdiplus::Ok && decoded.GetImage()) {
    UINT width = 0, height = 0;
    Gdiplus::DllExports::GdipGetImageWidth(decoded.GetImage(), &width);
    Gdiplus::DllExports::GdipGetImageHeight(decoded.GetImage(), &height);
    background.imageWidth = static_cast<int>(std::min<UINT>(width, INT32_MAX));
    background.imageHeight = static_cast<int>(std::min<UINT>(height, INT32_MAX));
  }
  // Bytes that do not decode leave a picture of the previous size with nothing in it.
  background.image = CreateBitmapDC(background.imageWidth, background.imageHeight);
  if (!decoded.GetImage() || !background.image.Bits()) return;
  GdipCanvas canvas;
  if (canvas.FromHdc(background.image.Dc(), nullptr, 0, binding.window)) {
    // What the offset pushes past the edges is cut off; the part it uncovers stays clear.
    canvas.DrawImageSized(decoded.GetImage(), static_cast<float>(background.imageX),
                          static_cast<float>(background.imageY), static_cast<float>(background.imageWidth),
                          static_cast<float>(background.imageHeight));
  }
  canvas.Release();
  GdiFlush();
}

// ---------------------------------------------------------------------------------------
// Cross-fade: ten steps of the new background over the old one, one per timer tick

void SkinForm::StartBackgroundCrossFade(int interval) {
  HWND window = binding.window;
  SetNumberProperty(window, kCrossFadeRunningProperty, 1);
  SetNumberProperty(window, kCrossFadeSourceProperty, reinterpret_cast<intptr_t>(crossFade.source.Dc()));
  // Without a window there is nothing to tick: a thread timer would never reach the form.
  crossFade.timerId = window ? windowTimerRoutine(window, kCrossFadeTimerId, static_cast<UINT>(std::max(interval, 0)))
                             : 0;
  crossFade.alpha = kCrossFadeFirstAlpha;
  SetNumberProperty(window, kCrossFadeAlphaProperty, kCrossFadeFirstAlpha);
  if (crossFade.timerId == 0) {
    // No tick will ever come: the new background is shown at once instead of every later
    // presentation staying on the first step.
    crossFade.alpha = kCrossFadeLastAlpha;
    AdvanceBackgroundCrossFade();
  }
}

void SkinForm::AdvanceBackgroundCrossFade() {
  const int alpha = crossFade.alpha;
  StepBackgroundCrossFade(alpha);
  if (alpha >= kCrossFadeLastAlpha) EndBackgroundCrossFade();
  crossFade.alpha = alpha + kCrossFadeAlphaStep;
}

void SkinForm::EndBackgroundCrossFade() {
  HWND window = binding.window;
  SetNumberProperty(window, kCrossFadeRunningProperty, 0);
  SetNumberProperty(window, kCrossFadeSourceProperty, 0);
  SetNumberProperty(window, kCrossFadeAlphaProperty, 0);
  // A tick already queued finds no fade to step.
  if (crossFade.timerId != 0) KillTimer(window, crossFade.timerId);
  crossFade.timerId = 0;
  crossFade.source.Reset();
}

void SkinForm::StepBackgroundCrossFade(int alpha) {
  HWND window = binding.window;
  ComposeOptions options;
  if (alpha >= kCrossFadeLastAlpha) {
    SetNumberProperty(window, kCrossFadeRunningProperty, 0);
  } else {
    SetNumberProperty(window, kCrossFadeAlphaProperty, alpha);
    options.crossFadeSource = crossFade.source.Dc();
    options.alpha = alpha;
  }
  const bool layered = IsPresentedLayered(window);
  if (HDC composed = ComposeIntoComposite(window, options)) {
    if (layered) {
      CurrentFormPresenter().PresentLayered(window, composed);
    } else {
      const RECT client = ClientRectOf(window);
      CurrentFormPresenter().CopyToWindow(window, composed, RectWidth(client), RectHeight(client), false);
    }
  }
  if (!layered) TellEmbeddedFormsBackgroundChanged(window);
}

// ---------------------------------------------------------------------------------------
// Image layers: drawn over the background in list order

int SkinForm::AddImageLayer(const ByteSet& bytes, int x, int y, std::optional<int> width, std::optional<int> height,
                            std::optional<int> alpha, bool redraw) {
  ImageLayer layer;
  layer.painter.SetNineGridMode(bytes);
  layer.x = x;
  layer.y = y;
  layer.width = width.value_or(Width());
  layer.height = height.value_or(Height());
  layer.alpha = alpha.value_or(255);
  layer.kind = 0;
  background.layers.push_back(std::move(layer));
  if (redraw) Redraw(true, false);
  return static_cast<int>(background.layers.size());
}

int SkinForm::AddDCLayer(HDC source, int sourceWidth, int sourceHeight, int x, int y, std::optional<int> width,
                         std::optional<int> height, std::optional<int> alpha, bool redraw) {
  ImageLayer layer;
  layer.kind = 1;
  layer.sourceDc = source;
  layer.sourceWidth = sourceWidth;
  layer.sourceHeight = sourceHeight;
  layer.x = x;
  layer.y = y;
  layer.width = width.value_or(Width());
  layer.height = height.value_or(Height());
  layer.alpha = alpha.value_or(255);
  background.layers.push_back(std::move(layer));
  if (redraw) Redraw(true, false);
  return static_cast<int>(background.layers.size());
}

int SkinForm::MoveImageLayer(std::optional<int> index, std::optional<int> x, std::optional<int> y,
                             std::optional<int> width, std::optional<int> height, std::optional<bool> redraw) {
  const int position = index.value_or(1);
  if (position < 1 || position > static_cast<int>(background.layers.size())) return 0;
  ImageLayer& layer = background.layers[static_cast<size_t>(position - 1)];
  if (x) layer.x = *x;
  if (y) layer.y = *y;
  if (width) layer.width = *width;
  if (height) layer.height = *height;
  if (redraw.value_or(true)) Redraw(true, false);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Window region and brush flattening

void SkinForm::ApplyWindowRegion() {
  // Per-pixel alpha shapes a layered window by itself.
  if (pictures.layered || !binding.window) return;
  const RECT client = ClientRectOf(binding.window);
  const int width = RectWidth(client), height = RectHeight(client);
  StatePainter style;
  int radius = 0;
  if (ApplyShadow(&style))
    radius = style.GetCornerRadius();
  else if (border.rounded && border.clipToRegion)
    radius = border.cornerRadius;
  else
    return;
  HRGN region = CreateRoundRectRgn(0, 0, width + 1, height + 1, radius - 1, radius - 1);
  if (!region) return;
  // The window owns the region from here on; only a refused one is ours to delete.
  if (!SetWindowRgn(binding.window, region, TRUE)) DeleteObject(region);
}

int SkinForm::BrushFlattenMode(HWND window, std::optional<int> mode, std::optional<bool> redraw) {
  if (!window) window = binding.window;
  RegistryEntry* entry = RegistryEntryOf(window);
  if (!entry) return -1;
  if (mode.value_or(0) == 0) return entry->brushFlattenMode;
  entry->brushFlattenMode = *mode;
  // Refreshed is the form whose canvases read the mode.
  if (redraw.value_or(true))
    if (SkinForm* form = FormOfWindow(window)) form->Refresh();
  return *mode;
}
