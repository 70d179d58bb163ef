"""Sheets of equal cells, written as one XPM picture and one spec file."""

import os

from canvas import Img
from palette import COLORS

# Characters for XPM pixels: no quote, backslash or comment characters;
# ' ' stands for a transparent pixel.
PIXEL_CHARS = ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
               "0123456789.,:;-+=&%$#@!~^<>()[]{}|'`_")


class Grid:
    """One grid of a sheet: cells of dx x dy pixels from (x0, y0)."""

    def __init__(self, name, x0, y0, dx, dy):
        self.name, self.x0, self.y0, self.dx, self.dy = name, x0, y0, dx, dy
        self.rows = []          # (row, column, [tags], Img)

    def put(self, row, col, tags, img):
        if isinstance(tags, str):
            tags = [tags]
        assert tags and all(tags), "a cell needs tags"
        assert (img.w, img.h) == (self.dx, self.dy), (tags, img.w, img.h)
        self.rows.append((row, col, list(tags), img))


class Sheet:
    def __init__(self, name, comment):
        self.name = name                # file base name under vizodur/
        self.comment = comment
        self.grids = []

    def grid(self, name, x0, y0, dx, dy):
        g = Grid(name, x0, y0, dx, dy)
        self.grids.append(g)
        return g

    def compose(self):
        w = h = 0
        for g in self.grids:
            for r, c, _, _ in g.rows:
                w = max(w, g.x0 + (c + 1) * g.dx)
                h = max(h, g.y0 + (r + 1) * g.dy)
        img = Img(w, h)
        for g in self.grids:
            for r, c, _, cell in g.rows:
                img.blit(cell, g.x0 + c * g.dx, g.y0 + r * g.dy)
        return img

    def write(self, outdir):
        img = self.compose()
        write_xpm(img, os.path.join(outdir, self.name + ".xpm"), self.name)
        with open(os.path.join(outdir, self.name + ".spec"), "w") as f:
            f.write(spec_text(self))
        return img


def write_xpm(img, path, name):
    used = sorted(img.colors(), key=lambda c: (COLORS[c], c))
    has_none = any(c is None for c in img.px)
    n = len(used) + (1 if has_none else 0)
    cpp = 1 if len(used) <= len(PIXEL_CHARS) else 2
    if cpp == 1:
        codes = {c: PIXEL_CHARS[i] for i, c in enumerate(used)}
        none = " "
    else:
        k = len(PIXEL_CHARS)
        codes = {c: PIXEL_CHARS[i // k] + PIXEL_CHARS[i % k] for i, c in enumerate(used)}
        none = "  "
    lines = ["/* XPM */", "static char *%s[] = {" % name.replace("-", "_"),
             '"%d %d %d %d",' % (img.w, img.h, n, cpp)]
    if has_none:
        lines.append('"%s c None",' % none)
    for c in used:
        lines.append('"%s c %s",' % (codes[c], COLORS[c]))
    for y in range(img.h):
        row = "".join(none if c is None else codes[c] for c in img.px[y * img.w:(y + 1) * img.w])
        lines.append('"%s"%s' % (row, "," if y < img.h - 1 else ""))
    lines.append("};")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def spec_text(sheet):
    out = ["; %s" % line if line else ";" for line in sheet.comment.split("\n")]
    out += ["; Written by data/tools/tilegen; edit the generator, not this file.", "",
            "[spec]", 'options = "+spec2"', "",
            "[info]", 'artists = "Drawn by the qel tile generator"', "",
            "[file]", 'gfx = "vizodur/%s"' % sheet.name, ""]
    for g in sheet.grids:
        out += ["[grid_%s]" % g.name,
                "x_top_left = %d" % g.x0, "y_top_left = %d" % g.y0,
                "dx = %d" % g.dx, "dy = %d" % g.dy, "",
                'tiles = { "row", "column", "tag"']
        for r, c, tags, _ in g.rows:
            out.append("  %d, %d, %s" % (r, c, ", ".join('"%s"' % t for t in tags)))
        out += ["}", ""]
    return "\n".join(out)
