"""Marks drawn over units and cities: activity badges, automation, hit
points, the stack mark, fortification, city sizes, worked-tile outputs and
the upkeep marks under supported units.

Every mark has a place of its own in the tile, so that any of them can be
shown together: activity top right, automation and connection below it,
the stack mark at the left, hit points along the bottom; city size bottom
right; food, shields and trade across the top.
"""

from canvas import Img
from common import TILE, SMALL_H, tile
import font

BADGE_COLORS = {"work": "wood1", "war": "red0", "move": "blue1", "auto": "olive1"}


def badge(letter, kind, y0=1, x0=34):
    img = tile()
    img.rect(x0 + 1, y0, x0 + 8, y0 + 9, BADGE_COLORS[kind])
    img.rect(x0, y0 + 1, x0 + 9, y0 + 8, BADGE_COLORS[kind])
    font.text(img, x0 + 2, y0 + 1, letter, "white") if letter else None
    img.outline("ink")
    return img


def pictogram_badge(draw, kind, y0=1, x0=34):
    img = badge("", kind, y0, x0)
    draw(img, x0, y0)
    return img


def tower_icon(img, x0, y0):
    img.rect(x0 + 3, y0 + 3, x0 + 6, y0 + 8, "white")
    for x in (x0 + 2, x0 + 4, x0 + 6):
        img.rect(x, y0 + 2, x, y0 + 2, "white")
    img.rect(x0 + 2, y0 + 3, x0 + 7, y0 + 3, "white")
    img.rect(x0 + 4, y0 + 6, x0 + 5, y0 + 8, "wood1")


def plane_icon(img, x0, y0):
    img.rect(x0 + 4, y0 + 1, x0 + 5, y0 + 8, "white")
    img.rect(x0 + 1, y0 + 4, x0 + 8, y0 + 5, "white")
    img.rect(x0 + 3, y0 + 8, x0 + 6, y0 + 8, "white")


def fortified():
    """A ring of piled stones around the unit's feet; the front half hides them."""
    import math
    img = tile()
    cx, cy, rx, ry = 22, 36, 17, 5.5
    for y in range(TILE):
        for x in range(TILE):
            d = math.hypot((x - cx) / rx, (y - cy) / ry)
            if 0.62 <= d <= 1.0 and y >= cy - 1:
                a = math.atan2((y - cy) / ry, (x - cx) / rx)
                stone = int((a + math.pi) * 7) % 2
                edge = d > 0.92 or (int((a + math.pi) * 14) % 2 == 0 and d < 0.7)
                img.set(x, y, "mtn1" if edge else ("mtn3" if stone else "mtn4"))
            elif 0.75 <= d <= 1.0 and cy - 4 <= y < cy - 1 and abs(x - cx) > 9:
                img.set(x, y, "mtn2")
    img.outline("ink")
    return img


def hp_bar(k):
    img = tile()
    x0, x1, y0 = 7, 37, 41
    img.rect(x0, y0, x1, y0 + 3, "ink")
    inner = x1 - x0 - 1
    fill = round(inner * k / 10)
    color = "grass3" if k > 6 else ("yel2" if k > 3 else "red2")
    if fill:
        img.rect(x0 + 1, y0 + 1, x0 + fill, y0 + 2, color)
    if fill < inner:
        img.rect(x0 + 1 + fill, y0 + 1, x1 - 1, y0 + 2, "grey1")
    return img


def stack():
    img = tile()
    img.rect(1, 31, 9, 39, "white")
    img.rect(4, 32, 6, 38, "ink")
    img.rect(2, 34, 8, 36, "ink")
    img.outline("ink")
    return img


# ---------------------------------------------------------------- cities

def size_digit(d, tens):
    img = tile()
    x0 = 30 if tens else 37
    img.rect(x0 - 1, 34, x0 + 5, 43, "ink")
    font.text(img, x0, 35, str(d), "white")
    return img


OUTPUT = {"food": (1, "grass1", "white"), "shields": (16, "brick1", "white"),
          "trade": (31, "yel1", "ink")}


def output_icon(img, kind, x, y):
    if kind == "food":
        img.rect(x + 1, y + 1, x + 1, y + 6, "field2")
        for yy in (y + 1, y + 3):
            img.set(x, yy, "field2")
            img.set(x + 2, yy, "field2")
    elif kind == "shields":
        img.rect(x, y + 1, x + 2, y + 4, "steel2")
        img.set(x + 1, y + 5, "steel2")
    else:
        img.disc(x + 1, y + 3.5, 1.6, "yel3")


def output_number(kind, n):
    x0, plate, digit = OUTPUT[kind]
    img = tile()
    img.rect(x0, 1, x0 + 12, 10, plate)
    img.rect(x0 + 1, 0, x0 + 11, 0, plate)
    img.rect(x0 + 1, 11, x0 + 11, 11, plate)
    output_icon(img, kind, x0 + 1, 2)
    font.text(img, x0 + 6, 3, str(n), digit if n else "grey3")
    img.outline("ink")
    return img


# ---------------------------------------------------------------- upkeep

def upkeep_strip():
    return Img(TILE, SMALL_H)


def upkeep_shield():
    img = upkeep_strip()
    img.poly([(3, 4), (12, 4), (12, 11), (7.5, 16), (3, 11)], "steel1")
    img.poly([(7.5, 4), (12, 4), (12, 11), (7.5, 16)], "steel0")
    img.rect(5, 6, 6, 7, "steel3")
    img.outline("ink")
    return img


def wheat_bundle(img, x):
    img.rect(x, 8, x + 1, 17, "field0")
    for k in range(4):
        img.rect(x - 1, 3 + k * 2, x, 4 + k * 2, "field2")
        img.rect(x + 1, 3 + k * 2, x + 2, 4 + k * 2, "field1")
    img.rect(x - 2, 12, x + 3, 12, "amber1")


def upkeep_food(n):
    img = upkeep_strip()
    for k in range(n):
        wheat_bundle(img, 19 + k * 5)
    img.outline("ink")
    return img


def sad_face(img, x):
    img.disc(x, 9.5, 5, "orange")
    img.set(round(x - 2), 8, "ink")
    img.set(round(x + 2), 8, "ink")
    img.rect(x - 2, 13, x + 2, 13, "ink")
    img.set(round(x - 3), 14, "ink")
    img.set(round(x + 3), 14, "ink")


def upkeep_unhappy(n):
    img = upkeep_strip()
    for k in range(n):
        sad_face(img, 36 - 4 * (n - 1) + k * 8)
    img.outline("ink")
    return img


ACTIVITY = [
    ("unit.pollution", "P", "work"), ("unit.road", "R", "work"), ("unit.mine", "M", "work"),
    ("unit.irrigate", "I", "work"), ("unit.transform", "T", "work"), ("unit.fallout", "N", "work"),
    ("unit.fortifying", "F", "war"), ("unit.sentry", "S", "war"), ("unit.pillage", "X", "war"),
    ("unit.goto", "G", "move"), ("unit.auto_explore", "E", "move"),
]


def add_to(sheet):
    g = sheet.grid("marks", 0, 0, TILE, TILE)
    items = [(tag, badge(letter, kind)) for tag, letter, kind in ACTIVITY]
    items += [("unit.fortress", pictogram_badge(tower_icon, "work")),
              ("unit.airbase", pictogram_badge(plane_icon, "work")),
              ("unit.fortified", fortified()),
              ("unit.auto_attack", badge("A", "war", y0=12)),
              ("unit.auto_settler", badge("A", "auto", y0=12)),
              ("unit.connect", badge("C", "move", y0=23)),
              ("unit.stack", stack())]
    for k, (tag, img) in enumerate(items):
        g.put(k // 10, k % 10, tag, img)
    for k in range(11):
        g.put(2, k, "unit.hp_%d" % (k * 10), hp_bar(k))
    for d in range(10):
        g.put(3, d, "city.size_%d" % d, size_digit(d, False))
    for d in range(1, 10):
        g.put(4, d, "city.size_%d" % (d * 10), size_digit(d, True))
    for row, kind in enumerate(("food", "shields", "trade")):
        for n in range(10):
            g.put(5 + row, n, "city.t_%s_%d" % (kind, n), output_number(kind, n))
    u = sheet.grid("upkeep", 0, 8 * TILE, TILE, SMALL_H)
    u.put(0, 0, "upkeep.shield", upkeep_shield())
    u.put(0, 1, "upkeep.food", upkeep_food(1))
    u.put(0, 2, "upkeep.food2", upkeep_food(2))
    u.put(0, 3, "upkeep.unhappy", upkeep_unhappy(1))
    u.put(0, 4, "upkeep.unhappy2", upkeep_unhappy(2))
    return g
