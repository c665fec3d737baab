#!/usr/bin/env python3
"""Draw Quorvel's icons next to this script: quorvel.png and its scalable
twin, org.quorvel.Quorvel.svg.

quorvel.png is a 32 x 32 picture in 16 colours: a small outline tree (a root node and its
children, joined by connector lines, each with a line of "text") and a
magnifying glass over the lower right, whose lens shows one line of text
highlighted as a search match.

The PNG is written by hand (zlib + struct): colour type 3 (palette), bit depth
4, a 16-entry palette and a tRNS chunk, so entry 0 is fully transparent and the
glass is slightly see-through.

The SVG draws the same picture on the same 32 x 32 grid with smooth shapes,
for the sizes a desktop shows beyond 32 x 32 (the build renders the fixed
sizes from it). Standard library only. Run from the repository root:

    python3 app/resources/make_icon.py [FOLDER]

FOLDER, when given, receives the files in place of this script's folder.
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


def colour(index):
    r, g, b, a = PALETTE[index]
    if a == 255:
        return 'fill="#%02x%02x%02x"' % (r, g, b)
    return 'fill="#%02x%02x%02x" fill-opacity="%.2f"' % (r, g, b, a / 255)


def svg_rect(x0, y0, x1, y1, c, radius=0.0):
    """The pixels x0..x1, y0..y1 (inclusive) of the grid as one rectangle."""
    return ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" %s/>'
            % (x0, y0, x1 - x0 + 1, y1 - y0 + 1, radius, colour(c)))


def svg_node(x, y):
    return [svg_rect(x, y, x + 4, y + 4, OUTLINE, 1.2),
            svg_rect(x + 0.8, y + 0.8, x + 3.2, y + 3.2, NODE, 0.7),
            '<circle cx="%g" cy="%g" r="0.9" %s/>' % (x + 2, y + 2, colour(NODE_HI))]


def svg_text_bar(x0, x1, y, c=BAR):
    return svg_rect(x0, y, x1, y + 1, c, 1)


def svg_lens_band(cx, cy, r, y0, y1, c):
    """The part of the circle at (cx, cy) of radius r between the rows y0 and
    y1, as a path (SVG Tiny, which icon renderers read, has no clipping)."""
    dx0 = (r * r - (y0 - cy) ** 2) ** 0.5
    dx1 = (r * r - (y1 - cy) ** 2) ** 0.5
    return ('<path d="M %.3f %g L %.3f %g A %g %g 0 0 1 %.3f %g L %.3f %g A %g %g 0 0 1 %.3f %g Z" %s/>'
            % (cx - dx0, y0, cx + dx0, y0, r, r, cx + dx1, y1, cx - dx1, y1, r, r, cx - dx0, y0, colour(c)))


def svg_text():
    r0, r1, r2, r3, r4 = ROWS
    cx, cy, r_out, r_in = LENS
    tree = []
    # The connectors first, so that the nodes cover their ends.
    tree.append(svg_rect(3, r0 + 4, 3, r4 + 2, LINE))
    for row, x in ((r1, 4), (r3, 4), (r4, 4)):
        tree.append(svg_rect(x, row + 2, x + 2, row + 2, LINE))
    tree.append(svg_rect(8, r1 + 4, 8, r2 + 2, LINE))
    tree.append(svg_rect(9, r2 + 2, 11, r2 + 2, LINE))
    bars = [(8, 23, r0 + 1), (13, 27, r1 + 1), (19, 25, r2 + 1), (13, 24, r3 + 1), (13, 21, r4 + 1)]
    for x0, x1, y in bars:
        tree.append(svg_text_bar(x0, x1, y))
    for x, y in ((1, r0), (6, r1), (11, r2), (6, r3), (6, r4)):
        tree.extend(svg_node(x, y))

    top = ROWS[MATCH_ROW]
    lens = [
        '<circle cx="%g" cy="%g" r="%g" %s/>' % (cx, cy, r_in, colour(GLASS)),
        svg_lens_band(cx, cy, r_in, top, top + 5, MATCH),
        svg_text_bar(19, 25, r2 + 1, MATCH_TEXT),
        '<ellipse cx="%g" cy="%g" rx="1.3" ry="0.9" transform="rotate(-40 %g %g)" %s/>'
        % (cx - 2.6, cy - 3.0, cx - 2.6, cy - 3.0, colour(GLINT)),
        '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="url(#rim)" stroke-width="%g"/>'
        % (cx, cy, (r_out + r_in) / 2, r_out - r_in),
    ]
    ax, ay = cx + r_out * 0.70, cy + r_out * 0.70
    bx, by = 30.0, 28.0
    handle = ['<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g" stroke-linecap="round"/>'
              % (ax, ay, bx, by, hex_of(c), w) for c, w in ((HANDLE_DARK, 3.8), (HANDLE_LIGHT, 2.2))]

    defs = [
        '<defs>',
        '<linearGradient id="rim" x1="0" y1="0" x2="1" y2="1">',
        '<stop offset="0" stop-color="%s"/>' % hex_of(RIM_LIGHT),
        '<stop offset="0.5" stop-color="%s"/>' % hex_of(RIM_MID),
        '<stop offset="1" stop-color="%s"/>' % hex_of(RIM_DARK),
        '</linearGradient>',
        '</defs>',
    ]
    body = defs + tree + lens + handle
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32">\n'
            '<title>Quorvel</title>\n'
            + "\n".join(body) + "\n</svg>\n")


def hex_of(index):
    r, g, b, _ = PALETTE[index]
    return "#%02x%02x%02x" % (r, g, b)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    img = blank()
    draw_tree(img)
    draw_glass(img)
    outputs = (("quorvel.png", png_bytes(img)),
               ("org.quorvel.Quorvel.svg", svg_text().encode("utf-8")))
    for name, data in outputs:
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote", os.path.relpath(path))
    return 0


if __name__ == "__main__":
    sys.exit(main())
