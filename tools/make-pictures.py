#!/usr/bin/env python3
"""Draws the program's 16 x 16 pictures and writes them where the program takes them from.

    tools/make-pictures.py [--preview FILE]

Writes, from the drawings below (one source for both):
  ui/BuiltinPictures.inc    PNG bytes of every picture built into the program
  images/*.png              the pictures that tools read from files at run time
and, with --preview, one enlarged sheet of all pictures for the README.

Only the Python standard library is used. Each picture is drawn with 8 x 8 samples per pixel, so its
edges are smooth, and "greyed" pictures are derived from their normal picture.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 16
SAMPLES = 8
TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Pictures read from images/ at run time; every picture is also built in.
RUNTIME_FILES = ["view_bottom", "view_remove", "ontop", "ontop_greyed"]


# ---------------------------------------------------------------- shapes: functions (x, y) -> inside?

def rect(x0, y0, x1, y1, radius=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        if radius <= 0:
            return True
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def line(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1e-9
    half2 = (width / 2) ** 2

    def inside(x, y):
        t = min(1.0, max(0.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= half2
    return inside


def polyline(points, width):
    return union(*[line(*a, *b, width) for a, b in zip(points, points[1:])])


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def outline_of(points, width):
    return polyline(points + points[:1], width)


def gear(cx, cy, outer, inner, hole, teeth):
    def inside(x, y):
        dx, dy = x - cx, y - cy
        r = math.hypot(dx, dy)
        if r < hole:
            return False
        phase = (math.atan2(dy, dx) / (2 * math.pi) * teeth) % 1.0
        return r <= (outer if 0.2 < phase < 0.7 else inner)
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, *holes):
    return lambda x, y: shape(x, y) and not any(h(x, y) for h in holes)


# ---------------------------------------------------------------- paint: colours and gradients

def rgb(hexcode, alpha=255):
    hexcode = hexcode.lstrip("#")
    return tuple(int(hexcode[i:i + 2], 16) for i in (0, 2, 4)) + (alpha,)


def vertical(top, bottom, y0=0.0, y1=16.0):
    a, b = rgb(top), rgb(bottom)

    def paint(x, y):
        t = min(1.0, max(0.0, (y - y0) / (y1 - y0)))
        return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(4))
    return paint


def solid(hexcode, alpha=255):
    colour = rgb(hexcode, alpha)
    return lambda x, y: colour


def draw(layers):
    """Renders (shape, paint) layers, back to front, into rows of straight RGBA pixels."""
    image = []
    step = 1.0 / SAMPLES
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]   # premultiplied sum over the samples
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x, y = px + (sx + 0.5) * step, py + (sy + 0.5) * step
                    r = g = b = a = 0.0
                    for shape, paint in layers:
                        if shape(x, y):
                            cr, cg, cb, ca = paint(x, y)
                            ca /= 255.0
                            r = cr * ca + r * (1 - ca)
                            g = cg * ca + g * (1 - ca)
                            b = cb * ca + b * (1 - ca)
                            a = ca + a * (1 - ca)
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(acc[i] / n / alpha) for i in range(3)) + (round(alpha * 255),))
        image.append(row)
    return image


def greyed(image):
    """The disabled look: grey, lighter, less contrast, partly transparent."""
    out = []
    for row in image:
        out_row = []
        for r, g, b, a in row:
            luma = 0.299 * r + 0.587 * g + 0.114 * b
            grey = round(110 + luma * 0.45)
            out_row.append((grey, grey, grey, round(a * 0.75)))
        out.append(out_row)
    return out


# ---------------------------------------------------------------- the pictures

def rotated(layers, degrees, cx=8.0, cy=8.0):
    """The layers turned about (cx, cy); positive degrees turn them anticlockwise on screen."""
    a = math.radians(degrees)
    cos_a, sin_a = math.cos(a), math.sin(a)

    def back(fn):
        return lambda x, y: fn(cx + (x - cx) * cos_a - (y - cy) * sin_a, cy + (x - cx) * sin_a + (y - cy) * cos_a)
    return [(back(shape), back(paint)) for shape, paint in layers]


def plug_and_socket(plug_x, plug_length, socket_x, light, dark, edge):
    """A plug (left) and a socket (right) on a cable, drawn lying down; the callers stand it on its corner,
    where the square leaves room for bodies 8 to 9 pixels wide between 1 and 15 along the cable."""
    body = vertical(light, dark, 4, 12)
    metal = vertical("#f2f2f2", "#9a9a9a", 5, 11)
    cable = solid("#3d3d3d")
    plug_end = plug_x + plug_length
    plug = rect(plug_x, 4.0, plug_end, 12.0, 1.5)
    socket = rect(socket_x, 3.6, socket_x + 4.2, 12.4, 1.5)
    prongs = union(rect(plug_end, 5.6, plug_end + 2.6, 6.6), rect(plug_end, 9.4, plug_end + 2.6, 10.4))
    prong_edges = union(rect(plug_end, 5.0, plug_end + 3.1, 7.2), rect(plug_end, 8.8, plug_end + 3.1, 11.0))
    return [
        (line(-8, 8, plug_x + 1, 8, 2.6), cable),
        (line(socket_x + 3, 8, 24, 8, 2.6), cable),
        (prong_edges, solid("#4a4a4a")),
        (prongs, metal),
        (plug, solid(edge)),
        (rect(plug_x + 0.9, 4.9, plug_end - 0.9, 11.1, 0.9), body),
        (socket, solid(edge)),
        (rect(socket_x + 0.9, 4.5, socket_x + 3.3, 11.5, 0.9), body),
        (rect(plug_x + 1.4, 5.4, plug_end - 1.4, 6.3, 0.4), solid("#ffffff", 150)),
    ]


def connect():
    return draw(rotated(plug_and_socket(1.0, 5.6, 9.6, "#7be07b", "#2c8c2c", "#1b5e20"), 45))


def disconnect():
    layers = plug_and_socket(0.8, 4.6, 10.8, "#ff8a80", "#c62828", "#7f1d1d")
    layers.append((polyline([(10.0, 4.2), (9.0, 7.2), (10.4, 8.4), (9.5, 12.0)], 1.3), solid("#f5b800")))
    return draw(rotated(layers, 45))


def configure():
    metal = vertical("#c5d3e0", "#5b7389", 1, 15)
    return draw([
        (gear(8, 8, 7.6, 5.6, 2.0, 8), solid("#2f4354")),
        (gear(8, 8, 6.7, 4.8, 2.8, 8), metal),
        (minus(circle(8, 8, 4.1), circle(8, 8, 2.8)), solid("#8aa0b4")),
    ])


def fonts():
    ink = vertical("#3a5bd9", "#1a2a7a", 1, 15)
    return draw([
        (polyline([(1.8, 14.6), (8, 1.4), (14.2, 14.6)], 2.6), ink),
        (line(4.7, 10.2, 11.3, 10.2, 1.9), ink),
        (line(0.5, 14.9, 4.0, 14.9, 1.2), ink),
        (line(12.0, 14.9, 15.5, 14.9, 1.2), ink),
    ])


def window_frame(bottom_fill):
    return [
        (rect(0.5, 1.5, 15.5, 14.5, 1.6), solid("#34495e")),
        (rect(1.4, 2.4, 14.6, 13.6, 0.8), solid("#f7f9fb")),
        (rect(1.4, 2.4, 14.6, 4.6, 0.8), vertical("#6fb1f2", "#2f7fd0", 2.4, 4.6)),
        (rect(1.4, 8.6, 14.6, 13.6, 0.8), bottom_fill),
        (rect(1.4, 8.2, 14.6, 9.0), solid("#34495e")),
        (union(rect(2.7, 5.6, 11, 6.3), rect(2.7, 7.0, 8.5, 7.6)), solid("#aeb9c4")),
    ]


def view_bottom():
    return draw(window_frame(vertical("#b7d6f7", "#7fb2ea", 9, 14)) + [
        (union(rect(2.7, 10.2, 10, 10.9), rect(2.7, 11.8, 7.5, 12.4)), solid("#3f6fa8")),
    ])


def view_remove():
    badge = circle(11.6, 11.6, 4.1)
    return draw(window_frame(vertical("#dde3ea", "#c2ccd6", 9, 14)) + [
        (circle(11.6, 11.6, 4.6), solid("#ffffff")),
        (badge, vertical("#ff6f61", "#c0392b", 7.5, 15.7)),
        (line(9.6, 11.6, 13.6, 11.6, 1.6), solid("#ffffff")),
    ])


def xconsole():
    return draw([
        (rect(0.5, 1.0, 15.5, 12.2, 1.6), vertical("#6b6b6b", "#333333", 1, 12)),
        (rect(1.8, 2.3, 14.2, 10.9, 0.6), vertical("#1f2b1f", "#060906", 2, 11)),
        (polyline([(3.6, 4.4), (5.8, 6.4), (3.6, 8.4)], 1.2), solid("#45f07a")),
        (line(7.2, 8.6, 10.4, 8.6, 1.2), solid("#45f07a")),
        (polygon([(6.2, 12.2), (9.8, 12.2), (10.6, 14.2), (5.4, 14.2)]), solid("#555555")),
        (rect(3.5, 14.0, 12.5, 15.5, 0.7), vertical("#8a8a8a", "#4a4a4a", 14, 15.5)),
    ])


def editclear():
    d = (1 / math.sqrt(2), -1 / math.sqrt(2))   # along the eraser
    n = (1 / math.sqrt(2), 1 / math.sqrt(2))    # across it
    cx, cy, length, width = 8.0, 7.6, 13.0, 6.4

    def corners(t0, t1, w):
        pts = []
        for t, s in ((t0, -1), (t1, -1), (t1, 1), (t0, 1)):
            pts.append((cx + d[0] * t + n[0] * s * w / 2, cy + d[1] * t + n[1] * s * w / 2))
        return pts
    whole = corners(-length / 2, length / 2, width)
    return draw([
        (line(8.5, 15.0, 15.0, 15.0, 1.0), solid("#b0b0b0")),
        (union(polygon(whole), outline_of(whole, 1.2)), solid("#6d2f3c")),
        (polygon(corners(-length / 2 + 0.6, -0.5, width - 1.2)), vertical("#ffb3c1", "#e06b84", 4, 15)),
        (polygon(corners(-0.5, length / 2 - 0.6, width - 1.2)), vertical("#8fb6ff", "#3a6fd8", 1, 12)),
        (line(*corners(-0.5, 0.2, width)[0], *corners(-0.5, 0.2, width)[3], 0.9), solid("#6d2f3c")),
    ])


def filter_funnel():
    funnel = [(1.0, 1.8), (15.0, 1.8), (9.6, 8.4), (9.6, 14.6), (6.4, 12.8), (6.4, 8.4)]
    return draw([
        (union(polygon(funnel), outline_of(funnel, 1.3)), solid("#1b4f72")),
        (polygon([(2.6, 2.6), (13.4, 2.6), (8.9, 8.0), (8.9, 13.4), (7.1, 12.4), (7.1, 8.0)]),
         vertical("#7cc4f0", "#2471a3", 2, 14)),
        (rect(2.8, 2.5, 13.2, 3.5, 0.5), solid("#d6efff")),
    ])


def ontop():
    red = vertical("#ff7b6b", "#b0281a", 0.5, 10)
    edge = solid("#6e1a12")
    return draw([
        (line(8, 9.5, 8, 15.6, 1.5), solid("#5c5c5c")),
        (line(8, 9.5, 8, 15.2, 0.7), solid("#d0d0d0")),
        (union(rect(4.6, 0.6, 11.4, 3.6, 1.2), rect(5.9, 3.0, 10.1, 8.0), rect(3.0, 7.2, 13.0, 10.0, 1.2)), edge),
        (union(rect(5.4, 1.3, 10.6, 2.9, 0.8), rect(6.7, 2.9, 9.3, 7.6), rect(3.8, 7.9, 12.2, 9.3, 0.7)), red),
        (rect(7.1, 3.2, 7.8, 7.2), solid("#ffb3a8")),
    ])


PICTURES = {
    "connect": connect,
    "disconnect": disconnect,
    "configure": configure,
    "fonts": fonts,
    "view_bottom": view_bottom,
    "view_remove": view_remove,
    "xconsole": xconsole,
    "editclear": editclear,
    "filter": filter_funnel,
    "ontop": ontop,
}
GREYED = ["connect", "disconnect", "ontop"]


# ---------------------------------------------------------------- output

def png_bytes(image):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    height, width = len(image), len(image[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in image)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def all_pictures():
    pictures = {}
    for name, make in PICTURES.items():
        pictures[name] = make()
        if name in GREYED:
            pictures[name + "_greyed"] = greyed(pictures[name])
    return pictures


def write_include(pictures, path):
    lines = ["// Written by tools/make-pictures.py from its drawings; run it again instead of editing.", ""]
    for name in sorted(pictures):
        data = png_bytes(pictures[name])
        lines.append("static const unsigned char k_%s_png[] = {" % name)
        for i in range(0, len(data), 16):
            lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
        lines.append("};")
        lines.append("")
    lines.append("static const BuiltinPictureData k_builtinPictures[] = {")
    for name in sorted(pictures):
        lines.append('    {"images/%s.png", k_%s_png, sizeof k_%s_png},' % (name, name, name))
    lines.append("};")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def write_preview(pictures, path, scale=6, gap=8):
    names = sorted(pictures)
    cell = SIZE * scale + gap
    width, height = len(names) * cell + gap, cell + gap
    background = (0xEE, 0xEE, 0xEE)
    rows = []
    for y in range(height):
        row = [background] * width
        oy = (y - gap) // scale
        if 0 <= y - gap < SIZE * scale:
            for i, name in enumerate(names):
                for x in range(SIZE * scale):
                    r, g, b, a = pictures[name][oy][x // scale]
                    row[gap + i * cell + x] = tuple(round(c * a / 255 + bg * (1 - a / 255))
                                                    for c, bg in zip((r, g, b), background))
        rows.append([px + (255,) for px in row])
    with open(path, "wb") as out:
        out.write(png_bytes(rows))


def main(argv):
    pictures = all_pictures()
    write_include(pictures, os.path.join(TOP, "ui", "BuiltinPictures.inc"))
    os.makedirs(os.path.join(TOP, "images"), exist_ok=True)
    for name in RUNTIME_FILES:
        with open(os.path.join(TOP, "images", name + ".png"), "wb") as out:
            out.write(png_bytes(pictures[name]))
    if len(argv) == 3 and argv[1] == "--preview":
        write_preview(pictures, argv[2])
    elif len(argv) != 1:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
