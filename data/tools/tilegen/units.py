"""Unit pictures: a side view of every unit type, outlined in ink.

Foot soldiers share one figure and differ by clothes, headgear, weapon and
shield; mounted units ride one horse; ships float on a wake and aircraft
fly without a shadow. Every picture leaves the top left corner to the
owner's flag.
"""

import math

from common import TILE, tile

BASE = 41              # feet and wheels stand on this row


def rot(pts, ang, ox, oy):
    c, s = math.cos(ang), math.sin(ang)
    return [(ox + x * c - y * s, oy + x * s + y * c) for x, y in pts]


def shadow(img, cx, w, y=BASE + 1):
    for x in range(int(cx - w), int(cx + w) + 1):
        for yy in (y, y + 1):
            if img.get(x, yy) is None and (x + yy) % 2 == 0:
                if abs(x - cx) / w + (yy - y) * 0.3 < 1:
                    img.set(x, yy, "ink")


def wake(img, x0, x1, y):
    for x in range(x0, x1 + 1):
        if img.get(x, y) is None and (x % 4) != 3:
            img.set(x, y, "foam")
    for x in range(x0 + 3, x1 - 2, 5):
        if img.get(x, y + 1) is None:
            img.set(x, y + 1, "shal2")


def done(img, ground=None, sea=None):
    img.outline("ink")
    if ground:
        shadow(img, *ground)
    if sea:
        wake(img, *sea)
    return img


# ---------------------------------------------------------------- people

HEADGEAR = {}


def gear(name):
    def reg(fn):
        HEADGEAR[name] = fn
        return fn
    return reg


@gear("hair")
def _hair(img, hx, hy, c):
    img.rect(hx - 3, hy - 3, hx + 2, hy - 2, c.get("hair", "fur0"))
    img.rect(hx - 3, hy - 2, hx - 2, hy, c.get("hair", "fur0"))


@gear("cap")
def _cap(img, hx, hy, c):
    img.rect(hx - 3, hy - 4, hx + 2, hy - 2, c.get("hat", "khaki0"))
    img.rect(hx + 1, hy - 2, hx + 4, hy - 2, c.get("hat", "khaki0"))


@gear("dome")
def _dome(img, hx, hy, c):
    img.ellipse(hx - 0.3, hy - 2, 3.8, 2.6, c.get("hat", "steel1"))
    img.rect(hx - 4, hy - 1, hx + 3, hy - 1, c.get("hat_dark", "steel0"))
    img.set(hx - 1, hy - 3, "steel3")


@gear("horns")
def _horns(img, hx, hy, c):
    _dome(img, hx, hy, c)
    img.line(hx - 3, hy - 2, hx - 6, hy - 6, "cream")
    img.line(hx + 2, hy - 2, hx + 4, hy - 6, "cream")


@gear("crest")
def _crest(img, hx, hy, c):
    _dome(img, hx, hy, {"hat": "steel2", "hat_dark": "steel0"})
    img.rect(hx - 3, hy - 6, hx + 1, hy - 5, c.get("crest", "red2"))
    img.rect(hx - 4, hy - 5, hx - 3, hy - 3, c.get("crest", "red2"))


@gear("kettle")
def _kettle(img, hx, hy, c):
    img.ellipse(hx, hy - 2.5, 3, 2.2, "steel1")
    img.rect(hx - 5, hy - 1, hx + 5, hy - 1, "steel2")


@gear("wide")
def _wide(img, hx, hy, c):
    img.rect(hx - 5, hy - 2, hx + 5, hy - 2, c.get("hat", "fur0"))
    img.rect(hx - 3, hy - 5, hx + 2, hy - 3, c.get("hat", "fur0"))
    if c.get("plume"):
        img.line(hx - 2, hy - 5, hx - 6, hy - 8, c["plume"])


@gear("bearskin")
def _bearskin(img, hx, hy, c):
    img.ellipse(hx - 0.5, hy - 5, 3.5, 5, "ink")
    img.set(hx - 1, hy - 8, "grey1")
    img.rect(hx - 3, hy - 1, hx + 2, hy - 1, "yel1")


@gear("shako")
def _shako(img, hx, hy, c):
    img.rect(hx - 3, hy - 7, hx + 2, hy - 2, c.get("hat", "blue0"))
    img.rect(hx - 3, hy - 2, hx + 4, hy - 2, "ink")
    img.rect(hx - 1, hy - 9, hx, hy - 7, c.get("plume", "red2"))
    img.set(hx - 1, hy - 4, "yel2")


@gear("beret")
def _beret(img, hx, hy, c):
    img.ellipse(hx - 1, hy - 3, 4, 1.8, c.get("hat", "red1"))


@gear("helmet")
def _helmet(img, hx, hy, c):
    img.ellipse(hx - 0.3, hy - 2.2, 4.2, 2.8, c.get("hat", "olive1"))
    img.rect(hx - 4, hy - 1, hx + 4, hy - 1, c.get("hat_dark", "olive0"))
    img.set(hx - 2, hy - 4, c.get("hat_hi", "olive2"))


@gear("hood")
def _hood(img, hx, hy, c):
    img.ellipse(hx - 1, hy - 1, 4.2, 4.6, c.get("hat", "purple1"))
    img.ellipse(hx + 1, hy, 2.4, 2.8, "skin1")
    img.set(hx + 2, hy - 1, "ink")


@gear("fedora")
def _fedora(img, hx, hy, c):
    img.rect(hx - 5, hy - 2, hx + 4, hy - 2, "grey0")
    img.rect(hx - 3, hy - 5, hx + 2, hy - 3, "grey0")
    img.rect(hx - 3, hy - 3, hx + 2, hy - 3, "red0")


@gear("crown")
def _crown(img, hx, hy, c):
    _horns(img, hx, hy, {"hat": "fur1", "hat_dark": "fur0"})
    img.rect(hx - 3, hy - 4, hx + 2, hy - 3, "yel1")
    for x in (hx - 3, hx - 1, hx + 1):
        img.set(x, hy - 5, "yel2")


def person(img, cx, base=BASE, c=None, head="hair", pose="stand", cape=None):
    """Draws a standing person facing right; returns the hand positions."""
    c = c or {}
    tunic, tunic_d = c.get("tunic", "red1"), c.get("tunic_d", "red0")
    legs, boots = c.get("legs", "fur1"), c.get("boots", "ink")
    top = base - 28
    hx, hy = cx + 1, top + 4
    if cape:
        img.poly([(cx - 2, top + 8), (cx - 7, base - 4), (cx + 1, base - 6)], cape)
    # legs, striding a little
    img.poly([(cx - 3, top + 17), (cx, top + 17), (cx - 2, base - 1), (cx - 5, base - 1)], legs)
    img.poly([(cx, top + 17), (cx + 3, top + 17), (cx + 5, base - 1), (cx + 2, base - 1)], legs)
    img.rect(cx - 6, base - 1, cx - 2, base, boots)
    img.rect(cx + 2, base - 1, cx + 6, base, boots)
    # body
    img.poly([(cx - 3.5, top + 8), (cx + 3.5, top + 8), (cx + 4, top + 18), (cx - 4, top + 18)], tunic)
    img.poly([(cx - 3.5, top + 8), (cx - 1, top + 8), (cx - 1.5, top + 18), (cx - 4, top + 18)], tunic_d)
    if c.get("belt"):
        img.rect(cx - 4, top + 15, cx + 3, top + 15, c["belt"])
    if c.get("trim"):
        img.rect(cx, top + 8, cx, top + 17, c["trim"])
    # neck and head
    img.rect(hx - 1, top + 6, hx + 1, top + 8, "skin0")
    img.disc(hx, hy, 3.3, "skin1")
    img.set(hx - 2, hy + 1, "skin0")
    img.set(hx + 2, hy - 1, "ink")
    HEADGEAR[head](img, hx, hy, c)
    shoulder = (cx + 1, top + 10)
    if pose == "aim":
        hand = (cx + 7, top + 12)
        img.line(shoulder[0], shoulder[1], hand[0], hand[1], tunic, 2)
        img.line(cx - 1, top + 11, cx + 4, top + 13, tunic_d, 2)
    elif pose == "raise":
        hand = (cx - 6, top + 2)
        img.line(cx - 1, top + 10, hand[0], hand[1], tunic, 2)
    elif pose == "up":
        hand = (cx + 6, top + 6)
        img.line(shoulder[0], shoulder[1], hand[0], hand[1], tunic, 2)
    else:
        hand = (cx + 6, top + 15)
        img.line(shoulder[0], shoulder[1], hand[0], hand[1], tunic, 2)
    img.set(round(hand[0]), round(hand[1]), "skin1")
    return {"hand": hand, "top": top, "hx": hx, "hy": hy}


def spear(img, x, top, base, head="steel2"):
    img.line(x, top, x, base, "wood1")
    img.poly([(x - 2, top + 3), (x + 0.5, top - 4), (x + 3, top + 3)], head)


def pole_arm(img, x, top, base):
    img.line(x, top, x, base, "wood1")
    img.poly([(x + 0.5, top - 3), (x + 1.5, top + 1), (x - 0.5, top + 1)], "steel2")
    img.poly([(x + 1, top + 1), (x + 6, top - 1), (x + 6, top + 6), (x + 1, top + 5)], "steel1")
    img.line(x + 5, top, x + 5, top + 5, "steel3")
    img.line(x - 1, top + 3, x - 3, top + 2, "steel1")


def gun(img, x0, y, length, stock="wood1", barrel="steel0", bayonet=False):
    img.rect(x0 - 3, y, x0 + 2, y + 1, stock)
    img.rect(x0 - 4, y + 1, x0 - 2, y + 2, stock)
    img.rect(x0 + 2, y, x0 + length, y, barrel)
    if bayonet:
        img.rect(x0 + length + 1, y, x0 + length + 4, y, "steel3")


def founders():
    img = tile()
    # a covered wagon drawn by an ox
    img.rect(8, 28, 28, 34, "wood1")
    img.rect(8, 33, 28, 34, "wood0")
    img.poly([(7, 28), (9, 16), (27, 16), (29, 28)], "sail1")
    for x in (12, 18, 24):
        img.line(x, 17, x, 27, "sail0")
    img.ellipse(13, 37, 4, 4, "wood0")
    img.ellipse(13, 37, 2, 2, "wood2")
    img.ellipse(25, 37, 4, 4, "wood0")
    img.ellipse(25, 37, 2, 2, "wood2")
    img.line(28, 31, 32, 31, "wood0")
    # the ox
    img.ellipse(37, 30, 6, 4, "fur2")
    for lx in (33, 35, 39, 41):
        img.rect(lx, 33, lx, 40, "fur1")
    img.ellipse(43, 28, 2.2, 2.5, "fur2")
    img.line(41, 26, 43, 24, "cream")
    return done(img, (25, 15))


def laborers():
    img = tile()
    p = person(img, 22, c={"tunic": "khaki1", "tunic_d": "khaki0", "legs": "blue1", "hat": "yel1",
                           "belt": "wood0"}, head="cap", pose="up")
    hx, hy = p["hand"]
    # a shovel, blade in the ground
    img.line(hx, hy - 4, hx + 8, BASE - 2, "wood1", 2)
    img.poly([(hx + 6, BASE - 3), (hx + 11, BASE - 3), (hx + 10, BASE + 1), (hx + 7, BASE + 1)], "steel1")
    return done(img, (24, 10))


def earthmovers():
    img = tile()
    img.rect(10, 33, 36, 40, "ink")
    for x in range(12, 36, 4):
        img.disc(x, 36.5, 1.6, "steel1")
    img.rect(12, 24, 32, 32, "yel1")
    img.rect(12, 24, 32, 25, "yel2")
    img.rect(14, 14, 24, 24, "yel1")
    img.rect(16, 16, 22, 21, "shal2")
    img.rect(29, 20, 31, 24, "grey1")
    img.line(32, 28, 39, 31, "grey1", 2)
    img.poly([(38, 22), (42, 24), (42, 41), (37, 41)], "steel1")
    img.line(38, 23, 38, 40, "steel3")
    return done(img, (25, 16))


def pathfinder():
    img = tile()
    p = person(img, 22, c={"tunic": "olive1", "tunic_d": "olive0", "legs": "fur1", "hat": "fur1",
                           "belt": "wood0"}, head="wide")
    hx, hy = p["hand"]
    img.line(hx + 1, p["top"] + 2, hx + 2, BASE, "wood1")
    img.poly([(16, 18), (19, 18), (19, 28), (15, 28)], "fur2")
    return done(img, (24, 10))


def militia():
    img = tile()
    p = person(img, 22, c={"tunic": "fur2", "tunic_d": "fur1", "legs": "khaki0", "hat": "fur1"}, head="cap")
    hx, hy = p["hand"]
    img.line(hx, hy + 6, hx, p["top"] - 1, "wood1")
    for dx in (-2, 0, 2):
        img.line(hx + dx, p["top"] - 5, hx + dx, p["top"] - 1, "steel1")
    img.rect(hx - 2, p["top"] - 1, hx + 2, p["top"] - 1, "steel1")
    return done(img, (24, 10))


def axe_warriors():
    img = tile()
    p = person(img, 21, c={"tunic": "fur2", "tunic_d": "fur1", "legs": "fur1", "hat": "steel1"},
               head="horns", pose="up")
    hx, hy = p["hand"]
    img.line(hx - 1, hy + 5, hx + 4, hy - 8, "wood1", 2)
    img.poly([(hx + 2, hy - 10), (hx + 9, hy - 11), (hx + 8, hy - 3), (hx + 3, hy - 5)], "steel1")
    img.line(hx + 8, hy - 10, hx + 7, hy - 4, "steel3")
    img.disc(17, 29, 5.5, "wood1")
    img.ring(17, 29, 4.5, 5.6, "wood0")
    img.disc(17, 29, 1.5, "steel2")
    return done(img, (23, 10))


def spear_guard():
    img = tile()
    p = person(img, 21, c={"tunic": "blue1", "tunic_d": "blue0", "legs": "fur1", "hat": "steel1"},
               head="dome")
    hx, hy = p["hand"]
    spear(img, hx + 2, p["top"] - 2, BASE)
    img.poly([(11, 20), (19, 20), (19, 32), (15, 37), (11, 32)], "blue2")
    img.poly([(15, 20), (19, 20), (19, 32), (15, 37)], "blue1")
    img.line(15, 22, 15, 34, "yel1")
    img.line(12, 26, 18, 26, "yel1")
    return done(img, (23, 10))


def blade_legion():
    img = tile()
    p = person(img, 20, c={"tunic": "red1", "tunic_d": "red0", "legs": "skin1", "boots": "wood0",
                           "belt": "yel1"}, head="crest", pose="up")
    hx, hy = p["hand"]
    img.line(hx, hy, hx + 6, hy - 9, "steel2", 2)
    img.line(hx, hy, hx + 6, hy - 9, "steel3")
    img.line(hx - 2, hy + 1, hx + 2, hy - 2, "yel1", 2)
    img.poly([(9, 19), (18, 19), (19, 35), (10, 35)], "red2")
    img.rect(9, 19, 10, 35, "red1")
    img.disc(14, 27, 2.3, "yel2")
    img.line(9, 19, 18, 19, "yel1")
    img.line(10, 35, 19, 35, "yel1")
    return done(img, (22, 10))


def halberdiers():
    img = tile()
    p = person(img, 20, c={"tunic": "yel1", "tunic_d": "red1", "legs": "red1", "trim": "red1"},
               head="kettle")
    hx, hy = p["hand"]
    pole_arm(img, hx + 2, p["top"] - 3, BASE)
    return done(img, (22, 10))


def arquebusiers():
    img = tile()
    p = person(img, 18, c={"tunic": "purple1", "tunic_d": "purple0", "legs": "fur1", "hat": "fur0",
                           "plume": "white", "belt": "wood2"}, head="wide", pose="aim")
    hx, hy = p["hand"]
    gun(img, hx - 3, hy - 1, 18, barrel="steel1")
    img.rect(hx + 15, hy - 2, hx + 16, hy - 1, "steel1")
    img.line(hx + 8, hy + 1, hx + 10, BASE, "wood0")
    return done(img, (20, 10))


def grenadiers():
    img = tile()
    p = person(img, 23, c={"tunic": "red1", "tunic_d": "red0", "legs": "white", "trim": "white",
                           "belt": "white"}, head="bearskin", pose="raise")
    hx, hy = p["hand"]
    img.disc(hx - 1, hy - 1, 2.8, "ink")
    img.set(hx - 2, hy - 2, "grey2")
    img.line(hx, hy - 4, hx + 1, hy - 6, "wood1")
    img.set(hx + 2, hy - 7, "flame2")
    img.set(hx + 1, hy - 7, "flame1")
    return done(img, (25, 10))


def fusiliers():
    img = tile()
    p = person(img, 18, c={"tunic": "blue1", "tunic_d": "blue0", "legs": "white", "hat": "blue0",
                           "plume": "red2", "belt": "white", "trim": "white"}, head="shako", pose="aim")
    hx, hy = p["hand"]
    gun(img, hx - 3, hy - 1, 15, bayonet=True)
    return done(img, (20, 10))


def irregulars():
    img = tile()
    p = person(img, 19, c={"tunic": "olive2", "tunic_d": "olive1", "legs": "khaki0", "hat": "red1",
                           "belt": "fur0"}, head="beret", pose="aim")
    hx, hy = p["hand"]
    gun(img, hx - 3, hy - 1, 14)
    img.line(12, 20, 17, 25, "fur0", 2)
    return done(img, (21, 10))


def sea_marines():
    img = tile()
    p = person(img, 18, c={"tunic": "blue1", "tunic_d": "blue0", "legs": "blue0", "hat": "navy1",
                           "hat_dark": "navy0", "hat_hi": "navy2", "belt": "yel1"}, head="helmet", pose="aim")
    hx, hy = p["hand"]
    gun(img, hx - 3, hy - 1, 15, stock="grey0", barrel="grey0")
    # an anchor badge
    img.line(34, 29, 34, 36, "yel2")
    img.line(32, 30, 36, 30, "yel2")
    img.line(31, 34, 34, 37, "yel2")
    img.line(37, 34, 34, 37, "yel2")
    return done(img, (20, 10))


def sky_troopers():
    img = tile()
    # the canopy
    img.ellipse(25, 11, 15, 7, "white")
    img.rect(8, 11, 42, 20, None)
    img.ellipse(25, 11, 13, 4, "grey5")
    img.rect(10, 11, 40, 11, "grey4")
    for x in (17, 25, 33):
        img.line(x, 5, x, 11, "grey4")
    # the cords and the trooper hanging from them
    for x0 in (11, 39, 18, 32):
        img.line(x0, 12, 25, 25, "grey3")
    body = tile()
    person(body, 24, base=BASE + 2, c={"tunic": "olive1", "tunic_d": "olive0", "legs": "olive0",
                                       "boots": "ink", "belt": "ink"}, head="helmet")
    img.blit(body.crop(0, 17, TILE, 28), 0, 16)
    return done(img)


def shock_infantry():
    img = tile()
    p = person(img, 18, c={"tunic": "olive1", "tunic_d": "olive0", "legs": "olive0", "belt": "ink"},
               head="helmet", pose="aim")
    hx, hy = p["hand"]
    img.rect(hx - 4, hy - 1, hx + 10, hy + 1, "grey0")
    img.rect(hx + 2, hy + 1, hx + 3, hy + 4, "grey0")
    img.rect(hx + 10, hy - 1, hx + 13, hy - 1, "grey0")
    img.rect(14, 18, 17, 27, "olive2")
    return done(img, (20, 10))


def tracks(img, x0, x1, y0, y1, wheel="steel1"):
    img.rect(x0 + 1, y0, x1 - 1, y1, "ink")
    img.rect(x0, y0 + 1, x1, y1 - 1, "ink")
    for x in range(x0 + 3, x1 - 1, 5):
        img.disc(x, (y0 + y1) / 2, 1.6, wheel)


def mechanized_guard():
    img = tile()
    tracks(img, 7, 39, 34, 40)
    img.poly([(8, 34), (8, 24), (30, 22), (40, 28), (40, 34)], "olive1")
    img.poly([(8, 24), (30, 22), (40, 28), (30, 27), (8, 27)], "olive2")
    img.rect(10, 29, 13, 31, "olive0")
    img.rect(16, 29, 19, 31, "olive0")
    img.rect(22, 18, 28, 22, "olive1")
    img.rect(28, 19, 37, 19, "grey0")
    return done(img, (24, 17))


def horse(img, cx, base=BASE, coat="fur2", dark="fur1", mane="fur0", gallop=True):
    """A horse facing right; returns the saddle point."""
    by = base - 13
    light = {"fur2": "fur3", "fur1": "fur2", "grey3": "grey4", "sand1": "sand2"}.get(coat, coat)
    # far legs first, a shade darker
    img.line(cx + 5, by + 3, cx + 9, base - 1, mane, 2)
    img.line(cx - 7, by + 3, cx - 4, base - 1, mane, 2)
    img.ellipse(cx, by, 9.5, 5.2, coat)
    img.ellipse(cx + 6.5, by - 0.5, 4.5, 5.0, coat)
    img.ellipse(cx - 6.5, by - 0.5, 4.5, 5.0, coat)
    img.ellipse(cx - 1, by - 2.5, 6, 1.6, light)
    # near legs
    if gallop:
        img.line(cx + 7, by + 3, cx + 12, base - 4, dark, 2)
        img.line(cx + 12, base - 4, cx + 13, base - 1, dark, 2)
        img.line(cx - 8, by + 3, cx - 11, base - 1, dark, 2)
    else:
        img.line(cx + 7, by + 3, cx + 7, base - 1, dark, 2)
        img.line(cx - 7, by + 3, cx - 8, base - 1, dark, 2)
    # neck and head
    img.poly([(cx + 5, by - 3), (cx + 9, by - 12), (cx + 13, by - 12), (cx + 12, by + 1)], coat)
    img.poly([(cx + 9, by - 13), (cx + 13, by - 15), (cx + 19, by - 9), (cx + 18, by - 6),
              (cx + 15, by - 7), (cx + 11, by - 9)], coat)
    img.set(cx + 11, by - 15, coat)
    img.set(cx + 11, by - 16, dark)
    img.line(cx + 5, by - 4, cx + 10, by - 14, mane, 2)
    img.set(cx + 14, by - 11, "ink")
    img.set(cx + 18, by - 7, dark)
    # tail
    img.line(cx - 10, by - 3, cx - 13, by + 2, mane, 2)
    img.line(cx - 13, by + 2, cx - 13, by + 7, mane, 2)
    return (cx - 1, by - 5)


def rider(img, sx, sy, c, head):
    tunic, tunic_d = c.get("tunic", "red1"), c.get("tunic_d", "red0")
    img.poly([(sx - 3, sy - 9), (sx + 3, sy - 9), (sx + 3, sy), (sx - 3, sy)], tunic)
    img.rect(sx - 3, sy - 9, sx - 1, sy, tunic_d)
    img.poly([(sx - 1, sy - 1), (sx + 3, sy - 1), (sx + 4, sy + 6), (sx + 1, sy + 6)], c.get("legs", "fur1"))
    img.rect(sx + 1, sy + 6, sx + 4, sy + 7, "ink")
    hx, hy = sx + 1, sy - 12
    img.rect(hx - 1, sy - 10, hx + 1, sy - 9, "skin0")
    img.disc(hx, hy, 3.1, "skin1")
    img.set(hx + 2, hy - 1, "ink")
    HEADGEAR[head](img, hx, hy, c)
    return (sx + 5, sy - 5)


def horse_riders():
    img = tile()
    s = horse(img, 23)
    hand = rider(img, s[0], s[1], {"tunic": "fur3", "tunic_d": "fur2", "legs": "fur1"}, "hair")
    img.line(hand[0] - 4, hand[1], hand[0] + 1, hand[1] - 1, "fur3", 2)
    img.line(hand[0] + 2, hand[1] - 8, hand[0] + 2, hand[1] + 6, "wood1")
    img.poly([(hand[0] + 1, hand[1] - 8), (hand[0] + 2.5, hand[1] - 12), (hand[0] + 4, hand[1] - 8)], "steel2")
    return done(img, (24, 14))


def war_carts():
    img = tile()
    horse(img, 27, coat="fur3", dark="fur2", mane="fur1")
    img.line(16, 31, 22, 29, "wood0", 2)
    img.poly([(6, 22), (18, 22), (20, 33), (8, 33)], "wood1")
    img.rect(6, 22, 18, 23, "yel1")
    img.disc(13, 35, 5.2, "wood0")
    img.disc(13, 35, 3.6, None)
    img.ring(13, 35, 3.5, 5.3, "wood0")
    img.line(13, 30, 13, 40, "wood1")
    img.line(8, 35, 18, 35, "wood1")
    img.rect(10, 14, 14, 22, "red1")
    img.disc(12, 11, 2.8, "skin1")
    img.rect(10, 8, 14, 9, "steel1")
    img.line(14, 16, 22, 20, "fur0")
    return done(img, (22, 16))


def lancers():
    img = tile()
    s = horse(img, 23, coat="grey3", dark="grey2", mane="grey1")
    img.rect(15, 23, 25, 28, "blue1")
    img.line(15, 28, 25, 28, "yel1")
    rider(img, s[0], s[1], {"tunic": "blue1", "tunic_d": "blue0", "legs": "fur1"}, "kettle")
    img.line(8, 21, 41, 15, "wood1")
    img.poly([(39, 13.5), (44, 14.5), (40, 17)], "steel2")
    img.poly([(30, 16.5), (34, 16), (33, 19)], "red2")
    return done(img, (23, 14))


def dragoons():
    img = tile()
    s = horse(img, 23, coat="fur1", dark="fur0", mane="ink")
    hand = rider(img, s[0], s[1], {"tunic": "olive1", "tunic_d": "olive0", "legs": "khaki1",
                                   "hat": "ink"}, "wide")
    gun(img, hand[0] - 6, hand[1] - 1, 12)
    img.line(hand[0] - 6, hand[1] + 1, hand[0] - 1, hand[1] - 1, "olive1", 2)
    return done(img, (23, 14))


def wheels(img, xs, y, r=3.6):
    for x in xs:
        img.disc(x, y, r, "ink")
        img.disc(x, y, r * 0.45, "steel1")


def armored_cars():
    img = tile()
    img.poly([(7, 34), (9, 24), (34, 24), (41, 29), (40, 34)], "khaki1")
    img.poly([(9, 24), (34, 24), (41, 29), (9, 28)], "khaki2")
    img.rect(12, 29, 16, 30, "khaki0")
    img.rect(17, 18, 27, 24, "khaki1")
    img.rect(17, 18, 27, 19, "khaki2")
    img.rect(27, 20, 38, 21, "grey0")
    wheels(img, (13, 22, 34), 36)
    return done(img, (24, 17))


def battle_tanks():
    img = tile()
    tracks(img, 5, 39, 32, 40)
    img.poly([(5, 32), (8, 26), (37, 26), (41, 32)], "olive1")
    img.line(8, 27, 37, 27, "olive2")
    img.poly([(12, 26), (14, 19), (28, 19), (31, 26)], "olive1")
    img.line(14, 20, 28, 20, "olive2")
    img.rect(28, 21, 44, 22, "olive0")
    img.rect(41, 20, 44, 23, "olive0")
    img.rect(17, 17, 21, 18, "olive0")
    return done(img, (23, 18))


def stone_throwers():
    img = tile()
    img.rect(8, 32, 36, 34, "wood0")
    wheels(img, (12, 32), 37, 3.5)
    img.line(14, 32, 22, 20, "wood1", 2)
    img.line(30, 32, 22, 20, "wood1", 2)
    img.line(20, 30, 38, 9, "wood2", 2)
    img.line(38, 9, 41, 7, "fur0")
    img.disc(40, 5, 2.8, "grey2")
    img.set(39, 4, "grey4")
    img.rect(16, 27, 24, 29, "wood0")
    img.rect(33, 26, 36, 31, "grey1")
    return done(img, (23, 16))


def bombards():
    img = tile()
    img.poly([(6, 36), (10, 30), (34, 30), (38, 36)], "wood1")
    img.rect(8, 36, 36, 37, "wood0")
    img.poly([(8, 30), (34, 22), (36, 28), (10, 35)], "grey1")
    img.poly([(8, 30), (34, 22), (35, 24), (9, 32)], "grey3")
    img.ellipse(35, 25, 2.5, 4, "grey0")
    img.ellipse(35.5, 25, 1.2, 2.5, "ink")
    for x in (14, 22, 29):
        img.line(x, 27 + (34 - x) * 0.0, x + 1, 34 - (x - 8) * 0.25, "grey0")
    return done(img, (22, 17))


def field_guns():
    img = tile()
    img.line(6, 39, 22, 31, "olive0", 2)
    img.line(10, 40, 22, 32, "olive0", 2)
    img.poly([(18, 22), (26, 21), (27, 33), (18, 34)], "olive1")
    img.line(19, 23, 25, 22, "olive2")
    img.line(22, 27, 43, 18, "olive0", 3)
    img.line(22, 26, 43, 17, "olive2")
    wheels(img, (24,), 36, 5.5)
    img.disc(24, 36, 1.5, "olive0")
    return done(img, (22, 17))


def truck(img, cargo="khaki1", cab="khaki1", cargo_top=22):
    img.rect(6, cargo_top, 28, 34, cargo)
    img.rect(6, cargo_top, 28, cargo_top + 1, "khaki2" if cargo == "khaki1" else cargo)
    img.poly([(29, 34), (29, 23), (36, 23), (41, 29), (41, 34)], cab)
    img.poly([(31, 24), (35, 24), (38, 28), (31, 28)], "shal2")
    img.rect(5, 34, 41, 35, "grey0")
    wheels(img, (11, 20, 35), 37)


def rocket_batteries():
    img = tile()
    truck(img, cargo="olive1", cab="olive1", cargo_top=30)
    img.poly([(7, 28), (24, 14), (27, 17), (10, 31)], "olive0")
    for k in range(3):
        x, y = 10 + k * 1.6, 24 - k * 1.8 + 2
        img.line(x + 2, y - 1, x + 15, y - 12, "grey4", 2)
        img.poly([(x + 14, y - 14), (x + 18, y - 16), (x + 16, y - 11)], "red1")
    return done(img, (23, 18))


def envoy():
    img = tile()
    p = person(img, 22, c={"tunic": "purple1", "tunic_d": "purple0", "legs": "purple0", "hat": "purple1",
                           "boots": "wood0", "trim": "yel2"}, head="hood")
    img.poly([(18, 26), (26, 26), (28, 41), (16, 41)], "purple1")
    img.poly([(18, 26), (21, 26), (20, 41), (16, 41)], "purple0")
    hx, hy = p["hand"]
    img.rect(hx - 1, hy - 5, hx + 2, hy + 3, "cream")
    img.rect(hx - 2, hy - 5, hx + 3, hy - 5, "sail0")
    img.rect(hx - 2, hy + 3, hx + 3, hy + 3, "sail0")
    img.set(hx + 3, hy, "red1")
    return done(img, (24, 10))


def agent():
    img = tile()
    p = person(img, 22, c={"tunic": "grey1", "tunic_d": "grey0", "legs": "grey0", "boots": "ink",
                           "belt": "grey0"}, head="fedora")
    img.poly([(17, 20), (27, 20), (28, 35), (16, 35)], "khaki0")
    img.line(22, 21, 22, 34, "khaki1")
    img.rect(17, 29, 27, 29, "wood0")
    hx, hy = p["hand"]
    img.rect(hx - 1, hy + 1, hx + 5, hy + 6, "ink")
    img.rect(hx + 1, hy, hx + 3, hy, "ink")
    img.set(hx + 2, hy + 3, "yel1")
    return done(img, (24, 10))


def trade_caravan():
    img = tile()
    # a camel carrying bales
    by = 26
    img.ellipse(22, by, 10, 5, "sand1")
    img.ellipse(20, by - 5, 5, 4, "sand1")
    img.ellipse(19, by - 6, 3, 2, "sand2")
    for lx in (14, 17, 27, 30):
        img.line(lx, by + 3, lx, BASE, "sand0", 2)
    img.poly([(30, by - 2), (35, by - 9), (37, by - 13), (40, by - 12), (37, by - 7), (32, by + 2)], "sand1")
    img.poly([(37, by - 14), (43, by - 12), (42, by - 10), (37, by - 10)], "sand1")
    img.set(39, by - 12, "ink")
    img.rect(11, by - 3, 17, by + 3, "red1")
    img.rect(24, by - 3, 30, by + 3, "blue1")
    img.line(11, by, 17, by, "yel1")
    img.line(24, by, 30, by, "yel1")
    img.line(12, by - 8, 16, by - 2, "cream", 2)
    return done(img, (23, 15))


def freight_convoy():
    img = tile()
    truck(img, cargo="red1", cab="grey3")
    img.rect(6, 22, 28, 22, "red2")
    for x in range(9, 28, 5):
        img.line(x, 24, x, 33, "red0")
    img.rect(9, 26, 25, 29, "white")
    img.rect(11, 27, 23, 28, "red1")
    return done(img, (23, 18))


def warlord():
    img = tile()
    p = person(img, 21, c={"tunic": "grey0", "tunic_d": "ink", "legs": "fur0", "boots": "ink",
                           "belt": "yel1"}, head="crown", pose="up", cape="red1")
    hx, hy = p["hand"]
    img.line(hx, hy + 1, hx + 5, hy - 12, "steel2", 3)
    img.line(hx, hy + 1, hx + 5, hy - 12, "steel3")
    img.line(hx - 3, hy, hx + 3, hy + 2, "yel1", 2)
    return done(img, (23, 10))


# ---------------------------------------------------------------- ships

def hull(img, x0, x1, deck, keel, color, dark, bow=4, stern=2):
    img.poly([(x0, deck), (x1 + bow, deck - 1), (x1 - 2, keel), (x0 + stern, keel)], color)
    img.poly([(x0 + stern, keel - 2), (x1 - 1, keel - 2), (x1 - 2, keel), (x0 + stern, keel)], dark)


def coastal_galley():
    img = tile()
    for x in range(9, 34, 4):
        img.line(x, 34, x - 3, 40, "wood2")
    hull(img, 4, 36, 30, 35, "wood1", "wood0", bow=5)
    img.line(4, 30, 2, 25, "wood1", 2)
    img.line(21, 30, 21, 12, "wood0")
    img.rect(14, 14, 28, 24, "sail1")
    img.rect(14, 18, 28, 20, "red1")
    img.line(14, 14, 28, 14, "wood0")
    return done(img, sea=(4, 42, 37))


def longship():
    img = tile()
    img.poly([(3, 24), (6, 31), (38, 31), (42, 23), (39, 22), (37, 28), (9, 28)], "wood1")
    img.poly([(3, 24), (6, 31), (38, 31), (42, 23), (38, 36), (8, 36)], "wood1")
    img.poly([(8, 34), (38, 34), (37, 36), (9, 36)], "wood0")
    img.disc(42, 21, 2, "wood1")
    img.set(43, 21, "ink")
    for x in range(10, 37, 5):
        img.disc(x, 31, 2, "yel1" if (x // 5) % 2 else "red1")
    img.line(22, 29, 22, 8, "wood0")
    img.poly([(12, 10), (32, 10), (33, 26), (11, 26)], "white")
    for x0 in (12, 20, 28):
        img.poly([(x0, 10), (x0 + 4, 10), (x0 + 4.3, 26), (x0 + 0.3, 26)], "red1")
    img.line(12, 10, 32, 10, "wood0")
    return done(img, sea=(4, 42, 37))


def sail(img, x, top, bot, w, c="sail1", shade="sail0"):
    img.poly([(x - w, top), (x + w, top), (x + w + 1, bot), (x - w - 1, bot)], c)
    img.line(x - w, top + 1, x - w - 1, bot, shade)
    img.line(x - w, top, x + w, top, "wood0")


def carrack():
    img = tile()
    hull(img, 5, 37, 28, 36, "wood1", "wood0", bow=3)
    img.poly([(4, 22), (13, 22), (13, 28), (5, 28)], "wood1")
    img.poly([(31, 24), (39, 23), (40, 28), (31, 28)], "wood1")
    img.line(4, 22, 13, 22, "yel1")
    img.line(8, 29, 36, 28, "yel1")
    for x, top, h in ((11, 12, 9), (22, 5, 11), (32, 10, 8)):
        img.line(x, top - 2, x, 28, "wood0")
    sail(img, 22, 7, 16, 6)
    sail(img, 22, 18, 24, 6)
    sail(img, 32, 12, 21, 4)
    sail(img, 11, 14, 21, 3)
    img.poly([(38, 23), (44, 18), (40, 25)], "wood0")
    img.rect(22, 2, 25, 3, "red2")
    return done(img, sea=(4, 42, 37))


def gun_brig():
    img = tile()
    hull(img, 4, 38, 28, 36, "ink", "wood0", bow=4)
    img.rect(6, 30, 38, 31, "yel1")
    for x in range(9, 36, 5):
        img.rect(x, 30, x + 1, 31, "ink")
    for x in (15, 29):
        img.line(x, 4, x, 28, "wood0")
        sail(img, x, 6, 13, 5)
        sail(img, x, 15, 24, 6)
    img.poly([(37, 27), (44, 20), (39, 27)], "wood0")
    img.poly([(42, 21), (44, 12), (30, 18)], "sail1")
    return done(img, sea=(4, 42, 37))


def funnel(img, x, top, bot, w=2, band="red1", c="ink"):
    img.rect(x - w, top, x + w, bot, c)
    img.rect(x - w, top + 2, x + w, top + 3, band)


def armored_steamer():
    img = tile()
    img.poly([(3, 30), (42, 30), (39, 36), (6, 36)], "navy0")
    img.line(3, 30, 42, 30, "navy2")
    img.poly([(14, 30), (16, 25), (28, 25), (30, 30)], "navy1")
    funnel(img, 22, 13, 25, 2)
    img.rect(32, 26, 38, 30, "navy1")
    img.rect(38, 27, 43, 28, "ink")
    img.rect(7, 27, 11, 30, "navy1")
    img.rect(3, 27, 7, 28, "ink")
    img.set(22, 11, "grey3")
    img.set(23, 9, "grey4")
    return done(img, sea=(4, 42, 37))


def troop_steamer():
    img = tile()
    img.poly([(3, 27), (42, 26), (39, 36), (6, 36)], "ink")
    img.rect(5, 32, 40, 36, "red0")
    for x in range(8, 38, 4):
        img.set(x, 29, "yel2")
    img.rect(9, 19, 36, 26, "white")
    img.line(9, 19, 36, 19, "grey4")
    for x in range(11, 35, 3):
        img.set(x, 22, "ink")
    funnel(img, 17, 9, 19, 2, band="ink", c="red1")
    funnel(img, 27, 9, 19, 2, band="ink", c="red1")
    return done(img, sea=(4, 42, 37))


def turret(img, x, y, facing=1, guns=1, length=7, c="navy1"):
    img.poly([(x - 3, y + 3), (x - 2, y), (x + 3, y), (x + 4, y + 3)], c)
    for k in range(guns):
        gy = y + 1 + k
        if facing > 0:
            img.rect(x + 3, gy, x + 3 + length, gy, "ink")
        else:
            img.rect(x - 3 - length, gy, x - 3, gy, "ink")


def warship(img, deck=29, keel=36, x0=3, x1=42, c="navy1", dark="navy0", light="navy2"):
    img.poly([(x0, deck), (x1, deck - 2), (x1 - 4, keel), (x0 + 2, keel)], c)
    img.poly([(x0 + 2, keel - 2), (x1 - 3, keel - 2), (x1 - 4, keel), (x0 + 2, keel)], dark)
    img.line(x0, deck, x1, deck - 2, light)


def escort_destroyer():
    img = tile()
    warship(img, deck=31, keel=37, x0=7, x1=41, c="grey3", dark="grey1", light="grey4")
    img.poly([(18, 31), (19, 25), (28, 25), (29, 30)], "grey4")
    img.rect(25, 21, 28, 25, "grey3")
    img.rect(25, 22, 28, 22, "shal2")
    funnel(img, 21, 19, 25, 1.5, band="grey1", c="grey2")
    img.line(27, 14, 27, 21, "ink")
    img.line(25, 16, 29, 16, "ink")
    turret(img, 34, 27, 1, 1, 5, c="grey2")
    img.rect(9, 28, 13, 30, "grey2")
    for x in (10, 12):
        img.set(x, 27, "ink")
    img.rect(31, 33, 33, 34, "white")
    return done(img, sea=(6, 41, 38))


def battle_cruiser():
    img = tile()
    warship(img, deck=28, c="navy0", dark="ink", light="navy1")
    img.poly([(13, 28), (14, 20), (31, 20), (32, 27)], "navy1")
    img.poly([(24, 20), (26, 9), (28, 20)], "navy1")
    img.rect(24, 10, 28, 11, "navy2")
    funnel(img, 17, 13, 20, 2, band="navy2", c="ink")
    funnel(img, 21, 13, 20, 2, band="navy2", c="ink")
    turret(img, 36, 23, 1, 2, 6, c="navy1")
    turret(img, 31, 17, 1, 1, 5, c="navy2")
    turret(img, 8, 24, -1, 2, 5, c="navy1")
    return done(img, sea=(3, 42, 37))


def dreadnought():
    img = tile()
    warship(img, deck=27, keel=37, x0=2, x1=43, c="grey1", dark="grey0", light="grey3")
    img.poly([(14, 27), (15, 19), (31, 19), (32, 26)], "grey2")
    img.poly([(22, 19), (25, 6), (28, 19)], "grey1")
    img.rect(23, 7, 27, 9, "grey2")
    funnel(img, 18, 12, 19, 2.5, band="grey3", c="grey0")
    turret(img, 36, 23, 1, 2, 6, c="grey2")
    turret(img, 30, 16, 1, 2, 6, c="grey2")
    turret(img, 8, 23, -1, 2, 5, c="grey2")
    turret(img, 13, 17, -1, 1, 4, c="grey2")
    return done(img, sea=(2, 43, 38))


def submarine():
    img = tile()
    img.ellipse(23, 33, 19, 3.6, "grey0")
    img.ellipse(23, 32, 17, 1.6, "grey1")
    img.poly([(18, 30), (20, 22), (28, 22), (29, 30)], "grey0")
    img.rect(21, 23, 27, 23, "grey2")
    img.line(25, 22, 25, 15, "ink")
    img.line(25, 15, 27, 15, "ink")
    img.poly([(3, 29), (6, 33), (3, 37)], "grey0")
    return done(img, sea=(4, 42, 37))


def carrier():
    img = tile()
    img.poly([(2, 27), (43, 27), (40, 36), (6, 36)], "navy1")
    img.rect(1, 25, 44, 27, "grey1")
    img.line(1, 25, 44, 25, "grey3")
    for x in range(4, 40, 6):
        img.rect(x, 26, x + 2, 26, "white")
    img.rect(32, 15, 38, 25, "navy2")
    img.rect(33, 17, 37, 17, "shal2")
    img.line(35, 9, 35, 15, "ink")
    img.line(33, 11, 37, 11, "ink")
    for x in (10, 20):
        img.poly([(x - 4, 24), (x + 4, 24), (x + 4, 22), (x - 4, 22)], None)
        img.line(x - 3, 23, x + 4, 23, "grey4")
        img.line(x, 21, x + 1, 25, "grey4")
    img.poly([(3, 30), (42, 30), (40, 36), (6, 36)], "navy0")
    return done(img, sea=(3, 42, 37))


def shield_cruiser():
    img = tile()
    warship(img)
    img.poly([(14, 29), (15, 18), (30, 18), (31, 28)], "navy2")
    img.poly([(17, 18), (19, 10), (27, 10), (29, 18)], "navy2")
    img.rect(19, 12, 21, 15, "crystal0")
    img.rect(24, 12, 26, 15, "crystal0")
    img.line(23, 3, 23, 10, "ink")
    img.disc(23, 4, 2, "grey4")
    img.rect(33, 24, 38, 26, "navy0")
    img.rect(7, 25, 12, 27, "navy0")
    for x in (34, 36):
        img.set(x, 23, "red1")
    for x in (8, 10):
        img.set(x, 24, "red1")
    return done(img, sea=(3, 42, 37))


# ---------------------------------------------------------------- aircraft

def biplane_fighter():
    img = tile()
    img.poly([(8, 24), (14, 20), (34, 20), (38, 23), (34, 27), (14, 27)], "red1")
    img.line(14, 21, 34, 21, "red2")
    img.poly([(6, 17), (11, 17), (13, 23), (8, 24)], "red1")
    img.rect(14, 15, 31, 16, "khaki2")
    img.rect(16, 28, 32, 29, "khaki2")
    img.line(18, 17, 18, 27, "wood0")
    img.line(28, 17, 28, 27, "wood0")
    img.rect(38, 19, 39, 28, "grey3")
    img.rect(37, 22, 38, 25, "ink")
    img.disc(22, 19, 2, "wood1")
    img.line(24, 29, 22, 34, "ink")
    img.line(30, 29, 31, 34, "ink")
    img.disc(22, 35, 1.8, "ink")
    img.disc(31, 35, 1.8, "ink")
    return done(img)


def plane_top(img, pts, cx, cy, ang, c):
    img.poly(rot(pts, ang, cx, cy), c)


def jet_interceptor():
    img = tile()
    ang = -math.pi / 4
    body = [(-16, -2), (12, -2), (18, 0), (12, 2), (-16, 2)]
    wings = [(2, -1), (-8, -15), (-12, -15), (-8, 0), (-12, 15), (-8, 15), (2, 1)]
    tail = [(-12, -1), (-17, -7), (-19, -7), (-17, 0), (-19, 7), (-17, 7), (-12, 1)]
    plane_top(img, wings, 24, 24, ang, "steel1")
    plane_top(img, tail, 24, 24, ang, "steel1")
    plane_top(img, body, 24, 24, ang, "steel2")
    plane_top(img, [(6, -1), (11, 0), (6, 1)], 24, 24, ang, "shal2")
    plane_top(img, [(-7, -13), (-9, -13), (-9, -11), (-7, -11)], 24, 24, ang, "red1")
    plane_top(img, [(-7, 13), (-9, 13), (-9, 11), (-7, 11)], 24, 24, ang, "red1")
    return done(img)


def heavy_bomber():
    img = tile()
    cx, cy = 23, 23
    img.poly([(cx - 2, cy - 17), (cx + 2, cy - 17), (cx + 2.5, cy + 15), (cx - 2.5, cy + 15)], "olive2")
    img.poly([(cx - 21, cy - 2), (cx + 21, cy - 2), (cx + 21, cy + 2), (cx - 21, cy + 3)], "olive1")
    img.poly([(cx - 8, cy + 12), (cx + 8, cy + 12), (cx + 8, cy + 15), (cx - 8, cy + 15)], "olive1")
    for ex in (-14, -7, 7, 14):
        img.rect(cx + ex - 1, cy - 6, cx + ex + 1, cy - 1, "olive0")
        img.rect(cx + ex - 3, cy - 7, cx + ex + 3, cy - 7, "grey3")
    img.rect(cx - 1, cy - 16, cx + 1, cy - 13, "shal2")
    img.disc(cx - 17, cy, 1.2, "white")
    img.disc(cx + 17, cy, 1.2, "white")
    return done(img)


def gunship_rotor():
    img = tile()
    img.ellipse(27, 26, 10, 6, "olive1")
    img.ellipse(31, 24, 5, 3.2, "shal2")
    img.ellipse(31, 23, 2.5, 1.2, "white")
    img.poly([(18, 24), (4, 22), (4, 25), (18, 29)], "olive1")
    img.poly([(3, 17), (6, 17), (7, 25), (3, 25)], "olive0")
    img.rect(23, 18, 29, 20, "olive0")
    img.rect(26, 16, 27, 18, "ink")
    img.rect(8, 15, 44, 15, "ink")
    img.rect(20, 14, 33, 14, "grey1")
    img.line(2, 19, 8, 23, "grey1")
    img.line(20, 33, 36, 33, "ink")
    img.line(23, 31, 22, 33, "ink")
    img.line(33, 31, 34, 33, "ink")
    img.rect(21, 28, 33, 29, "olive0")
    img.rect(36, 28, 39, 29, "ink")
    return done(img)


def guided_missile():
    img = tile()
    ang = -math.pi / 4
    body = [(-15, -2), (13, -2), (17, 0), (13, 2), (-15, 2)]
    plane_top(img, [(-2, -1), (-6, -8), (-8, -8), (-7, 0), (-8, 8), (-6, 8), (-2, 1)], 23, 24, ang, "grey2")
    plane_top(img, [(-13, -1), (-16, -5), (-17, -5), (-16, 0), (-17, 5), (-16, 5), (-13, 1)], 23, 24, ang,
              "grey2")
    plane_top(img, body, 23, 24, ang, "white")
    plane_top(img, [(11, -2), (13, -2), (17, 0), (13, 2), (11, 2)], 23, 24, ang, "red1")
    plane_top(img, [(-15, -2), (-21, -3), (-19, 0), (-21, 3), (-15, 2)], 23, 24, ang, "flame1")
    img.outline("ink")
    plane_top(img, [(-16, -1), (-22, 0), (-16, 1)], 23, 24, ang, "flame2")
    return img


def atomic_missile():
    img = tile()
    cx = 25
    img.poly([(cx - 4, 12), (cx, 3), (cx + 4, 12)], "grey4")
    img.rect(cx - 4, 12, cx + 4, 35, "white")
    img.rect(cx + 2, 12, cx + 4, 35, "grey4")
    img.poly([(cx - 4, 27), (cx - 9, 36), (cx - 4, 35)], "red1")
    img.poly([(cx + 4, 27), (cx + 9, 36), (cx + 4, 35)], "red1")
    img.rect(cx - 1, 27, cx + 1, 36, "red1")
    img.disc(cx, 19, 3.2, "yel2")
    img.disc(cx, 19, 0.8, "ink")
    for a in (-math.pi / 2, math.pi / 6, 5 * math.pi / 6):
        for r in (1.8, 2.7):
            for da in (-0.5, 0, 0.5):
                img.set(round(cx + r * math.cos(a + da)), round(19 + r * math.sin(a + da)), "ink")
    img.outline("ink")
    img.poly([(cx - 3, 37), (cx + 3, 37), (cx, 43)], "flame1")
    img.poly([(cx - 1.5, 37), (cx + 1.5, 37), (cx, 41)], "flame2")
    return img


# ---------------------------------------------------------------- generic

def generic_land():
    img = tile()
    img.poly([(13, 14), (33, 14), (33, 28), (23, 38), (13, 28)], "steel1")
    img.poly([(23, 14), (33, 14), (33, 28), (23, 38)], "steel0")
    img.line(16, 33, 30, 17, "steel3", 2)
    img.line(16, 17, 30, 33, "steel3", 2)
    img.line(14, 14, 32, 14, "steel2")
    return done(img, (23, 10))


def generic_sea():
    img = tile()
    hull(img, 6, 36, 30, 36, "wood1", "wood0")
    img.line(21, 6, 21, 30, "wood0")
    img.poly([(22, 7), (36, 27), (22, 27)], "sail1")
    img.poly([(20, 10), (20, 27), (9, 27)], "sail0")
    return done(img, sea=(5, 41, 37))


def generic_heli():
    img = tile()
    img.ellipse(27, 26, 9, 6, "grey2")
    img.ellipse(31, 24, 4, 2.6, "shal2")
    img.poly([(19, 24), (5, 23), (5, 26), (19, 29)], "grey2")
    img.rect(4, 18, 7, 25, "grey1")
    img.rect(26, 17, 27, 20, "ink")
    img.rect(9, 16, 44, 16, "ink")
    img.line(20, 34, 35, 34, "ink")
    img.line(23, 31, 22, 34, "ink")
    img.line(32, 31, 33, 34, "ink")
    return done(img)


def generic_air():
    img = tile()
    cx, cy = 23, 24
    img.poly([(cx - 2, cy - 16), (cx + 2, cy - 16), (cx + 2, cy + 14), (cx - 2, cy + 14)], "grey3")
    img.poly([(cx - 18, cy - 1), (cx + 18, cy - 1), (cx + 18, cy + 3), (cx - 18, cy + 3)], "grey2")
    img.poly([(cx - 7, cy + 10), (cx + 7, cy + 10), (cx + 7, cy + 13), (cx - 7, cy + 13)], "grey2")
    img.rect(cx - 1, cy - 14, cx + 1, cy - 10, "shal2")
    return done(img)


UNITS = [
    ("u.founders", founders), ("u.laborers", laborers), ("u.earthmovers", earthmovers),
    ("u.pathfinder", pathfinder), ("u.militia", militia), ("u.axe_warriors", axe_warriors),
    ("u.spear_guard", spear_guard), ("u.blade_legion", blade_legion),
    ("u.halberdiers", halberdiers), ("u.arquebusiers", arquebusiers),
    ("u.grenadiers", grenadiers), ("u.fusiliers", fusiliers), ("u.irregulars", irregulars),
    ("u.sea_marines", sea_marines), ("u.sky_troopers", sky_troopers),
    ("u.shock_infantry", shock_infantry), ("u.mechanized_guard", mechanized_guard),
    ("u.horse_riders", horse_riders), ("u.war_carts", war_carts), ("u.lancers", lancers),
    ("u.dragoons", dragoons), ("u.armored_cars", armored_cars), ("u.battle_tanks", battle_tanks),
    ("u.stone_throwers", stone_throwers), ("u.bombards", bombards), ("u.field_guns", field_guns),
    ("u.rocket_batteries", rocket_batteries), ("u.envoy", envoy), ("u.agent", agent),
    ("u.trade_caravan", trade_caravan), ("u.freight_convoy", freight_convoy),
    ("u.warlord", warlord),
    ("u.coastal_galley", coastal_galley), ("u.longship", longship), ("u.carrack", carrack),
    ("u.gun_brig", gun_brig), ("u.armored_steamer", armored_steamer),
    ("u.troop_steamer", troop_steamer), ("u.escort_destroyer", escort_destroyer),
    ("u.battle_cruiser", battle_cruiser), ("u.dreadnought", dreadnought),
    ("u.submarine", submarine), ("u.carrier", carrier), ("u.shield_cruiser", shield_cruiser),
    ("u.biplane_fighter", biplane_fighter), ("u.jet_interceptor", jet_interceptor),
    ("u.heavy_bomber", heavy_bomber), ("u.gunship_rotor", gunship_rotor),
    ("u.guided_missile", guided_missile), ("u.atomic_missile", atomic_missile),
    ("u.generic_land", generic_land), ("u.generic_sea", generic_sea),
    ("u.generic_heli", generic_heli), ("u.generic_air", generic_air),
]


def add_to(sheet):
    g = sheet.grid("units", 0, 0, TILE, TILE)
    for k, (tag, fn) in enumerate(UNITS):
        g.put(k // 10, k % 10, tag, fn())
    return g
