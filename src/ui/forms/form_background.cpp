// The background a form's skin shows: colour, image and mode, the cross-fade between two
// looks, image layers, and the rounded window region.

#include "ui/forms/form_background.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/form_presenter.h"
#include "ui/core/private_messages.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/memory_stream.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_images.h"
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
// picture: each repaints itself over the new state_.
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

void FormBackground::TakeSettings(const FormSettings& settings) {
  StoreBackgroundImage(settings.backgroundImage, settings.imageMode.value_or(0), false);
  state_.color = settings.backgroundColor.value_or(kNoColor);
  state_.alpha = settings.backgroundAlpha.value_or(255);
}

void FormBackground::TakeEmbedSettings(const ByteSet& image, int mode, COLORREF color, int alpha) {
  StoreBackgroundImage(image, mode, true);
  state_.color = color;
  state_.alpha = alpha;
}

void FormBackground::StoreBackgroundImage(const ByteSet& bytes, int mode, bool keepModeWithoutImage) {
  state_.imageBytes = bytes;
  state_.sliced = !bytes.empty() && HasNineGridGuides(bytes);
  if (state_.sliced) state_.painter.SetNineGridMode(state_.imageBytes);
  state_.imageMode = bytes.empty() && !keepModeWithoutImage ? 0 : mode;
}

void FormBackground::FeatherPlainBackground(std::optional<int> leftBand) {
  if (state_.imageBytes.empty() || state_.imageMode < 0 || state_.imageMode > 1 || state_.sliced || form_.IsLayered())
    return;
  state_.color = SampleImageColor(state_.imageBytes);
  state_.alpha = 255;
  state_.imageBytes = FeatherImageEdges(state_.imageBytes, std::nullopt, state_.color, leftBand);
}

FormAnswer FormBackground::OnColorQuery(const FormMessage&) {
  return static_cast<intptr_t>(static_cast<int32_t>(state_.color));
}

FormAnswer FormBackground::OnAlphaQuery(const FormMessage&) { return state_.alpha; }

void FormBackground::SetBackground(const BackgroundChange& change) {
  HWND window = form_.WindowHandle();
  const RECT client = ClientRectOf(window);
  const int shownCacheAlpha = CacheAlpha();
  const bool colorChanges = change.color && *change.color != state_.color;

  if (change.color) state_.color = *change.color;
  if (change.alpha) state_.alpha = *change.alpha;
  if (change.imageBytes) {
    state_.sliced = HasNineGridGuides(*change.imageBytes);
    if (state_.sliced)
      state_.painter.SetNineGridMode(*change.imageBytes);
    else
      state_.painter.Reset();
    state_.imageBytes = *change.imageBytes;
    state_.image.Reset();
    PrepareBackgroundImage(state_.imageBytes);
  }
  if (change.imageMode) state_.imageMode = *change.imageMode;

  FormPainting& painting = form_.Painting();
  if (form_.IsEmbedded()) {
    // The host draws this form into its own picture, or its next paint does.
    painting.MarkPaintPending();
    if (IsPresentedLayered(form_.Owner()))
      PostMessageW(window, WM_PAINT, 0, 0);
    else
      InvalidateRect(window, nullptr, FALSE);
    return;
  }

  if (change.crossFade) {
    // The fade starts from what the cache shows now, also in the middle of another fade.
    MemoryDc source = CreateMemoryDc(client);
    if (source && painting.HasPlainGround()) {
      painting.FillPlainGround(source, RECT{0, 0, source.Width(), source.Height()}, shownCacheAlpha);
    } else if (source && painting.BackgroundCache()) {
      if (shownCacheAlpha == 255)
        BitBlt(source.Dc(), 0, 0, RectWidth(client), RectHeight(client), painting.GetBackgroundCacheDC(), 0, 0,
               SRCCOPY);
      else
        AlphaBlendPerPixel(source.Dc(), 0, 0, RectWidth(client), RectHeight(client), painting.GetBackgroundCacheDC(),
                           0, 0, RectWidth(client), RectHeight(client), shownCacheAlpha);
    }
    state_.crossFade.source = std::move(source);
    if (window)
      SetNumberProperty(window, kCrossFadeSourceProperty, reinterpret_cast<intptr_t>(state_.crossFade.source.Dc()));
    painting.Redraw(false, false);
    StartBackgroundCrossFade(change.interval.value_or(kDefaultCrossFadeInterval));
    return;
  }

  const bool alphaOnly = !colorChanges && !change.imageBytes && !change.imageMode;
  const MemoryDc& cache = painting.BackgroundCache();
  const bool cacheFits =
      painting.HasPlainGround() || (cache && cache.Width() == RectWidth(client) && cache.Height() == RectHeight(client));
  if (alphaOnly && state_.groundAtFullAlpha && cacheFits && IsPresentedLayered(window)) {
    // The kept ground takes the new alpha when it is composed: nothing is painted again.
    if (HDC composed = ComposeIntoComposite(window, CrossFadeOptions(CrossFadeNow()))) {
      CurrentFormPresenter().PresentLayered(window, composed);
      painting.DropPendingPresent();
    }
    return;
  }
  painting.Redraw(true, false);
  if (!IsPresentedLayered(window)) TellEmbeddedFormsBackgroundChanged(window);
}

void FormBackground::SetBackgroundImageMode(std::optional<int> mode, bool refresh) {
  state_.imageMode = mode.value_or(0);
  if (refresh) form_.Refresh();
}

void FormBackground::SetBackgroundImageOffset(int x, int y) {
  kept_.imageX = x;
  kept_.imageY = y;
}

void FormBackground::PrepareBackgroundImage(const ByteSet& bytes) {
  if (bytes.empty()) {
    state_.image.Reset();
    return;
  }
  StreamImage decoded;
  if (decoded.LoadFromBytes(bytes) == Gdiplus::Ok && decoded.GetImage()) {
    UINT width = 0, height = 0;
    Gdiplus::DllExports::GdipGetImageWidth(decoded.GetImage(), &width);
    Gdiplus::DllExports::GdipGetImageHeight(decoded.GetImage(), &height);
    state_.imageWidth = static_cast<int>(std::min<UINT>(width, INT32_MAX));
    state_.imageHeight = static_cast<int>(std::min<UINT>(height, INT32_MAX));
  }
  // Bytes that do not decode leave a picture of the previous size with nothing in it.
  state_.image = CreateBitmapDC(state_.imageWidth, state_.imageHeight);
  if (!decoded.GetImage() || !state_.image.Bits()) return;
  GdipCanvas canvas;
  if (canvas.FromHdc(state_.image.Dc(), nullptr, 0, form_.WindowHandle())) {
    // What the offset pushes past the edges is cut off; the part it uncovers stays clear.
    canvas.DrawImageSized(decoded.GetImage(), static_cast<float>(kept_.imageX),
                          static_cast<float>(kept_.imageY), static_cast<float>(state_.imageWidth),
                          static_cast<float>(state_.imageHeight));
  }
  canvas.Release();
  GdiFlush();
}

// ---------------------------------------------------------------------------------------
// Cross-fade: ten steps of the new background over the old one, one per timer tick

void FormBackground::StartBackgroundCrossFade(int interval) {
  HWND window = form_.WindowHandle();
  state_.crossFade.running = true;
  SetNumberProperty(window, kCrossFadeRunningProperty, 1);
  SetNumberProperty(window, kCrossFadeSourceProperty, reinterpret_cast<intptr_t>(state_.crossFade.source.Dc()));
  // Without a window there is nothing to tick: a thread timer would never reach the form.
  state_.crossFade.timerId =
      window ? windowTimerRoutine(window, kCrossFadeTimerId, static_cast<UINT>(std::max(interval, 0))) : 0;
  state_.crossFade.alpha = kCrossFadeFirstAlpha;
  state_.crossFade.shownAlpha = kCrossFadeFirstAlpha;
  SetNumberProperty(window, kCrossFadeAlphaProperty, kCrossFadeFirstAlpha);
  if (state_.crossFade.timerId == 0) {
    // No tick will ever come: the new background is shown at once instead of every later
    // presentation staying on the first step.
    state_.crossFade.alpha = kCrossFadeLastAlpha;
    AdvanceBackgroundCrossFade();
  }
}

void FormBackground::AdvanceBackgroundCrossFade() {
  const int alpha = state_.crossFade.alpha;
  StepBackgroundCrossFade(alpha);
  if (alpha >= kCrossFadeLastAlpha) EndBackgroundCrossFade();
  state_.crossFade.alpha = alpha + kCrossFadeAlphaStep;
}

void FormBackground::EndBackgroundCrossFade() {
  HWND window = form_.WindowHandle();
  state_.crossFade.running = false;
  state_.crossFade.shownAlpha = 0;
  SetNumberProperty(window, kCrossFadeRunningProperty, 0);
  SetNumberProperty(window, kCrossFadeSourceProperty, 0);
  SetNumberProperty(window, kCrossFadeAlphaProperty, 0);
  // A tick already queued finds no fade to step.
  if (state_.crossFade.timerId != 0) KillTimer(window, state_.crossFade.timerId);
  state_.crossFade.timerId = 0;
  state_.crossFade.source.Reset();
}

void FormBackground::StepBackgroundCrossFade(int alpha) {
  HWND window = form_.WindowHandle();
  ComposeOptions options;
  if (alpha >= kCrossFadeLastAlpha) {
    state_.crossFade.running = false;
    SetNumberProperty(window, kCrossFadeRunningProperty, 0);
  } else {
    state_.crossFade.shownAlpha = alpha;
    SetNumberProperty(window, kCrossFadeAlphaProperty, alpha);
    options.crossFadeSource = state_.crossFade.source.Dc();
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

bool FormBackground::OnCrossFadeTimer(const FormMessage& m) {
  if (state_.crossFade.timerId == 0 || m.wParam != state_.crossFade.timerId) return false;
  AdvanceBackgroundCrossFade();
  return true;
}

void FormBackground::StopCrossFade(HWND window) {
  // The cross-fade's timer is a window timer; a thread timer of that id would be someone
  // else's, so none is killed.
  if (state_.crossFade.timerId != 0) KillTimer(window, state_.crossFade.timerId);
  state_.crossFade.timerId = 0;
  state_.crossFade.source.Reset();
  state_.image.Reset();
}

// ---------------------------------------------------------------------------------------
// Image layers: drawn over the background in list order

int FormBackground::AddImageLayer(const ByteSet& bytes, int x, int y, std::optional<int> width, std::optional<int> height,
                            std::optional<int> alpha, bool redraw) {
  ImageLayer layer;
  layer.painter.SetNineGridMode(bytes);
  layer.x = x;
  layer.y = y;
  layer.width = width.value_or(form_.Width());
  layer.height = height.value_or(form_.Height());
  layer.alpha = alpha.value_or(255);
  layer.kind = 0;
  state_.layers.push_back(std::move(layer));
  if (redraw) form_.Painting().Redraw(true, false);
  return static_cast<int>(state_.layers.size());
}

int FormBackground::AddDCLayer(HDC source, int sourceWidth, int sourceHeight, int x, int y, std::optional<int> width,
                         std::optional<int> height, std::optional<int> alpha, bool redraw) {
  ImageLayer layer;
  layer.kind = 1;
  layer.sourceDc = source;
  layer.sourceWidth = sourceWidth;
  layer.sourceHeight = sourceHeight;
  layer.x = x;
  layer.y = y;
  layer.width = width.value_or(form_.Width());
  layer.height = height.value_or(form_.Height());
  layer.alpha = alpha.value_or(255);
  state_.layers.push_back(std::move(layer));
  if (redraw) form_.Painting().Redraw(true, false);
  return static_cast<int>(state_.layers.size());
}

int FormBackground::MoveImageLayer(std::optional<int> index, std::optional<int> x, std::optional<int> y,
                             std::optional<int> width, std::optional<int> height, std::optional<bool> redraw) {
  const int position = index.value_or(1);
  if (position < 1 || position > static_cast<int>(state_.layers.size())) return 0;
  ImageLayer& layer = state_.layers[static_cast<size_t>(position - 1)];
  if (x) layer.x = *x;
  if (y) layer.y = *y;
  if (width) layer.width = *width;
  if (height) layer.height = *height;
  if (redraw.value_or(true)) form_.Painting().Redraw(true, false);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Window region and brush flattening

void FormBackground::ApplyWindowRegion() {
  // Per-pixel alpha shapes a layered window by itself.
  HWND window = form_.WindowHandle();
  if (form_.IsLayered() || !window) return;
  const RECT client = ClientRectOf(window);
  const int width = RectWidth(client), height = RectHeight(client);
  StatePainter style;
  int radius = 0;
  const FormFrame& frame = form_.Frame();
  if (form_.ApplyShadow(&style))
    radius = style.GetCornerRadius();
  else if (frame.state().rounded && frame.state().clipToRegion)
    radius = frame.kept().cornerRadius;
  else
    return;
  HRGN region = CreateRoundRectRgn(0, 0, width + 1, height + 1, radius - 1, radius - 1);
  if (!region) return;
  // The window owns the region from here on; only a refused one is ours to delete.
  if (!SetWindowRgn(window, region, TRUE)) DeleteObject(region);
}

int FormBackground::BrushFlattenMode(HWND window, std::optional<int> mode, std::optional<bool> redraw) {
  if (!window) window = form_.WindowHandle();
  RegistryEntry* entry = RegistryEntryOf(window);
  if (!entry) return -1;
  if (mode.value_or(0) == 0) return entry->brushFlattenMode;
  entry->brushFlattenMode = *mode;
  // Refreshed is the form whose canvases read the mode.
  if (redraw.value_or(true))
    if (SkinForm* form = FormOfWindow(window)) form->Refresh();
  return *mode;
}
