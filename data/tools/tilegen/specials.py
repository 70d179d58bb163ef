"""Terrain specials: one emblem each, in the middle of a tile."""

import math

from common import TILE, tile


def finish(img, outline="ink"):
    img.outline(outline)
    return img


def quadruped(img, x, y, body, dark, light, length=14, height=7, legs=4, head="plain",
              hump=False, antlers=None, tail=True, face=1):
    """A side view of an animal standing with its feet on row y, head towards face (1 right)."""
    bx0, bx1 = x - length / 2, x + length / 2
    top = y - legs - height
    img.ellipse(x, top + height / 2, length / 2, height / 2, body)
    if hump:
        img.ellipse(x + face * length * 0.22, top + 1, length * 0.28, height * 0.55, dark)
    img.ellipse(x - face * 1, top + height * 0.35, length * 0.3, height * 0.22, light)
    for lx in (bx0 + 2, bx0 + 4, bx1 - 4, bx1 - 2):
        img.rect(lx, top + height - 1, lx, y, dark)
    hx = x + face * (length / 2 + 1.5)
    hy = top + (0.5 if head != "low" else height * 0.6)
    img.line(x + face * length * 0.3, top + height * 0.45, hx, hy + 1, body, 3)
    img.ellipse(hx + face * 1.5, hy + 1.5, 2.4, 1.8, dark if head == "dark" else body)
    img.set(round(hx + face * 1.5), round(hy + 1), "ink")
    if tail:
        img.line(x - face * length / 2, top + 1, x - face * (length / 2 + 1.5), top + height * 0.6, dark)
    if antlers:
        c = antlers
        ax = hx + face * 0.5
        img.line(ax, hy, ax - face * 1, hy - 5, c)
        img.line(ax - face * 1, hy - 3, ax - face * 3.5, hy - 5, c)
        img.line(ax - face * 1, hy - 5, ax + face * 1.5, hy - 7, c)
        img.line(ax + face * 1, hy, ax + face * 3, hy - 4, c)


def walrus_rookery():
    img = tile()
    for cx, cy, f in ((16, 27, 1), (29, 31, -1)):
        img.ellipse(cx, cy, 8, 4.5, "fur2")
        img.ellipse(cx - 1, cy - 1.5, 5, 2, "fur3")
        img.ellipse(cx + f * 7, cy - 2, 3.5, 3, "fur2")
        img.set(cx + f * 8, cy - 3, "ink")
        img.line(cx + f * 7, cy, cx + f * 7, cy + 4, "cream")
        img.line(cx + f * 8.5, cy, cx + f * 8.5, cy + 4, "cream")
    return finish(img)


def frozen_ore():
    img = tile()
    for x0, h, w in ((14, 13, 5), (20, 19, 6), (27, 15, 5), (31, 9, 4)):
        base = 34
        img.poly([(x0, base), (x0 + w / 2, base - h), (x0 + w, base)], "crystal1")
        img.poly([(x0 + w / 2, base - h), (x0 + w, base), (x0 + w / 2, base)], "crystal0")
        img.line(x0 + w / 2 - 1, base - h + 3, x0 + 1, base - 2, "crystal2")
    img.rect(12, 34, 37, 35, "ice1")
    return finish(img)


def palm_tree(img, x, y, h):
    img.line(x, y, x + 2, y - h, "trunk", 2)
    for a in (-2.9, -2.3, -1.6, -0.9, -0.3):
        img.line(x + 2, y - h, x + 2 + 7 * math.cos(a), y - h + 2 + 4 * math.sin(a) + 3, "jun3", 2)
    img.line(x + 2, y - h, x - 4, y - h - 3, "jun4")
    for dx in (0, 2, 1):
        img.set(x + 1 + dx, y - h + 2, "fur1")


def date_palms():
    img = tile()
    img.ellipse(24, 34, 10, 3, "shal1")
    img.ellipse(22, 33.5, 5, 1, "shal2")
    palm_tree(img, 15, 33, 15)
    palm_tree(img, 27, 32, 12)
    return finish(img)


def salt_flats():
    img = tile()
    for cx, cy, r in ((16, 20, 6), (28, 19, 5), (22, 29, 7), (33, 29, 4)):
        pts = [(cx + r * math.cos(a), cy + r * 0.6 * math.sin(a)) for a in [k * math.pi / 3 for k in range(6)]]
        img.poly(pts, "white")
        img.line(cx - r * 0.5, cy, cx + r * 0.3, cy + r * 0.3, "ice1")
    return finish(img, "sand0")


def deer_run():
    img = tile()
    quadruped(img, 22, 34, "fur2", "fur1", "fur3", length=14, height=7, legs=7,
              antlers="fur0", tail=True)
    return finish(img)


def resin_trees():
    img = tile()
    img.rect(20, 14, 24, 36, "trunk")
    img.rect(21, 14, 21, 36, "fur2")
    img.poly([(22, 6), (31, 18), (13, 18)], "for3")
    img.poly([(22, 6), (22, 18), (13, 18)], "for4")
    for x, y in ((23, 23), (21, 28), (24, 31)):
        img.ellipse(x, y, 1.4, 2.0, "amber2")
        img.set(x, y + 1, "amber1")
    img.rect(26, 30, 30, 35, "grey2")
    img.rect(26, 30, 30, 30, "amber1")
    return finish(img)


def clover_meadow():
    img = tile()
    for ang in (0, 90, 180, 270):
        a = math.radians(ang + 45)
        cx, cy = 22 + 4.2 * math.cos(a), 20 + 4.2 * math.sin(a)
        img.disc(cx, cy, 3.6, "grass3")
        img.disc(cx - 0.6, cy - 0.6, 1.6, "grass4")
    img.line(22, 21, 25, 32, "grass1", 2)
    for x, y in ((12, 30), (33, 28), (30, 35)):
        img.disc(x, y, 1.6, "white")
        img.set(x, y, "yel2")
    return finish(img, "grass0")


def wheat_stalk(img, x, y, h, lean):
    img.line(x, y, x + lean, y - h, "field0")
    for k in range(5):
        ex, ey = x + lean * (1 - k * 0.08), y - h + k * 2
        img.set(round(ex - 1), round(ey), "field2")
        img.set(round(ex + 1), round(ey), "field1")
    img.set(round(x + lean), round(y - h - 1), "field2")


def wild_grain():
    img = tile()
    for x, h, l in ((16, 18, -3), (19, 21, -1), (22, 23, 0), (25, 21, 1.5), (28, 18, 3)):
        wheat_stalk(img, x + 0.5, 35, h, l)
    img.rect(17, 28, 27, 29, "amber1")
    return finish(img, "fur1")


def copper_lode():
    img = tile()
    for cx, cy, r in ((17, 29, 5), (27, 30, 6), (22, 22, 5)):
        img.poly([(cx - r, cy + 2), (cx - r * 0.6, cy - r * 0.8), (cx + r * 0.4, cy - r), (cx + r, cy - r * 0.1),
                  (cx + r * 0.7, cy + r * 0.6)], "copper1")
        img.poly([(cx + r * 0.4, cy - r), (cx + r, cy - r * 0.1), (cx + r * 0.7, cy + r * 0.6), (cx, cy)], "copper0")
        img.line(cx - r * 0.5, cy - r * 0.4, cx, cy - r * 0.8, "copper2")
    return finish(img)


def hill_vineyard():
    img = tile()
    img.line(12, 14, 33, 14, "trunk", 2)
    img.line(22, 14, 22, 18, "trunk")
    img.poly([(23, 13), (29, 9), (31, 15), (27, 17)], "grass2")
    img.line(24, 13, 29, 11, "grass4")
    for row, n in enumerate((5, 4, 3, 2, 1)):
        for k in range(n):
            x = 22 - (n - 1) * 1.6 + k * 3.2
            y = 19 + row * 2.8
            img.disc(x, y, 1.8, "grape1")
            img.set(round(x - 1), round(y - 1), "grape2")
    return finish(img, "grape0")


def spice_orchard():
    img = tile()
    img.ellipse(22, 22, 10, 8, "jun3")
    img.ellipse(20, 19, 6, 4, "jun4")
    img.rect(21, 29, 23, 36, "trunk")
    for x, y in ((16, 21), (25, 18), (28, 24), (20, 26), (23, 22)):
        img.poly([(x, y), (x + 2, y), (x + 1.5, y + 4), (x + 0.5, y + 5)], "red1")
        img.set(x, y, "red3")
        img.set(x + 1, y - 1, "grass1")
    return finish(img, "jun0")


def fruit_canopy():
    img = tile()
    img.line(22, 8, 22, 14, "trunk", 2)
    for k in range(6):
        a = -0.6 + k * 0.24
        bx, by = 22 + (k - 2.5) * 3, 16 + abs(k - 2.5) * 1.5
        img.poly([(bx - 1, by), (bx + 1.5, by), (bx + 2.5 + math.sin(a) * 3, by + 12), (bx + 0.5, by + 13)], "yel1")
        img.line(bx, by + 1, bx + 1 + math.sin(a) * 2, by + 11, "yel3")
    img.rect(21, 14, 23, 16, "grass1")
    return finish(img, "fur1")


def silver_vein():
    img = tile()
    img.poly([(11, 34), (15, 20), (24, 13), (33, 19), (35, 34)], "mtn1")
    img.poly([(24, 13), (33, 19), (35, 34), (25, 34)], "mtn0")
    for (x0, y0, x1, y1) in ((15, 27, 22, 21), (22, 21, 27, 25), (27, 25, 32, 20)):
        img.line(x0, y0, x1, y1, "grey5", 2)
    for x, y in ((22, 21), (27, 25), (16, 26)):
        img.set(x, y - 2, "white")
        img.set(x - 1, y - 1, "white")
        img.set(x + 1, y - 1, "white")
        img.set(x, y - 1, "white")
    return finish(img)


def iron_seam():
    img = tile()
    for cx, cy, r in ((16, 30, 6), (27, 29, 7), (22, 21, 5)):
        img.poly([(cx - r, cy + 3), (cx - r * 0.7, cy - r * 0.6), (cx + r * 0.2, cy - r), (cx + r, cy - r * 0.3),
                  (cx + r * 0.8, cy + r * 0.7)], "rust1")
        img.poly([(cx + r * 0.2, cy - r), (cx + r, cy - r * 0.3), (cx + r * 0.8, cy + r * 0.7), (cx, cy + 1)], "rust0")
        img.line(cx - r * 0.5, cy - r * 0.3, cx, cy - r * 0.7, "rust2")
    return finish(img)


def fish(img, x, y, f, body="grey4", dark="grey2"):
    img.ellipse(x, y, 6, 2.6, body)
    img.ellipse(x, y + 1, 5, 1.2, dark)
    img.poly([(x - f * 5, y), (x - f * 9, y - 3.5), (x - f * 9, y + 3.5)], dark)
    img.set(x + f * 4, y - 1, "ink")


def shoal_fish():
    img = tile()
    fish(img, 19, 18, 1)
    fish(img, 27, 25, -1)
    fish(img, 18, 31, 1)
    return finish(img, "sea0")


def pearl_beds():
    img = tile()
    img.ellipse(22, 29, 11, 5, "grey3")
    img.ellipse(22, 28, 9, 3.5, "cream")
    img.poly([(11, 27), (22, 14), (33, 27)], "grey3")
    img.poly([(14, 26), (22, 17), (30, 26)], "grey4")
    for k in range(-2, 3):
        img.line(22, 16, 22 + k * 4.5, 26, "grey2")
    img.disc(22, 27, 3.2, "white")
    img.set(21, 26, "ice1")
    return finish(img, "sea0")


def bison_herd():
    img = tile()
    quadruped(img, 18, 31, "fur1", "fur0", "fur2", length=13, height=8, legs=4, head="dark",
              hump=True, face=1)
    img.line(26, 19, 27, 17, "cream")
    quadruped(img, 28, 37, "fur1", "fur0", "fur2", length=12, height=7, legs=4, head="dark",
              hump=True, face=-1)
    return finish(img)


def flint_beds():
    img = tile()
    for cx, cy in ((15, 30), (30, 31), (23, 34)):
        img.ellipse(cx, cy, 4, 2.8, "grey1")
        img.set(cx - 1, cy - 1, "grey3")
    img.poly([(22, 11), (28, 21), (24, 26), (20, 26), (16, 21)], "grey2")
    img.poly([(22, 11), (28, 21), (24, 26), (22, 20)], "grey1")
    img.line(21, 14, 18, 21, "grey4")
    img.rect(21, 26, 23, 29, "trunk")
    return finish(img)


def mussel_beds():
    img = tile()
    for cx, cy, a in ((17, 22, -0.5), (27, 24, 0.4), (21, 31, 0.1)):
        pts = []
        for k in range(12):
            t = k / 11 * math.pi * 2
            rx, ry = 6, 2.8 + 0.6 * math.cos(t)
            px, py = rx * math.cos(t), ry * math.sin(t)
            pts.append((cx + px * math.cos(a) - py * math.sin(a), cy + px * math.sin(a) + py * math.cos(a)))
        img.poly(pts, "riv0")
        img.line(cx - 4 * math.cos(a), cy - 4 * math.sin(a), cx + 3 * math.cos(a), cy + 3 * math.sin(a), "crystal0")
    return finish(img)


def placer_gold():
    img = tile()
    img.ellipse(22, 27, 11, 5.5, "grey1")
    img.ellipse(22, 26, 9, 4, "grey2")
    for x, y, r in ((19, 25, 2.2), (24, 27, 1.8), (26, 24, 1.5), (21, 28, 1.3)):
        img.disc(x, y, r, "yel1")
        img.set(round(x - 0.5), round(y - 0.7), "yel3")
    for x, y in ((12, 16), (31, 15), (22, 13)):
        img.disc(x, y, 1.6, "yel2")
    return finish(img)


def peat_bog():
    img = tile()
    for row, n in enumerate((3, 2, 1)):
        for k in range(n):
            x0 = 13 + row * 3.5 + k * 7
            y0 = 30 - row * 5
            img.rect(x0, y0, x0 + 6, y0 + 4, "fur0")
            img.rect(x0, y0, x0 + 6, y0, "fur1")
            img.set(x0 + 2, y0 + 2, "fur1")
    img.line(30, 34, 34, 14, "trunk", 2)
    img.poly([(32, 14), (37, 12), (36, 17)], "grey3")
    return finish(img)


def sweetroot():
    img = tile()
    img.poly([(16, 22), (28, 22), (24, 32), (22, 37), (20, 32)], "beet1")
    img.poly([(23, 22), (28, 22), (24, 32), (22, 37)], "beet0")
    for a in (-0.9, -0.3, 0.3, 0.9):
        img.line(22, 22, 22 + 9 * math.sin(a), 22 - 11 * math.cos(a), "grass2", 3)
    img.set(18, 26, "red3")
    return finish(img)


def caribou_herd():
    img = tile()
    quadruped(img, 21, 34, "fur3", "fur1", "cream", length=14, height=7, legs=6,
              antlers="cream", tail=True, face=1)
    return finish(img)


def amber_deposit():
    img = tile()
    for cx, cy, rx, ry in ((17, 28, 5, 4), (27, 26, 6, 5), (22, 34, 4, 3)):
        img.ellipse(cx, cy, rx, ry, "amber1")
        img.ellipse(cx - rx * 0.3, cy - ry * 0.3, rx * 0.45, ry * 0.4, "amber2")
        img.set(round(cx + rx * 0.3), round(cy + ry * 0.3), "amber0")
    return finish(img)


def generic():
    img = tile()
    pts = []
    for k in range(10):
        r = 11 if k % 2 == 0 else 4.5
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((22 + r * math.cos(a), 23 + r * math.sin(a)))
    img.poly(pts, "yel1")
    img.poly([pts[0], pts[1], (22, 23), pts[9]], "yel3")
    return finish(img)


SPECIALS = [
    ("ts.walrus_rookery", walrus_rookery), ("ts.frozen_ore", frozen_ore),
    ("ts.date_palms", date_palms), ("ts.salt_flats", salt_flats),
    ("ts.deer_run", deer_run), ("ts.resin_trees", resin_trees),
    ("ts.clover_meadow", clover_meadow), ("ts.wild_grain", wild_grain),
    ("ts.copper_lode", copper_lode), ("ts.hill_vineyard", hill_vineyard),
    ("ts.spice_orchard", spice_orchard), ("ts.fruit_canopy", fruit_canopy),
    ("ts.silver_vein", silver_vein), ("ts.iron_seam", iron_seam),
    ("ts.shoal_fish", shoal_fish), ("ts.pearl_beds", pearl_beds),
    ("ts.bison_herd", bison_herd), ("ts.flint_beds", flint_beds),
    ("ts.mussel_beds", mussel_beds), ("ts.placer_gold", placer_gold),
    ("ts.peat_bog", peat_bog), ("ts.sweetroot", sweetroot),
    ("ts.caribou_herd", caribou_herd), ("ts.amber_deposit", amber_deposit),
    ("ts.generic", generic),
]


def add_to(sheet):
    g = sheet.grid("specials", 0, 0, TILE, TILE)
    for k, (tag, fn) in enumerate(SPECIALS):
        g.put(k // 8, k % 8, tag, fn())
    return g
