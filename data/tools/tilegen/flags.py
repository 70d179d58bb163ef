"""Nation flags: a cloth on a short pole in the top left corner of a tile.

Each nation has its own pattern and colours; the rest of the tile is
transparent so that a unit or a city stands in front of it.
"""

import math

from common import TILE, tile

X0, Y0, FW, FH = 4, 2, 18, 12          # the cloth


def star(img, cx, cy, r, c):
    pts = []
    for k in range(10):
        rr = r if k % 2 == 0 else r * 0.45
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    img.poly(pts, c)


def emblem(img, kind, c, mx, my):
    """Small charges on the middle of the cloth."""
    if kind == "tower":
        img.rect(mx - 3, my - 2, mx + 2, my + 4, c)
        for x in (mx - 3, mx - 1, mx + 1):
            img.set(round(x), round(my - 3), c)
        img.rect(mx - 1, my + 2, mx, my + 4, None)
    elif kind == "tree":
        img.poly([(mx - 0.5, my - 5), (mx + 4.5, my + 2), (mx - 5.5, my + 2)], c)
        img.rect(mx - 1, my + 2, mx, my + 4, c)
    elif kind == "diamond":
        img.poly([(mx - 0.5, my - 5), (mx + 5, my - 0.5), (mx - 0.5, my + 4.5), (mx - 6, my - 0.5)], c)
    elif kind == "sun":
        img.disc(mx - 0.5, my - 0.5, 2.6, c)
        for k in range(8):
            ang = k * math.pi / 4
            img.line(mx - 0.5 + 3.6 * math.cos(ang), my - 0.5 + 3.6 * math.sin(ang),
                     mx - 0.5 + 5 * math.cos(ang), my - 0.5 + 5 * math.sin(ang), c)
    elif kind == "crescent":
        field = img.get(round(mx), round(my))
        img.disc(mx - 1, my - 0.5, 4.2, c)
        img.disc(mx + 0.8, my - 1.4, 3.6, field)
    elif kind == "stars2":
        star(img, mx - 4, my - 0.5, 3.4, c)
        star(img, mx + 3.5, my - 0.5, 3.4, c)
    elif kind == "mountain":
        img.poly([(mx - 7, my + 4.5), (mx - 1, my - 4), (mx + 2, my), (mx + 3.5, my - 2), (mx + 7, my + 4.5)], c)
    elif kind == "crown":
        img.poly([(mx - 5, my + 3), (mx - 5, my - 3), (mx - 2.5, my), (mx - 0.5, my - 4), (mx + 1.5, my),
                  (mx + 4, my - 3), (mx + 4, my + 3)], c)
    elif kind == "fish":
        img.ellipse(mx, my - 0.5, 4.5, 2.2, c)
        img.poly([(mx - 4, my - 0.5), (mx - 7, my - 3.5), (mx - 7, my + 2.5)], c)
    elif kind == "anchor":
        img.rect(mx - 1, my - 4, mx, my + 3, c)
        img.rect(mx - 3, my - 3, mx + 2, my - 3, c)
        img.line(mx - 4, my + 1, mx - 1, my + 4, c)
        img.line(mx + 3, my + 1, mx, my + 4, c)
        img.set(round(mx - 1), round(my - 5), c)
        img.set(round(mx), round(my - 5), c)
    elif kind == "key":
        img.ring(mx - 3.5, my - 0.5, 1.2, 2.6, c)
        img.rect(mx - 1, my - 1, mx + 5, my, c)
        img.rect(mx + 3, my + 1, mx + 3, my + 2, c)
        img.rect(mx + 5, my + 1, mx + 5, my + 3, c)
    elif kind == "disc":
        img.disc(mx - 0.5, my - 0.5, 2.8, c)
    elif kind == "star":
        star(img, mx - 0.5, my - 0.3, 3.6, c)
    elif kind == "bones":
        img.line(mx - 6, my - 3, mx + 5, my + 4, c, 2)
        img.line(mx - 6, my + 4, mx + 5, my - 3, c, 2)
    elif kind == "skull":
        img.disc(mx - 0.5, my - 2, 2.6, c)
        img.rect(mx - 2, my, mx + 1, my + 1, c)
        img.set(round(mx - 1.5), round(my - 2), None)
        img.set(round(mx + 0.5), round(my - 2), None)
    else:
        raise KeyError(kind)


def cloth(pattern, cols, charge=None):
    """Paints the cloth into a tile: a field pattern and perhaps a charge."""
    img = tile()
    a = cols[0]
    b = cols[1] if len(cols) > 1 else a
    c = cols[2] if len(cols) > 2 else b
    x1, y1 = X0 + FW - 1, Y0 + FH - 1
    img.rect(X0, Y0, x1, y1, a)
    mx, my = X0 + FW / 2, Y0 + FH / 2
    if pattern == "plain":
        pass
    elif pattern == "cross":
        img.rect(X0, Y0 + 5, x1, Y0 + 6, b)
        img.rect(X0 + 5, Y0, X0 + 6, y1, b)
    elif pattern == "saltire":
        img.line(X0, Y0, x1, y1, b, 2)
        img.line(X0, y1, x1, Y0, b, 2)
    elif pattern == "diag":
        img.poly([(x1 + 1, Y0), (x1 + 1, y1 + 1), (X0, y1 + 1)], b)
    elif pattern == "border":
        img.frame(X0, Y0, x1, y1, b)
        img.frame(X0 + 1, Y0 + 1, x1 - 1, y1 - 1, b)
    elif pattern == "quarter":
        img.rect(X0 + FW // 2, Y0, x1, Y0 + FH // 2 - 1, b)
        img.rect(X0, Y0 + FH // 2, X0 + FW // 2 - 1, y1, b)
    elif pattern == "stripes":
        for k, y in enumerate(range(Y0, y1 + 1, 2)):
            if k % 2:
                img.rect(X0, y, x1, y + 1, b)
    elif pattern == "pale":
        img.rect(X0 + 6, Y0, X0 + 11, y1, b)
    elif pattern == "fess":
        img.rect(X0, Y0 + 4, x1, Y0 + 7, b)
    elif pattern == "chevron":
        img.poly([(X0, Y0), (X0 + 9, my), (X0, y1 + 1), (X0, y1 - 2), (X0 + 5, my), (X0, Y0 + 3)], b)
    elif pattern == "wave":
        for x in range(X0, x1 + 1):
            y = my + 1.6 * math.sin((x - X0) / FW * 2 * math.pi * 1.5)
            img.rect(x, round(y), x, y1, b)
            img.set(x, round(y), c)
    else:
        raise KeyError(pattern)
    if charge:
        kind, color = charge
        cx = mx + (2 if pattern == "chevron" else 0)
        emblem(img, kind, color, cx, my)
    return img


def flag(pattern, cols, charge=None):
    img = cloth(pattern, cols, charge)
    # a wave in the cloth: shift the fly end down one pixel
    x1, y1 = X0 + FW - 1, Y0 + FH - 1
    moved = img.copy()
    for y in range(Y0, y1 + 2):
        for x in range(X0 + 11, x1 + 1):
            moved.set(x, y, img.get(x, y - 1) if y > Y0 else None)
    img = moved
    for x in range(X0 + 11, x1 + 1):
        img.set(x, Y0, None)
    img.outline("ink")
    # the pole with a knob
    img.rect(2, 1, 3, 24, "pole")
    img.rect(1, 0, 4, 1, "yel1")
    img.set(1, 24, "ink")
    img.set(4, 24, "ink")
    img.rect(2, 25, 3, 25, "ink")
    return img


# nation: field pattern, its colours, and a charge (emblem, colour) or None
FLAGS = [
    ("arvessian", "plain", ["fblue"], ("tower", "fwhite")),
    ("brennish", "plain", ["fyellow"], ("tree", "fgreen")),
    ("calvessan", "plain", ["fred"], ("diamond", "fwhite")),
    ("dravik", "saltire", ["fblack", "forange"], None),
    ("elasian", "plain", ["fsky"], ("crown", "fwhite")),
    ("fenwaller", "wave", ["fgreen", "fblue", "fwhite"], None),
    ("gharazi", "plain", ["forange"], ("crescent", "fwhite")),
    ("helvane", "cross", ["fteal", "fwhite"], None),
    ("istrani", "plain", ["fmaroon"], ("stars2", "fyellow")),
    ("jorvene", "quarter", ["fblue", "fyellow"], None),
    ("kestrian", "plain", ["fwhite"], ("mountain", "fblue")),
    ("lumaran", "plain", ["fpurple"], ("sun", "fyellow")),
    ("morvathi", "diag", ["fmaroon", "fyellow"], None),
    ("nokkari", "stripes", ["fblack", "fwhite"], None),
    ("orsolan", "chevron", ["fgreen", "forange"], None),
    ("pelenori", "plain", ["fsky"], ("fish", "fred")),
    ("quenari", "plain", ["fwhite"], ("anchor", "fred")),
    ("ruvani", "border", ["fyellow", "fred"], None),
    ("sothric", "quarter", ["fblack", "fred"], None),
    ("tavrossi", "plain", ["fgreen"], ("tower", "fyellow")),
    ("ulmeric", "plain", ["fblue"], ("key", "fyellow")),
    ("vessarine", "stripes", ["fsky", "fwhite"], None),
    ("wendari", "pale", ["fred", "fyellow"], ("disc", "fred")),
    ("xandric", "chevron", ["fpurple", "fwhite"], None),
    ("yssari", "plain", ["fyellow"], ("crescent", "fblue")),
    ("zephrani", "plain", ["fred"], ("crown", "fyellow")),
    ("amberlander", "fess", ["forange", "fblack"], None),
    ("corallian", "wave", ["forange", "fsky", "fwhite"], None),
    ("thornholter", "saltire", ["fgreen", "fred"], None),
    ("marisker", "plain", ["fblue"], ("anchor", "fyellow")),
    ("tumbrelli", "plain", ["fwhite"], ("key", "fblack")),
    ("ondoran", "plain", ["fteal"], ("fish", "fyellow")),
    ("piyari", "quarter", ["fteal", "fwhite"], None),
    ("ketunese", "fess", ["fwhite", "fteal"], ("star", "fyellow")),
    ("barbarian", "plain", ["fblack"], ("skull", "fwhite")),
    ("generic", "border", ["fwhite", "grey2"], None),
]


def add_to(sheet):
    g = sheet.grid("flags", 0, 0, TILE, TILE)
    for k, (name, pattern, cols, charge) in enumerate(FLAGS):
        g.put(k // 9, k % 9, "f." + name, flag(pattern, cols, charge))
    return g
