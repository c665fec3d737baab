#!/usr/bin/env python3
"""Draw Quorvel's icon, quorvel.png, next to this script.

A 32 x 32 picture in 16 colours: a small outline tree (a root node and its
children, joined by connector lines, each with a line of "text") and a
magnifying glass over the lower right, whose lens shows one line of text
highlighted as a search match.

The PNG is written by hand (zlib + struct): colour type 3 (palette), bit depth
4, a 16-entry palette and a tRNS chunk, so entry 0 is fully transparent and the
glass is slightly see-through. Standard library only. Run from the repository
root:

    python3 app/resources/make_icon.py
"""

import os
import struct
import sys
import zlib

SIZE = 32

# index: (r, g, b, alpha)
PALETTE = [
    (0, 0, 0, 0),            # 0  transparent
    (0x1B, 0x2A, 0x41, 255),  # 1  node outline, dark navy
    (0x2F, 0x6F, 0xD0, 255),  # 2  node fill, blue
    (0x9C, 0xC3, 0xFA, 255),  # 3  node highlight, light blue
    (0x4E, 0x5A, 0x6A, 255),  # 4  connector lines, slate
    (0x7C, 0x88, 0x98, 255),  # 5  text bars, grey
    (0xA9, 0xB4, 0xC2, 255),  # 6  text bars, light edge
    (0x26, 0x2B, 0x30, 255),  # 7  lens rim, dark
    (0x6B, 0x76, 0x80, 255),  # 8  lens rim, mid
    (0xC9, 0xD3, 0xDA, 255),  # 9  lens rim, light
    (0xDC, 0xF0, 0xFF, 170),  # 10 glass, translucent pale blue
    (0xFF, 0xFF, 0xFF, 235),  # 11 glass glint
    (0xFF, 0xC9, 0x2E, 255),  # 12 match highlight, yellow
    (0xA8, 0x55, 0x00, 255),  # 13 match text, dark amber
    (0x4A, 0x2E, 0x16, 255),  # 14 handle, dark brown
    (0x9A, 0x62, 0x30, 255),  # 15 handle, light brown
]

T, OUTLINE, NODE, NODE_HI, LINE, BAR, BAR_HI = range(7)
RIM_DARK, RIM_MID, RIM_LIGHT, GLASS, GLINT, MATCH, MATCH_TEXT = range(7, 14)
HANDLE_DARK, HANDLE_LIGHT = 14, 15


def blank():
    return [[T] * SIZE for _ in range(SIZE)]


def put(img, x, y, c):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = c


def rect(img, x0, y0, x1, y1, c):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(img, x, y, c)


def node(img, x, y):
    """A 5 x 5 tree node with its top left corner at (x, y)."""
    rect(img, x, y, x + 4, y + 4, OUTLINE)
    rect(img, x + 1, y + 1, x + 3, y + 3, NODE)
    put(img, x + 1, y + 1, NODE_HI)
    put(img, x + 2, y + 1, NODE_HI)
    put(img, x + 1, y + 2, NODE_HI)


def text_bar(img, x0, x1, y):
    """A two-pixel-high line of "text" from x0 to x1 at rows y and y + 1."""
    rect(img, x0, y, x1, y, BAR_HI)
    rect(img, x0, y + 1, x1, y + 1, BAR)


ROWS = (1, 7, 13, 19, 25)       # top rows of the five tree lines
MATCH_ROW = 2                   # the line under the lens
LENS = (22.5, 15.5, 6.7, 4.9)   # centre x, centre y, outer and inner radius


def draw_tree(img):
    r0, r1, r2, r3, r4 = ROWS
    # Root, level 0.
    node(img, 1, r0)
    text_bar(img, 8, 23, r0 + 1)
    # Trunk from the root down to the last child.
    rect(img, 3, r0 + 5, 3, r4 + 2, LINE)
    # First child, level 1, and its child, level 2.
    rect(img, 4, r1 + 2, 5, r1 + 2, LINE)
    node(img, 6, r1)
    text_bar(img, 13, 27, r1 + 1)
    rect(img, 8, r1 + 5, 8, r2 + 2, LINE)
    rect(img, 9, r2 + 2, 10, r2 + 2, LINE)
    node(img, 11, r2)
    text_bar(img, 19, 25, r2 + 1)
    # Two more children, level 1.
    rect(img, 4, r3 + 2, 5, r3 + 2, LINE)
    node(img, 6, r3)
    text_bar(img, 13, 24, r3 + 1)
    rect(img, 4, r4 + 2, 5, r4 + 2, LINE)
    node(img, 6, r4)
    text_bar(img, 13, 21, r4 + 1)


def draw_glass(img):
    cx, cy, r_out, r_in = LENS
    top = ROWS[MATCH_ROW]
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            d = (dx * dx + dy * dy) ** 0.5
            if d <= r_in:
                under = img[y][x]
                if top <= y <= top + 4:
                    # The line under the lens is a search match.
                    img[y][x] = MATCH_TEXT if under in (BAR, BAR_HI) else MATCH
                elif under == T:
                    img[y][x] = GLASS
            elif d <= r_out:
                # Light from the top left: shade the rim by direction.
                shade = (dx + dy) / d
                if shade < -0.6:
                    img[y][x] = RIM_LIGHT
                elif shade < 0.6:
                    img[y][x] = RIM_MID
                else:
                    img[y][x] = RIM_DARK
    # Glint on the glass, upper left.
    for x, y in ((19, 11), (20, 11), (19, 12)):
        if img[y][x] == GLASS:
            img[y][x] = GLINT
    # Handle: a thick stroke from the rim towards the bottom right corner.
    ax, ay = cx + r_out * 0.62, cy + r_out * 0.62
    bx, by = 30.6, 28.6
    vx, vy = bx - ax, by - ay
    length2 = vx * vx + vy * vy
    for y in range(SIZE):
        for x in range(SIZE):
            px, py = x + 0.5 - ax, y + 0.5 - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / length2))
            ex, ey = px - t * vx, py - t * vy
            if ex * ex + ey * ey <= 1.9 ** 2 and (x + 0.5 - cx) ** 2 + (
                    y + 0.5 - cy) ** 2 > r_out ** 2:
                # Which side of the stroke's axis: upper right is in shadow.
                side = ex * vy - ey * vx
                img[y][x] = HANDLE_DARK if side < -0.5 else HANDLE_LIGHT


def png_bytes(img):
    def chunk(kind, data):
        body = kind + data
        return (struct.pack(">I", len(data)) + body
                + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))

    raw = bytearray()
    for row in img:
        raw.append(0)  # filter: none
        for x in range(0, SIZE, 2):
            raw.append((row[x] << 4) | row[x + 1])
    ihdr = struct.pack(">IIBBBBB", SIZE, SIZE, 4, 3, 0, 0, 0)
    plte = b"".join(struct.pack("BBB", r, g, b) for r, g, b, _ in PALETTE)
    alphas = [a for _, _, _, a in PALETTE]
    while alphas and alphas[-1] == 255:
        alphas.pop()
    trns = bytes(alphas)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", ihdr)
            + chunk(b"PLTE", plte)
            + chunk(b"tRNS", trns)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def main():
    img = blank()
    draw_tree(img)
    draw_glass(img)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "quorvel.png")
    with open(path, "wb") as f:
        f.write(png_bytes(img))
    print("wrote", os.path.relpath(path))
    return 0


if __name__ == "__main__":
    sys.exit(main())
