"""Road and railroad pieces: one arm per neighbour that has the same way.

Cardinal arms run from the middle to the middle of a side, diagonal arms to
a corner; a piece of several arms is drawn in layers so that its crossing
is clean. Every arm meets the arm of the neighbour at the tile border.
"""

import math

from common import TILE, MID, N, S, E, W, NE, SW, SE, NW, dircode, tile

CARD_END = {N: (MID, -1), S: (MID, TILE), E: (TILE, MID), W: (-1, MID)}
DIAG_END = {NE: (TILE, -1), SW: (-1, TILE), SE: (TILE, TILE), NW: (-1, -1)}


def arms(index, diagonal):
    ends = DIAG_END if diagonal else CARD_END
    return [ends[b] for b in (1, 2, 4, 8) if index & b]


def road(index, diagonal):
    img = tile()
    ends = arms(index, diagonal)
    for width, c in ((5, "road0"), (3, "road1")):
        for ex, ey in ends:
            img.line(MID, MID, ex, ey, c, width)
        img.disc(MID, MID, width / 2 + 0.3, c)
    for ex, ey in ends:
        # wheel ruts
        dx, dy = ex - MID, ey - MID
        ln = math.hypot(dx, dy)
        px, py = -dy / ln, dx / ln
        for k in range(4, int(ln), 5):
            t = k / ln
            img.set(round(MID + dx * t + px), round(MID + dy * t + py), "road2")
    return img


def road_isolated():
    img = tile()
    img.disc(MID, MID, 5.5, "road0")
    img.disc(MID, MID, 4.5, "road1")
    img.set(MID - 2, MID - 1, "road2")
    img.set(MID + 1, MID + 2, "road2")
    img.set(MID + 2, MID - 2, "road2")
    return img


def rail_segment(img, x0, y0, x1, y1, layer):
    dx, dy = x1 - x0, y1 - y0
    ln = math.hypot(dx, dy)
    ux, uy = dx / ln, dy / ln
    px, py = -uy, ux
    if layer == 0:
        k = 1.5
        while k < ln:
            cx, cy = x0 + ux * k, y0 + uy * k
            img.line(cx - px * 3.4, cy - py * 3.4, cx + px * 3.4, cy + py * 3.4, "tie")
            k += 3
    else:
        for off in (-2, 2):
            img.line(x0 + px * off, y0 + py * off, x1 + px * off, y1 + py * off, "rail0")


def rail(index, diagonal):
    img = tile()
    ends = arms(index, diagonal)
    for layer in (0, 1):
        for ex, ey in ends:
            rail_segment(img, MID, MID, ex, ey, layer)
    if len(ends) > 1:
        img.disc(MID, MID, 2.0, "rail0")
        img.set(MID, MID, "rail1")
    for ex, ey in ends:
        # shine on the rails away from the crossing
        dx, dy = ex - MID, ey - MID
        ln = math.hypot(dx, dy)
        ux, uy = dx / ln, dy / ln
        for off in (-2, 2):
            for k in range(5, int(ln), 4):
                img.set(round(MID + ux * k - uy * off), round(MID + uy * k + ux * off), "rail1")
    return img


def rail_isolated():
    img = tile()
    for layer in (0, 1):
        rail_segment(img, MID - 9, MID, MID + 9, MID, layer)
    img.rect(MID - 10, MID - 3, MID - 10, MID + 3, "rail0")
    img.rect(MID + 10, MID - 3, MID + 10, MID + 3, "rail0")
    return img


def add_to(sheet):
    g = sheet.grid("ways", 0, 0, TILE, TILE)
    g.put(0, 0, "r.road_isolated", road_isolated())
    g.put(2, 0, "r.rail_isolated", rail_isolated())
    for i in range(1, 16):
        g.put(0, i, "r.c_road_" + dircode(i), road(i, False))
        g.put(1, i, "r.d_road_" + dircode(i), road(i, True))
        g.put(2, i, "r.c_rail_" + dircode(i), rail(i, False))
        g.put(3, i, "r.d_rail_" + dircode(i), rail(i, True))
    return g
