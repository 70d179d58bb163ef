"""Small icons: citizens, the research, warming and cooling indicators,
governments and the arrow for more."""

import math

from canvas import Img
from common import SMALL_W, SMALL_H


def small():
    return Img(SMALL_W, SMALL_H)


def citizen(shirt, shirt_d, face, legs="blue0", hat=None, prop=None):
    img = small()
    cx = 7
    # legs and body
    img.rect(cx - 2, 14, cx - 1, 18, legs)
    img.rect(cx + 1, 14, cx + 2, 18, legs)
    img.rect(cx - 3, 18, cx - 1, 18, "ink")
    img.rect(cx + 1, 18, cx + 3, 18, "ink")
    img.rect(cx - 3, 8, cx + 3, 14, shirt)
    img.rect(cx - 3, 8, cx - 2, 14, shirt_d)
    img.rect(cx - 5, 9, cx - 4, 12, shirt_d)
    img.rect(cx + 4, 9, cx + 5, 12, shirt)
    img.set(cx - 5, 13, "skin1")
    img.set(cx + 5, 13, "skin1")
    # head
    img.disc(cx, 4.5, 3.2, "skin1")
    if face == "happy":
        img.set(cx - 1, 4, "ink")
        img.set(cx + 1, 4, "ink")
        img.set(cx - 1, 6, "ink")
        img.set(cx, 7, "ink")
        img.set(cx + 1, 6, "ink")
    elif face == "sad":
        img.set(cx - 1, 4, "ink")
        img.set(cx + 1, 4, "ink")
        img.set(cx - 1, 7, "ink")
        img.set(cx, 6, "ink")
        img.set(cx + 1, 7, "ink")
    else:
        img.set(cx - 1, 4, "ink")
        img.set(cx + 1, 4, "ink")
        img.rect(cx - 1, 6, cx + 1, 6, "ink")
    if hat:
        hat(img, cx)
    if prop:
        prop(img, cx)
    img.outline("ink")
    return img


def jester_hat(img, cx):
    img.poly([(cx - 3, 3), (cx - 6, 0.5), (cx - 1, 1.5)], "red2")
    img.poly([(cx + 3, 3), (cx + 6, 0.5), (cx + 1, 1.5)], "yel2")
    img.rect(cx - 3, 1, cx + 3, 2, "purple1")


def goggles(img, cx):
    img.rect(cx - 3, 1, cx + 3, 2, "white")
    img.rect(cx + 4, 9, cx + 5, 11, "white")
    img.rect(cx + 5, 12, cx + 6, 16, "crystal1")
    img.set(cx + 5, 12, "white")


def money(img, cx):
    img.rect(cx - 3, 0, cx + 3, 1, "ink")
    img.rect(cx - 4, 2, cx + 4, 2, "ink")
    img.disc(cx + 5, 14, 2.2, "yel1")
    img.set(cx + 5, 14, "yel3")


def hair(color):
    def f(img, cx):
        img.rect(cx - 3, 1, cx + 2, 2, color)
        img.set(cx - 3, 3, color)
    return f


CITIZENS = [
    ("citizen.entertainer", dict(shirt="purple1", shirt_d="purple0", face="happy", legs="red1", hat=jester_hat)),
    ("citizen.scientist", dict(shirt="white", shirt_d="grey4", face="plain", legs="grey1", hat=goggles)),
    ("citizen.tax_collector", dict(shirt="grey1", shirt_d="grey0", face="plain", legs="grey0", hat=money)),
    ("citizen.content_0", dict(shirt="blue1", shirt_d="blue0", face="plain", legs="fur1", hat=hair("fur0"))),
    ("citizen.content_1", dict(shirt="khaki1", shirt_d="khaki0", face="plain", legs="blue0", hat=hair("yel1"))),
    ("citizen.happy_0", dict(shirt="grass3", shirt_d="grass1", face="happy", legs="fur1", hat=hair("fur1"))),
    ("citizen.happy_1", dict(shirt="yel2", shirt_d="yel1", face="happy", legs="blue1", hat=hair("ink"))),
    ("citizen.unhappy_0", dict(shirt="red1", shirt_d="red0", face="sad", legs="grey0", hat=hair("fur0"))),
    ("citizen.unhappy_1", dict(shirt="grey1", shirt_d="grey0", face="sad", legs="fur0", hat=hair("copper1"))),
]


def bulb(level):
    """A bulb that fills with light from the bottom, level 0..7."""
    img = small()
    img.disc(7, 7, 5.2, "grey4")
    fill_top = 13 - round(level / 7 * 11)
    for y in range(fill_top, 13):
        for x in range(15):
            if img.get(x, y) is not None:
                img.set(x, y, "yel3" if level == 7 else "yel2")
    img.set(5, 4, "white")
    img.set(4, 5, "white")
    img.rect(5, 12, 9, 15, "grey2")
    img.rect(5, 13, 9, 13, "grey3")
    img.rect(6, 16, 8, 16, "grey1")
    img.outline("ink")
    if level >= 6:
        for a in range(-2, 3):
            ang = -math.pi / 2 + a * 0.55
            img.set(round(7 + 7.3 * math.cos(ang)), round(7.5 + 7.3 * math.sin(ang)), "yel2")
    return img


def sun(level):
    img = small()
    cols = ["grey2", "yel0", "yel1", "yel2", "yel2", "orange", "red2", "red1"]
    c = cols[level]
    r = 3.0 + level * 0.25
    img.disc(7, 9, r, c)
    rays = level + 1
    for k in range(8):
        ang = k * math.pi / 4
        ln = 1 + (1 if k < rays else 0) + (1 if level >= 5 else 0)
        for t in range(ln):
            rr = r + 1.5 + t
            img.set(round(7 + rr * math.cos(ang)), round(9 + rr * math.sin(ang)), c)
    if level:
        img.set(6, 8, "yel3")
    img.outline("ink")
    return img


def flake(level):
    """A snowflake that grows and whitens, level 0..7."""
    img = small()
    cols = ["grey2", "grey3", "ice0", "ice0", "crystal1", "ice1", "ice2", "white"]
    c = cols[level]
    r = 2 + level * 0.6
    cx, cy = 7, 9
    img.rect(cx, cy - r, cx, cy + r, c)
    img.rect(cx - r, cy, cx + r, cy, c)
    d = r * 0.7
    for k in range(-int(d), int(d) + 1):
        img.set(cx + k, cy + k, c)
        img.set(cx + k, cy - k, c)
    if level >= 3:
        t = round(r) - 1
        for sx, sy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
            ex, ey = cx + sx * t, cy + sy * t
            img.set(ex + sy, ey + sx, c)
            img.set(ex - sy, ey - sx, c)
    img.outline("ink")
    return img


def shield_shape(img, field, dark):
    img.poly([(1, 2), (14, 2), (14, 12), (7.5, 19), (1, 12)], field)
    img.poly([(7.5, 2), (14, 2), (14, 12), (7.5, 19)], dark)


def gov(kind):
    img = small()
    if kind == "interregnum":
        shield_shape(img, "grey2", "grey1")
        img.poly([(8, 3), (4, 10), (7, 10), (5, 16), (11, 8), (8, 8), (10, 3)], "yel2")
    elif kind == "chiefdom":
        shield_shape(img, "fur2", "fur1")
        for k, c in enumerate(("red2", "white", "yel2", "white", "red2")):
            x = 4 + k * 1.8
            img.line(x, 4, 7.5, 11, c)
        img.poly([(4, 11), (11, 11), (10, 14), (5, 14)], "wood0")
        img.rect(5, 12, 10, 12, "yel1")
    elif kind == "kingdom":
        shield_shape(img, "fred", "red1")
        img.poly([(3, 13), (3, 6), (5.5, 9), (7.5, 4), (9.5, 9), (12, 6), (12, 13)], "yel2")
        img.rect(3, 12, 12, 13, "yel1")
        img.set(7, 10, "fred")
    elif kind == "sacred_order":
        shield_shape(img, "fwhite", "grey4")
        img.disc(7.5, 9, 3.5, "yel1")
        for k in range(8):
            ang = k * math.pi / 4
            img.set(round(7.5 + 5 * math.cos(ang)), round(9 + 5 * math.sin(ang)), "yel1")
        img.disc(7.5, 9, 1.3, "purple1")
    elif kind == "free_city_league":
        shield_shape(img, "fblue", "blue0")
        img.rect(4, 4, 11, 5, "white")
        for x in (5, 7, 9):
            img.rect(x, 6, x, 12, "white")
        img.rect(4, 13, 11, 14, "white")
    elif kind == "commonwealth":
        shield_shape(img, "fgreen", "grass0")
        for cx, cy in ((5, 7), (10, 7), (7.5, 12)):
            img.disc(cx, cy, 2.2, "white")
        img.line(5, 7, 10, 7, "white")
        img.line(5, 7, 7.5, 12, "white")
        img.line(10, 7, 7.5, 12, "white")
    elif kind == "directorate":
        shield_shape(img, "grey0", "ink")
        img.disc(7.5, 9, 4, "red1")
        for k in range(8):
            ang = k * math.pi / 4 + 0.2
            img.disc(7.5 + 4.6 * math.cos(ang), 9 + 4.6 * math.sin(ang), 0.9, "red1")
        img.disc(7.5, 9, 1.6, "grey0")
    else:
        shield_shape(img, "grey3", "grey2")
        img.disc(7.5, 9, 2.2, "white")
    img.outline("ink")
    return img


def right_arrow():
    img = small()
    img.poly([(1, 7), (7, 7), (7, 3), (14, 10), (7, 17), (7, 13), (1, 13)], "yel2")
    img.poly([(1, 10), (14, 10), (7, 17), (7, 13), (1, 13)], "yel1")
    img.outline("ink")
    return img


GOVERNMENTS = ["interregnum", "chiefdom", "kingdom", "sacred_order", "free_city_league",
               "commonwealth", "directorate", "generic"]


def add_to(sheet):
    g = sheet.grid("small", 0, 0, SMALL_W, SMALL_H)
    for k, (tag, kw) in enumerate(CITIZENS):
        g.put(0, k, tag, citizen(**kw))
    g.put(0, 9, "s.right_arrow", right_arrow())
    for k in range(8):
        g.put(1, k, "s.science_bulb_%d" % k, bulb(k))
        g.put(2, k, "s.warming_sun_%d" % k, sun(k))
        g.put(3, k, "s.cooling_flake_%d" % k, flake(k))
    for k, name in enumerate(GOVERNMENTS):
        g.put(4, k, "g." + name, gov(name))
    return g
