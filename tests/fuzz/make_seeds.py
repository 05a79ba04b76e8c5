#!/usr/bin/python3
"""Makes the image and cursor seeds of the parser fuzzer.

Usage: make_seeds.py OUTPUT_FOLDER

Small, valid files of every format the program decodes (Debian's python3-pil, and a few
written byte by byte where PIL has no writer): PNG, BMP (24, 32, 8 and 1 bit, RLE8), GIF
(one frame and two), JPEG (baseline and progressive), TIFF (plain and LZW), palette pictures
(4-bit BMP and PNG, an 8-bit BMP whose pixels index past its short palette), cursors
(32-bit, monochrome and PNG images), animated cursors (plain, with a sequence and rates,
with names and pad bytes), nine-grid skins with guide pixels, strips with separator
columns, and pictures at the 65535-pixel limit and just past it. Deterministic.
"""

import io
import os
import struct
import sys

from PIL import Image

GUIDE = (255, 0, 255, 255)


def gradient(width, height):
    image = Image.new("RGBA", (width, height))
    for y in range(height):
        for x in range(width):
            image.putpixel((x, y), (x * 255 // max(1, width - 1), y * 255 // max(1, height - 1), 128, 200))
    return image


def save(folder, name, image, fmt, **options):
    image.save(os.path.join(folder, name), fmt, **options)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def nine_grid(width, height, columns, rows):
    """A skin of four colours with guide pixels in row 1 (columns) and column 1 (rows)."""
    image = Image.new("RGBA", (width, height), (40, 90, 200, 255))
    for y in range(height // 2, height):
        for x in range(width):
            image.putpixel((x, y), (200, 60, 40, 255) if x < width // 2 else (30, 160, 70, 255))
    for x in columns:
        image.putpixel((x, 1), GUIDE)
    for y in rows:
        image.putpixel((1, y), GUIDE)
    return image


def strip(items, item_width, height):
    """Items side by side, each followed by a full-height separator column."""
    width = items * (item_width + 1)
    image = Image.new("RGBA", (width, height), (20, 120, 220, 255))
    for item in range(items):
        x = item * (item_width + 1) + item_width
        for y in range(height):
            image.putpixel((x, y), GUIDE)
    return image


def rle8_bitmap():
    """An 8 x 4 BMP with run-length encoded rows: runs, an absolute run, a delta, the end."""
    palette = b"".join(struct.pack("<BBBB", i * 60, 255 - i * 60, 128, 0) for i in range(4))
    rows = [
        bytes([8, 1, 0, 0]),                      # eight pixels of colour 1, end of line
        bytes([0, 4, 0, 1, 2, 3, 4, 2, 0, 0]),    # absolute run of four, then a run of four
        bytes([0, 2, 2, 0, 6, 3, 0, 0]),           # a delta, a run of six, end of line
        bytes([8, 2, 0, 1]),                      # a run, end of bitmap
    ]
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, 8, 4, 1, 8, 1, len(pixels), 2835, 2835, 4, 4)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + palette + pixels


def cursor_file(images):
    """A cursor file: images are (width, height, hot_x, hot_y, image_bytes)."""
    directory = struct.pack("<HHH", 0, 2, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for width, height, hot_x, hot_y, image in images:
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, hot_x, hot_y, len(image),
                               offset + len(data))
        data += image
    return directory + entries + data


def dib_32(width, height):
    """A 32-bit cursor image: header with doubled height, colours bottom-up, AND mask."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b"".join(
        struct.pack("<BBBB", (x * 16) & 255, (y * 16) & 255, 90, 255 if x < width - y else 0)
        for y in reversed(range(height)) for x in range(width))
    mask_row = (width + 31) // 32 * 4
    return info + colours + bytes(mask_row * height)


def dib_1(width, height):
    """A monochrome cursor image: two palette entries, XOR bits, AND bits."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 1, 0, 0, 0, 0, 2, 2)
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    row = (width + 31) // 32 * 4
    xor = b"".join(bytes([0xF0 >> (y % 4)] * (width // 8)) + bytes(row - width // 8) for y in range(height))
    mask = b"".join(bytes([0x0F] * (width // 8)) + bytes(row - width // 8) for y in range(height))
    return info + palette + xor + mask


def palette_bitmap(width, height, bits, colours, index):
    """A BMP of 4 or 8 bits whose header gives `colours` palette entries; pixel (x, y) is
    entry index(x, y), which may lie past them."""
    palette = b"".join(struct.pack("<BBBB", (i * 37) & 255, (i * 91) & 255, (i * 53) & 255, 0) for i in range(colours))
    stride = (width * bits + 31) // 32 * 4
    rows = b""
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            bit = x * bits
            row[bit // 8] |= (index(x, y) & ((1 << bits) - 1)) << (8 - bits - bit % 8)
        rows += bytes(row)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(rows), 2835, 2835, colours, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return header + info + palette + rows


def riff_chunk(name, data):
    return name + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def animated_cursor(frames, steps=None, sequence=None, rates=None, before=b""):
    """An animated cursor file: frames are cursor files, one per "icon" chunk."""
    steps = steps or len(frames)
    flags = 1 | (2 if sequence else 0)
    chunks = before + riff_chunk(b"anih", struct.pack("<9I", 36, len(frames), steps, 0, 0, 0, 0, 6, flags))
    if rates:
        chunks += riff_chunk(b"rate", struct.pack("<%dI" % len(rates), *rates))
    if sequence:
        chunks += riff_chunk(b"seq ", struct.pack("<%dI" % len(sequence), *sequence))
    chunks += riff_chunk(b"LIST", b"fram" + b"".join(riff_chunk(b"icon", frame) for frame in frames))
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"ACON" + chunks


def png_bytes(image):
    data = io.BytesIO()
    image.save(data, "PNG")
    return data.getvalue()


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    photo = gradient(16, 12)
    save(folder, "photo.png", photo, "PNG")
    save(folder, "photo_palette.png", photo.convert("RGB").quantize(8), "PNG")
    save(folder, "photo_gray.png", photo.convert("L"), "PNG")
    save(folder, "photo24.bmp", photo.convert("RGB"), "BMP")
    save(folder, "photo32.bmp", photo, "BMP")
    save(folder, "photo8.bmp", photo.convert("RGB").quantize(16), "BMP")
    save(folder, "photo1.bmp", photo.convert("1"), "BMP")
    write(folder, "photo_rle8.bmp", rle8_bitmap())
    save(folder, "photo.gif", photo.convert("RGB").quantize(16), "GIF")
    frames = [photo.convert("RGB").quantize(16), photo.convert("RGB").rotate(180).quantize(16)]
    frames[0].save(os.path.join(folder, "photo_two_frames.gif"), "GIF", save_all=True, append_images=frames[1:],
                   duration=100, loop=0)
    save(folder, "photo.jpg", photo.convert("RGB"), "JPEG", quality=70)
    save(folder, "photo_progressive.jpg", photo.convert("RGB"), "JPEG", quality=70, progressive=True)
    save(folder, "photo_palette4.png", photo.convert("RGB").quantize(16), "PNG", bits=4)
    write(folder, "photo4.bmp", palette_bitmap(16, 12, 4, 16, lambda x, y: (x + y) % 16))
    write(folder, "photo8_short_palette.bmp", palette_bitmap(16, 12, 8, 127, lambda x, y: 100 + x * 9 + y))
    save(folder, "photo.tif", photo, "TIFF")
    save(folder, "photo_lzw.tif", photo.convert("RGB"), "TIFF", compression="tiff_lzw")

    write(folder, "cursor32.cur", cursor_file([(16, 16, 3, 5, dib_32(16, 16))]))
    write(folder, "cursor1.cur", cursor_file([(32, 32, 16, 16, dib_1(32, 32))]))
    write(folder, "cursor_png.cur", cursor_file([(16, 16, 0, 0, png_bytes(gradient(16, 16)))]))
    write(folder, "cursor_two.cur", cursor_file([(16, 16, 1, 1, dib_32(16, 16)), (8, 8, 2, 2, dib_32(8, 8))]))

    frames = [cursor_file([(16, 16, 3, 5, dib_32(16, 16))]), cursor_file([(32, 32, 16, 16, dib_1(32, 32))])]
    write(folder, "animated.ani", animated_cursor(frames))
    write(folder, "animated_sequence.ani", animated_cursor(frames, steps=3, sequence=[1, 0, 1], rates=[5, 10, 5]))
    names = riff_chunk(b"LIST", b"INFO" + riff_chunk(b"INAM", b"seed\0") + riff_chunk(b"IART", b"x\0"))
    write(folder, "animated_named.ani", animated_cursor([frames[0] + b"\0", frames[1]], before=names))

    grid = nine_grid(20, 20, [9, 11], [9, 11])
    save(folder, "ninegrid.png", grid, "PNG")
    save(folder, "ninegrid.bmp", grid, "BMP")
    save(folder, "ninegrid.gif", grid.convert("RGB"), "GIF")
    save(folder, "ninegrid_columns.png", nine_grid(12, 8, [5], []), "PNG")
    save(folder, "ninegrid_rows.png", nine_grid(8, 12, [], [3, 4, 8]), "PNG")

    save(folder, "strip_few.png", strip(5, 6, 8), "PNG")
    save(folder, "strip_many.png", strip(250, 1, 32), "PNG")
    save(folder, "strip_few.gif", strip(5, 6, 8).convert("RGB"), "GIF")

    for width, height, name in ((65535, 1, "wide_limit"), (1, 65535, "tall_limit"), (65536, 1, "wide_past_limit"),
                                (1, 65536, "tall_past_limit")):
        save(folder, name + ".png", Image.new("RGBA", (width, height), (30, 60, 90, 255)), "PNG")


if __name__ == "__main__":
    main()
