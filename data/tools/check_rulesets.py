#!/usr/bin/env python3
"""Structural check of the shipped ruleset sets.

Reads each ruleset file the way the section-file reader does, performs the
lookups that the server's loaders make (marking every entry they read), and
then checks the rules the data must obey: counts, fixed numbering, unique
names, an acyclic advance graph, names that resolve across files, required
unit flags and roles, values that are divided by, wire widths, capability
words, help text sizes and the graphic tag scheme of data/README.md.

Usage: check_rulesets.py [DATA_DIR]    (default: the data/ folder above)
Exit status 0 when every set is clean, 1 otherwise.
"""

import os
import re
import sys

COMMENT = "#;"
HELP_LIMIT = 3000          # bytes; each help text travels in one 4096-byte packet
NAME_LIMIT = 31            # names and tags live in 32-byte fields


class ParseError(Exception):
    pass


# --------------------------------------------------------------------------
# Section-file reader

class Entry:
    def __init__(self, name, value):
        self.name, self.value, self.used = name, value, 0


class SectionFile:
    """A parsed section file: ordered sections of ordered entries."""

    def __init__(self, path, data_dir):
        self.path = path
        self.data_dir = data_dir
        self.sections = []           # [(name, [Entry])]
        self.index = {}              # "sec.entry" -> Entry (later duplicate wins)
        self.warnings = []
        self._read(path)
        for sname, entries in self.sections:
            for e in entries:
                key = "%s.%s" % (sname, e.name)
                if key in self.index:
                    self.index[key].used += 1    # shadowed duplicate: not reported
                self.index[key] = e

    # -- lines and includes
    def _lines(self, path, chain=()):
        if path in chain:
            raise ParseError("recursion trap on '*include' for \"%s\"" % path)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        lines = text.split("\n")
        if lines and lines[-1] != "":
            self.warnings.append("%s: missing newline at EOF (last line dropped)" % path)
        lines = lines[:-1]
        for num, line in enumerate(lines, 1):
            if line.startswith("*include"):
                m = re.match(r'\*include\s*"([^"]*)"\s*([#;].*)?$', line)
                if not m:
                    raise ParseError("%s:%d: bad '*include' line" % (path, num))
                inc = os.path.join(self.data_dir, m.group(1))
                yield from self._lines(inc, chain + (path,))
            else:
                yield path, num, line

    def _read(self, path):
        src = list(self._lines(path))
        pos = [0, 0]                  # line index, column

        def where():
            p, n, _ = src[pos[0]] if pos[0] < len(src) else (path, len(src), "")
            return "%s:%d" % (p, n)

        def line():
            return src[pos[0]][2] if pos[0] < len(src) else None

        def skip_ws():
            l = line()
            while pos[1] < len(l) and l[pos[1]] in " \t\r\v\f":
                pos[1] += 1

        def at_eol():
            l = line()
            skip_ws()
            return pos[1] >= len(l) or l[pos[1]] in COMMENT

        def next_line():
            pos[0] += 1
            pos[1] = 0

        def skip_eols():
            while line() is not None and at_eol():
                next_line()

        def read_value():
            skip_ws()
            l = line()
            if pos[1] < len(l) and l[pos[1]] in "-0123456789":
                txt = re.match(r"-?\d*", l[pos[1]:]).group(0)
                end = pos[1] + len(txt)
                if end < len(l) and l[end] not in ", \t\r\v\f" + COMMENT:
                    raise ParseError("%s: a number followed directly by text" % where())
                pos[1] = end
                return int(txt) if txt != "-" else 0
            marker = False
            if l.startswith("_(", pos[1]):
                marker = True
                pos[1] += 2
                skip_ws()
                l = line()
            if pos[1] >= len(l) or l[pos[1]] != '"':
                raise ParseError("%s: expected a value" % where())
            pos[1] += 1
            out = []
            while True:
                l = line()
                if l is None:
                    raise ParseError("%s: multi-line string went to end-of-file" % path)
                if pos[1] >= len(l):
                    out.append("\n")
                    next_line()
                    continue
                c = l[pos[1]]
                if c == "\\":
                    if pos[1] + 1 >= len(l):          # backslash-newline joins
                        next_line()
                        continue
                    n = l[pos[1] + 1]
                    out.append("\n" if n == "n" else n)
                    pos[1] += 2
                    continue
                if c == '"':
                    pos[1] += 1
                    break
                out.append(c)
                pos[1] += 1
            if marker:
                l = line()
                if pos[1] < len(l) and l[pos[1]] == ")":
                    pos[1] += 1
                else:
                    self.warnings.append("%s: missing end of i18n string marking" % where())
            return "".join(out)

        def require_eol():
            if not at_eol():
                raise ParseError("%s: junk at end of line: '%s'" % (where(), line()[pos[1]:]))
            next_line()

        def comma():
            skip_ws()
            l = line()
            if pos[1] < len(l) and l[pos[1]] == ",":
                pos[1] += 1
                return True
            return False

        section = None
        table = None                  # (name, columns, row)
        while True:
            skip_eols()
            l = line()
            if l is None:
                break
            if pos[1] == 0 and l.startswith("["):
                if table:
                    raise ParseError("%s: new section during table" % where())
                end = l.find("]")
                if end < 0:
                    raise ParseError("%s: bad section header" % where())
                name = l[1:end]
                pos[1] = end + 1
                require_eol()
                for s in self.sections:
                    if s[0] == name:
                        section = s
                        break
                else:
                    section = (name, [])
                    self.sections.append(section)
                continue
            if section is None:
                raise ParseError("%s: data before first section" % where())
            skip_ws()
            if l[pos[1]] == "}":
                if not table:
                    raise ParseError("%s: misplaced \"}\"" % where())
                pos[1] += 1
                require_eol()
                table = None
                continue
            if table:
                tname, cols, row = table
                c = 0
                while True:
                    skip_eols()
                    v = read_value()
                    if c < len(cols):
                        en = "%s%d.%s" % (tname, row, cols[c])
                    else:
                        en = "%s%d.%s,%d" % (tname, row, cols[-1], c - len(cols) + 1)
                    section[1].append(Entry(en, v))
                    c += 1
                    if not comma():
                        break
                require_eol()
                table = (tname, cols, row + 1)
                continue
            m = re.match(r"[^\s=#;]*", l[pos[1]:])
            name = m.group(0)
            pos[1] += len(name)
            rest = l[pos[1]:]
            eq = rest.find("=")
            if eq < 0 or any(ch in COMMENT for ch in rest[:eq]):
                raise ParseError("%s: expected an entry" % where())
            pos[1] += eq + 1
            skip_eols()
            skip_ws()
            if line()[pos[1]:pos[1] + 1] == "{":
                pos[1] += 1
                cols = []
                while True:
                    skip_eols()
                    v = read_value()
                    if not isinstance(v, str):
                        raise ParseError("%s: table column header non-string" % where())
                    cols.append(v)
                    if not comma():
                        break
                require_eol()
                table = (name, cols, 0)
                continue
            k = 0
            while True:
                v = read_value()
                section[1].append(Entry(name if k == 0 else "%s,%d" % (name, k), v))
                k += 1
                if not comma():
                    break
                skip_eols()
            require_eol()
        if table:
            raise ParseError("finished file %s before end of table" % path)

    # -- lookups (each found entry counts as used)
    def entry(self, path):
        if len(path) > 2 and path.endswith(",0"):
            path = path[:-2]
        e = self.index.get(path)
        if e:
            e.used += 1
        return e

    def has(self, path):
        return self.entry(path) is not None

    def str(self, path):
        e = self.entry(path)
        if e is None:
            raise ParseError("sectionfile %s doesn't contain a '%s' entry" % (self.path, path))
        if not isinstance(e.value, str):
            raise ParseError("sectionfile %s entry '%s' doesn't contain a string" % (self.path, path))
        return e.value

    def int(self, path):
        e = self.entry(path)
        if e is None:
            raise ParseError("sectionfile %s doesn't contain a '%s' entry" % (self.path, path))
        if isinstance(e.value, str):
            raise ParseError("sectionfile %s entry '%s' doesn't contain an integer" % (self.path, path))
        return e.value

    def str_or_int(self, path):
        e = self.entry(path)
        if e is None:
            raise ParseError("sectionfile %s doesn't contain a '%s' entry" % (self.path, path))
        return e.value

    def int_or(self, default, path):
        e = self.entry(path)
        if e is None:
            return default
        if isinstance(e.value, str):
            raise ParseError("sectionfile %s contains a '%s', but string not integer" % (self.path, path))
        return e.value

    def str_or(self, default, path):
        e = self.entry(path)
        if e is None:
            return default
        if not isinstance(e.value, str):
            raise ParseError("sectionfile %s contains a '%s', but integer not string" % (self.path, path))
        return e.value

    def vector_length(self, path):
        if path not in self.index:
            return 0
        n = 1
        while "%s,%d" % (path, n) in self.index:
            n += 1
        return n

    def str_vector(self, path):
        n = self.vector_length(path)
        return [self.str(path if i == 0 else "%s,%d" % (path, i)) for i in range(n)]

    def int_vector(self, path):
        n = self.vector_length(path)
        return [self.int(path if i == 0 else "%s,%d" % (path, i)) for i in range(n)]

    def sections_with_prefix(self, prefix):
        return [s[0] for s in self.sections if s[0].startswith(prefix)]

    def unused(self):
        return ["%s.%s" % (s, e.name) for s, es in self.sections for e in es if not e.used]


# --------------------------------------------------------------------------
# Fixed name lists of the rules

TECH_FLAGS = ["Bonus_Tech", "Boat_Fast", "Bridge", "Railroad", "Fortress",
              "Population_Pollution_Inc", "Trade_Revenue_Reduce", "Airbase", "Farmland"]
UNIT_FLAGS = ["Caravan", "Missile", "IgZOC", "NonMil", "IgTer", "Carrier", "OneAttack",
              "Pikemen", "Horse", "IgWall", "FieldUnit", "AEGIS", "Fighter", "Marines",
              "Partial_Invis", "Settlers", "Diplomat", "Trireme", "Nuclear", "Spy",
              "Transform", "Paratroopers", "Airbase", "Cities", "IgTired",
              "Missile_Carrier", "No_Land_Attack"]
UNIT_ROLES = ["FirstBuild", "Explorer", "Hut", "HutTech", "Partisan", "DefendOk",
              "DefendGood", "AttackFast", "AttackStrong", "Ferryboat", "Barbarian",
              "BarbarianTech", "BarbarianBoat", "BarbarianBuild", "BarbarianBuildTech",
              "BarbarianLeader", "BarbarianSea", "BarbarianSeaTech"]
MOVE_TYPES = ["Land", "Sea", "Heli", "Air"]
GOV_FLAGS = ["Build_Veteran_Diplomats", "Revolution_When_Unhappy", "Has_Senate",
             "Unbribable", "Inspires_Partisans", "Rapture_City_Growth"]
GOV_HINTS = ["Is_Nice", "Favors_Growth"]
RANGES = ["None", "Building", "City", "Island", "Player", "World"]
SPECIALS = ["Special1", "Road", "Irrigation", "Railroad", "Mine", "Pollution", "Hut",
            "Fortress", "Special2", "River", "Farmland", "Airbase", "Fallout"]
TERRAINS = ["Arctic", "Desert", "Forest", "Grassland", "Hills", "Jungle", "Mountains",
            "Ocean", "Plains", "River", "Swamp", "Tundra"]
OPTIONS = {"game": "+1.11.1", "techs": "+1.9", "cities": "+1.9", "governments": "+1.9",
           "units": "+1.9", "terrain": "+1.9", "buildings": "+1.10.1", "nations": "+1.9"}
LOAD_ORDER = ["game", "techs", "cities", "governments", "units", "terrain", "buildings", "nations"]
# improvements whose number the rules treat as a wonder, and the fixed prerequisites
WONDERS = set(range(39, 67))
PREREQ = {26: 38, 38: 15, 34: 2, 29: 1, 2: 16, 18: 11}
COASTAL = (8, 13, 20, 23)


def ci_index(names, word):
    lw = word.lower()
    for i, n in enumerate(names):
        if n.lower() == lw:
            return i
    return None


def tag_slug(name):
    s = name.lower().replace("'", "")
    return re.sub(r"[^a-z0-9]+", "_", s).strip("_")


# --------------------------------------------------------------------------
# The loaders, as the server runs them

class Checker:
    def __init__(self, data_dir, sets):
        self.data_dir = data_dir
        self.sets = sets
        self.errors = []
        self.r = {}                   # what the loaders gathered

    def err(self, kind, msg):
        self.errors.append("%s: %s" % (kind, msg))

    def open(self, kind):
        setname = self.sets[kind]
        for rel in ("%s_%s.ruleset" % (setname, kind), "%s/%s.ruleset" % (setname, kind)):
            p = os.path.join(self.data_dir, rel)
            if os.path.isfile(p):
                break
        else:
            raise ParseError("no ruleset file for set \"%s\" kind %s" % (setname, kind))
        sf = SectionFile(p, self.data_dir)
        for w in sf.warnings:
            self.err(kind, w)
        opts = sf.str("datafile.options")
        req = set(w.lstrip("+") for w in OPTIONS[kind].split())
        have = set(w.lstrip("+") for w in opts.split())
        if not req <= have:
            self.err(kind, "options \"%s\" lack \"%s\"" % (opts, OPTIONS[kind]))
        for w in opts.split():
            if w.startswith("+") and w[1:] not in req:
                self.err(kind, "options mark an unknown word %s" % w)
        sf.has("datafile.description")
        return sf

    def close(self, kind, sf):
        for u in sf.unused():
            self.err(kind, "unused entry %s" % u)

    def helptext(self, kind, sf, sec, what):
        t = sf.str_or("", "%s.helptext" % sec)
        if not t.strip():
            self.err(kind, "%s has no help text" % what)
        elif len(t.encode("utf-8")) > HELP_LIMIT:
            self.err(kind, "help text of %s is %d bytes" % (what, len(t.encode("utf-8"))))

    def name(self, kind, sf, path):
        n = sf.str(path)
        if len(n.encode("utf-8")) > NAME_LIMIT:
            self.err(kind, "%s \"%s\" is longer than %d bytes" % (path, n, NAME_LIMIT))
        return n

    def tag(self, kind, sf, path, prefix, item=None, alts=None):
        t = sf.str(path)
        if len(t) > NAME_LIMIT:
            self.err(kind, "%s: tag \"%s\" too long" % (path, t))
        if item is not None and t != prefix + tag_slug(item):
            self.err(kind, "%s: tag \"%s\" should be \"%s\"" % (path, t, prefix + tag_slug(item)))
        if alts is not None and t not in alts:
            self.err(kind, "%s: tag \"%s\" should be one of %s" % (path, t, ", ".join(alts)))
        return t

    def width(self, kind, what, v, lo, hi):
        if not lo <= v <= hi:
            self.err(kind, "%s = %d does not fit %d..%d" % (what, v, lo, hi))

    def tech_id(self, kind, sf, path, required=False):
        """An advance name: 0 for None, 200 for Never or no match."""
        t = sf.str(path)
        if not required and t == "Never":
            return 200
        if t == "None":
            return 0
        adv = self.r["techs"]
        if t in adv["names"]:
            return adv["names"].index(t) + 1
        self.err(kind, "%s: no advance \"%s\"" % (path, t))
        return 200

    def tech_valid(self, a):
        adv = self.r["techs"]
        return a == 0 or (0 < a <= len(adv["names"]) and 200 not in adv["reqs"][a - 1])

    # -- game
    def game(self):
        sf = self.open("game")
        for k in ("min_city_center_food", "min_city_center_shield", "min_city_center_trade",
                  "min_dist_bw_cities", "init_vis_radius_sq"):
            self.width("game", k, sf.int("qelstyle." + k), 0, 255)
        if sf.int("qelstyle.min_dist_bw_cities") <= 0:
            self.err("game", "min_dist_bw_cities must be above 0")
        if sf.str("qelstyle.hut_overflight").lower() not in ("nothing", "frighten"):
            self.err("game", "bad hut_overflight")
        self.width("game", "pillage_select", sf.int("qelstyle.pillage_select"), 0, 1)
        if sf.str("qelstyle.nuke_contamination").lower() not in ("pollution", "fallout"):
            self.err("game", "bad nuke_contamination")
        self.close("game", sf)

    # -- techs
    def techs(self):
        k = "techs"
        sf = self.open(k)
        secs = sf.sections_with_prefix("advance_")
        if not 1 <= len(secs) <= 199:
            self.err(k, "%d advances (1..199 allowed)" % len(secs))
        names = [self.name(k, sf, "%s.name" % s) for s in secs]
        self.r[k] = {"names": names, "reqs": [], "flags": []}
        if len(set(names)) != len(names) or "None" in names or "Never" in names:
            self.err(k, "advance names are not unique")
        for s, n in zip(secs, names):
            r1 = self.tech_id(k, sf, "%s.req1" % s)
            r2 = self.tech_id(k, sf, "%s.req2" % s)
            if (r1 == 200) != (r2 == 200):
                self.err(k, "%s: \"Never\" with non-\"Never\"" % n)
            if r1 == 0 and r2 != 0:
                self.err(k, "%s: should have \"None\" second" % n)
            self.r[k]["reqs"].append((r1, r2))
            fl = [f for f in sf.str_vector("%s.flags" % s) if f]
            for f in fl:
                if ci_index(TECH_FLAGS, f) is None:
                    self.err(k, "%s: bad flag %s" % (n, f))
            self.r[k]["flags"].append(fl)
            self.helptext(k, sf, s, n)
        for i, (r1, r2) in enumerate(self.r[k]["reqs"]):
            if 200 not in (r1, r2) and not (self.tech_valid(r1) and self.tech_valid(r2)):
                self.err(k, "%s leads to a removed advance" % names[i])
        roots = [names[i] for i, r in enumerate(self.r[k]["reqs"]) if r == (0, 0)]
        if len(roots) < 3:
            self.err(k, "only %d root advances" % len(roots))
        # acyclic: depth-first search over the requirement graph
        state = {}

        def visit(a, trail):
            if state.get(a) == 2:
                return
            if state.get(a) == 1:
                self.err(k, "requirement cycle: %s" % " -> ".join(names[x - 1] for x in trail + [a]))
                return
            state[a] = 1
            for r in self.r[k]["reqs"][a - 1]:
                if 0 < r < 200:
                    visit(r, trail + [a])
            state[a] = 2
        for a in range(1, len(names) + 1):
            visit(a, [])
        for f in TECH_FLAGS:
            if not any(ci_index([x], f) is not None for fl in self.r[k]["flags"] for x in fl):
                self.err(k, "no advance carries the flag %s" % f)
        self.close(k, sf)

    # -- cities
    def cities(self):
        k = "cities"
        sf = self.open(k)
        self.width(k, "add_to_size_limit", sf.int_or(9, "parameters.add_to_size_limit"), 0, 255)
        secs = sf.sections_with_prefix("citystyle_")
        if not secs:
            self.err(k, "no city style")
        names = [self.name(k, sf, "%s.name" % s) for s in secs]
        if len(set(names)) != len(names):
            self.err(k, "style names are not unique")
        techs = []
        for s, n in zip(secs, names):
            self.tag(k, sf, "%s.graphic" % s, "cs.", n)
            self.tag(k, sf, "%s.graphic_alt" % s, "cs.", alts=["cs.generic"])
            techs.append(self.tech_id(k, sf, "%s.tech" % s, required=True))
            rep = sf.str("%s.replaced_by" % s)
            if rep != "-" and rep not in names:
                self.err(k, "style %s replacement %s not found" % (n, rep))
        if techs and techs[0] != 0:
            self.err(k, "style 0 must need no advance")
        self.r[k] = {"names": names, "techs": techs}
        self.close(k, sf)

    # -- governments
    def governments(self):
        k = "governments"
        sf = self.open(k)
        secs = sf.sections_with_prefix("government_")
        if not 1 <= len(secs) <= 127:
            self.err(k, "%d governments" % len(secs))
        names = [self.name(k, sf, "%s.name" % s) for s in secs]
        if len(set(n.lower() for n in names)) != len(names):
            self.err(k, "government names are not unique (any case)")
        self.r[k] = {"names": names}
        glob = {}
        for g in ("default", "when_anarchy", "ai_goal"):
            glob[g] = ci_index(names, sf.str("governments.%s" % g))
            if glob[g] is None:
                self.err(k, "governments.%s names no government" % g)
        techs, subgoal = [], []
        for s, n in zip(secs, names):
            techs.append(self.tech_id(k, sf, "%s.tech_req" % s))
            self.tag(k, sf, "%s.graphic" % s, "g.", n)
            self.tag(k, sf, "%s.graphic_alt" % s, "g.", alts=["g.generic"])
            vals = {}
            for e in ("martial_law_max", "martial_law_per", "max_single_rate", "civil_war_chance",
                      "empire_size_mod", "rapture_size", "unit_unhappy_factor", "unit_shield_factor",
                      "unit_food_factor", "unit_gold_factor", "corruption_level",
                      "corruption_modifier", "corruption_fixed_distance",
                      "corruption_distance_factor", "corruption_extra_distance"):
                vals[e] = sf.int("%s.%s" % (s, e))
            vals["empire_size_inc"] = sf.int_or(0, "%s.empire_size_inc" % s)
            for e in ("unhappy", "shield", "food", "gold"):
                v = sf.str_or_int("%s.unit_free_%s" % (s, e))
                if isinstance(v, str):
                    if v.lower() != "city_size":
                        self.err(k, "%s: bad unit_free_%s \"%s\"" % (n, e, v))
                    v = 127
                elif v == 127:
                    self.err(k, "%s: write City_Size rather than 127" % n)
                vals["unit_free_" + e] = v
            for e in ("trade", "shield", "food"):
                for w in ("bonus", "penalty"):
                    for j in (0, 1):
                        p = "%s.production_%s_%s" % (s, e, w) + (",1" if j else "")
                        vals[p] = sf.int(p)
            for key, v in vals.items():
                if key == "empire_size_mod":
                    self.width(k, "%s %s" % (n, key), v, -128, 127)
                else:
                    self.width(k, "%s %s" % (n, key.split(".")[-1]), v, 0, 255)
            if vals["corruption_level"] and vals["corruption_modifier"] < 1:
                self.err(k, "%s: corruption_modifier must be at least 1" % n)
            self.width(k, "%s max_single_rate" % n, vals["max_single_rate"], 0, 100)
            for f in sf.str_vector("%s.flags" % s):
                if f != "-" and ci_index(GOV_FLAGS, f) is None:
                    self.err(k, "government %s has unknown flag %s" % (n, f))
            for h in sf.str_vector("%s.hints" % s):
                if h != "-" and ci_index(GOV_HINTS, h) is None:
                    self.err(k, "government %s has unknown hint %s" % (n, h))
            for t in ("ruler_male_title", "ruler_female_title"):
                self.name(k, sf, "%s.%s" % (s, t))
            sg = sf.str("%s.subgoal" % s)
            subgoal.append(-1 if sg == "-" else ci_index(names, sg))
            if subgoal[-1] is None:
                self.err(k, "%s: bad subgoal %s" % (n, sg))
            self.helptext(k, sf, s, n)
        for g in ("default", "when_anarchy"):
            if glob[g] is not None and techs[glob[g]] != 0:
                self.err(k, "the %s government should need no advance" % g)
        # the AI goal must be reachable through the subgoal chain without a loop
        g, seen = glob["ai_goal"], set()
        while g is not None and g >= 0:
            if g in seen:
                self.err(k, "subgoal loop through %s" % names[g])
                break
            seen.add(g)
            g = subgoal[g]
        for i, sg in enumerate(subgoal):
            g, seen = i, set()
            while g is not None and g >= 0 and g not in seen:
                seen.add(g)
                g = subgoal[g]
            if g is not None and g >= 0:
                self.err(k, "subgoal loop from %s" % names[i])
        j = 0
        while sf.has("governments.ai_tech_hints%d.tech" % j):
            if j >= 10:
                self.err(k, "too many ai tech hints")
            a = self.tech_id(k, sf, "governments.ai_tech_hints%d.tech" % j, required=True)
            if not self.tech_valid(a):
                self.err(k, "ai tech hint %d names a removed advance" % j)
            for e in ("turns_factor", "const_factor", "get_first", "done"):
                sf.int("governments.ai_tech_hints%d.%s" % (j, e))
            j += 1
        self.r[k]["anarchy"] = glob["when_anarchy"]
        self.close(k, sf)

    # -- units
    def units(self):
        k = "units"
        sf = self.open(k)
        sf.int_or(0, "units_adjust.max_hitpoints")
        sf.int_or(0, "units_adjust.max_firepower")
        if sf.int_or(1, "units_adjust.firepower_factor") < 1:
            self.err(k, "firepower_factor must be at least 1")
        secs = sf.sections_with_prefix("unit_")
        if not 1 <= len(secs) <= 127:      # obsolete_by travels as a signed byte
            self.err(k, "%d unit types" % len(secs))
        names = [self.name(k, sf, "%s.name" % s) for s in secs]
        if len(set(names)) != len(names) or "None" in names:
            self.err(k, "unit type names are not unique")
        types = []
        for s, n in zip(secs, names):
            u = {"name": n, "tech": self.tech_id(k, sf, "%s.tech_req" % s)}
            if u["tech"] != 200:
                ob = sf.str("%s.obsolete_by" % s)
                if ob != "None" and ob not in names:
                    self.err(k, "%s: obsolete_by names no unit type \"%s\"" % (n, ob))
                u["obs"] = names.index(ob) if ob in names else -1
            else:
                sf.has("%s.obsolete_by" % s)
                u["obs"] = -1
            types.append(u)
        for s, u in zip(secs, types):
            n = u["name"]
            mt = ci_index(MOVE_TYPES, sf.str("%s.move_type" % s))
            if mt is None:
                self.err(k, "%s: bad move_type" % n)
                mt = 0
            u["mt"] = MOVE_TYPES[mt]
            self.tag(k, sf, "%s.graphic" % s, "u.", n)
            self.tag(k, sf, "%s.graphic_alt" % s, "u.", alts=["u.generic_" + u["mt"].lower()])
            for e, lo, hi in (("build_cost", 1, 65535), ("attack", 0, 255), ("defense", 0, 255),
                              ("move_rate", 1, 85), ("vision_range", 0, 255),
                              ("transport_cap", 0, 255), ("hitpoints", 1, 255),
                              ("firepower", 1, 255), ("fuel", 0, 255), ("uk_happy", 0, 255),
                              ("uk_shield", 0, 255), ("uk_food", 0, 255), ("uk_gold", 0, 255)):
                u[e] = sf.int("%s.%s" % (s, e))
                self.width(k, "%s %s" % (n, e), u[e], lo, hi)
            self.helptext(k, sf, s, n)
        for s, u in zip(secs, types):
            u["flags"] = set()
            for f in sf.str_vector("%s.flags" % s):
                if not f:
                    continue
                if f == "Submarine":
                    self.err(k, "%s: old-style \"Submarine\" flag" % u["name"])
                    continue
                i = ci_index(UNIT_FLAGS, f)
                if i is None:
                    self.err(k, "%s: bad flag name %s" % (u["name"], f))
                else:
                    u["flags"].add(UNIT_FLAGS[i])
            if "Paratroopers" in u["flags"]:
                self.width(k, "%s paratroopers_range" % u["name"], sf.int("%s.paratroopers_range" % s), 0, 65535)
                for e in ("paratroopers_mr_req", "paratroopers_mr_sub"):
                    self.width(k, "%s %s" % (u["name"], e), sf.int("%s.%s" % (s, e)), 0, 85)
            if "Cities" in u["flags"] and "Settlers" not in u["flags"]:
                self.err(k, "%s: Cities without Settlers" % u["name"])
        for s, u in zip(secs, types):
            u["roles"] = set()
            for r in sf.str_vector("%s.roles" % s):
                if not r:
                    continue
                i = ci_index(UNIT_ROLES, r)
                if i is None:
                    self.err(k, "%s: bad role name %s" % (u["name"], r))
                else:
                    u["roles"].add(UNIT_ROLES[i])
        pr = [p for p in sf.str_vector("u_specials.partisan_req")]
        if not 1 <= len(pr) <= 10:
            self.err(k, "partisan_req needs 1..10 elements")
        if pr != [""]:
            for p in pr:
                if p not in self.r["techs"]["names"]:
                    self.err(k, "partisan_req: no advance %s" % p)
        self.close(k, sf)
        exist = [u for u in types if u["tech"] != 200]
        for u in exist:
            if not self.tech_valid(u["tech"]):
                self.err(k, "%s depends on a removed advance" % u["name"])
            if u["obs"] >= 0 and types[u["obs"]]["tech"] == 200:
                self.err(k, "%s obsoleted by a removed unit type" % u["name"])

        def first(test):
            for u in exist:
                if test(u):
                    return u
            return None
        for what, test in (("flag Cities", lambda u: "Cities" in u["flags"]),
                           ("flag Settlers", lambda u: "Settlers" in u["flags"])):
            if not first(test):
                self.err(k, "no unit type with %s" % what)
        for role in ("Explorer", "Ferryboat", "Hut", "FirstBuild", "Barbarian",
                     "BarbarianLeader", "BarbarianBuild", "BarbarianBoat", "BarbarianSea"):
            if not first(lambda u, r=role: r in u["roles"]):
                self.err(k, "no unit type with role %s" % role)
        fb = first(lambda u: "FirstBuild" in u["roles"])
        if fb and fb["tech"] != 0:
            self.err(k, "first FirstBuild type %s must need no advance" % fb["name"])
        bb = first(lambda u: "BarbarianBoat" in u["roles"])
        if bb and (bb["mt"] != "Sea" or bb["transport_cap"] < 2):
            self.err(k, "first BarbarianBoat type %s must be a ship carrying 2 or more" % bb["name"])
        # a playable set also wants these
        for f in ("Caravan", "Diplomat", "Spy", "Transform", "Airbase", "Nuclear", "Missile",
                  "Carrier", "Missile_Carrier", "Fighter", "AEGIS", "Paratroopers", "Marines",
                  "Trireme", "Pikemen", "Horse"):
            if not first(lambda u, f=f: f in u["flags"]):
                self.err(k, "no unit type with flag %s" % f)
        if not first(lambda u: "Partisan" in u["roles"]):
            self.err(k, "no unit type with role Partisan")
        for u in exist:
            # a unit of the last chain member must not loop back
            seen, o = set(), u["obs"]
            while o >= 0 and o not in seen:
                seen.add(o)
                o = types[o]["obs"]
            if o >= 0:
                self.err(k, "obsolete_by loop through %s" % u["name"])
        self.r[k] = {"names": names, "types": types}

    # -- terrain
    def terrain(self):
        k = "terrain"
        sf = self.open(k)
        for e, d in (("options.river_style", 2), ("options.may_road", 1), ("options.may_irrigate", 1),
                     ("options.may_mine", 1), ("options.may_transform", 1),
                     ("parameters.ocean_reclaim_requirement", 9),
                     ("parameters.land_channel_requirement", 9),
                     ("parameters.river_move_mode", 1)):
            self.width(k, e, sf.int_or(d, e), 0, 255)
        if sf.int_or(2, "options.river_style") not in (1, 2):
            self.err(k, "river_style must be 1 or 2")
        for e, d in (("river_defense_bonus", 50), ("river_trade_incr", 1)):
            self.width(k, e, sf.int_or(d, "parameters." + e), 0, 65535)
        rh = sf.str_or("", "parameters.river_help_text")
        if len(rh.encode("utf-8")) > HELP_LIMIT:
            self.err(k, "river help text too long")
        for e in ("fortress_defense_bonus", "road_superhighway_trade_bonus", "rail_food_bonus",
                  "rail_shield_bonus", "rail_trade_bonus", "farmland_supermarket_food_bonus",
                  "pollution_food_penalty", "pollution_shield_penalty", "pollution_trade_penalty",
                  "fallout_food_penalty", "fallout_shield_penalty", "fallout_trade_penalty"):
            self.width(k, e, sf.int_or(50, "parameters." + e), 0, 65535)
        secs = sf.sections_with_prefix("terrain_")
        if len(secs) != 12:
            self.err(k, "%d terrains, not 12" % len(secs))
        names = [self.name(k, sf, "%s.terrain_name" % s) for s in secs]
        if names != TERRAINS[:len(names)]:
            self.err(k, "terrain names or order differ: %s" % ", ".join(names))
        specials = []
        for i, (s, n) in enumerate(zip(secs, names)):
            self.tag(k, sf, "%s.graphic" % s, "t.", n)
            self.tag(k, sf, "%s.graphic_alt" % s, "t.",
                     alts=["t.generic_water" if i == 7 else "t.generic_land"])
            for e in ("movement_cost", "defense_bonus", "food", "shield", "trade"):
                self.width(k, "%s %s" % (n, e), sf.int("%s.%s" % (s, e)), 0, 255)
            if sf.int("%s.movement_cost" % s) < 1:
                self.err(k, "%s: movement_cost below 1" % n)
            if sf.int("%s.defense_bonus" % s) < 10:
                self.err(k, "%s: defense_bonus below 10 (tenths) weakens defenders" % n)
            for j in (1, 2):
                sp = self.name(k, sf, "%s.special_%d_name" % (s, j))
                specials.append(sp)
                for e in ("food", "shield", "trade"):
                    self.width(k, "%s %s_special_%d" % (n, e, j), sf.int("%s.%s_special_%d" % (s, e, j)), 0, 255)
            for j in (1, 2):
                sp = specials[-2 + j - 1]
                self.tag(k, sf, "%s.graphic_special_%d" % (s, j), "ts.", None if sp == "none" else sp)
                self.tag(k, sf, "%s.graphic_special_%da" % (s, j), "ts.", alts=["ts.generic"])
            for e in ("road_trade_incr", "road_time", "irrigation_food_incr", "irrigation_time",
                      "mining_shield_incr", "mining_time", "transform_time"):
                self.width(k, "%s %s" % (n, e), sf.int("%s.%s" % (s, e)), 0, 255)
            for e in ("irrigation_result", "mining_result", "transform_result"):
                res = sf.str("%s.%s" % (s, e))
                if res not in ("", "none", "no", "yes") and res not in names:
                    self.err(k, "%s: %s \"%s\" names no terrain" % (n, e, res))
            self.helptext(k, sf, s, n)
        if len(secs) == 12:
            for s, must in ((secs[4], "yes"), (secs[6], "yes")):
                if sf.str("%s.mining_result" % s) != must:
                    self.err(k, "hills and mountains should be mined in place")
            if sf.str("%s.transform_result" % secs[7]) not in ("", "none", "no"):
                self.err(k, "the ocean should not transform")
        self.r[k] = {"names": names, "specials": specials}
        self.close(k, sf)

    # -- buildings
    def buildings(self):
        k = "buildings"
        sf = self.open(k)
        secs = sf.sections_with_prefix("building_")
        if len(secs) != 68:
            self.err(k, "%d improvements, not 68" % len(secs))
        names = [self.name(k, sf, "%s.name" % s) for s in secs]
        if len(set(names)) != len(names) or "None" in names:
            self.err(k, "improvement names are not unique")
        blds = []
        for i, (s, n) in enumerate(zip(secs, names)):
            b = {"name": n, "tech": self.tech_id(k, sf, "%s.tech_req" % s)}
            req = sf.str("%s.bldg_req" % s)
            if req != "None" and req not in names:
                self.err(k, "%s: bldg_req names no improvement" % n)
            b["req"] = names.index(req) if req in names else 68
            for t in sf.str_vector("%s.terr_gate" % s):
                if t not in self.r["terrain"]["names"]:
                    self.err(k, "%s: terr_gate \"%s\" names no terrain" % (n, t))
            for t in sf.str_vector("%s.spec_gate" % s):
                if t not in SPECIALS:
                    self.err(k, "%s: spec_gate \"%s\" names no special" % (n, t))
            b["terr"] = sf.str_vector("%s.terr_gate" % s)
            if ci_index(RANGES, sf.str("%s.equiv_range" % s)) is None:
                self.err(k, "%s: bad equiv_range" % n)
            for v in ("equiv_dupl", "equiv_repl"):
                for t in sf.str_vector("%s.%s" % (s, v)):
                    if t not in names:
                        self.err(k, "%s: %s names no improvement" % (n, v))
            b["obs"] = self.tech_id(k, sf, "%s.obsolete_by" % s)
            b["wonder"] = sf.int("%s.is_wonder" % s)
            for e, lo, hi in (("build_cost", 1, 65535), ("upkeep", 0, 255), ("sabotage", 0, 100)):
                b[e] = sf.int("%s.%s" % (s, e))
                self.width(k, "%s %s" % (n, e), b[e], lo, hi)
            j = 0
            while sf.has("%s.effect%d.type" % (s, j)):
                for e in ("range", "amount", "cond_bldg", "cond_gov", "cond_adv", "cond_eff",
                          "aff_unit", "aff_terr", "aff_spec"):
                    sf.has("%s.effect%d.%s" % (s, j, e))
                j += 1
            b["variant"] = sf.int_or(0, "%s.variant" % s)
            self.width(k, "%s variant" % n, b["variant"], 0, 1)
            if b["tech"] != 200:
                self.helptext(k, sf, s, n)
            else:
                sf.has("%s.helptext" % s)
            blds.append(b)
        for e in ("aqueduct_size", "sewer_size"):
            self.width(k, e, sf.int("b_special." + e), 1, 255)
        for e in ("cathedral_plus", "cathedral_minus", "colosseum_plus", "temple_plus"):
            self.tech_id(k, sf, "b_special." + e)
        self.close(k, sf)
        if len(blds) == 68:
            for i, b in enumerate(blds):
                if b["tech"] == 200:
                    continue
                if not self.tech_valid(b["tech"]):
                    self.err(k, "%s depends on a removed advance" % b["name"])
                should = 1 if i in WONDERS else 0
                if b["wonder"] != should:
                    self.err(k, "%d %s: is_wonder should be %d" % (i, b["name"], should))
                if b["wonder"] and b["name"].startswith("The "):
                    self.err(k, "wonder %s starts with \"The\"" % b["name"])
                if b["req"] != PREREQ.get(i, 68):
                    self.err(k, "%d %s: bldg_req should mirror the fixed prerequisite" % (i, b["name"]))
                if i in COASTAL and "Ocean" not in b["terr"]:
                    self.err(k, "%d %s: terr_gate should name the ocean" % (i, b["name"]))
                if b["wonder"] and b["upkeep"] > 2:
                    self.err(k, "%s: a wonder's upkeep code is 0, 1 or 2" % b["name"])
            for i in (3, 4):
                if blds[i]["obs"] in (0, 200):
                    self.err(k, "%s should become obsolete" % blds[i]["name"])
            if blds[3]["tech"] == 200 or blds[21]["tech"] == 200:
                self.err(k, "the barracks and the palace must exist")
        self.r[k] = {"names": names, "blds": blds}

    # -- nations
    def nations(self):
        k = "nations"
        sf = self.open(k)
        secs = sf.sections_with_prefix("nation")
        if not 2 <= len(secs) <= 63:
            self.err(k, "%d nations (2..63 allowed)" % len(secs))
        if len(secs) - 1 < 31:
            self.err(k, "only %d playable nations, 31 wanted" % (len(secs) - 1))
        seen_n, seen_p, seen_l = set(), set(), set()
        styles = self.r["cities"]
        govs = self.r["governments"]["names"]
        for i, s in enumerate(secs):
            n = self.name(k, sf, "%s.name" % s)
            p = self.name(k, sf, "%s.plural" % s)
            if n in seen_n:
                self.err(k, "nation %s defined twice" % n)
            if p in seen_p:
                self.err(k, "plural %s defined twice" % p)
            seen_n.add(n)
            seen_p.add(p)
            leaders = sf.str_vector("%s.leader" % s)
            if not 1 <= len(leaders) <= 16:
                self.err(k, "%s: 1..16 leaders" % n)
            for l in leaders:
                if len(l.encode("utf-8")) > NAME_LIMIT:
                    self.err(k, "%s: leader %s too long" % (n, l))
                if l in seen_l:
                    self.err(k, "Nation %s leader %s already defined" % (n, l))
                seen_l.add(l)
            sexes = sf.str_vector("%s.leader_sex" % s)
            if len(sexes) != len(leaders) or any(x not in ("Male", "Female") for x in sexes):
                self.err(k, "%s: leader_sex must give Male or Female per leader" % n)
            self.tag(k, sf, "%s.flag" % s, "f.", n)
            self.tag(k, sf, "%s.flag_alt" % s, "f.", alts=["f.generic"])
            j = 0
            while sf.has("%s.ruler_titles%d.government" % (s, j)):
                g = sf.str("%s.ruler_titles%d.government" % (s, j))
                if ci_index(govs, g) is None:
                    self.err(k, "%s: ruler title for unknown government %s" % (n, g))
                self.name(k, sf, "%s.ruler_titles%d.male_title" % (s, j))
                self.name(k, sf, "%s.ruler_titles%d.female_title" % (s, j))
                j += 1
            st = sf.str_or("-", "%s.city_style" % s)
            if st not in styles["names"]:
                self.err(k, "%s: city style %s not known" % (n, st))
            elif styles["techs"][styles["names"].index(st)] != 0:
                self.err(k, "%s: city style %s is not available from the beginning" % (n, st))
            for e in ("attack", "expand", "civilized"):
                sf.int_or(2, "%s.%s" % (s, e))
            if len(sf.int_vector("%s.advisors" % s)) != 7:
                self.err(k, "%s: exactly 7 advisors" % n)
            for t in sf.str_vector("%s.tech_goals" % s):
                if t not in self.r["techs"]["names"]:
                    self.err(k, "%s: goal advance %s unknown" % (n, t))
            w = sf.str("%s.wonder" % s)
            bn = self.r["buildings"]["names"]
            if w not in bn or not self.r["buildings"]["blds"][bn.index(w)]["wonder"] \
                    or self.r["buildings"]["blds"][bn.index(w)]["tech"] == 200:
                self.err(k, "%s: goal wonder %s is no wonder" % (n, w))
            if ci_index(govs, sf.str("%s.government" % s)) is None:
                self.err(k, "%s: goal government unknown" % n)
            cities = sf.str_vector("%s.cities" % s)
            if len(set(cities)) != len(cities):
                self.err(k, "%s: repeated city names" % n)
            if i < len(secs) - 1 and len(cities) < 8:
                self.err(k, "%s: fewer than 8 city names" % n)
        if not sf.str_vector("misc.cities"):
            self.err(k, "misc.cities must not be empty")
        self.close(k, sf)

    def run(self):
        for kind in LOAD_ORDER:
            try:
                getattr(self, kind)()
            except (ParseError, OSError, KeyError) as e:
                self.err(kind, "cannot load: %s" % e)
                return False
        return True


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    data_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(here)
    # the default set, and the fallbacks of saved games that name no set:
    # terrain "classic" and game "qel1"
    variants = [("default", {}), ("classic terrain", {"terrain": "classic"}),
                ("qel1 game", {"game": "qel1"})]
    bad = 0
    for label, over in variants:
        sets = {k: over.get(k, "default") for k in LOAD_ORDER}
        c = Checker(data_dir, sets)
        c.run()
        for e in c.errors:
            print("%s: %s" % (label, e))
        bad += len(c.errors)
        print("%s: %s" % (label, "clean" if not c.errors else "%d problems" % len(c.errors)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
