"""The two intro pictures: the main one shown in the map view before a
game, and the small one shown in the overview. The client writes its motto
on the ribbon of the first and its version under the globe of the second.
"""

import math

from canvas import Img, Rng, fractal_noise, value_noise, hash_noise, ramp_pick
import cities
import font
import terrain
import units

W, H = 510, 300          # the map view's size at start-up
RW, RH = 160, 100        # the overview's size at start-up


def band(img, y0, y1, ramp, x0=0, x1=None):
    """A vertical gradient through a ramp, ordered-dithered."""
    x1 = img.w - 1 if x1 is None else x1
    for y in range(y0, y1 + 1):
        t = (y - y0) / max(1, y1 - y0)
        for x in range(x0, x1 + 1):
            img.set(x, y, ramp_pick(ramp, t, x, y, 1.0))


def ridge(img, base, amp, seed, color, shade=None, period=510, cells=(4, 9)):
    rng = Rng("ridge", seed)
    f1 = value_noise(period, cells[0], rng)
    f2 = value_noise(period, cells[1], rng)
    for x in range(img.w):
        top = base - amp * (0.7 * f1(x, 0) + 0.3 * f2(x, 0))
        for y in range(int(top), img.h):
            if shade and y < top + 3:
                img.set(x, y, shade)
            else:
                img.set(x, y, color)


def main_picture():
    img = Img(W, H)
    # dawn sky
    band(img, 0, 70, ["sea0", "sea1", "sea2"])
    band(img, 70, 150, ["sea2", "sea3", "shal1", "shal2", "foam"])
    img.disc(400, 104, 24, "foam")
    img.disc(400, 104, 19, "yel3")
    img.disc(400, 104, 14, "white")
    # far mountains, hazy
    ridge(img, 150, 60, "far", "ice1", "ice2", cells=(5, 13))
    ridge(img, 158, 30, "mid", "ice0", None, cells=(6, 15))
    # the sea to the right
    for y in range(156, H):
        for x in range(250, W):
            shore = 250 + (y - 156) * 0.9 + 14 * math.sin(y / 13.0)
            if x > shore:
                t = (y - 156) / (H - 156)
                c = ramp_pick(["shal1", "shal0", "sea3", "sea2"], t, x, y, 1.2)
                if (x * 7 + y * 13) % 97 == 0:
                    c = "foam"
                img.set(x, y, c)
            elif x > shore - 4:
                img.set(x, y, "sand3")
    # rolling land on the left
    land = Img(W, H)
    ridge(land, 190, 40, "hills", "grass2", "grass3", cells=(3, 9))
    for y in range(H):
        for x in range(W):
            c = land.get(x, y)
            if c and img.get(x, y) not in ("shal1", "shal0", "sea3", "sea2", "foam", "sand3") :
                n = hash_noise(x, y, 31)
                img.set(x, y, "grass1" if n < 0.12 else c)
    ridge_front = Img(W, H)
    ridge(ridge_front, 262, 24, "front", "grass1", "grass2", cells=(3, 7))
    for y in range(H):
        for x in range(W):
            c = ridge_front.get(x, y)
            if c and x < 300 - (y - 240) * 0.5:
                img.set(x, y, c if hash_noise(x, y, 33) > 0.1 else "grass0")
    # forest at the foot of the hills
    rng = Rng("intro forest")
    for k in range(26):
        x = rng.randint(6, 240)
        y = rng.randint(196, 232)
        tree = terrain.conifer(rng) if k % 3 else terrain.broadleaf(rng)
        img.blit(tree.scaled(2), x, y)
    # the city on its hill
    town = cities.city("whitestone", 16).scaled(3)
    img.blit(town, 40, 68)
    walls = cities.walls("whitestone").scaled(3)
    img.blit(walls, 40, 68)
    # ships at sea
    img.blit(units.carrack().scaled(2), 392, 160)
    img.blit(units.longship().scaled(2), 300, 168)
    img.blit(units.coastal_galley(), 462, 192)
    # riders in front
    img.blit(units.horse_riders().scaled(2), 150, 172)
    img.blit(units.lancers().scaled(2), 196, 180)
    # the title
    title = Img(W, 60)
    width = font.text(title, 0, 0, "QEL", "yel2", scale=7, gap=2)
    title = Img(width + 6, 60)
    font.text(title, 3, 3, "QEL", "yel2", scale=7, gap=2)
    for y in range(title.h):
        for x in range(title.w):
            if title.get(x, y) == "yel2" and y % 7 >= 5:
                title.set(x, y, "yel1")
    title.outline("ink")
    title.outline("ink")
    tx = (W - title.w) // 2
    shadow = title.copy().recolor({c: "sea0" for c in title.colors()})
    img.blit(shadow, tx + 3, 18)
    img.blit(title, tx, 15)
    # the ribbon for the motto
    y0, y1 = 238, 272
    img.poly([(16, y0 + 6), (44, y0 + 6), (44, y1 + 6), (16, y1 + 6), (28, (y0 + y1) / 2 + 6)], "sail0")
    img.poly([(W - 17, y0 + 6), (W - 45, y0 + 6), (W - 45, y1 + 6), (W - 17, y1 + 6),
              (W - 29, (y0 + y1) / 2 + 6)], "sail0")
    img.rect(36, y0, W - 37, y1, "sail1")
    img.rect(36, y1 - 3, W - 37, y1, "sail0")
    img.rect(36, y0, W - 37, y0, "cream")
    for x0, x1 in ((36, 44), (W - 45, W - 37)):
        img.poly([(x0, y1), (x1, y1 + 6), (x0, y1 + 6)] if x0 < 100 else
                 [(x1, y1), (x0, y1 + 6), (x1, y1 + 6)], "khaki0")
    for x, y in ((36, y0), (W - 37, y0)):
        img.rect(x, y0, x, y1, "khaki0")
    img.frame(36, y0, W - 37, y1, "khaki0")
    return img


def radar_picture():
    img = Img(RW, RH)
    band(img, 0, RH - 1, ["sea0", "sea0", "ink"])
    cx, cy, r = 80, 40, 34
    rng = Rng("globe")
    noise = fractal_noise(64, rng, ((3, 0.6), (6, 0.4)))
    for y in range(RH):
        for x in range(RW):
            dx, dy = (x - cx) / r, (y - cy) / r
            d = dx * dx + dy * dy
            if d > 1:
                continue
            z = math.sqrt(1 - d)
            lon = math.atan2(dx, z) * 2.2 + 0.8
            lat = math.asin(max(-1, min(1, dy))) * 2.2
            v = noise(lon * 10 % 64, lat * 10 % 64)
            light = 0.5 + 0.5 * (-dx * 0.5 - dy * 0.5 + z * 0.7)
            if v > 0.55:
                c = ramp_pick(["grass0", "grass1", "grass2", "grass3"], light, x, y, 1.0)
            else:
                c = ramp_pick(["sea1", "sea2", "sea3", "shal0"], light, x, y, 1.0)
            img.set(x, y, c)
    # grid of the radar screen
    for k in (-2, -1, 0, 1, 2):
        yy = cy + k * r / 2.5
        half = math.sqrt(max(0, r * r - (yy - cy) ** 2))
        for x in range(int(cx - half), int(cx + half) + 1, 2):
            img.set(x, round(yy), "shal2")
    img.ring(cx, cy, r, r + 1.5, "shal2")
    img.ring(cx, cy, r + 4, r + 4.8, "shal0")
    # the sweep
    for t in range(0, int(r)):
        for da in range(0, 14):
            a = -0.9 + da * 0.018
            img.set(round(cx + t * math.cos(a)), round(cy + t * math.sin(a)), "foam" if da > 11 else "shal2")
    return img
