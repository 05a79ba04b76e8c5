#include "ui/controls/button.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <utility>

#include "app/shell/owned_handle.h"
#include "ui/core/component_registry.h"
#include "ui/core/component_rendering.h"
#include "ui/core/private_messages.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/memory_stream.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr int kDefaultWidth = 60;
constexpr int kDefaultHeight = 25;
constexpr COLORREF kDisabledTextColor = 0x808080;
constexpr WPARAM kSpaceKey = VK_SPACE;
constexpr UINT kPointerEntered = WM_MOUSEHOVER;
constexpr UINT kPointerLeft = WM_MOUSELEAVE;

// A style whose first fill and overlay are all zero was never filled in.
bool IsBlankStyle(const ButtonStyle& style) {
  return style.normal.fillColor == 0 && style.normal.fillAlpha == 0 && style.normal.overlayColor == 0;
}

// A styled face keeps to the pixels its figure touches, as its fades do: its smoothed corners
// land where a fade's frames land, so a fade ends in the look a full paint draws. The canvas
// gets its own clip back once the face is painted: the draw hook's notice that drawing is
// finished, and whatever the hook draws then, are not cut to the face's figure.
void PaintKeptToFigure(GdipCanvas& canvas, ButtonFace& face, const std::optional<RoundedFigure>& figure) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  Gdiplus::GpRegion* before = nullptr;
  if (!figure || !graphics || GdipCreateRegion(&before) != Gdiplus::Ok) {
    PaintButtonFace(canvas, face);
    return;
  }
  GdipGetClip(graphics, before);
  const OwnedRegion touched = TouchedPixels(*figure);
  Gdiplus::GpRegion* region = nullptr;
  if (touched && GdipCreateRegionHrgn(touched.get(), &region) == Gdiplus::Ok) {
    GdipSetClipRegion(graphics, region, Gdiplus::CombineModeIntersect);
    GdipDeleteRegion(region);
  }
  PaintButtonFace(canvas, face);
  GdipSetClipRegion(graphics, before, Gdiplus::CombineModeReplace);
  GdipDeleteRegion(before);
}

}  // namespace

int Button::CreatedOrRefused(HWND host) const {
  if (componentIndex >= 1) return componentIndex;
  if (RegistryIndexOf(host) < 1) return 0;
  return -1;
}

void Button::AddTipTool() {
  if (tipText.empty()) return;
  // Most buttons never show their tip: the window waits for the pointer.
  tip.CreateAtFirstNeed(hostWindow, false);
  tip.AddTool(componentIndex, tipText, RECT{});
}

int Button::CreateStyled(HWND host, const StyledButtonOptions& options) {
  if (const int early = CreatedOrRefused(host); early >= 0) return early;
  mode = kFaceStyled;
  plainFrame = true;
  tipText = options.tip;
  if (options.style && !IsBlankStyle(*options.style)) {
    style = *options.style;
    if (style.cornerRadius == 0 && options.cornerRadius != 0) style.cornerRadius = options.cornerRadius;
  } else {
    style = MakeDefaultButtonStyle();
    if (options.cornerRadius != 0) style.cornerRadius = options.cornerRadius;
  }
  // The face covers the whole button: the stored background is never drawn, so it holds
  // no alpha that could suggest otherwise.
  const int index = UiControl::Create(host, {.place = options.place.WithDefaultSize(kDefaultWidth, kDefaultHeight),
                                             .caption = options.caption,
                                             .backColor = 0xFFFFFF,
                                             .backAlpha = 0,
                                             .focusable = true,
                                             .visible = true,
                                             .disabled = false,
                                             .style = options.painter,
                                             .kind = kKindStyledButton});
  if (index >= 1) AddTipTool();
  return index;
}

int Button::CreatePlain(HWND host, const PlainButtonOptions& options) {
  if (const int early = CreatedOrRefused(host); early >= 0) return early;
  SetHostWindow(host);
  mode = kFacePlain;
  faceImage = options.faceImage;
  imageAboveCaption = options.imageAboveCaption;
  faceColor = options.faceColor;
  plainFrame = options.plainFrame;
  // The normal frame alone, without hot and pressed frames, would look dead under the pointer.
  hoverEffect = options.hoverEffect || plainFrame;
  tipText = options.tip;
  const int index = UiControl::Create(host, {.place = options.place.WithDefaultSize(kDefaultWidth, kDefaultHeight),
                                             .caption = options.caption,
                                             .backColor = static_cast<int32_t>(faceColor),
                                             .backAlpha = 0,
                                             .focusable = true,
                                             .visible = true,
                                             .disabled = false,
                                             .style = options.painter,
                                             .kind = kKindPlainButton});
  if (index >= 1) AddTipTool();
  return index;
}

int Button::CreateImage(HWND host, const ImageButtonOptions& options) {
  if (const int early = CreatedOrRefused(host); early >= 0) return early;
  SetHostWindow(host);
  images.normal = options.normalImage;
  ControlPlacement place = options.place;
  if (!images.normal.empty()) {
    HGlobalImage decoded;
    if (decoded.LoadFromBytes(images.normal))
      place = place.WithDefaultSize(static_cast<int>(decoded.GetWidth()), static_cast<int>(decoded.GetHeight()));
  }
  tipText = options.tip;
  captionOnImage = !options.caption.empty();
  images.hover = options.hoverImage.value_or(images.normal);
  images.pressed = options.pressedImage.value_or(images.normal);
  images.disabled = options.disabledImage.value_or(images.normal);
  mode = kFaceImage;
  const int index = UiControl::Create(host, {.place = place.WithDefaultSize(0, 0),
                                             .caption = options.caption,
                                             .backColor = kNoBackColor,
                                             .backAlpha = 0,
                                             .focusable = true,
                                             .visible = true,
                                             .disabled = false,
                                             .style = nullptr,
                                             .kind = kKindImageButton});
  if (index >= 1) AddTipTool();
  return index;
}

void Button::SetImage(const ByteSet& image, std::optional<bool> above, std::optional<bool> hover,
                      std::optional<bool> frame, bool repaint) {
  faceImage = image;
  if (above) imageAboveCaption = *above;
  if (hover) hoverEffect = *hover;
  if (frame) plainFrame = *frame;
  if (repaint) Redraw();
}

bool Button::SetStateImages(const ButtonStateImages& given, std::optional<int> repaint) {
  return SetStateImages(given.normal, given.hover, given.pressed, given.disabled, repaint);
}

bool Button::SetStateImages(const std::optional<ByteSet>& normal, const std::optional<ByteSet>& hover,
                            const std::optional<ByteSet>& pressed, const std::optional<ByteSet>& disabledImage,
                            std::optional<int> repaint) {
  if (mode != kFaceImage) return false;
  if (normal) images.normal = *normal;
  if (hover) images.hover = *hover;
  if (pressed) images.pressed = *pressed;
  if (disabledImage) images.disabled = *disabledImage;
  if (!repaint || *repaint == 1) {
    Redraw();
    // The pointer may rest on the button: its look fades back with the new images.
    SendComponentMessage(componentIndex, hostWindow, kPointerLeft, 0, 0);
  }
  return true;
}

void Button::SetColors(COLORREF face, std::optional<COLORREF> second) {
  faceColor = face;
  secondColor = second.value_or(face);
  Redraw();
}

void Button::SetTip(const std::string& text) {
  if (!text.empty() && !tip.HasTips()) {
    tip.CreateAtFirstNeed(hostWindow, false);
    tip.AddTool(componentIndex, text, RECT{});
  }
  tipText = text;
  // A tip showing now shows the new text, not the one it had when the pointer came.
  tip.SetToolText(componentIndex, tipText);
}

ButtonStyle Button::Style(std::optional<ButtonStyle> given) {
  if (given) style = *given;
  return style;
}

void Button::ResetButton() {
  mode = 0;
  plainFrame = false;
  faceColor = 0;
  secondColor = 0;
  imageAboveCaption = false;
  hoverEffect = false;
  faceImage.clear();
  images = {};
  imageCache = {};
  for (KeptFace& kept : keptFaces) kept = {};
  tip.DestroyTipWindow();
  tipText.clear();
}

ButtonFace Button::MakeFace(bool hot, bool pressed, COLORREF accent, StatePainter& painter) {
  const FontRecord font = GetFont();
  ButtonFace face;
  face.width = width;
  face.height = height;
  face.caption = title;
  face.kind = mode;
  face.faceImage = &faceImage;
  face.disabledFaceImage = &faceImage;
  face.normalImage = &images.normal;
  face.hoverImage = &images.hover;
  face.pressedImage = &images.pressed;
  face.disabledImage = &images.disabled;
  face.imageCache = &imageCache;
  face.hot = hot;
  face.pressed = pressed;
  face.disabled = Disabled() != 0;
  face.accentColor = accent;
  face.textColor = font.colour;
  face.disabledTextColor = kDisabledTextColor;
  face.plainAlignment = 0;
  face.hoverEffect = hoverEffect;
  face.imageAboveCaption = imageAboveCaption;
  face.captionOnImage = captionOnImage;
  face.fontName = font.name;
  face.fontSize = font.size;
  face.fontStyle = font.style;
  face.glow = font.glowOn;
  face.glowColor = font.glowColour;
  face.glowRadius = font.glowRadius;
  face.painter = ApplyShadow(&painter) ? &painter : nullptr;
  // The hot and pressed looks bring frames of their own.
  face.plainFrame = hot || pressed ? false : plainFrame;
  // Pressed, the extra inner outline takes the style's normal fill colour.
  if (!pressed) face.secondColor = secondColor;
  face.style = style;
  return face;
}

void Button::Paint(PaintReason reason, intptr_t, intptr_t) {
  paintLook = reason;
  UiControl::Paint(reason == PaintReason::Render ? PaintReason::Render : PaintReason::Redraw);
  paintLook = PaintReason::Render;
}

void Button::DrawContent(GdipCanvas& canvas) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  if (!graphics) return;
  GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
  SetDrawHookInfo(0, 0, 0, 0, "");
  StatePainter painter;
  ButtonFace face = MakeFace(paintLook == PaintReason::PointerOver, paintLook == PaintReason::Pressed, faceColor, painter);
  PaintKeptToFigure(canvas, face, FadeFigure());
}

MemoryDc Button::RenderFace(bool hot) {
  if (Disabled() != 0 || !IsCreated()) return {};
  MemoryDc picture = CreateBitmapDC(width, height);
  if (!picture) return {};
  GdipCanvas canvas;
  if (!canvas.FromPicture(picture, componentIndex, hostWindow)) return {};
  if (Gdiplus::GpGraphics* graphics = canvas.GetGraphics())
    GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
  StatePainter painter;
  // The face colour, not white: a fade ends in the very look the next full paint draws.
  ButtonFace face = MakeFace(hot, false, faceColor, painter);
  PaintKeptToFigure(canvas, face, FadeFigure());
  // A glow frame would take the picture for the control's surface: the hook alone then.
  if (!HasGlowEffect(RegistryIndexOf(hostWindow), componentIndex))
    DrawComponentAndHook(hostWindow, GetDrawHook(), GetDrawHookEnabled() ? 1 : 0, componentIndex,
                         canvas.GetGraphics(), picture.Dc());
  canvas.Release();
  return picture;
}

std::optional<Button::FaceLook> Button::KeepableLook(bool hot) {
  if (Disabled() != 0 || !IsCreated() || mode == kFaceImage || !faceImage.empty() || ApplyShadow() ||
      GetDrawHook())
    return std::nullopt;
  const RegistryEntry* entry = RegistryEntryOf(hostWindow);
  if (!entry || HasGlowEffect(RegistryIndexOf(hostWindow), componentIndex)) return std::nullopt;
  FontRecord font = GetFont();
  if (font.glowOn) return std::nullopt;
  if (font.name.empty()) font.name = LibraryFontName;
  return FaceLook{.width = width,
                  .height = height,
                  .mode = mode,
                  .hot = hot,
                  .caption = title,
                  .font = font,
                  .faceColor = faceColor,
                  .secondColor = secondColor,
                  .plainFrame = plainFrame,
                  .hoverEffect = hoverEffect,
                  .imageAboveCaption = imageAboveCaption,
                  .captionOnImage = captionOnImage,
                  .style = style,
                  .brushFlattenMode = entry->brushFlattenMode};
}

MemoryDc Button::FadeFace(bool hot) {
  const std::optional<FaceLook> look = KeepableLook(hot);
  KeptFace& kept = keptFaces[hot ? 1 : 0];
  const size_t count = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  if (look && kept.SameFaceLook(*look) && kept.pixels.size() == count) {
    MemoryDc copy = CreateMemoryDc(RECT{0, 0, width, height});
    if (copy.Bits()) {
      std::copy(kept.pixels.begin(), kept.pixels.end(), copy.Bits());
      return copy;
    }
  }
  MemoryDc face = RenderFace(hot);
  kept = {};
  if (look && face.Bits() && static_cast<size_t>(face.Width()) * static_cast<size_t>(face.Height()) == count) {
    GdiFlush();
    kept = KeptFace{.look = *look, .pixels = std::vector<uint32_t>(face.Bits(), face.Bits() + count)};
  }
  return face;
}

void Button::FadeTo(bool hot) {
  MemoryDc face = FadeFace(hot);
  if (!face) return;
  StartFade(std::move(face), {.clipFigure = FadeFigure()});
}

std::optional<RoundedFigure> Button::FadeFigure() const {
  if (mode != kFaceStyled) return std::nullopt;
  return StyledFaceFigure(style, width, height);
}

void Button::UpdateTool() {
  if (tipText.empty()) return;
  tip.SetToolRect(componentIndex, GetBounds());
  tip.SetToolText(componentIndex, tipText);
}

void Button::OnPointerEntered() {
  if (tipText.empty()) return;
  UpdateTool();
  tip.EnsureWindow();
}

void Button::OnClickNotice() { FadeTo(true); }

std::optional<intptr_t> Button::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY: ResetButton(); break;
    case kPointerEntered:
      OnPointerEntered();
      FadeTo(true);
      break;
    case kPointerLeft: FadeTo(false); break;
    case WM_LBUTTONDOWN:
      FinishFades();
      Paint(PaintReason::Pressed);
      break;
    case WM_SHOWWINDOW: tip.SetToolRect(componentIndex, wParam == 1 ? GetBounds() : RECT{}); break;
    case WM_MOVE:
      if (tipText.empty()) break;
      {
        const intptr_t answer = DefaultProc(window, message, wParam, lParam);
        UpdateTool();
        return answer;
      }
    case WM_KEYUP:
      if (wParam == kSpaceKey) RaiseEvent(kEventClick);
      break;
    default: break;
  }
  return std::nullopt;
}
