"""Terrain bases: sixteen pictures per terrain, one for each set of cardinal
neighbours that share the terrain.

Every terrain is a textured ground plus scattered features (trees, hills,
peaks, pools...). The ground and the features are laid out on a torus of
one tile, so two neighbouring tiles of one terrain continue each other
across their common edge. Towards a neighbour of another terrain the
features stay inside and the ground gets a ragged darker rim; the ocean
gets shallows and surf there instead.
"""

import math

from canvas import Img, Rng, fractal_noise, ramp_pick, dither
from common import TILE, N, S, E, W, dircode, tile
import water

SIDES = (N, S, E, W)


def side_distance(x, y, bit):
    return {N: y, S: TILE - 1 - y, E: TILE - 1 - x, W: x}[bit]


def along(x, y, bit):
    return x if bit in (N, S) else y


def taper(t):
    """0 at both ends of an edge, 1 in the middle: keeps seams exact."""
    return math.sin(math.pi * t / (TILE - 1))


class Ground:
    def __init__(self, ramp, seed, spread=0.9, octaves=((3, 0.5), (5, 0.3), (9, 0.2)), bias=0.0):
        self.ramp = ramp
        self.noise = fractal_noise(TILE, Rng("ground", seed), octaves)
        self.spread = spread
        self.bias = bias

    def paint(self, img):
        for y in range(TILE):
            for x in range(TILE):
                v = (self.noise(x, y) - 0.5) * 1.6 + 0.5 + self.bias
                img.set(x, y, ramp_pick(self.ramp, max(0.0, min(1.0, v)), x, y, self.spread, 7))


def rim(img, index, ramp, seed, width=3):
    """Darkens a ragged band along every side whose neighbour differs."""
    darker = {c: ramp[max(0, i - 1)] for i, c in enumerate(ramp)}
    darkest = {c: ramp[max(0, i - 2)] for i, c in enumerate(ramp)}
    rng = Rng("rim", seed)
    wob = [rng.random() for _ in range(TILE)]
    for bit in SIDES:
        if index & bit:
            continue
        for y in range(TILE):
            for x in range(TILE):
                d = side_distance(x, y, bit)
                t = along(x, y, bit)
                lim = width - 1 + wob[t] * 1.6
                c = img.get(x, y)
                if d == 0:
                    img.set(x, y, darkest.get(c, c) if dither(x, y) < 0.6 else darker.get(c, c))
                elif d < lim and dither(x, y) < 0.75 - 0.2 * d:
                    img.set(x, y, darker.get(c, c))


class Feature:
    def __init__(self, sprite, cx, cy):
        self.sprite, self.cx, self.cy = sprite, cx, cy


def place_features(img, feats, index, margin=2):
    """Draws features laid out on the torus; see the module comment.

    A feature's own copy that would reach over a foreign side, or come
    closer to it than the margin, is moved inwards; the copies of the
    neighbours' features come in only over joined sides."""
    for f in sorted(feats, key=lambda f: f.cy):
        sw, sh = f.sprite.w, f.sprite.h
        for kx in (-1, 0, 1):
            for ky in (-1, 0, 1):
                x0 = int(round(f.cx - sw / 2)) + kx * TILE
                y0 = int(round(f.cy - sh / 2)) + ky * TILE
                x1, y1 = x0 + sw - 1, y0 + sh - 1
                if x1 < 0 or y1 < 0 or x0 >= TILE or y0 >= TILE:
                    continue
                if (kx, ky) == (0, 0):
                    if not index & W and x0 < margin:
                        x0 = margin
                    if not index & E and x0 + sw > TILE - margin:
                        x0 = TILE - margin - sw
                    if not index & N and y0 < margin:
                        y0 = margin
                    if not index & S and y0 + sh > TILE - margin:
                        y0 = TILE - margin - sh
                    img.blit(f.sprite, x0, y0)
                    continue
                crossed = 0
                if x0 < 0:
                    crossed |= W
                if x1 >= TILE:
                    crossed |= E
                if y0 < 0:
                    crossed |= N
                if y1 >= TILE:
                    crossed |= S
                if crossed & ~index & 15:
                    continue
                img.blit(f.sprite, x0, y0)


def scatter(seed, count, min_dist, size, corner_pad=None):
    """Points on the torus, apart from each other, none near two seams at once."""
    rng = Rng("scatter", seed)
    pts = []
    hw, hh = size
    tries = 0
    while len(pts) < count and tries < 4000:
        tries += 1
        x, y = rng.uniform(0, TILE), rng.uniform(0, TILE)
        near_x = x < hw + 2 or x > TILE - hw - 2
        near_y = y < hh + 2 or y > TILE - hh - 2
        if near_x and near_y:
            continue
        ok = True
        for px, py in pts:
            dx = min(abs(x - px), TILE - abs(x - px))
            dy = min(abs(y - py), TILE - abs(y - py))
            if dx * dx + dy * dy < min_dist * min_dist:
                ok = False
                break
        if ok:
            pts.append((x, y))
    return pts


# ---------------------------------------------------------------- features

def conifer(rng, dark="for0", mid="for2", light="for3", hi="for4"):
    h = rng.randint(11, 14)
    w = 9
    im = Img(w + 2, h + 2)
    cx = (w + 2) / 2 - 0.5
    im.rect(cx - 0.5, h - 2, cx + 0.5, h, "trunk")
    tiers = 3
    for k in range(tiers):
        top = 1 + k * (h - 4) / tiers
        bot = top + (h - 3) / tiers + 2
        half = 1.5 + (k + 1) * (w / 2 - 1.5) / tiers
        im.poly([(cx + 0.5, top), (cx + half + 0.5, bot), (cx - half + 0.5, bot)], mid)
        im.poly([(cx + 0.5, top), (cx + 0.5, bot), (cx - half + 0.5, bot)], light)
    im.set(int(cx), 1, hi)
    im.outline(dark)
    return im


def broadleaf(rng, dark="for0", mid="for2", light="for3", hi="for4", r=None):
    r = r or rng.uniform(4.0, 5.2)
    size = int(r * 2 + 5)
    im = Img(size, size + 2)
    c = size / 2 - 0.5
    im.rect(c - 0.5, c + r - 1, c + 0.5, c + r + 2, "trunk")
    im.disc(c, c, r, mid)
    im.disc(c - r * 0.3, c - r * 0.3, r * 0.6, light)
    im.disc(c - r * 0.45, c - r * 0.45, r * 0.25, hi)
    im.disc(c + r * 0.45, c - r * 0.1, r * 0.35, mid)
    im.outline(dark)
    return im


def palm(rng):
    im = Img(13, 15)
    im.line(6, 14, 7, 6, "trunk", 2)
    for a in (-2.6, -1.9, -1.2, -0.5, 0.2):
        ex, ey = 6 + 6 * math.cos(a), 5 + 4 * math.sin(a) + 2
        im.line(6.5, 5, ex, ey, "jun3", 2)
    im.line(6.5, 5, 3, 2, "jun4", 1)
    im.outline("jun0")
    return im


def hill(rng, ramp=("hill0", "hill1", "hill2", "hill3", "hill4")):
    """A rounded hill lit from the upper left, with its shadow at the foot."""
    rx, ry = rng.uniform(9.0, 11.5), rng.uniform(7.0, 9.0)
    w, h = int(rx * 2 + 3), int(ry + 4)
    im = Img(w, h)
    cx, base = w / 2 - 0.5, h - 2
    for x in range(w):
        dx = (x - cx) / rx
        if abs(dx) >= 1:
            continue
        hgt = ry * (1 - dx * dx) ** 0.7
        top = base - hgt
        for y in range(int(math.ceil(top)), base + 1):
            up = (base - y) / max(1.0, hgt)
            light = 0.55 - dx * 0.55 + up * 0.25 - (0.35 if base - y < 1.5 else 0)
            im.set(x, y, ramp_pick(ramp, max(0.0, min(1.0, light)), x, y, 0.6, 17))
    im.outline(ramp[0])
    return im


def peak(rng, w, h):
    im = Img(w + 2, h + 2)
    j = rng.uniform(-2, 2)
    top = (w * 0.5 + j + 1, 1)
    sl = (w * 0.22 + 1, h * 0.6 + 1)
    sr = (w * 0.78 + 1, h * 0.45 + 1)
    bl, br = (1, h + 1), (w + 1, h + 1)
    im.poly([top, sr, br, bl, sl], "mtn2")
    im.poly([top, sr, br, (top[0] + w * 0.08, h + 1)], "mtn1")
    im.poly([top, (top[0] - 1, h * 0.5), sl], "mtn3")
    im.poly([sl, (sl[0] + 2, h * 0.8), bl], "mtn3")
    im.line(top[0] - 1, top[1] + 3, top[0] - 3, h * 0.55, "mtn4")
    im.line(sr[0] - 1, sr[1] + 1, sr[0] - 4, h * 0.85, "mtn0")
    cap = h * 0.34
    snow = [top, (top[0] + cap * 0.75, 1 + cap * 0.95), (top[0] + cap * 0.35, 1 + cap * 0.7),
            (top[0], 1 + cap * 1.1), (top[0] - cap * 0.3, 1 + cap * 0.75),
            (top[0] - cap * 0.7, 1 + cap * 1.05)]
    im.poly(snow, "ice3")
    im.poly([top, (top[0] + cap * 0.75, 1 + cap * 0.95), (top[0] + cap * 0.35, 1 + cap * 0.7),
             (top[0] + 0.5, 1 + cap * 0.9)], "ice1")
    im.set(round(top[0]) - 1, 2, "white")
    im.outline("mtn0")
    return im


def dune(rng):
    im = Img(16, 7)
    for x in range(16):
        t = x / 15
        y = 5 - 4 * math.sin(math.pi * t) ** 0.8
        im.set(x, int(round(y)), "sand4")
        im.set(x, int(round(y)) + 1, "sand1")
        if 0.3 < t < 0.9:
            im.set(x, int(round(y)) + 2, "sand1")
    return im


def pebbles(rng, colors):
    im = Img(5, 4)
    im.set(1, 1, colors[0])
    im.set(2, 1, colors[0])
    im.set(1, 2, colors[1])
    im.set(2, 2, colors[1])
    im.set(3, 2, colors[1])
    return im


def tuft(rng, dark, light):
    im = Img(5, 5)
    im.set(0, 2, light)
    im.set(1, 3, dark)
    im.set(2, 1, light)
    im.set(2, 2, dark)
    im.set(2, 3, dark)
    im.set(3, 3, dark)
    im.set(4, 2, light)
    return im


def flower(rng, color):
    im = Img(3, 3)
    im.set(1, 0, color)
    im.set(0, 1, color)
    im.set(2, 1, color)
    im.set(1, 2, color)
    im.set(1, 1, "sand4")
    return im


def pool(rng):
    rx, ry = rng.uniform(4, 6.5), rng.uniform(2.2, 3.2)
    w, h = int(rx * 2 + 3), int(ry * 2 + 3)
    im = Img(w, h)
    im.ellipse(w / 2 - 0.5, h / 2 - 0.5, rx, ry, "bog1")
    im.ellipse(w / 2 - 1.5, h / 2 - 1, rx * 0.55, ry * 0.4, "bog2")
    im.outline("swp0")
    return im


def reeds(rng):
    im = Img(7, 7)
    for x, hgt in ((1, 4), (3, 6), (5, 5)):
        im.line(x, 6, x, 6 - hgt, "reed")
    im.set(3, 0, "trunk")
    im.set(1, 2, "trunk")
    return im


def ice_ridge(rng):
    im = Img(13, 5)
    pts = [(0, 3), (4, 1), (7, 2), (12, 0)]
    im.polyline(pts, "ice0")
    im.polyline([(p[0], p[1] + 1) for p in pts], "ice3")
    return im


def lichen(rng):
    im = Img(6, 5)
    im.ellipse(2.5, 2, 2.4, 1.6, "lichen")
    im.set(1, 1, "tun3")
    return im


def stone(rng, dark, light):
    im = Img(5, 4)
    im.ellipse(2, 1.5, 1.8, 1.2, light)
    im.set(3, 2, dark)
    im.set(2, 2, dark)
    im.outline(dark)
    return im


# ---------------------------------------------------------------- terrains

def feats_from(seed, count, dist, pad, make):
    rng = Rng("feat", seed)
    return [Feature(make(rng), x, y) for x, y in scatter(seed, count, dist, pad)]


def land_tile(name, index, ground, ramp, feats, rim_width=3, margin=3):
    img = tile()
    ground.paint(img)
    rim(img, index, ramp, name, rim_width)
    for group in feats:
        place_features(img, group, index, margin)
    return img


def make_land(name):
    """Returns a function index -> picture for a land terrain."""
    if name == "grassland":
        ramp = ["grass0", "grass1", "grass2", "grass3"]
        g = Ground(ramp, name, bias=0.1)
        feats = [feats_from(name + "t", 9, 9, (3, 3), lambda r: tuft(r, "grass1", "grass4")),
                 feats_from(name + "f", 3, 14, (2, 2), lambda r: flower(r, "sand4"))]
    elif name == "plains":
        ramp = ["plain0", "plain1", "plain2", "plain3", "plain4"]
        g = Ground(ramp, name)
        feats = [feats_from(name + "t", 10, 8, (3, 3), lambda r: tuft(r, "plain1", "plain4")),
                 feats_from(name + "b", 3, 15, (5, 6),
                            lambda r: broadleaf(r, "grass0", "grass1", "grass2", "grass3", r=2.6))]
    elif name == "desert":
        ramp = ["sand0", "sand1", "sand2", "sand3", "sand4"]
        g = Ground(ramp[1:], name, bias=0.05)
        ramp = ramp[0:4]
        feats = [feats_from(name + "d", 4, 13, (9, 4), dune),
                 feats_from(name + "p", 4, 10, (3, 2), lambda r: pebbles(r, ["sand0", "sand1"]))]
    elif name == "arctic":
        ramp = ["ice0", "ice1", "ice2", "ice3", "white"]
        g = Ground(ramp[1:], name, bias=0.1)
        feats = [feats_from(name + "r", 4, 13, (7, 3), ice_ridge)]
    elif name == "tundra":
        ramp = ["tun0", "tun1", "tun2", "tun3"]
        g = Ground(ramp, name)
        feats = [feats_from(name + "l", 6, 10, (3, 3), lichen),
                 feats_from(name + "s", 4, 11, (3, 2), lambda r: stone(r, "tun0", "grey3"))]
    elif name == "forest":
        ramp = ["for0", "for1", "for2", "for3"]
        g = Ground(ramp[:3], name, bias=-0.1)

        def tree(r):
            return conifer(r) if r.random() < 0.7 else broadleaf(r)
        feats = [feats_from(name, 17, 7.5, (6, 8), tree)]
    elif name == "jungle":
        ramp = ["jun0", "jun1", "jun2", "jun3"]
        g = Ground(ramp[:3], name)

        def tree(r):
            if r.random() < 0.25:
                return palm(r)
            im = broadleaf(r, "jun0", "jun2", "jun3", "jun4", r=r.uniform(5.0, 6.5))
            if r.random() < 0.6:
                im.set(im.w // 2 + 1, im.h // 2 - 2, "bloom")
            return im
        feats = [feats_from(name, 13, 8.5, (8, 8), tree)]
    elif name == "hills":
        ramp = ["hill0", "hill1", "hill2", "hill3"]
        g = Ground(ramp[1:], name, bias=-0.05)
        feats = [feats_from(name + "t", 5, 10, (3, 3), lambda r: tuft(r, "hill1", "hill4")),
                 feats_from(name, 6, 12.5, (12, 6), hill)]
    elif name == "mountains":
        ramp = ["mtn0", "mtn1", "mtn2", "mtn3"]
        g = Ground(ramp, name, bias=-0.1)
        feats = [feats_from(name, 3, 19, (14, 12),
                            lambda r: peak(r, r.randint(22, 27), r.randint(18, 22)))]
    elif name == "swamp":
        ramp = ["swp0", "swp1", "swp2", "swp3"]
        g = Ground(ramp, name)
        feats = [feats_from(name + "p", 5, 13, (7, 4), pool),
                 feats_from(name + "r", 6, 9, (4, 4), reeds)]
    elif name == "river":
        ramp = ["grass0", "grass1", "grass2", "grass3", "grass4"]
        g = Ground(ramp, name, bias=0.15)
        ramp = ramp[:4]
        feats = [feats_from(name + "t", 8, 9, (3, 3), lambda r: tuft(r, "grass1", "grass4"))]
    elif name == "generic_land":
        ramp = ["gen0", "gen1", "gen2", "gen3"]
        g = Ground(ramp, name)
        feats = [feats_from(name + "s", 6, 10, (3, 2), lambda r: stone(r, "gen0", "gen3"))]
    else:
        raise KeyError(name)

    def make(index):
        if name == "river":
            img = land_tile(name, index, g, ramp, feats)
            # the valley's own river: ocean neighbours count as joined
            water.river_channel(img, index, reeds=True)
            return img
        return land_tile(name, index, g, ramp, feats)
    return make


def denmark():
    """A fixed patch of 2 x 3 tiles: a green peninsula with islands."""
    w, h = 3 * TILE, 2 * TILE
    rng = Rng("patch")
    noise = fractal_noise(TILE, rng)

    def land(x, y):
        # the peninsula rises from the bottom edge, bends north-west
        px = 52 + (h - y) * 0.25 + 6 * math.sin(y / 9.0)
        inside = abs(x - px) < 15 + 4 * math.sin(y / 5.0 + 1) and y > 18
        head = ((x - 44) / 20) ** 2 + ((y - 22) / 11) ** 2 < 1
        isles = [((x - 98) / 13) ** 2 + ((y - 52) / 8) ** 2 < 1,
                 ((x - 112) / 8) ** 2 + ((y - 28) / 6) ** 2 < 1,
                 ((x - 80) / 6) ** 2 + ((y - 70) / 5) ** 2 < 1]
        return inside or head or any(isles)

    mask = [[land(x, y) for x in range(w)] for y in range(h)]
    img = Img(w, h)
    grass = ["grass0", "grass1", "grass2", "grass3"]
    sea = ["sea0", "sea1", "sea2", "sea3"]
    reach = 12
    for y in range(h):
        for x in range(w):
            v = noise(x, y)
            if mask[y][x]:
                img.set(x, y, ramp_pick(grass, v, x, y, 0.9, 7))
                continue
            d = 99.0
            for yy in range(max(0, y - reach), min(h, y + reach + 1)):
                row = mask[yy]
                for xx in range(max(0, x - reach), min(w, x + reach + 1)):
                    if row[xx]:
                        d = min(d, math.hypot(xx - x, yy - y))
            c = water.shore_color(d - 0.5, x, y, water.SHORE)
            img.set(x, y, c or ramp_pick(sea, v, x, y, 1.4, 7))
    return [[img.crop(c * TILE, r * TILE, TILE, TILE) for c in range(3)] for r in range(2)]


LAND = ["arctic", "desert", "forest", "grassland", "hills", "jungle", "mountains",
        "plains", "river", "swamp", "tundra", "generic_land"]


def all_terrains():
    """(tag base, function index -> picture) in sheet order."""
    out = []
    for name in ["arctic", "desert", "forest", "grassland", "hills", "jungle",
                 "mountains", "ocean", "plains", "river", "swamp", "tundra"]:
        if name == "ocean":
            out.append(("t.ocean", water.make_ocean("ocean")))
        else:
            out.append(("t." + name, make_land(name)))
    out.append(("t.generic_land", make_land("generic_land")))
    out.append(("t.generic_water", water.make_ocean("generic_water")))
    return out


def add_to(sheet):
    g = sheet.grid("terrain", 0, 0, TILE, TILE)
    terrains = all_terrains()
    for row, (tag, make) in enumerate(terrains):
        for i in range(16):
            g.put(row, i, "%s_%s" % (tag, dircode(i)), make(i))
    d = sheet.grid("patch", 0, len(terrains) * TILE, TILE, TILE)
    for r, cells in enumerate(denmark()):
        for c, img in enumerate(cells):
            d.put(r, c, "tx.denmark_%d%d" % (r, c), img)
    return g
