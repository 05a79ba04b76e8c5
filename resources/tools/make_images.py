#!/usr/bin/python3
"""Draws the built-in images of the control library and the program icon.

Usage: make_images.py OUTPUT_FOLDER

Every image is drawn here from scratch (Debian's python3-pil), at the pixel sizes, key
colours and frame layouts the controls cut and draw them with. The output is
deterministic, so running the script again reproduces the committed files.
"""

import math
import os
import struct
import sys

from PIL import Image, ImageDraw

SS = 8  # supersampling factor for anti-aliased shapes

THEME = (83, 132, 245)
WHITE = (255, 255, 255)
CLOSE_HOVER = (232, 17, 35)
CLOSE_PRESSED = (180, 12, 28)
BLUE_HOVER = THEME
BLUE_PRESSED = (58, 101, 204)
GREEN = (34, 168, 74)
KEY_STYLE0 = (0x7F, 0x00, 0x7F)
KEY_MAGENTA = (0xFF, 0x00, 0xFF)


# --- drawing helpers -------------------------------------------------------------------

class Mask:
    """A coverage mask drawn at SS times the size and reduced by area averaging."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.image = Image.new("L", (width * SS, height * SS), 0)
        self.draw = ImageDraw.Draw(self.image)

    @staticmethod
    def _points(points):
        return [(x * SS, y * SS) for x, y in points]

    def polygon(self, points, value=255):
        self.draw.polygon(self._points(points), fill=value)
        return self

    def rect(self, x0, y0, x1, y1, value=255):
        """Fills [x0, x1) x [y0, y1) in pixel units."""
        self.draw.rectangle((x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1), fill=value)
        return self

    def ellipse(self, cx, cy, rx, ry, value=255):
        self.draw.ellipse(((cx - rx) * SS, (cy - ry) * SS, (cx + rx) * SS - 1, (cy + ry) * SS - 1), fill=value)
        return self

    def line(self, points, width, value=255, round_caps=True, closed=False):
        pts = self._points(points + ([points[0]] if closed else []))
        self.draw.line(pts, fill=value, width=max(1, round(width * SS)), joint="curve")
        if round_caps and not closed:
            r = width / 2
            for x, y in (points[0], points[-1]):
                self.ellipse(x, y, r, r, value)
        return self

    def arc(self, cx, cy, r, start, end, width, value=255):
        box = ((cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS)
        self.draw.arc(box, start, end, fill=value, width=max(1, round(width * SS)))
        return self

    def reduced(self):
        return self.image.resize((self.width, self.height), Image.BOX)


def paint(target, mask, rgb, alpha=255, at=(0, 0)):
    """Composites a colour through a coverage mask (of Mask or L image) onto target."""
    if isinstance(mask, Mask):
        mask = mask.reduced()
    if alpha != 255:
        mask = mask.point(lambda v: v * alpha // 255)
    layer = Image.new("RGBA", mask.size, rgb + (0,))
    layer.putalpha(mask)
    target.alpha_composite(layer, dest=at)


def fill(target, rgb, alpha=255, box=None):
    x0, y0, x1, y1 = box or (0, 0, target.width, target.height)
    layer = Image.new("RGBA", (x1 - x0, y1 - y0), rgb + (alpha,))
    target.alpha_composite(layer, dest=(x0, y0))


def new_image(width, height):
    return Image.new("RGBA", (width, height), (0, 0, 0, 0))


def from_function(width, height, pixel):
    """An image whose pixel (x, y) is pixel(x, y) -> (r, g, b, a)."""
    image = new_image(width, height)
    image.putdata([tuple(int(round(max(0, min(255, c)))) for c in pixel(x, y))
                   for y in range(height) for x in range(width)])
    return image


def from_rows(rows, palette):
    """An image from character rows; each character names a colour of the palette."""
    image = new_image(len(rows[0]), len(rows))
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch in palette:
                image.putpixel((x, y), palette[ch])
    return image


# --- small images ----------------------------------------------------------------------

def arrow_down():
    # A solid dark grey triangle, 7 x 5, its outermost pixels a little lighter.
    dark, mid, light = (51, 51, 51, 255), (77, 77, 77, 255), (102, 102, 102, 255)
    return from_rows(["LDDDDDL",
                      ".MDDDM.",
                      "..DDD..",
                      "...D...",
                      "......."], {"D": dark, "M": mid, "L": light})


def tick(width, height, points, stroke, rgb):
    image = new_image(width, height)
    paint(image, Mask(width, height).line(points, stroke), rgb)
    return image


def check_tick():
    # Black on transparency: RecolorImage turns its darkness into the cover of its colour.
    return tick(13, 12, [(1.8, 6.4), (5.0, 9.6), (11.2, 2.2)], 2.2, (0, 0, 0))


def arrow_right():
    # A grey triangle pointing right with soft edges, in columns 3 to 10.
    image = new_image(10, 10)
    paint(image, Mask(10, 10).polygon([(2.2, 0.6), (9.9, 5.0), (2.2, 9.4)]), (119, 119, 119))
    return image


def menu_radio():
    image = new_image(14, 14)
    paint(image, Mask(14, 14).ellipse(7, 7, 3.6, 3.6), GREEN)
    return image


def menu_check():
    return tick(14, 14, [(3.0, 7.2), (6.0, 10.2), (11.2, 3.8)], 2.0, GREEN)


def check_mark_strip():
    """Six 21 x 20 grey check box pieces: large tick, hover box, tick, light tick, box, disabled box.

    The box spans columns 3 to 15 and rows 4 to 16, so that drawn one pixel left of a control's
    edge it leaves the caption its place at column 18.
    """
    def box(fill_rgb, border_rgb):
        frame = new_image(21, 20)
        paint(frame, Mask(21, 20).rect(3, 4, 16, 17), border_rgb)
        paint(frame, Mask(21, 20).rect(4, 5, 15, 16), fill_rgb)
        return frame

    def ticked(points, stroke, rgb):
        frame = new_image(21, 20)
        paint(frame, Mask(21, 20).line(points, stroke), rgb)
        return frame

    tick = [(5.9, 10.2), (8.6, 12.9), (13.4, 7.0)]
    frames = [
        ticked([(4.6, 9.8), (8.6, 14.2), (17.2, 3.6)], 2.6, (64, 64, 64)),  # 1 large tick
        box((244, 244, 244), (96, 96, 96)),                                 # 2 box under the pointer
        ticked(tick, 2.0, (64, 64, 64)),                                    # 3 tick
        ticked(tick, 2.0, (160, 160, 160)),                                 # 4 light tick
        box(WHITE, (150, 150, 150)),                                        # 5 box
        box((232, 232, 232), (200, 200, 200)),                              # 6 disabled box
    ]
    return join_strip(frames, KEY_MAGENTA)


def scroll_arrow():
    # A light blue chevron pointing down in rows 6 to 10, drawn pixel by pixel.
    c = (152, 193, 214, 255)
    return from_rows(["..............",
                      "..............",
                      "..............",
                      "..............",
                      "..............",
                      "..CCC....CCC..",
                      "...CCC..CCC...",
                      "....CCCCCC....",
                      ".....CCCC.....",
                      "......CC......",
                      "..............",
                      "..............",
                      "..............",
                      ".............."], {"C": c})


# --- lights and lines ------------------------------------------------------------------

def taper(t):
    """1 in the middle (t = 0), falling smoothly to 0 at both ends (|t| = 1)."""
    t = min(1.0, abs(t))
    return 0.5 + 0.5 * math.cos(math.pi * t)


def glow(width, height, rgb, core_alpha, core_sigma, halo_alpha, halo_sigma, x_power=1.0):
    cx, cy = (width - 1) / 2, (height - 1) / 2

    def pixel(x, y):
        along = taper((x - cx) / (width / 2)) ** x_power
        dy = y - cy
        edge = taper(dy / (height / 2 + 0.5))
        alpha = (core_alpha * math.exp(-(dy / core_sigma) ** 2)
                 + halo_alpha * math.exp(-(dy / halo_sigma) ** 2)) * along * edge
        return rgb + (min(255.0, alpha),)

    return from_function(width, height, pixel)


def progress_light1():
    # A soft white glow.
    return glow(90, 24, WHITE, 0, 1, 200, 6.0, x_power=1.5)


def progress_light2():
    # A thin, bright white streak in a white haze.
    return glow(161, 28, WHITE, 235, 1.6, 110, 5.5)


def progress_light3():
    # A light-cyan streak.
    return glow(126, 23, (166, 241, 254), 220, 1.8, 120, 5.0)


def switch_off_line():
    # A white line, opaque in its middle and fading out towards both ends, with a faint
    # dark line below it.
    width = 481
    cx = (width - 1) / 2
    rows = {0: (WHITE, 0.10), 1: (WHITE, 0.45), 2: (WHITE, 1.0), 3: (WHITE, 1.0), 4: (WHITE, 0.35),
            5: ((0, 0, 0), 0.22), 6: ((0, 0, 0), 0.08)}

    def pixel(x, y):
        rgb, strength = rows[y]
        along = taper((x - cx) / (width / 2 + 0.5)) ** 0.6
        return rgb + (255 * strength * along,)

    return from_function(width, 7, pixel)


# --- caption buttons -------------------------------------------------------------------

def shirt_points(cx, cy):
    outline = [(-3.0, -5.0), (-7.5, -3.2), (-9.3, 0.2), (-6.6, 1.4), (-6.6, 5.5), (6.6, 5.5), (6.6, 1.4),
               (9.3, 0.2), (7.5, -3.2), (3.0, -5.0), (1.6, -3.4), (0.0, -3.0), (-1.6, -3.4)]
    scale = 0.8
    return [(cx + x * scale, cy + y * scale) for x, y in outline]


def glyph_mask(kind, width, height):
    """The white face of a caption button, centred in a frame."""
    m = Mask(width, height)
    cx, cy = width / 2, height / 2
    left = int(width // 2) - 5  # pixel-aligned 10-pixel-wide glyphs
    if kind == "shirt":
        m.polygon(shirt_points(cx, cy))
    elif kind == "shirt_outline":
        m.line(shirt_points(cx, cy), 1.1, closed=True)
    elif kind == "menu":
        m.polygon([(cx - 4.5, cy - 2.0), (cx + 4.5, cy - 2.0), (cx, cy + 2.6)])
    elif kind == "minimise":
        m.rect(left, 10, left + 10, 11)
    elif kind == "maximise":
        m.rect(left, 5, left + 10, 15).rect(left + 1, 6, left + 9, 14, 0)
    elif kind == "restore":
        m.rect(left + 2, 5, left + 10, 13).rect(left + 3, 6, left + 9, 12, 0)  # the square behind
        m.rect(left, 7, left + 8, 15, 0)  # cut away where the front square covers it
        m.rect(left, 7, left + 8, 15).rect(left + 1, 8, left + 7, 14, 0)
    elif kind == "close":
        m.line([(cx - 4.6, cy - 4.6), (cx + 4.6, cy + 4.6)], 1.35, round_caps=False)
        m.line([(cx + 4.6, cy - 4.6), (cx - 4.6, cy + 4.6)], 1.35, round_caps=False)
    elif kind == "outline":
        m.rect(0, 0, width, height).rect(1, 1, width - 1, height - 1, 0)
    else:
        raise ValueError(kind)
    return m


def caption_frame(width, kind, ground, ground_alpha, glyph_rgb, glyph_alpha, height=20):
    frame = new_image(width, height)
    if ground is not None:
        fill(frame, ground, ground_alpha)
    paint(frame, glyph_mask(kind, width, height), glyph_rgb, glyph_alpha)
    return frame


def style0_group(kind, width=28, close=False):
    """normal, hover, pressed, disabled: a white face on the caption's own colour."""
    if close:
        hover, pressed = (CLOSE_HOVER, 255), (CLOSE_PRESSED, 255)
    else:
        hover, pressed = (WHITE, 48), ((0, 0, 0), 48)
    return [caption_frame(width, kind, None, 0, WHITE, 235),
            caption_frame(width, kind, hover[0], hover[1], WHITE, 255),
            caption_frame(width, kind, pressed[0], pressed[1], WHITE, 255),
            caption_frame(width, kind, None, 0, WHITE, 95)]


def style1_group(kind, width=28, close=False):
    """normal, hover, pressed: a grey face that turns white on a blue (red for close) ground."""
    hover, pressed = (CLOSE_HOVER, CLOSE_PRESSED) if close else (BLUE_HOVER, BLUE_PRESSED)
    return [caption_frame(width, kind, None, 0, (96, 96, 96), 255),
            caption_frame(width, kind, hover, 255, WHITE, 255),
            caption_frame(width, kind, pressed, 255, WHITE, 255)]


def join_strip(frames, key):
    """Frames side by side, separated (not followed) by one-pixel columns of the key colour."""
    height = frames[0].height
    width = sum(f.width for f in frames) + len(frames) - 1
    strip = new_image(width, height)
    x = 0
    separators = []
    for i, frame in enumerate(frames):
        assert frame.height == height
        strip.paste(frame, (x, 0))
        x += frame.width
        if i < len(frames) - 1:
            fill(strip, key, 255, (x, 0, x + 1, height))
            separators.append(x)
            x += 1
    return strip, separators


def caption_buttons0():
    frames = (style0_group("shirt")                       # 1-4
              + [caption_frame(28, "outline", None, 0, WHITE, 110)]   # 5
              + style0_group("shirt_outline")             # 6-9, the skin button
              + [caption_frame(28, "outline", WHITE, 28, WHITE, 200)]  # 10
              + style0_group("menu")                      # 11-14
              + style0_group("minimise")                  # 15-18
              + style0_group("maximise")                  # 19-22
              + style0_group("restore")                   # 23-26
              + style0_group("close", 42, close=True))    # 27-30
    assert [f.width for f in frames] == [28] * 26 + [42] * 4
    return join_strip(frames, KEY_STYLE0)


def caption_buttons1():
    frames = (style1_group("close", 39, close=True)  # 1-3
              + style1_group("maximise")             # 4-6
              + style1_group("restore")              # 7-9
              + style1_group("minimise")             # 10-12
              + style1_group("menu")                 # 13-15
              + style1_group("shirt_outline"))       # 16-18
    assert [f.width for f in frames] == [39] * 3 + [28] * 15
    return join_strip(frames, KEY_MAGENTA)


# --- the two strip sources -------------------------------------------------------------

def strip_a():
    """Six 21 x 20 player icons in the theme colour: play, pause, stop, again, plus, minus."""
    def icon(draw):
        frame = new_image(21, 20)
        m = Mask(21, 20)
        draw(m)
        paint(frame, m, THEME)
        return frame

    frames = [
        icon(lambda m: m.polygon([(7.0, 4.5), (15.5, 10.0), (7.0, 15.5)])),
        icon(lambda m: m.rect(6, 5, 9, 15).rect(12, 5, 15, 15)),
        icon(lambda m: m.rect(5, 5, 15, 15)),
        icon(lambda m: m.arc(10.5, 10.5, 5.2, 200, 500, 1.8).polygon([(5.2, 3.6), (9.6, 6.4), (4.6, 8.6)])),
        icon(lambda m: m.rect(5, 9, 16, 11).rect(9.5, 4.5, 11.5, 15.5)),
        icon(lambda m: m.rect(5, 9, 16, 11)),
    ]
    return join_strip(frames, KEY_MAGENTA)


def strip_b():
    """Five 14 x 14 status dots as a GIF: grey, green, orange, red, blue."""
    colours = [(150, 150, 150), (34, 168, 74), (245, 166, 35), CLOSE_HOVER, THEME]
    size, count = 14, len(colours)
    width = count * size + count - 1
    palette = [(0, 0, 0), KEY_MAGENTA] + colours  # index 0 is transparent
    image = Image.new("P", (width, size), 0)
    flat = [c for rgb in palette for c in rgb]
    image.putpalette(flat + [0] * (768 - len(flat)))
    separators = []
    for i in range(count):
        x0 = i * (size + 1)
        for y in range(size):
            for x in range(size):
                if (x + 0.5 - 7) ** 2 + (y + 0.5 - 7) ** 2 <= 5.6 ** 2:
                    image.putpixel((x0 + x, y), 2 + i)
        if i < count - 1:
            separators.append(x0 + size)
            for y in range(size):
                image.putpixel((x0 + size, y), 1)
    return image, separators


# --- the program icon ------------------------------------------------------------------

def clock_icon(size):
    """A stopwatch in the theme colour: a blue dial with white hands and a crown on top."""
    s = size / 48.0
    image = new_image(size, size)
    cx, cy, r = 24 * s, 26.5 * s, 19.5 * s
    crown = Mask(size, size).rect(20 * s, 1.5 * s, 28 * s, 5 * s).rect(22 * s, 4 * s, 26 * s, 8 * s)
    paint(image, crown, (58, 101, 204))
    paint(image, Mask(size, size).ellipse(cx, cy, r, r), (58, 101, 204))
    paint(image, Mask(size, size).ellipse(cx, cy, r - 2.2 * s, r - 2.2 * s), THEME)
    stroke = max(1.6, 3.2 * s)
    hands = Mask(size, size)
    hands.line([(cx, cy - 12.5 * s), (cx, cy)], stroke)
    hands.line([(cx, cy), (cx + 8.5 * s, cy + 5.0 * s)], stroke)
    paint(image, hands, WHITE)
    if size >= 32:
        ticks = Mask(size, size)
        for hour in range(12):
            angle = hour * math.pi / 6
            outer, inner = r - 4.0 * s, r - (7.0 if hour % 3 == 0 else 5.5) * s
            ticks.line([(cx + outer * math.sin(angle), cy - outer * math.cos(angle)),
                        (cx + inner * math.sin(angle), cy - inner * math.cos(angle))], 1.6 * s)
        paint(image, ticks, WHITE, 200)
    return image


def ico_bytes(images):
    """A .ico of 32-bit DIB entries (with the AND mask), which every Windows version reads."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for image in images:
        w, h = image.size
        header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        pixels = bytearray()
        mask = bytearray()
        mask_stride = ((w + 31) // 32) * 4
        for y in reversed(range(h)):
            row_mask = bytearray(mask_stride)
            for x in range(w):
                r, g, b, a = image.getpixel((x, y))
                pixels += bytes((b, g, r, a))
                if a == 0:
                    row_mask[x // 8] |= 0x80 >> (x % 8)
            mask += row_mask
        blob = header + bytes(pixels) + bytes(mask)
        entries.append(struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs)


def shadow(alphas, size=100):
    # Black, with a band along every edge whose alpha rises from the outer edge inwards by the
    # list, and transparent inside it. In the corners the band bends round the inner
    # rectangle's corner, so it fades to nothing at the picture's own corners.
    band = len(alphas)

    def alpha_at(depth):
        # depth: 0 at the outermost pixel's centre, band - 1 at the innermost.
        if depth < 0:
            return max(0.0, alphas[0] * (1 + depth))
        low = min(int(depth), band - 1)
        high = min(low + 1, band - 1)
        t = depth - low
        return alphas[low] * (1 - t) + alphas[high] * t

    def pixel(x, y):
        cx = max(band - x - 0.5, x + 0.5 - (size - band), 0.0)
        cy = max(band - y - 0.5, y + 0.5 - (size - band), 0.0)
        if cx == 0 and cy == 0:
            return (0, 0, 0, 0)
        depth = band - math.hypot(cx, cy) - 0.5
        return (0, 0, 0, int(round(alpha_at(depth))))

    return from_function(size, size, pixel)


def shadow_small():
    return shadow([15, 31, 53, 79, 111])


def shadow_large():
    return shadow([11, 19, 28, 40, 53, 68, 85, 105, 122, 137])


# --- main ------------------------------------------------------------------------------

# --- the countdown window -------------------------------------------------------------

def countdown_glyph(kind, width, height):
    """The white faces of the main window's caption buttons, about 16 pixels wide."""
    m = Mask(width, height)
    cx, cy = width / 2, height / 2
    if kind == "menu":
        for dy in (-5, 0, 5):
            m.rect(int(cx) - 8, int(cy) + dy - 1, int(cx) + 8, int(cy) + dy + 1)
    elif kind == "minimise":
        m.rect(int(cx) - 8, int(cy), int(cx) + 8, int(cy) + 2)
    elif kind == "maximise":
        m.rect(int(cx) - 7, int(cy) - 7, int(cx) + 7, int(cy) + 7)
        m.rect(int(cx) - 5, int(cy) - 5, int(cx) + 5, int(cy) + 5, 0)
    elif kind == "close":
        m.line([(cx - 7, cy - 7), (cx + 7, cy + 7)], 2.0, round_caps=False)
        m.line([(cx + 7, cy - 7), (cx - 7, cy + 7)], 2.0, round_caps=False)
    else:
        raise ValueError(kind)
    return m


def countdown_caption_strip():
    """Eight 39 x 25 frames, each followed by a magenta column: the four glyphs faint, then
    the same four brighter for hover and press."""
    kinds = ("menu", "minimise", "maximise", "close")
    frames = []
    for alpha in (128, 204):
        for kind in kinds:
            frame = new_image(39, 25)
            paint(frame, countdown_glyph(kind, 39, 25), WHITE, alpha)
            frames.append(frame)
    strip = new_image(320, 25)
    for i, frame in enumerate(frames):
        strip.paste(frame, (i * 40, 0))
        fill(strip, KEY_MAGENTA, 255, (i * 40 + 39, 0, i * 40 + 40, 25))
    return strip


def countdown_caption_panel():
    """Black at alpha 51 with the bottom-left corner rounded off."""
    width, height, r = 185, 52, 20
    m = Mask(width, height).rect(0, 0, width, height)
    m.rect(0, height - r, r, height, 0).ellipse(r, height - r, r, r)
    image = new_image(width, height)
    paint(image, m, (0, 0, 0), 51)
    return image


def time_field_frame():
    """Black whose alpha rises to 51 over the top 25 rows and falls back over the bottom ones."""
    def alpha(y):
        if y < 25:
            return 51 * y / 25
        if y <= 88:
            return 51
        return 51 * (119 - y) / 31
    return from_function(150, 120, lambda x, y: (0, 0, 0, alpha(y)))


# The logo and the marks are black on transparency: tinting adds the colour in proportion to
# the alpha, so black takes the colour exactly.
def countdown_logo():
    """A ring around a clock hand, 100 x 100."""
    image = new_image(100, 100)
    m = Mask(100, 100).arc(50, 50, 44, 0, 360, 8)
    m.line([(50, 50), (50, 24)], 7).line([(50, 50), (68, 62)], 7)
    paint(image, m, (0, 0, 0))
    return image


def play_mark():
    image = new_image(66, 66)
    paint(image, Mask(66, 66).polygon([(24, 17), (24, 49), (50, 33)]), (0, 0, 0))
    return image


def pause_mark():
    image = new_image(66, 66)
    paint(image, Mask(66, 66).rect(21, 18, 29, 48).rect(37, 18, 45, 48), (0, 0, 0))
    return image


def toast_background():
    """A black panel at alpha 191 over x 12..308 and y 12..108, its edges fading out."""
    def alpha(x, y):
        dx = max(12 - x, x - 307, 0)
        dy = max(12 - y, y - 107, 0)
        d = math.hypot(dx, dy)
        return 191 * max(0.0, 1 - d / 6) ** 2
    return from_function(320, 120, lambda x, y: (0, 0, 0, alpha(x, y)))


def toast_icon():
    """A yellow warning triangle with a dark outline and mark, 25 x 25."""
    image = new_image(25, 25)
    outline = [(12.5, 1.5), (24, 22.5), (1, 22.5)]
    inner = [(12.5, 4.6), (21.4, 21), (3.6, 21)]
    paint(image, Mask(25, 25).polygon(outline), (93, 83, 96))
    paint(image, Mask(25, 25).polygon(inner), (255, 215, 110))
    paint(image, Mask(25, 25).rect(11.5, 9, 13.5, 16).rect(11.5, 17.5, 13.5, 19.5), (93, 83, 96))
    return image


# The about box's contact buttons and the update window's background.
def contact_button(ground):
    """83 x 27: a rounded button with a white speech bubble and three dots."""
    image = new_image(83, 27)
    paint(image, Mask(83, 27).rect(13, 0, 70, 27).ellipse(13.5, 13.5, 13.5, 13.5).ellipse(69.5, 13.5, 13.5, 13.5),
          ground)
    bubble = Mask(83, 27).ellipse(41.5, 12.5, 14, 8).polygon([(32, 17), (30, 24), (38, 19)])
    paint(image, bubble, WHITE)
    dots = Mask(83, 27)
    for x in (35.5, 41.5, 47.5):
        dots.ellipse(x, 12.5, 1.8, 1.8)
    paint(image, dots, ground)
    return image


def update_background():
    """392 x 274 white, a pink globe with an upward arrow above the middle."""
    image = new_image(392, 274)
    fill(image, WHITE)
    pink, rose = (246, 140, 176), (230, 96, 140)
    paint(image, Mask(392, 274).ellipse(196, 100, 58, 58), pink)
    lines = Mask(392, 274).arc(196, 100, 58, 0, 360, 3).line([(138, 100), (254, 100)], 3)
    lines.line([(196, 42), (196, 158)], 3)
    for rx in (22, 42):
        lines.draw.ellipse(((196 - rx) * SS, 42 * SS, (196 + rx) * SS, 158 * SS), outline=255, width=3 * SS)
    for y in (70, 130):
        lines.line([(146, y), (246, y)], 2.5)
    paint(image, lines, rose)
    arrow = Mask(392, 274).polygon([(236, 112), (266, 112), (266, 150), (236, 150)])
    arrow.polygon([(222, 114), (251, 78), (280, 114)])
    paint(image, arrow, WHITE)
    paint(image, Mask(392, 274).polygon([(241, 116), (261, 116), (261, 146), (241, 146)])
          .polygon([(231, 110), (251, 86), (271, 110)]), rose)
    return image


# --- the settings window -----------------------------------------------------------------

def close_cross(rgb, stroke_alpha, edge_alpha):
    """A 13 x 13 cross from corner to corner: one-pixel strokes with soft edge pixels."""
    def pixel(x, y):
        d = min(abs(x - y), abs(x + y - 12)) / math.sqrt(2)
        alpha = stroke_alpha if d < 0.35 else edge_alpha if d < 0.8 else 0
        return rgb + (alpha,)
    return from_function(13, 13, pixel)


def close_cross_image():
    return close_cross((82, 82, 82), 235, 65)


def close_cross_hot_image():
    return close_cross((229, 50, 86), 253, 115)


def settings_tick_strip():
    """Six 21 x 25 frames with a 16 x 16 box at (2, 7): frames 1, 3 and 4 filled slate with a
    near-white tick, frames 2, 5 and 6 an empty light grey outline."""
    def ticked():
        frame = new_image(21, 25)
        box = Mask(21, 25).rect(2.5, 7, 17.5, 23).rect(2, 7.5, 18, 22.5)
        box.ellipse(3, 8, 1, 1).ellipse(17, 8, 1, 1).ellipse(3, 22, 1, 1).ellipse(17, 22, 1, 1)
        paint(frame, box, (97, 110, 128))
        paint(frame, Mask(21, 25).line([(5.2, 15.2), (8.6, 18.6), (14.8, 11.4)], 1.8), (250, 250, 250))
        return frame

    def empty():
        frame = new_image(21, 25)
        fill(frame, (193, 193, 193), 255, (2, 7, 18, 23))
        frame.paste((0, 0, 0, 0), (3, 8, 17, 22))
        return frame

    return join_strip([ticked(), empty(), ticked(), ticked(), empty(), empty()], KEY_MAGENTA)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def save_png(name, image):
        assert image.mode == "RGBA"
        image.save(os.path.join(out, name), format="PNG")

    save_png("arrow_down.png", arrow_down())
    save_png("check_tick.png", check_tick())
    save_png("arrow_right.png", arrow_right())
    save_png("menu_radio.png", menu_radio())
    save_png("menu_check.png", menu_check())
    save_png("scroll_arrow.png", scroll_arrow())
    save_png("progress_light1.png", progress_light1())
    save_png("progress_light2.png", progress_light2())
    save_png("progress_light3.png", progress_light3())
    save_png("switch_off_line.png", switch_off_line())
    save_png("shadow_small.png", shadow_small())
    save_png("shadow_large.png", shadow_large())
    for name, image, size in (
            ("countdown_caption_strip.png", countdown_caption_strip(), (320, 25)),
            ("countdown_caption_panel.png", countdown_caption_panel(), (185, 52)),
            ("time_field_frame.png", time_field_frame(), (150, 120)),
            ("countdown_logo.png", countdown_logo(), (100, 100)),
            ("play_mark.png", play_mark(), (66, 66)),
            ("pause_mark.png", pause_mark(), (66, 66)),
            ("toast_background.png", toast_background(), (320, 120)),
            ("toast_icon.png", toast_icon(), (25, 25)),
            ("close_cross.png", close_cross_image(), (13, 13)),
            ("close_cross_hot.png", close_cross_hot_image(), (13, 13)),
            ("contact_button.png", contact_button(THEME), (83, 27)),
            ("contact_button_hot.png", contact_button(BLUE_PRESSED), (83, 27)),
            ("update_background.png", update_background(), (392, 274))):
        assert image.size == size, (name, image.size)
        save_png(name, image)

    for name, (image, separators), size in (
            ("caption_buttons0.png", caption_buttons0(), (925, 20)),
            ("caption_buttons1.png", caption_buttons1(), (554, 20)),
            ("strip_a.png", strip_a(), (131, 20)),
            ("check_mark_strip.png", check_mark_strip(), (131, 20)),
            ("settings_tick_strip.png", settings_tick_strip(), (131, 25))):
        assert image.size == size, (name, image.size)
        save_png(name, image)
        print(f"{name}: {image.width} x {image.height}, separators at x = {separators}")
    assert strip_a()[1] == [21, 43, 65, 87, 109]

    image, separators = strip_b()
    assert image.size == (74, 14)
    image.save(os.path.join(out, "strip_b.gif"), format="GIF", transparency=0, optimize=False)
    print(f"strip_b.gif: 74 x 14, separators at x = {separators}")

    with open(os.path.join(out, "app.ico"), "wb") as f:
        f.write(ico_bytes([clock_icon(size) for size in (16, 32, 48)]))


if __name__ == "__main__":
    main()
