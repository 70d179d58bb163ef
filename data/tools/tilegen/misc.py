"""Treaty marks, spaceship parts and explosions."""

import math

from canvas import Img, hash_noise
from common import TILE

THUMB = 30
PART = 32


def thumb(up):
    img = Img(THUMB, THUMB)
    img.disc(14.5, 14.5, 14, "grass1" if up else "red1")
    img.disc(13.5, 13.5, 12, "grass2" if up else "red2")
    # a fist with the thumb out, drawn pointing up and flipped for down
    hand = Img(THUMB, THUMB)
    hand.rect(9, 13, 19, 22, "skin1")
    for y in (15, 18, 21):
        hand.rect(12, y, 19, y, "skin0")
    hand.rect(9, 13, 10, 22, "skin0")
    hand.poly([(13, 13), (13, 5), (15, 4), (17, 5), (17, 13)], "skin1")
    hand.rect(16, 6, 17, 12, "skin0")
    hand.rect(6, 14, 8, 22, "blue1")
    hand.outline("ink")
    if not up:
        flipped = Img(THUMB, THUMB)
        for y in range(THUMB):
            for x in range(THUMB):
                flipped.set(x, THUMB - 1 - y, hand.get(x, y))
        hand = flipped
    img.blit(hand, 0, 0)
    img.outline("ink")
    return img


def part():
    return Img(PART, PART)


def structural():
    img = part()
    img.frame(8, 8, 23, 23, "steel2")
    img.frame(9, 9, 22, 22, "steel1")
    img.line(9, 9, 22, 22, "steel1")
    img.line(9, 22, 22, 9, "steel1")
    img.rect(15, 15, 16, 16, "steel3")
    return img


def fuel():
    img = part()
    img.rect(5, 10, 26, 21, "orange")
    img.rect(5, 10, 26, 12, "yel2")
    img.rect(5, 19, 26, 21, "flame0")
    for x in (9, 16, 23):
        img.rect(x, 10, x, 21, "steel1")
    img.ellipse(4.5, 15.5, 1.6, 5.5, "steel2")
    img.ellipse(26.5, 15.5, 1.6, 5.5, "steel1")
    img.outline("ink")
    return img


def propulsion():
    img = part()
    img.rect(4, 12, 13, 19, "steel1")
    img.rect(4, 12, 13, 13, "steel3")
    img.poly([(13, 13), (24, 9), (24, 22), (13, 18)], "steel2")
    img.poly([(13, 16), (24, 16), (24, 22), (13, 18)], "steel0")
    img.outline("ink")
    img.poly([(25, 10), (31, 15.5), (25, 21)], "flame1")
    img.poly([(25, 13), (29, 15.5), (25, 18)], "flame2")
    return img


def habitation():
    img = part()
    img.rect(3, 7, 28, 24, "steel3")
    img.rect(3, 20, 28, 24, "steel2")
    img.ellipse(3, 15.5, 2.5, 8.5, "steel2")
    img.ellipse(28, 15.5, 2.5, 8.5, "steel1")
    for x in range(7, 26, 4):
        img.rect(x, 11, x + 1, 13, "window")
        img.rect(x, 16, x + 1, 18, "glass1")
    img.outline("ink")
    return img


def life_support():
    img = part()
    img.rect(3, 18, 28, 26, "steel2")
    img.rect(3, 24, 28, 26, "steel1")
    img.ellipse(15.5, 18, 12, 11, "glass2")
    img.rect(3, 18, 28, 18, "steel2")
    img.rect(0, 19, 31, 31, None)
    img.rect(3, 18, 28, 26, "steel2")
    for x, h in ((8, 6), (12, 9), (16, 7), (20, 10), (24, 5)):
        img.rect(x, 18 - h, x + 1, 17, "grass1")
        img.disc(x + 0.5, 18 - h, 1.8, "grass3")
    img.outline("ink")
    return img


def solar_panels():
    img = part()
    for x0 in (1, 18):
        img.rect(x0, 5, x0 + 12, 26, "glass0")
        for x in range(x0 + 1, x0 + 12, 3):
            for y in range(6, 26, 3):
                img.rect(x, y, x + 1, y + 1, "glass1")
        img.frame(x0, 5, x0 + 12, 26, "yel1")
    img.rect(14, 14, 17, 17, "steel2")
    img.outline("ink")
    return img


def explosion(k):
    img = Img(TILE, TILE)
    r = 5 + k * 4.2
    cx = cy = TILE // 2
    for y in range(TILE):
        for x in range(TILE):
            d = math.hypot(x - cx, y - cy) + (hash_noise(x, y, k) - 0.5) * 4
            if d > r:
                continue
            t = d / r
            if k >= 3 and t < (k - 2) * 0.22:
                c = "smog1" if hash_noise(x, y, 9) < 0.5 else "smog0"
                if hash_noise(x, y, 10) < 0.2 * (k - 2):
                    continue
            elif t < 0.35:
                c = "white" if k == 0 else "flame2"
            elif t < 0.65:
                c = "flame1"
            elif t < 0.9:
                c = "flame0"
            else:
                c = "red0" if hash_noise(x, y, 4) < 0.6 else None
            if c:
                img.set(x, y, c)
    return img


def nuke():
    """A mushroom cloud over 3 x 3 tiles."""
    big = Img(3 * TILE, 3 * TILE)
    cx, cy = 3 * TILE / 2, 3 * TILE / 2
    # ground ring of fire and dust
    for y in range(3 * TILE):
        for x in range(3 * TILE):
            dx, dy = (x - cx) / 62, (y - cy - 42) / 16
            d = dx * dx + dy * dy
            if d < 1 and hash_noise(x, y, 21) < 1.15 - d:
                big.set(x, y, "smog1" if d > 0.75 else ("flame0" if d > 0.4 else "flame1"))
    # stem
    for y in range(int(cy - 30), int(cy + 44)):
        w = 6 + max(0, y - cy) * 0.18
        for x in range(int(cx - w), int(cx + w) + 1):
            t = abs(x - cx) / w + (hash_noise(x, y, 23) - 0.5) * 0.3
            big.set(x, y, "flame2" if t < 0.25 else ("flame1" if t < 0.6 else ("flame0" if t < 0.85 else "smog1")))
    # collar
    for y in range(3 * TILE):
        for x in range(3 * TILE):
            dx, dy = (x - cx) / 20, (y - cy) / 4.5
            d = dx * dx + dy * dy
            if 0.45 < d < 1 and hash_noise(x, y, 24) < 0.9:
                big.set(x, y, "smog1" if dy < 0 else "smog0")
    # cap, lit from the fire inside
    for y in range(3 * TILE):
        for x in range(3 * TILE):
            dx, dy = (x - cx) / 46, (y - (cy - 36)) / 25
            d = dx * dx + dy * dy + (hash_noise(x, y, 22) - 0.5) * 0.18
            if d < 1:
                if dy > 0.55:
                    c = "flame0" if d < 0.8 else "smog0"
                elif d < 0.3:
                    c = "flame2"
                elif d < 0.6:
                    c = "flame1"
                elif d < 0.85:
                    c = "flame0"
                else:
                    c = "smog1"
                big.set(x, y, c)
    return [[big.crop(c * TILE, r * TILE, TILE, TILE) for c in range(3)] for r in range(3)]


def add_to(sheet):
    t = sheet.grid("treaty", 0, 0, THUMB, THUMB)
    t.put(0, 0, "treaty.disagree_thumb_down", thumb(False))
    t.put(0, 1, "treaty.agree_thumb_up", thumb(True))
    s = sheet.grid("spaceship", 0, THUMB, PART, PART)
    for k, (tag, fn) in enumerate((("spaceship.solar_panels", solar_panels),
                                   ("spaceship.life_support", life_support),
                                   ("spaceship.habitation", habitation),
                                   ("spaceship.structural", structural),
                                   ("spaceship.fuel", fuel),
                                   ("spaceship.propulsion", propulsion))):
        s.put(0, k, tag, fn())
    e = sheet.grid("explode", 0, THUMB + PART, TILE, TILE)
    for k in range(5):
        e.put(0, k, "explode.unit_%d" % k, explosion(k))
    cells = nuke()
    for r in range(3):
        for c in range(3):
            e.put(1 + r, c, "explode.nuke_%d%d" % (r, c), cells[r][c])
    return t
