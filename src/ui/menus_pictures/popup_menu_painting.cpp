// The popup menu's picture: the whole menu when it is shown, single rows while the pointer
// moves, presented with per-pixel alpha.

#include <algorithm>

#include "ui/core/component_rendering.h"
#include "ui/core/form_presenter.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/rounded_rect_path.h"
#include "ui/menus_pictures/popup_menu_internal.h"

namespace flat = Gdiplus::DllExports;

namespace {

constexpr int kDefaultIconSide = 17;
constexpr int kRoundRowRadius = 6;  // from this radius on, fills leave the rounded corners free
constexpr int kRowInset = 4;
constexpr COLORREF kDisabledText = 0x606060;

Gdiplus::ARGB Argb(COLORREF color, int alpha) { return ColorToArgb(color, static_cast<uint8_t>(alpha)); }

void FillArea(GdipCanvas& canvas, Gdiplus::ARGB color, float x, float y, float w, float h) {
  if (const OwnedGdipBrush brush = NewSolidBrush(color)) canvas.FillRectangle(brush.get(), x, y, w, h);
}

int ImageSide(Gdiplus::GpImage* image, bool width) {
  UINT side = 0;
  if (image) width ? flat::GdipGetImageWidth(image, &side) : flat::GdipGetImageHeight(image, &side);
  return static_cast<int>(side);
}

}  // namespace

Gdiplus::GpFont* PopupMenu::DrawingCache::Font(const std::string& family, int size, int style) {
  const FontKey key{family, size, style};
  auto found = fonts.find(key);
  if (found == fonts.end())
    found = fonts.emplace(key, CreateGdipFont(family, static_cast<float>(size), style, Gdiplus::UnitWorld)).first;
  return found->second.get();
}

Gdiplus::GpStringFormat* PopupMenu::DrawingCache::Format() {
  if (format) return format.get();
  Gdiplus::GpStringFormat* made = nullptr;
  if (flat::GdipCreateStringFormat(Gdiplus::StringFormatFlagsNoWrap, LANG_NEUTRAL, &made) != Gdiplus::Ok)
    return nullptr;
  format.reset(made);
  flat::GdipSetStringFormatHotkeyPrefix(made, Gdiplus::HotkeyPrefixShow);
  flat::GdipSetStringFormatLineAlign(made, Gdiplus::StringAlignmentCenter);
  flat::GdipSetStringFormatTrimming(made, Gdiplus::StringTrimmingEllipsisCharacter);
  flat::GdipSetStringFormatAlign(made, Gdiplus::StringAlignmentNear);
  return made;
}

Gdiplus::GpImage* PopupMenu::DrawingCache::Arrow(const ByteSet& bytes) {
  return arrow.Decode(bytes, Gdiplus::Rotate270FlipNone);
}

Gdiplus::GpImage* PopupMenu::DrawingCache::Icon(int index, const ByteSet& bytes) {
  if (index < 1) return nullptr;
  if (icons.size() < static_cast<size_t>(index)) icons.resize(static_cast<size_t>(index));
  return icons[static_cast<size_t>(index - 1)].Decode(bytes);
}

void PopupMenu::DrawingCache::Clear() {
  fonts.clear();
  format.reset();
  check.Clear();
  radio.Clear();
  arrow.Clear();
  icons.clear();
}

bool PopupMenu::BindCanvas(GdipCanvas& canvas) {
  if (!state.backBuffer) return false;
  if (!paintHook) {
    // Straight into the back buffer's pixels: no device context between GDI+ and them.
    const MemoryDc& buffer = state.backBuffer;
    const INT stride = -4 * buffer.Width();
    BYTE* firstRow = reinterpret_cast<BYTE*>(buffer.Bits() + static_cast<size_t>(buffer.Height() - 1) * buffer.Width());
    Gdiplus::GpBitmap* made = nullptr;
    if (buffer.Bits() && flat::GdipCreateBitmapFromScan0(buffer.Width(), buffer.Height(), stride,
                                                         PixelFormat32bppPARGB, firstRow, &made) == Gdiplus::Ok) {
      directPixels.reset(made);
      if (canvas.FromImage(made)) {
        flat::GdipSetTextRenderingHint(canvas.GetGraphics(), Gdiplus::TextRenderingHintAntiAliasGridFit);
        return true;
      }
    }
  }
  if (paintHook ? !canvas.FromHdc(state.backBuffer.Dc(), nullptr, paintHook, state.window)
                : !canvas.FromHdc(state.backBuffer.Dc(), nullptr, 0, nullptr))
    return false;
  flat::GdipSetTextRenderingHint(canvas.GetGraphics(), Gdiplus::TextRenderingHintAntiAliasGridFit);
  return true;
}

void PopupMenu::Present(const RECT* area) {
  if (!state.window || !state.backBuffer) return;
  PresentPicture(PresentTarget{PresentTarget::Road::Layered, state.window, {}}, state.backBuffer.Dc(), area);
}

void PopupMenu::PaintFrame() {
  const RECT client = ClientRect();
  const int cw = client.right, ch = client.bottom;
  state.backBuffer = CreateMemoryDc(client);
  GdipCanvas canvas;
  if (!BindCanvas(canvas)) return;
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  const MenuLook& look = state.look;
  const int border = look.borderWidth;
  const float fb = static_cast<float>(border);

  Gdiplus::GpPath* made = nullptr;
  if (flat::GdipCreatePath(Gdiplus::FillModeAlternate, &made) != Gdiplus::Ok) return;
  const OwnedGdipPath outline(made);
  const float ow = static_cast<float>(cw - 2 * border - 1), oh = static_cast<float>(ch - 2 * border - 1);
  if (look.cornerRadius >= 1) AddRoundedRectPath(made, fb, fb, ow, oh, static_cast<float>(look.cornerRadius));
  else flat::GdipAddPathRectangle(made, fb, fb, ow, oh);

  flat::GdipSetClipPath(graphics, made, Gdiplus::CombineModeReplace);
  flat::GdipGraphicsClear(graphics, Argb(look.backColor, look.backAlpha));
  StatePainter painter = look.painter;
  if (painter.IsConfigured()) {
    flat::GdipResetClip(graphics);
    painter.SetTargetRect(0, 0, cw, ch);
    painter.PaintNormal(canvas);
  } else {
    flat::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQuality);
    flat::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
    flat::GdipResetClip(graphics);
    Gdiplus::GpPen* pen = nullptr;
    if (flat::GdipCreatePen1(Argb(look.borderColor, borderAlpha), 1, Gdiplus::UnitWorld, &pen) == Gdiplus::Ok) {
      const OwnedGdipPen owned(pen);
      canvas.DrawPath(pen, made);
    }
    flat::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeDefault);
    flat::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeDefault);
  }
  flat::GdipSetClipPath(graphics, made, Gdiplus::CombineModeReplace);
  if (look.iconColumnShown) {
    const float x = fb + 2, y = fb + 2, w = static_cast<float>(look.iconColumnWidth), h = static_cast<float>(ch - 2 * border - 4);
    if (!look.plainFills) FillArea(canvas, Argb(0, 30), x, y, w, h);
    FillArea(canvas, Argb(look.iconColumnColor, look.iconColumnAlpha), x, y, w, h);
  }
  flat::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQuality);
  flat::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
  for (int n = 1; n <= GetItemCount(); ++n) PaintItem(n, canvas, true);
  DrawComponentAndHook(state.window, paintHook, paintHookMode, reinterpret_cast<intptr_t>(state.window), graphics,
                       state.backBuffer.Dc());
  canvas.Release();
  directPixels.reset();
  Present(nullptr);
}

void PopupMenu::PaintRows(std::initializer_list<int> rows) {
  GdipCanvas canvas;
  if (!BindCanvas(canvas)) return;
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  flat::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
  flat::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQuality);
  RECT area{};
  for (int n : rows) {
    const MenuItem* item = Item(n);
    if (!item || item->hidden) continue;
    RestoreRowBackground(*item, canvas);
    PaintItem(n, canvas, false);
    // What the row's restore and fills reach: two pixels past its right and bottom edges.
    const RECT reach{item->rect.left, item->rect.top, item->rect.right + 2, item->rect.bottom + 2};
    UnionRect(&area, &area, &reach);
  }
  canvas.Release();
  directPixels.reset();
  RECT client = ClientRect();
  IntersectRect(&area, &area, &client);
  if (!IsRectEmpty(&area)) Present(&area);
}

void PopupMenu::RestoreRowBackground(const MenuItem& item, GdipCanvas& canvas) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  const MenuLook& look = state.look;
  const RECT& row = item.rect;
  const RECT client = ClientRect();
  const int border = look.borderWidth;
  const bool round = look.cornerRadius >= kRoundRowRadius;
  const int top = round ? row.top + kRowInset : row.top;
  const int height = (row.bottom - row.top) + 2 - (round ? 2 * kRowInset : 0);
  // Every fill stays inside the row's area: the drawing costs what the row covers, not what
  // the menu does.
  const RECT area{row.left, top, row.right + 2, top + height};
  flat::GdipSetClipRectI(graphics, area.left, area.top, area.right - area.left, height, Gdiplus::CombineModeReplace);
  flat::GdipSetCompositingMode(graphics, Gdiplus::CompositingModeSourceCopy);
  FillArea(canvas, Argb(look.backColor, look.backAlpha), static_cast<float>(area.left), static_cast<float>(area.top),
           static_cast<float>(area.right - area.left), static_cast<float>(height));
  flat::GdipSetCompositingMode(graphics, Gdiplus::CompositingModeSourceOver);
  if (look.painter.IsConfigured()) {
    StatePainter painter = look.painter;
    painter.SetTargetRect(0, 0, client.right, client.bottom);
    painter.PaintNormal(canvas);
  }
  if (look.iconColumnShown) {
    const int y = round ? border + 6 : border + 2;
    const RECT column{border + 2, y, border + 2 + look.iconColumnWidth + 1, y + client.bottom - 2 * border - (round ? 11 : 3)};
    RECT part{};
    if (IntersectRect(&part, &column, &area)) {
      const float x = static_cast<float>(part.left), py = static_cast<float>(part.top);
      const float w = static_cast<float>(part.right - part.left), h = static_cast<float>(part.bottom - part.top);
      if (!look.plainFills) FillArea(canvas, Argb(0, 30), x, py, w, h);
      FillArea(canvas, Argb(look.iconColumnColor, look.iconColumnAlpha), x, py, w, h);
    }
  }
  flat::GdipResetClip(graphics);
}

void PopupMenu::PaintItem(int n, GdipCanvas& canvas, bool) {
  const MenuItem* found = Item(n);
  if (!found || found->hidden) return;
  const MenuItem& item = *found;
  const MenuLook& look = state.look;
  const RECT& row = item.rect;
  const int icw = look.iconColumnWidth;
  const float left = static_cast<float>(row.left), top = static_cast<float>(row.top);
  const float rw = static_cast<float>(row.right - row.left), rh = static_cast<float>(row.bottom - row.top);

  if (item.separator) {
    const float y = static_cast<float>(row.top + (row.bottom - row.top) / 2 - 1);
    const float from = static_cast<float>(row.left + icw + 1), to = static_cast<float>(row.right - 2);
    Gdiplus::GpPen* pen = nullptr;
    if (flat::GdipCreatePen1(Argb(0, 150), 1, Gdiplus::UnitWorld, &pen) != Gdiplus::Ok) return;
    const OwnedGdipPen owned(pen);
    canvas.DrawLine(pen, from, y, to, y);
    flat::GdipSetPenColor(pen, Argb(separatorColor, separatorAlpha));
    canvas.DrawLine(pen, from, y, to, y);
    return;
  }

  const bool hot = n == state.hotItem;
  if (hot) {
    const bool round = look.cornerRadius >= kRoundRowRadius;
    const float y = round ? top + kRowInset : top;
    const float h = rh + 1 - (round ? 2 * kRowInset : 0);
    if (!look.plainFills) FillArea(canvas, Argb(0, 100), left, y, rw + 1, h);
    FillArea(canvas, Argb(look.hoverColor, look.hoverAlpha), left, y, rw + 1, h);
  }

  // The marks and icons centre on the menu's row height, not the row's own.
  if (item.checked) {
    Gdiplus::GpImage* mark = item.radio ? cache->radio.Decode(MenuRadioImage) : cache->check.Decode(MenuCheckImage);
    if (mark) {
      const int w = ImageSide(mark, true), h = ImageSide(mark, false);
      canvas.DrawImageSized(mark, static_cast<float>(row.left + (icw - w) / 2),
                            static_cast<float>(row.top + (look.itemHeight - h) / 2), static_cast<float>(w),
                            static_cast<float>(h));
    }
  } else if (item.iconIndex > 0) {
    if (Gdiplus::GpImage* icon = cache->Icon(item.iconIndex, state.iconStrip.GetImage(item.iconIndex))) {
      if (iconWidth == 0) iconWidth = kDefaultIconSide;
      if (iconHeight == 0) iconHeight = kDefaultIconSide;
      canvas.DrawImageSized(icon, left + static_cast<float>(icw - kDefaultIconSide) / 2 + 5,
                            top + static_cast<float>(look.itemHeight - kDefaultIconSide) / 2,
                            static_cast<float>(iconWidth), static_cast<float>(iconHeight));
    }
  }

  float arrowWidth = 0;
  if (item.submenu) {
    if (Gdiplus::GpImage* arrow = cache->Arrow(ArrowDownImage)) {
      const int w = ImageSide(arrow, true), h = ImageSide(arrow, false);
      arrowWidth = static_cast<float>(w);
      canvas.DrawImageSized(arrow, static_cast<float>(row.right - w - 5),
                            static_cast<float>(row.top + (look.itemHeight - h) / 2), static_cast<float>(w),
                            static_cast<float>(h));
    }
  }

  if (item.text.empty()) return;
  Gdiplus::RectF layout(left + static_cast<float>(icw + textIndent), top + 1, rw - static_cast<float>(icw), rh);
  if (item.submenu) layout.Width -= arrowWidth + 10;
  const COLORREF colour = hot ? look.hoverTextColor : item.disabled ? kDisabledText : item.textColor;
  const int alpha = hot ? 254 : item.disabled ? 240 : 254;
  Gdiplus::GpStringFormat* format = cache->Format();
  if (item.glowOn) {
    GlowTextOptions options;
    options.blur = 4;
    options.fontName = item.fontName;
    options.fontStyle = item.fontStyle;
    options.fontSize = static_cast<float>(item.fontSize);
    options.format = format;
    options.useFormat = format != nullptr;
    DrawGlowText(canvas, item.text, layout, colour, item.glowColor, options);
    return;
  }
  Gdiplus::GpFont* font = cache->Font(item.fontName, item.fontSize, item.fontStyle);
  const OwnedGdipBrush brush = NewSolidBrush(Argb(colour, alpha));
  if (font && brush) canvas.DrawString(item.text, font, brush.get(), layout, format);
}
