#!/usr/bin/python3
"""Independent decoder for the image tests: decodes each picture with PIL
into the RGBA form the runtime's readers promise and writes it to OUT/<n>.rgba
as the text line "width height keyable" followed by the raw bytes, or writes
OUT/<n>.fail for a picture the runtime's PNG reader must refuse.

PNG pictures follow the reader's rules: palette and low-depth grey are
expanded, 16-bit samples keep their high byte, a tRNS chunk becomes alpha,
and grey with alpha (also grey with tRNS) is refused. "keyable" is 1 where
the colour-key rule applies (three-channel results and every BMP).

usage: pil_decode.py OUT FILE...   (the n-th FILE gives OUT/<n>)
"""
import os
import struct
import sys
import zlib

from PIL import Image


def png_header(path):
    with open(path, "rb") as f:
        data = f.read()
    width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    chunks = {}
    pos = 8
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunks.setdefault(kind, []).append(data[pos + 8:pos + 8 + length])
        pos += 12 + length
    return width, height, depth, colour_type, interlace, chunks


def raw_rgb16(width, height, chunks):
    """Unfiltered 16-bit RGB samples of a non-interlaced picture, for the
    exact tRNS match that PIL's 8-bit view cannot give."""
    raw = zlib.decompress(b"".join(chunks[b"IDAT"]))
    bpp, stride = 6, width * 6
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return [[struct.unpack(">HHH", r[x * 6:x * 6 + 6]) for x in range(width)] for r in rows]


def decode_png(path):
    width, height, depth, colour_type, interlace, chunks = png_header(path)
    has_trns = b"tRNS" in chunks
    if colour_type == 4 or (colour_type == 0 and has_trns):
        return None
    im = Image.open(path)
    im.load()
    if colour_type == 0:
        if im.mode == "I":
            px = [v >> 8 for v in im.getdata()]
        else:
            px = list(im.convert("L").getdata())
        return width, height, 0, b"".join(bytes((v, v, v, 255)) for v in px)
    if colour_type == 3:
        if has_trns:
            return width, height, 0, im.convert("RGBA").tobytes()
        return width, height, 1, im.convert("RGBA").tobytes()
    if colour_type == 6:
        return width, height, 0, im.convert("RGBA").tobytes()
    # Colour type 2.
    rgb = im.convert("RGB").tobytes()
    if not has_trns:
        return width, height, 1, b"".join(rgb[i:i + 3] + b"\xff" for i in range(0, len(rgb), 3))
    key = struct.unpack(">HHH", chunks[b"tRNS"][0][:6])
    if depth == 16:
        assert interlace == 0
        samples = [s for row in raw_rgb16(width, height, chunks) for s in row]
    else:
        samples = [tuple(rgb[i:i + 3]) for i in range(0, len(rgb), 3)]
    out = bytearray()
    for n, s in enumerate(samples):
        out += rgb[3 * n:3 * n + 3] + (b"\x00" if tuple(s) == key else b"\xff")
    return width, height, 0, bytes(out)


def decode_bmp(path):
    im = Image.open(path)
    im.load()
    rgb = im.convert("RGB").tobytes()
    return im.size[0], im.size[1], 1, b"".join(rgb[i:i + 3] + b"\xff" for i in range(0, len(rgb), 3))


def main():
    out = sys.argv[1]
    for n, path in enumerate(sys.argv[2:]):
        try:
            result = decode_bmp(path) if path.lower().endswith(".bmp") else decode_png(path)
        except Exception as error:  # PIL refused it: the C++ side decides what that means
            print(f"{path}: {error}", file=sys.stderr)
            result = None
        base = os.path.join(out, str(n))
        if result is None:
            open(base + ".fail", "wb").close()
            continue
        width, height, keyable, data = result
        with open(base + ".rgba", "wb") as f:
            f.write(f"{width} {height} {keyable}\n".encode())
            f.write(data)


if __name__ == "__main__":
    main()
