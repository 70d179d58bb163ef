"""Palette-indexed pictures and the drawing operations the sheets are made with.

A picture holds one colour name per pixel, or None for a transparent pixel.
Colour names are keys of palette.COLORS; nothing is blended, so every sheet
keeps a small, fixed set of colours.
"""

import math
import zlib


def seed_of(*parts):
    """A stable seed from texts and numbers (Python's own hash is salted)."""
    return zlib.crc32("/".join(str(p) for p in parts).encode())


class Rng:
    """A small linear congruential generator, stable across Python versions."""

    def __init__(self, *seed):
        self.state = seed_of(*seed) or 1

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state

    def random(self):
        return self.next() / 0x80000000

    def randint(self, lo, hi):
        return lo + self.next() % (hi - lo + 1)

    def choice(self, seq):
        return seq[self.next() % len(seq)]

    def uniform(self, lo, hi):
        return lo + (hi - lo) * self.random()


class Img:
    def __init__(self, w, h, fill=None):
        self.w, self.h = w, h
        self.px = [fill] * (w * h)

    # -- pixels
    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y * self.w + x]
        return None

    def set(self, x, y, c):
        x, y = int(x), int(y)
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def copy(self):
        o = Img(self.w, self.h)
        o.px = list(self.px)
        return o

    def fill(self, c):
        self.px = [c] * (self.w * self.h)
        return self

    # -- shapes (coordinates inclusive)
    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, int(y0)), min(self.h, int(y1) + 1)):
            for x in range(max(0, int(x0)), min(self.w, int(x1) + 1)):
                self.px[y * self.w + x] = c

    def frame(self, x0, y0, x1, y1, c):
        self.rect(x0, y0, x1, y0, c)
        self.rect(x0, y1, x1, y1, c)
        self.rect(x0, y0, x0, y1, c)
        self.rect(x1, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        """A line of the given width between two points (floats allowed)."""
        dx, dy = x1 - x0, y1 - y0
        n = int(max(abs(dx), abs(dy)) * 2) + 1
        r = (width - 1) / 2.0
        for i in range(n + 1):
            t = i / n
            x, y = x0 + dx * t, y0 + dy * t
            if width <= 1:
                self.set(round(x), round(y), c)
            else:
                self.disc(x, y, r + 0.25, c)

    def disc(self, cx, cy, r, c):
        self.ellipse(cx, cy, r, r, c)

    def ellipse(self, cx, cy, rx, ry, c):
        if rx <= 0 or ry <= 0:
            return
        for y in range(int(math.floor(cy - ry)) - 1, int(math.ceil(cy + ry)) + 2):
            for x in range(int(math.floor(cx - rx)) - 1, int(math.ceil(cx + rx)) + 2):
                ddx, ddy = (x - cx) / rx, (y - cy) / ry
                if ddx * ddx + ddy * ddy <= 1.0:
                    self.set(x, y, c)

    def ring(self, cx, cy, r0, r1, c):
        for y in range(int(cy - r1) - 1, int(cy + r1) + 2):
            for x in range(int(cx - r1) - 1, int(cx + r1) + 2):
                d = math.hypot(x - cx, y - cy)
                if r0 <= d <= r1:
                    self.set(x, y, c)

    def poly(self, pts, c):
        """Fills a polygon (even-odd rule, pixel centres)."""
        ys = [p[1] for p in pts]
        n = len(pts)
        for y in range(max(0, int(math.floor(min(ys)))), min(self.h, int(math.ceil(max(ys))) + 1)):
            yc = y + 0.5
            xs = []
            for i in range(n):
                ax, ay = pts[i]
                bx, by = pts[(i + 1) % n]
                if (ay <= yc < by) or (by <= yc < ay):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(math.ceil(xs[i] - 0.5)), int(math.floor(xs[i + 1] - 0.5)) + 1):
                    self.set(x, y, c)

    def polyline(self, pts, c, width=1):
        for a, b in zip(pts, pts[1:]):
            self.line(a[0], a[1], b[0], b[1], c, width)

    # -- compositing
    def blit(self, src, ox, oy, only=None):
        for y in range(src.h):
            ty = y + oy
            if not 0 <= ty < self.h:
                continue
            for x in range(src.w):
                c = src.px[y * src.w + x]
                if c is None:
                    continue
                tx = x + ox
                if 0 <= tx < self.w and (only is None or only(tx, ty)):
                    self.px[ty * self.w + tx] = c

    def blit_wrapped(self, src, ox, oy):
        """Blits with the picture seen as a torus of its own size."""
        for y in range(src.h):
            for x in range(src.w):
                c = src.px[y * src.w + x]
                if c is not None:
                    self.px[((y + oy) % self.h) * self.w + (x + ox) % self.w] = c

    def outline(self, c, diagonal=False, inner=None):
        """Puts colour c on every transparent pixel beside an opaque one."""
        out = list(self.px)
        nb = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if diagonal:
            nb += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y * self.w + x] is not None:
                    continue
                for dx, dy in nb:
                    q = self.get(x + dx, y + dy)
                    if q is not None and (inner is None or q not in inner):
                        out[y * self.w + x] = c
                        break
        self.px = out
        return self

    def recolor(self, mapping):
        self.px = [mapping.get(c, c) for c in self.px]
        return self

    def flip_h(self):
        o = Img(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                o.px[y * self.w + x] = self.px[y * self.w + self.w - 1 - x]
        return o

    def scaled(self, k):
        o = Img(self.w * k, self.h * k)
        for y in range(o.h):
            for x in range(o.w):
                o.px[y * o.w + x] = self.px[(y // k) * self.w + x // k]
        return o

    def crop(self, x0, y0, w, h):
        o = Img(w, h)
        for y in range(h):
            for x in range(w):
                o.px[y * w + x] = self.get(x0 + x, y0 + y)
        return o

    def bbox(self):
        xs = [i % self.w for i, c in enumerate(self.px) if c is not None]
        ys = [i // self.w for i, c in enumerate(self.px) if c is not None]
        if not xs:
            return None
        return min(xs), min(ys), max(xs), max(ys)

    def colors(self):
        return {c for c in self.px if c is not None}

    def shade_where(self, test, mapping):
        """Recolours pixels for which test(x, y) holds."""
        for y in range(self.h):
            for x in range(self.w):
                i = y * self.w + x
                if self.px[i] is not None and test(x, y):
                    self.px[i] = mapping.get(self.px[i], self.px[i])


def value_noise(period, cells, rng):
    """Tileable smooth noise on a square of `period` pixels: a function (x, y) -> 0..1."""
    grid = [[rng.random() for _ in range(cells)] for _ in range(cells)]
    step = period / cells

    def f(x, y):
        gx, gy = (x % period) / step, (y % period) / step
        ix, iy = int(gx), int(gy)
        fx, fy = gx - ix, gy - iy
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = grid[iy % cells][ix % cells]
        b = grid[iy % cells][(ix + 1) % cells]
        c = grid[(iy + 1) % cells][ix % cells]
        d = grid[(iy + 1) % cells][(ix + 1) % cells]
        return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy
    return f


def fractal_noise(period, rng, octaves=((3, 0.5), (5, 0.3), (9, 0.2))):
    fs = [(value_noise(period, cells, rng), wt) for cells, wt in octaves]
    total = sum(wt for _, wt in fs)

    def f(x, y):
        return sum(fn(x, y) * wt for fn, wt in fs) / total
    return f


BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def dither(x, y):
    """Ordered-dither threshold in 0..1 for a pixel."""
    return (BAYER4[y % 4][x % 4] + 0.5) / 16.0


def hash_noise(x, y, salt=0):
    """A fixed pseudo-random value 0..1 for a pixel."""
    h = (x * 374761393 + y * 668265263 + salt * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


def ramp_pick(ramp, v, x, y, spread=1.0, salt=None):
    """Chooses a colour of a ramp (dark to light) for a value 0..1, dithered
    in order, or at random when a salt is given."""
    n = len(ramp)
    th = dither(x, y) if salt is None else hash_noise(x, y, salt)
    t = v * (n - 1) + (th - 0.5) * spread
    i = int(round(t))
    return ramp[max(0, min(n - 1, i))]
