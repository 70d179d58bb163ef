#!/usr/bin/env python3
"""Coverage and structure check of a tile set.

Reads the top-level "NAME.tilespec" and its spec files the way the client
does, checks every XPM picture they name, lists the tags the set defines,
and then checks that

- the files are well formed: capability words, required keys, at least one
  spec file and one grid per spec file, no entry that the client never
  reads;
- every cell has a positive size and lies inside its picture, and every row
  of a tiles table has at least one non-empty tag;
- every sprite the client itself looks up is defined: the fixed tags, and
  the fallback city pictures "cd.city", "cd.city_wall" and "cd.occupied";
- every tag the rulesets name is defined: the primary and alternate tag of
  each unit type, terrain (with its sixteen direction suffixes), terrain
  special, government and nation, and for each city style at least one
  size step "<tag>_<n>" (n = 0..31) plus "<tag>_wall" and "<tag>_occupied".

Usage: check_tileset.py [DATA_DIR [NAME]]
    DATA_DIR defaults to the data/ folder above, NAME to "vizodur"; the
    rulesets checked are every *.ruleset in the folders of DATA_DIR.
Exit status 0 when everything resolves, 1 otherwise.
"""

import glob
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_rulesets import ParseError, SectionFile  # noqa: E402

TILESPEC_CAPS = "+tilespec2 duplicates_ok"
SPEC_CAPS = "+spec2"


def dircode(i):
    return "n%ds%de%dw%d" % (i & 1, (i >> 1) & 1, (i >> 2) & 1, (i >> 3) & 1)


def fixed_tags():
    """Every tag the client looks up by its own name, none of them optional."""
    t = []
    for kind in ("science_bulb", "warming_sun", "cooling_flake"):
        t += ["s.%s_%d" % (kind, i) for i in range(8)]
    t += ["citizen." + c for c in ("entertainer", "scientist", "tax_collector", "content_0",
                                   "content_1", "happy_0", "happy_1", "unhappy_0", "unhappy_1")]
    t += ["treaty.disagree_thumb_down", "treaty.agree_thumb_up", "s.right_arrow"]
    t += ["spaceship." + p for p in ("solar_panels", "life_support", "habitation",
                                     "structural", "fuel", "propulsion")]
    for way in ("road", "rail"):
        t.append("r.%s_isolated" % way)
        t += ["r.c_%s_%s" % (way, dircode(i)) for i in range(1, 16)]
        t += ["r.d_%s_%s" % (way, dircode(i)) for i in range(1, 16)]
    t += ["explode.nuke_%d%d" % (r, c) for r in range(3) for c in range(3)]
    t.append("explode.unit_0")           # at least one frame
    t += ["unit.hp_%d" % (k * 10) for k in range(11)]
    t += ["unit." + m for m in ("auto_attack", "auto_settler", "auto_explore", "fallout", "fortified",
                                "fortifying", "fortress", "airbase", "goto", "irrigate", "mine",
                                "pillage", "pollution", "road", "sentry", "stack", "transform",
                                "connect")]
    t += ["upkeep." + u for u in ("food", "food2", "unhappy", "unhappy2", "shield")]
    t.append("city.disorder")
    t += ["city.size_%d" % d for d in range(10)] + ["city.size_%d" % (d * 10) for d in range(1, 10)]
    for kind in ("food", "shields", "trade"):
        t += ["city.t_%s_%d" % (kind, d) for d in range(10)]
    t.append("user.attention")
    t += ["tx." + m for m in ("farmland", "irrigation", "mine", "oil_mine", "pollution", "village",
                              "fortress", "airbase", "fallout", "fog")]
    t += ["tx.s_river_%s" % dircode(i) for i in range(16)]
    t += ["tx.coast_cape_%s" % dircode(i) for i in range(1, 16)]
    t += ["tx.darkness_%s" % dircode(i) for i in range(1, 16)]
    t += ["tx.river_outlet_%s" % c for c in "nsew"]
    t += ["tx.denmark_%d%d" % (r, c) for r in range(2) for c in range(3)]
    t += ["cd.city", "cd.city_wall", "cd.occupied"]
    return t


class Checker:
    def __init__(self, data_dir, name):
        self.data = data_dir
        self.name = name
        self.problems = []
        self.tags = {}             # tag -> "file grid (row, column)"
        self.cells = 0

    def err(self, msg):
        self.problems.append(msg)

    def find(self, rel):
        path = os.path.join(self.data, rel)
        return path if os.path.isfile(path) else None

    def read(self, rel):
        path = self.find(rel)
        if not path:
            self.err("%s: not found in %s" % (rel, self.data))
            return None
        try:
            sf = SectionFile(path, self.data)
        except (ParseError, OSError) as e:
            self.err("%s: %s" % (rel, e))
            return None
        for w in sf.warnings:
            self.err(w)
        return sf

    def caps(self, rel, sf, path, word, ours):
        try:
            theirs = sf.str(path)
        except ParseError as e:
            self.err("%s: %s" % (rel, e))
            return
        mine = ours.split()
        file_words = [w.lstrip("+") for w in theirs.split()]
        for w in mine:
            if w.startswith("+") and w[1:] not in file_words:
                self.err('%s: %s file appears incompatible: options "%s" lack %s' % (rel, word, theirs, w[1:]))
        plain = [w.lstrip("+") for w in mine]
        for w in theirs.split():
            if w.startswith("+") and w[1:] not in plain:
                self.err("%s: %s file claims required option %s" % (rel, word, w[1:]))

    def unused(self, rel, sf):
        for u in sf.unused():
            self.err("%s: unused entry %s" % (rel, u))

    def xpm(self, rel):
        """Size of a readable XPM picture, or None."""
        path = self.find(rel)
        if not path:
            self.err("%s: not found in %s" % (rel, self.data))
            return None
        with open(path, encoding="ascii", errors="replace") as f:
            text = f.read()
        if not text.startswith("/* XPM */"):
            self.err("%s: not an XPM file" % rel)
            return None
        strings = re.findall(r'"((?:[^"\\]|\\.)*)"', text)
        try:
            w, h, n, cpp = (int(v) for v in strings[0].split()[:4])
        except (IndexError, ValueError):
            self.err("%s: bad XPM header" % rel)
            return None
        colors = strings[1:1 + n]
        rows = strings[1 + n:]
        codes = set()
        for c in colors:
            code, rest = c[:cpp], c[cpp:].split()
            if len(rest) < 2 or rest[0] != "c":
                self.err("%s: bad colour line \"%s\"" % (rel, c))
            codes.add(code)
        if len(codes) != n:
            self.err("%s: %d colours declared, %d distinct codes" % (rel, n, len(codes)))
        if len(rows) != h:
            self.err("%s: %d pixel rows for a height of %d" % (rel, len(rows), h))
        for y, row in enumerate(rows):
            if len(row) != w * cpp:
                self.err("%s: pixel row %d is %d characters, not %d" % (rel, y, len(row), w * cpp))
                break
            bad = {row[i:i + cpp] for i in range(0, len(row), cpp)} - codes
            if bad:
                self.err("%s: pixel row %d uses undeclared colours %s" % (rel, y, sorted(bad)))
                break
        return w, h

    def spec(self, rel):
        sf = self.read(rel)
        if not sf:
            return
        self.caps(rel, sf, "spec.options", "spec", SPEC_CAPS)
        sf.has("info.artists")
        try:
            gfx = sf.str("file.gfx")
        except ParseError as e:
            self.err("%s: %s" % (rel, e))
            return
        size = self.xpm(gfx + ".xpm")
        grids = sf.sections_with_prefix("grid_")
        if not grids:
            self.err("%s: no grid_* sections" % rel)
        for g in grids:
            try:
                x0, y0 = sf.int(g + ".x_top_left"), sf.int(g + ".y_top_left")
                dx, dy = sf.int(g + ".dx"), sf.int(g + ".dy")
            except ParseError as e:
                self.err("%s: %s" % (rel, e))
                continue
            if dx <= 0 or dy <= 0:
                self.err("%s: %s: cells of %d x %d pixels" % (rel, g, dx, dy))
            i = 0
            while sf.has("%s.tiles%d.tag" % (g, i)):
                where = "%s: %s row %d" % (rel, g, i)
                try:
                    r, c = sf.int("%s.tiles%d.row" % (g, i)), sf.int("%s.tiles%d.column" % (g, i))
                    tags = sf.str_vector("%s.tiles%d.tag" % (g, i))
                except ParseError as e:
                    self.err("%s: %s" % (where, e))
                    i += 1
                    continue
                if not all(tags):
                    self.err("%s: empty tag" % where)
                x, y = x0 + c * dx, y0 + r * dy
                if size and (x < 0 or y < 0 or x + dx > size[0] or y + dy > size[1]):
                    self.err("%s: cell (%d, %d) %dx%d lies outside %s (%dx%d)"
                             % (where, x, y, dx, dy, gfx, size[0], size[1]))
                for t in tags:
                    self.tags[t] = "%s %s (%d, %d)" % (rel, g, r, c)
                self.cells += 1
                i += 1
            # a row without a tag ends the table for the client: the rest is lost
            if sf.has("%s.tiles%d.row" % (g, i)) or sf.has("%s.tiles%d.column" % (g, i)):
                self.err("%s: %s row %d has no tag" % (rel, g, i))
        self.unused(rel, sf)

    def tilespec(self):
        rel = self.name + ".tilespec"
        sf = self.read(rel)
        if not sf:
            return
        self.caps(rel, sf, "tilespec.options", "tilespec", TILESPEC_CAPS)
        sf.has("tilespec.name")
        try:
            for k in ("normal_tile_width", "normal_tile_height", "small_tile_width", "small_tile_height"):
                if sf.int("tilespec." + k) <= 0:
                    self.err("%s: %s is not positive" % (rel, k))
            sf.str_or("10x20", "tilespec.city_names_font")
            sf.str_or("8x16", "tilespec.city_productions_font")
            if sf.int("tilespec.flags_are_transparent") not in (0, 1):
                self.err("%s: flags_are_transparent is neither 0 nor 1" % rel)
            for k in ("main_intro_file", "minimap_intro_file"):
                self.xpm(sf.str("tilespec." + k) + ".xpm")
            files = sf.str_vector("tilespec.files")
        except ParseError as e:
            self.err("%s: %s" % (rel, e))
            return
        if not files:
            self.err("%s: no tile files specified" % rel)
        self.unused(rel, sf)
        for f in files:
            self.spec(f)

    def need(self, tag, why):
        if tag not in self.tags:
            self.err("missing %s (%s)" % (tag, why))

    def rulesets(self):
        count = 0
        for path in sorted(glob.glob(os.path.join(self.data, "*", "*.ruleset"))):
            rel = os.path.relpath(path, self.data)
            kind = os.path.basename(path)[:-len(".ruleset")]
            try:
                sf = SectionFile(path, self.data)
            except (ParseError, OSError) as e:
                self.err("%s: %s" % (rel, e))
                continue
            for sec, entries in sf.sections:
                val = {e.name: e.value for e in entries}
                item = "%s [%s]" % (rel, sec)
                pairs = []
                if kind == "nations":
                    pairs = [("flag", "flag_alt")]
                elif kind in ("units", "governments", "cities", "terrain"):
                    pairs = [("graphic", "graphic_alt")]
                if kind == "terrain" and val.get("terrain_name", val.get("name")) == "":
                    continue
                for keys in pairs:
                    for k in keys:
                        tag = val.get(k)
                        if tag is None:
                            continue
                        count += 1
                        if kind == "terrain":
                            for i in range(16):
                                self.need("%s_%s" % (tag, dircode(i)), item)
                        elif kind == "cities":
                            steps = [n for n in range(32) if "%s_%d" % (tag, n) in self.tags]
                            if not steps:
                                self.err("missing %s_<n> for n in 0..31 (%s)" % (tag, item))
                            self.need(tag + "_wall", item)
                            self.need(tag + "_occupied", item)
                        else:
                            self.need(tag, item)
                if kind == "terrain":
                    for j in (1, 2):
                        if val.get("special_%d_name" % j, "") in ("", None):
                            continue
                        for k in ("graphic_special_%d" % j, "graphic_special_%da" % j):
                            if k in val:
                                count += 1
                                self.need(val[k], item)
        if not count:
            self.err("no ruleset in %s names a graphic tag" % self.data)
        return count

    def run(self):
        self.tilespec()
        for t in fixed_tags():
            self.need(t, "fixed sprite")
        named = self.rulesets()
        for p in self.problems:
            print(p)
        print("%s: %d tags on %d cells; %d fixed tags and %d ruleset tags checked; %d problems"
              % (self.name, len(self.tags), self.cells, len(fixed_tags()), named, len(self.problems)))
        return 1 if self.problems else 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(here)
    name = sys.argv[2] if len(sys.argv) > 2 else "vizodur"
    return Checker(data, name).run()


if __name__ == "__main__":
    sys.exit(main())
