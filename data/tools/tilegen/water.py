"""Ocean bases with their shores, river channels, river mouths and capes.

Shores are drawn on the ocean side. A shore layer is picked by the distance
of a pixel from the land edge; along the edge the band wavers, but never at
the tile corners, so the band of one tile meets the band or the cape of the
next without a step.
"""

import math

from canvas import Img, Rng, dither
from common import TILE, MID, N, S, E, W, NE, SW, SE, NW, tile

# distance (pixel centres) -> layer, from the land edge outwards
SHORE = [(1.6, "sand3"), (2.6, "foam"), (5.0, "shal2"), (8.0, "shal1"), (11.5, "shal0")]
GENERIC_SHORE = [(2.0, "foam"), (6.0, "gwat2"), (10.0, "gwat1")]


def shore_color(d, x, y, layers):
    for i, (lim, c) in enumerate(layers):
        if d < lim:
            if i == len(layers) - 1 and dither(x, y) < (d - layers[i - 1][0]) / (lim - layers[i - 1][0]):
                return None            # fade the outer layer into the open sea
            return c
    return None


def wobble(seed):
    rng = Rng("shore", seed)
    fs = [(rng.uniform(0, 6.3), k, rng.uniform(0.4, 1.0)) for k in (1, 2, 3)]

    def f(t):
        s = math.sin(math.pi * t / (TILE - 1))
        return s * sum(a * math.sin(k * math.pi * t / (TILE - 1) * 2 + ph) for ph, k, a in fs) * 0.9
    return f


def wave(rng, c1, c2):
    im = Img(7, 3)
    im.set(0, 1, c1)
    im.set(1, 0, c1)
    im.set(2, 0, c1)
    im.set(3, 1, c1)
    im.set(4, 1, c2)
    im.set(5, 0, c1)
    return im


def make_ocean(name):
    import terrain
    if name == "ocean":
        ramp = ["sea0", "sea1", "sea2", "sea3"]
        layers = SHORE
        wc = ("shal0", "sea3")
    else:
        ramp = ["gwat0", "gwat1", "gwat2"]
        layers = GENERIC_SHORE
        wc = ("gwat2", "gwat1")
    ground = terrain.Ground(ramp, name, spread=1.4, bias=0.0)
    rng = Rng("waves", name)
    waves = [terrain.Feature(wave(rng, *wc), x, y)
             for x, y in terrain.scatter(name + "w", 7, 11, (4, 2))]
    wob = {bit: wobble(name + str(bit)) for bit in (N, S, E, W)}

    def make(index):
        img = tile()
        ground.paint(img)
        terrain.place_features(img, waves, 15, 0)
        for y in range(TILE):
            for x in range(TILE):
                d = 99.0
                for bit in (N, S, E, W):
                    if index & bit:
                        continue
                    t = x if bit in (N, S) else y
                    dist = {N: y, S: TILE - 1 - y, E: TILE - 1 - x, W: x}[bit] + 0.5
                    d = min(d, dist - wob[bit](t))
                c = shore_color(d, x, y, layers)
                if c:
                    img.set(x, y, c)
        return img
    return make


def cape(bit):
    """Shore around one corner of an ocean tile whose two sides there are ocean."""
    cx = TILE if bit in (NE, SE) else 0
    cy = 0 if bit in (NE, NW) else TILE
    img = tile()
    for y in range(TILE):
        for x in range(TILE):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            c = shore_color(d, x, y, SHORE)
            if c:
                img.set(x, y, c)
    return img


def capes(index):
    img = tile()
    for bit in (NE, SW, SE, NW):
        if index & bit:
            img.blit(cape(bit), 0, 0)
    return img


# ---------------------------------------------------------------- rivers

HALF = 3          # a river is 2 * HALF + 1 pixels wide where it crosses an edge


def arm_points(bit, seed):
    """Centre line from the middle of the tile to the middle of one side."""
    ex, ey = {N: (MID, -1.0), S: (MID, TILE), E: (TILE, MID), W: (-1.0, MID)}[bit]
    sign = 1 if bit in (N, E) else -1
    pts = []
    steps = 48
    for i in range(steps + 1):
        t = i / steps
        x, y = MID + (ex - MID) * t, MID + (ey - MID) * t
        off = sign * 1.8 * math.sin(2 * math.pi * t) * math.sin(math.pi * t)
        if bit in (N, S):
            x += off
        else:
            y += off
        pts.append((x, y))
    return pts


def river_channel(img, index, reeds=False, seed="river"):
    arms = [arm_points(b, seed) for b in (N, S, E, W) if index & b]
    layers = [(HALF + 1.0, "riv0"), (HALF, "riv1"), (1.2, "riv2")]
    if not arms:
        # a spring: a small pond
        img.disc(MID, MID, 6.2, "riv0")
        img.disc(MID, MID, 5.2, "riv1")
        img.ellipse(MID - 1.5, MID - 1.5, 2.5, 1.5, "riv2")
        img.set(MID - 2, MID - 2, "riv3")
        return img
    for r, c in layers:
        img.disc(MID, MID, r + (0.6 if len(arms) > 2 else 0.3), c)
        for pts in arms:
            for x, y in pts:
                if c == "riv2":
                    img.disc(x - 1, y - 1, 0.9, c)
                else:
                    img.disc(x, y, r, c)
    # glints on the water
    rng = Rng("glint", seed, index)
    for pts in arms:
        for k in range(2):
            x, y = pts[rng.randint(10, 40)]
            img.set(round(x), round(y), "riv3")
    if reeds:
        for pts in arms:
            for k in (14, 34):
                x, y = pts[k]
                for side in (-1, 1):
                    dx, dy = (HALF + 2) * side, 0
                    if abs(pts[-1][0] - MID) > 1:      # east-west arm: reeds above and below
                        dx, dy = 0, (HALF + 2) * side
                    rx, ry = round(x + dx), round(y + dy)
                    if 3 < rx < TILE - 4 and 3 < ry < TILE - 4 and img.get(rx, ry) not in ("riv0", "riv1", "riv2"):
                        img.line(rx, ry, rx, ry - 2, "reed")
                        img.set(rx + 1, ry, "for1")
    return img


def river_overlay(index):
    return river_channel(tile(), index, seed="overlay")


def river_outlet(bit):
    """A river mouth: the channel crosses the beach and fans out into the
    shallows, fading into the sea."""
    img = tile()
    length = 15.0
    for depth in range(int(length) + 1):
        half = HALF + depth * 0.3
        fade = max(0.0, (depth - 4) / (length - 4))
        for s in range(-int(half) - 1, int(half) + 2):
            edge = abs(s) > half - 1
            if abs(s) > half or (edge and depth > 4):
                continue
            # rounded end of the fan
            if (abs(s) / (half + 0.5)) ** 2 + (depth / (length + 0.5)) ** 2 > 1.0:
                continue
            if depth > 4 and dither(s + 8, depth) < fade:
                continue
            if edge:
                c = "riv0"
            elif s == -1 and depth < 8:
                c = "riv2"
            else:
                c = "riv1" if depth < 9 else "shal0"
            x, y = {N: (MID + s, depth), S: (MID + s, TILE - 1 - depth),
                    E: (TILE - 1 - depth, MID + s), W: (depth, MID + s)}[bit]
            img.set(x, y, c)
    return img
