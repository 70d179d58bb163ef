"""City pictures by style and size, walls, the occupied mark and disorder.

A city is a cluster of buildings on a patch of ground; bigger cities have
more and taller buildings. The top left corner stays free for the owner's
flag, the top right corner for the occupied mark, the bottom right for
the size.
"""

from canvas import Rng, hash_noise
from common import TILE, tile

STEPS = (0, 4, 8, 12, 16)

STYLES = {
    "hearthwood": dict(wall="cream", wall_d="sail0", roof="roof1", roof_d="roof0", roof_kind="gable",
                       timber="wood0",
                       ground=("road1", "road0"), rampart="palisade", height=1.0, landmark="hall"),
    "sunbrick": dict(wall="sand3", wall_d="sand1", roof="sand2", roof_d="sand0", roof_kind="flat",
                     ground=("sand2", "sand1"), rampart="mud", height=1.0, landmark="dome"),
    "whitestone": dict(wall="grey5", wall_d="grey3", roof="roof1", roof_d="roof0", roof_kind="gable",
                       ground=("grey3", "grey2"), rampart="stone", height=1.1, landmark="temple"),
    "reedhall": dict(wall="khaki1", wall_d="khaki0", roof="field1", roof_d="field0", roof_kind="cone",
                     ground=("road1", "road0"), rampart="stakes", height=0.9, landmark="longhouse"),
    "ironframe": dict(wall="brick1", wall_d="brick0", roof="slate1", roof_d="slate0", roof_kind="gable",
                      ground=("grey2", "grey1"), rampart="stone", height=1.2, landmark="factory"),
    "glasstower": dict(wall="glass1", wall_d="glass0", roof="grey3", roof_d="grey2", roof_kind="flat",
                       ground=("grey3", "grey1"), rampart="concrete", height=1.9, landmark="tower"),
    "generic": dict(wall="sand3", wall_d="sand1", roof="grey2", roof_d="grey1", roof_kind="gable",
                    ground=("road1", "road0"), rampart="stone", height=1.0, landmark="hall"),
}

# building slots per size step: (left x, base y, width, height), back to front
LAYOUT = {
    0: [(23, 31, 7, 6), (13, 37, 8, 6), (25, 38, 9, 7)],
    4: [(27, 29, 7, 7), (16, 31, 7, 6), (9, 37, 8, 6), (20, 37, 9, 8), (31, 38, 7, 6)],
    8: [(19, 27, 7, 9), (29, 28, 8, 8), (11, 31, 7, 6), (7, 38, 8, 6), (17, 38, 9, 8),
        (28, 37, 8, 7), (36, 39, 6, 5)],
    12: [(23, 25, 8, 12), (14, 28, 7, 8), (32, 28, 7, 9), (6, 33, 7, 6), (9, 39, 8, 7),
         (18, 39, 9, 9), (28, 38, 8, 7), (35, 40, 7, 6)],
    16: [(21, 24, 9, 15), (12, 27, 8, 10), (31, 27, 8, 11), (5, 33, 7, 7), (37, 32, 6, 8),
         (8, 40, 8, 8), (17, 40, 9, 10), (27, 39, 8, 9), (35, 41, 7, 7)],
}


def ground(img, step, cols, seed):
    """A trodden patch under the houses, fraying at its rim."""
    rx = 13 + step * 0.6
    ry = 6 + step * 0.25
    cx, cy = 24, 37
    for y in range(TILE):
        for x in range(TILE):
            d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
            if d < 1 and (d < 0.7 or hash_noise(x, y, 11) > (d - 0.7) / 0.3):
                img.set(x, y, cols[1] if hash_noise(x, y, 12) < 0.3 else cols[0])


def windows(img, x0, y0, x1, y1, color, lit, rng, step_x=3, step_y=3):
    for y in range(y0, y1 + 1, step_y):
        for x in range(x0, x1 + 1, step_x):
            img.set(x, y, lit if rng.random() < 0.35 else color)


def building(img, x, base, w, h, st, rng, kind=None):
    kind = kind or st["roof_kind"]
    wall, wall_d, roof, roof_d = st["wall"], st["wall_d"], st["roof"], st["roof_d"]
    top = base - h
    depth = 3
    if kind == "cone":
        # a round hut with a thatched cone
        r = w / 2
        cx = x + r
        img.rect(x, top + 1, x + w - 1, base, wall)
        img.rect(x + w - 2, top + 1, x + w - 1, base, wall_d)
        img.rect(round(cx) - 1, base - 3, round(cx), base, "ink")
        img.poly([(x - 2, top + 2), (cx, top - h * 0.9), (x + w + 1, top + 2)], roof)
        img.poly([(cx, top - h * 0.9), (x + w + 1, top + 2), (cx + 1, top + 2)], roof_d)
        return
    # side face
    img.poly([(x + w, top), (x + w + depth, top - 2), (x + w + depth, base - 2), (x + w, base)], wall_d)
    # front face
    img.rect(x, top, x + w - 1, base, wall)
    if st["wall"].startswith("glass"):
        for yy in range(top + 1, base, 2):
            img.rect(x + 1, yy, x + w - 2, yy, "glass2" if (yy // 2) % 2 else "glass0")
        img.rect(x, top, x, base, "grey3")
    else:
        windows(img, x + 1, top + 2, x + w - 2, base - 3, "ink" if kind != "flat" else wall_d, "window", rng)
        if st.get("timber"):
            img.frame(x, top, x + w - 1, base, st["timber"])
            img.rect(x, top + (base - top) // 2, x + w - 1, top + (base - top) // 2, st["timber"])
        img.rect(x + w // 2, base - 2, x + w // 2, base, "ink")
    if kind == "gable":
        rh = max(3, w * 0.55)
        img.poly([(x - 1, top + 0.5), (x + w / 2, top - rh), (x + w + 0.5, top + 0.5)], roof)
        img.poly([(x + w / 2, top - rh), (x + w + depth + 0.5, top - 2 - rh * 0.15),
                  (x + w + depth + 0.5, top - 1.5), (x + w + 0.5, top + 0.5)], roof_d)
    elif kind == "flat":
        img.rect(x - 1, top - 1, x + w, top, roof)
        img.poly([(x + w, top - 1), (x + w + depth, top - 3), (x + w + depth, top - 2), (x + w, top)], roof_d)
    elif kind == "dome":
        img.rect(x - 1, top - 1, x + w, top, roof)
        img.ellipse(x + w / 2 - 0.5, top - 1, w / 2 - 0.5, w / 2.2, "fteal")
        img.ellipse(x + w / 2 - 1.5, top - 2, w / 5, w / 6, "shal2")
        img.set(round(x + w / 2 - 0.5), round(top - 1 - w / 2.2 - 1), "yel2")


def landmark(img, kind, st, x, base, w, h, rng):
    top = base - h
    if kind == "hall":
        building(img, x, base, w, h, st, rng, "gable")
        img.rect(x + w // 2 - 1, top - 8, x + w // 2, top - 4, st["wall_d"])
    elif kind == "dome":
        building(img, x, base, w, h, st, rng, "dome")
        img.rect(x + w + 4, top - 6, x + w + 5, base - 2, st["wall"])
        img.rect(x + w + 4, top - 7, x + w + 5, top - 7, st["roof_d"])
    elif kind == "temple":
        img.rect(x - 1, base - 1, x + w, base, st["wall_d"])
        for cx in range(x, x + w, 2):
            img.rect(cx, top + 2, cx, base - 2, st["wall"])
        img.rect(x - 1, top, x + w, top + 1, st["wall"])
        img.poly([(x - 2, top), (x + w / 2, top - 5), (x + w + 1, top)], st["wall"])
        img.poly([(x + w / 2, top - 5), (x + w + 1, top), (x + w / 2, top)], st["wall_d"])
        img.poly([(x + w, top), (x + w + 3, top - 2), (x + w + 3, base - 2), (x + w, base)], st["wall_d"])
    elif kind == "longhouse":
        img.rect(x - 2, top + 2, x + w + 1, base, st["wall"])
        img.poly([(x - 4, top + 3), (x + w / 2, top - 6), (x + w + 3, top + 3)], st["roof"])
        img.poly([(x + w / 2, top - 6), (x + w + 3, top + 3), (x + w / 2 + 1, top + 3)], st["roof_d"])
        img.line(x + w / 2 - 3, top - 9, x + w / 2 + 3, top - 3, "wood0")
        img.line(x + w / 2 + 3, top - 9, x + w / 2 - 3, top - 3, "wood0")
        img.rect(x + w // 2 - 1, base - 3, x + w // 2 + 1, base, "ink")
    elif kind == "factory":
        building(img, x, base, w, h - 4, st, rng, "gable")
        for k, cx in enumerate((x + 1, x + w - 2)):
            img.rect(cx, top - 6 + k * 3, cx + 1, base - h + 4, "brick0")
            img.rect(cx, top - 6 + k * 3, cx + 1, top - 6 + k * 3, "grey0")
            img.disc(cx + 1, top - 9 + k * 3, 1.6, "grey3")
            img.disc(cx + 3, top - 11 + k * 3, 1.9, "grey4")
    elif kind == "tower":
        building(img, x, base, w, h, st, rng, "flat")
        img.rect(x + w // 2 - 1, top - 8, x + w // 2, top - 1, "grey2")
        img.set(x + w // 2, top - 9, "red2")


def city(style, step):
    st = STYLES[style]
    img = tile()
    rng = Rng("city", style, step)
    slots = LAYOUT[step]
    for k, (x, base, w, h) in enumerate(slots):
        hh = int(round(h * (st["height"] if k < 3 else 1 + (st["height"] - 1) * 0.5)))
        if k == 0 and step >= 8:
            landmark(img, st["landmark"], st, x, base, w, hh + 2, rng)
        else:
            kind = st["roof_kind"]
            if style == "sunbrick" and rng.random() < 0.25:
                kind = "dome"
            building(img, x, base, w, hh, st, rng, kind)
    img.outline("ink")
    base = tile()
    ground(base, step, st["ground"], style)
    base.blit(img, 0, 0)
    return base


def walls(style):
    st = STYLES[style]
    kind = st["rampart"]
    img = tile()
    left, right, front, back = 2, 42, 43, 25
    if kind in ("palisade", "stakes"):
        c, d = ("wood1", "wood0") if kind == "palisade" else ("khaki1", "khaki0")
        for x in range(left, right + 1, 2):
            top = front - (6 if kind == "palisade" else 4)
            img.rect(x, top, x, front, c)
            img.set(x, top - 1, d)
            img.rect(x + 1, top + 1, x + 1, front, d)
        for y in range(back, front - 4, 2):
            for x in (left, right):
                img.rect(x, y - 4, x + 1, y, c)
                img.set(x, y - 5, d)
        img.rect(20, front - 5, 25, front, None)
    else:
        c, d, hi = {"stone": ("mtn3", "mtn1", "mtn4"), "mud": ("sand2", "sand0", "sand3"),
                    "concrete": ("grey3", "grey1", "grey4")}[kind]
        img.rect(left, front - 4, right, front, c)
        img.rect(left, front - 1, right, front, d)
        for x in range(left, right + 1, 3):
            img.rect(x, front - 6, x + 1, front - 5, c)
        for x in (left, right - 2):
            img.rect(x, back, x + 2, front, c)
            img.rect(x + 2 if x == left else x, back, x + 2 if x == left else x, front, d)
        for x in (left, right - 4):
            img.rect(x, front - 9, x + 4, front, hi if kind != "concrete" else c)
            img.rect(x, front - 10, x, front - 10, c)
            img.rect(x + 2, front - 10, x + 2, front - 10, c)
            img.rect(x + 4, front - 10, x + 4, front - 10, c)
            img.rect(x + 4, front - 9, x + 4, front, d)
        img.rect(19, front - 4, 25, front, "ink")
        img.rect(20, front - 3, 24, front, "wood0")
    img.outline("ink")
    return img


def occupied():
    img = tile()
    x0, y0 = 33, 1
    img.poly([(x0, y0), (x0 + 10, y0), (x0 + 10, y0 + 6), (x0 + 5, y0 + 11), (x0, y0 + 6)], "red1")
    img.poly([(x0 + 5, y0), (x0 + 10, y0), (x0 + 10, y0 + 6), (x0 + 5, y0 + 11)], "red0")
    img.line(x0 + 2, y0 + 2, x0 + 8, y0 + 8, "white")
    img.line(x0 + 8, y0 + 2, x0 + 2, y0 + 8, "white")
    img.outline("ink")
    return img


def flame(img, x, y, h):
    img.poly([(x - 3, y), (x - 2, y - h * 0.6), (x, y - h), (x + 1, y - h * 0.5), (x + 3, y - h * 0.7),
              (x + 3, y)], "flame0")
    img.poly([(x - 2, y), (x - 1, y - h * 0.5), (x + 0.5, y - h * 0.75), (x + 2, y - h * 0.35), (x + 2, y)],
             "flame1")
    img.poly([(x - 1, y), (x, y - h * 0.35), (x + 1, y)], "flame2")


def disorder():
    img = tile()
    for x, y, r in ((18, 10, 3.5), (22, 7, 4), (27, 9, 3), (25, 4, 2.5)):
        img.disc(x, y, r, "smog1")
    img.disc(21, 8, 2, "smog0")
    flame(img, 15, 28, 12)
    flame(img, 24, 22, 14)
    flame(img, 32, 30, 10)
    img.outline("ink")
    return img


ORDER = ["hearthwood", "sunbrick", "whitestone", "reedhall", "ironframe", "glasstower", "generic"]


def add_to(sheet):
    g = sheet.grid("cities", 0, 0, TILE, TILE)
    occ = occupied()
    for row, style in enumerate(ORDER):
        for k, n in enumerate(STEPS):
            tags = ["cs.%s_%d" % (style, n)]
            if style == "generic" and n == 4:
                tags.append("cd.city")
            g.put(row, k, tags, city(style, n))
        tags = ["cs.%s_wall" % style] + (["cd.city_wall"] if style == "generic" else [])
        g.put(row, len(STEPS), tags, walls(style))
    g.put(0, len(STEPS) + 1, ["cs.%s_occupied" % s for s in ORDER] + ["cd.occupied"], occ)
    g.put(1, len(STEPS) + 1, "city.disorder", disorder())
    return g
