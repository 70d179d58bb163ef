"""Tile overlays: rivers, river mouths, capes, improvements, marks, fog and
the shading towards unknown tiles."""

import math

from canvas import Rng, dither, hash_noise
from common import TILE, MID, N, S, E, W, dircode, tile
import water


def irrigation(farm=False):
    """Four plots with crop rows, watered by a cross of ditches."""
    img = tile()
    rows = ("field0", "field2", "field1") if farm else ("grass1", "grass3", "grass2")
    plots = ((6, 6, 20, 20), (24, 6, 38, 20), (6, 24, 20, 38), (24, 24, 38, 38))
    for k, (x0, y0, x1, y1) in enumerate(plots):
        across = k in (0, 3)
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                t = (y - y0) if across else (x - x0)
                if t % 3 == 0:
                    img.set(x, y, rows[0])
                elif t % 3 == 1:
                    img.set(x, y, rows[1])
                elif farm and (x + y) % 4 == 0:
                    img.set(x, y, rows[2])
        img.frame(x0, y0, x1, y1, rows[0])
    img.rect(21, 4, 23, 40, "riv1")
    img.rect(4, 21, 40, 23, "riv1")
    img.rect(21, 4, 21, 40, "riv0")
    img.rect(4, 21, 40, 21, "riv0")
    img.rect(23, 23, 23, 40, "riv2")
    img.rect(23, 23, 40, 23, "riv2")
    return img


def mine():
    img = tile()
    # a gallery mouth with timber frame, and spoil beside it
    img.poly([(24, 41), (27, 31), (33, 28), (39, 31), (42, 41)], "mtn1")
    img.rect(28, 33, 37, 41, "ink")
    img.rect(27, 32, 38, 32, "trunk")
    img.rect(27, 32, 27, 41, "trunk")
    img.rect(38, 32, 38, 41, "trunk")
    img.rect(31, 39, 34, 40, "grey3")
    img.rect(30, 40, 35, 41, "rail0")
    for x, y in ((20, 40), (22, 39), (21, 41), (23, 41), (19, 41)):
        img.set(x, y, "grey2")
    img.set(21, 39, "grey4")
    img.outline("ink")
    return img


def oil_mine():
    img = tile()
    # a derrick of steel lattice
    top, base = 22, 41
    img.line(29, base, 33, top, "ink")
    img.line(37, base, 33, top, "ink")
    for k in range(3):
        y = base - 2 - k * 5
        w = (y - top) / (base - top) * 4
        img.line(33 - w, y, 33 + w, y - 4, "grey1")
        img.line(33 + w, y, 33 - w, y - 4, "grey1")
    img.rect(31, top - 2, 35, top - 1, "grey1")
    img.rect(27, base, 39, base, "ink")
    img.rect(40, 36, 42, 41, "red1")
    img.rect(40, 35, 42, 35, "grey3")
    img.outline("ink")
    return img


def hut(img, x, y, roof="sand2", roof_dark="sand0"):
    img.rect(x - 3, y, x + 3, y + 4, "trunk")
    img.rect(x - 1, y + 2, x, y + 4, "ink")
    img.poly([(x - 5, y + 0.5), (x + 0.5, y - 6), (x + 6, y + 0.5)], roof)
    img.poly([(x + 0.5, y - 6), (x + 6, y + 0.5), (x + 1.5, y + 0.5)], roof_dark)


def village():
    img = tile()
    hut(img, 15, 21)
    hut(img, 29, 19)
    hut(img, 22, 30)
    img.outline("ink")
    for k, (x, y) in enumerate(((30, 11), (31, 9), (30, 7))):
        img.set(x, y, "grey4" if k else "grey3")
    return img


def fortress():
    img = tile()
    a, b = 3, 41
    for x0, y0, x1, y1 in ((a, a, b, a + 2), (a, b - 2, b, b), (a, a, a + 2, b), (b - 2, a, b, b)):
        img.rect(x0, y0, x1, y1, "mtn3")
    # crenels along the walls
    for k in range(a, b + 1, 3):
        for x, y in ((k, a), (k, b), (a, k), (b, k)):
            img.set(x, y, "mtn1")
    for cx, cy in ((a + 1, a + 1), (b - 1, a + 1), (a + 1, b - 1), (b - 1, b - 1)):
        img.rect(cx - 3, cy - 3, cx + 3, cy + 3, "mtn2")
        img.rect(cx - 2, cy - 2, cx + 2, cy + 2, "mtn4")
        img.set(cx, cy, "mtn1")
    img.rect(MID - 3, b - 2, MID + 3, b, "trunk")
    img.outline("ink")
    return img


def airbase():
    img = tile()
    img.poly([(1, 31), (43, 25), (44, 33), (2, 39)], "grey1")
    for k in range(5, 40, 7):
        y = 35 - k * 6 / 42
        img.line(k, y, k + 3, y - 0.45, "white")
    img.line(1, 31, 43, 25, "grey3")
    # hangar and tower
    img.rect(26, 8, 40, 18, "grey2")
    img.poly([(25, 9), (33, 4), (41, 9)], "grey3")
    img.rect(30, 12, 36, 18, "grey0")
    img.rect(19, 10, 21, 19, "grey3")
    img.rect(18, 8, 22, 10, "shal2")
    img.outline("ink")
    return img


def blotches(seed, colors, coverage, count, rmin, rmax):
    img = tile()
    rng = Rng(seed)
    spots = [(rng.uniform(6, 39), rng.uniform(6, 39), rng.uniform(rmin, rmax)) for _ in range(count)]
    for y in range(TILE):
        for x in range(TILE):
            for cx, cy, r in spots:
                d = math.hypot(x - cx, y - cy) / r
                if d < 1 and hash_noise(x, y, 3) < coverage * (1.2 - d):
                    img.set(x, y, colors[int(hash_noise(x, y, 5) * len(colors))])
                    break
    return img


def pollution():
    img = blotches("pollution", ["smog0", "smog1", "smog1", "trunk"], 0.75, 6, 5, 8)
    return img


def fallout():
    img = blotches("fallout", ["toxic", "yel2", "ink"], 0.6, 5, 4, 7)
    # a warning mark
    img.disc(MID, MID, 5.5, "ink")
    img.disc(MID, MID, 4.5, "yel2")
    for a in (-math.pi / 2, math.pi / 6, 5 * math.pi / 6):
        for r in (1.8, 2.6, 3.4):
            for da in (-0.45, 0, 0.45):
                img.set(round(MID + r * math.cos(a + da)), round(MID + r * math.sin(a + da)), "ink")
    img.set(MID, MID, "ink")
    return img


def fog():
    img = tile()
    for y in range(TILE):
        for x in range(TILE):
            if (x + y) % 2 == 0:
                img.set(x, y, "black")
    return img


def darkness(index):
    img = tile()
    for y in range(TILE):
        for x in range(TILE):
            d = 99
            for bit, dist in ((N, y), (S, TILE - 1 - y), (E, TILE - 1 - x), (W, x)):
                if index & bit:
                    d = min(d, dist)
            if d < 3 or (d < 11 and dither(x, y) > (d - 3) / 8.0):
                img.set(x, y, "black")
    return img


def attention():
    img = tile()
    img.ring(MID, MID, 12.5, 15.5, "red2")
    img.ring(MID, MID, 6, 7.5, "red2")
    for a, b in ((2, 14), (30, 42)):
        img.rect(a, MID - 1, b, MID + 1, "red2")
        img.rect(MID - 1, a, MID + 1, b, "red2")
    img.outline("black")
    return img


def add_to(sheet):
    g = sheet.grid("water", 0, 0, TILE, TILE)
    for i in range(16):
        g.put(0, i, "tx.s_river_" + dircode(i), water.river_overlay(i))
    for k, c in enumerate("nsew"):
        g.put(1, k, "tx.river_outlet_" + c, water.river_outlet({"n": N, "s": S, "e": E, "w": W}[c]))
    for i in range(1, 16):
        g.put(2, i, "tx.coast_cape_" + dircode(i), water.capes(i))
    m = sheet.grid("marks", 0, 3 * TILE, TILE, TILE)
    for i in range(1, 16):
        m.put(0, i, "tx.darkness_" + dircode(i), darkness(i))
    items = [("tx.fog", fog()), ("tx.irrigation", irrigation()), ("tx.farmland", irrigation(True)),
             ("tx.mine", mine()), ("tx.oil_mine", oil_mine()), ("tx.pollution", pollution()),
             ("tx.fallout", fallout()), ("tx.village", village()), ("tx.fortress", fortress()),
             ("tx.airbase", airbase()), ("user.attention", attention())]
    for k, (tag, img) in enumerate(items):
        m.put(1, k, tag, img)
    return g
