#!/usr/bin/env python3
"""The checker accepts the shipped data and catches typical faults in it.

Each case copies data/ to a temporary folder, damages one file and expects
the checker's report to contain a given message.

Usage: python3 data/tools/test_check_rulesets.py
"""

import io
import os
import shutil
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.dirname(HERE)
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import check_rulesets  # noqa: E402


def run_checker(data_dir):
    out = io.StringIO()
    saved = sys.argv
    sys.argv = ["check_rulesets.py", data_dir]
    try:
        with redirect_stdout(out):
            rc = check_rulesets.main()
    finally:
        sys.argv = saved
    return rc, out.getvalue()


class CheckerTest(unittest.TestCase):
    def damaged(self, rel, old, new, count=1):
        tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, tmp)
        copy = os.path.join(tmp, "data")
        shutil.copytree(DATA, copy)
        path = os.path.join(copy, rel)
        with open(path) as f:
            text = f.read()
        self.assertIn(old, text)
        with open(path, "w") as f:
            f.write(text.replace(old, new, count))
        return run_checker(copy)

    def expect(self, message, *damage):
        rc, out = self.damaged(*damage)
        self.assertEqual(rc, 1, out)
        self.assertIn(message, out)

    def test_shipped_data_is_clean(self):
        rc, out = run_checker(DATA)
        self.assertEqual(rc, 0, out)
        self.assertEqual(out.count(": clean"), 3)

    def test_unused_entry(self):
        self.expect("unused entry unit_militia.bogus",
                    "default/units.ruleset", "[unit_militia]\n", "[unit_militia]\nbogus = 1\n")

    def test_improvement_count(self):
        self.expect("67 improvements, not 68", "default/buildings.ruleset",
                    "[building_reserved_works]", "[reserved_works]")

    def test_requirement_cycle(self):
        self.expect("requirement cycle", "default/techs.ruleset",
                    'name     = _("Foraging")\nreq1     = "None"',
                    'name     = _("Foraging")\nreq1     = "Tillage"')

    def test_repeated_leader(self):
        self.expect("leader Osric Tamber already defined",
                    "default/nations.ruleset", '"Dallan Roe"', '"Osric Tamber"')

    def test_first_firstbuild_needs_no_advance(self):
        self.expect("first FirstBuild type Militia", "default/units.ruleset",
                    'tech_req      = "None"\nobsolete_by   = "Spear Guard"',
                    'tech_req      = "Tillage"\nobsolete_by   = "Spear Guard"')

    def test_corruption_divisor(self):
        self.expect("corruption_modifier must be at least 1", "default/governments.ruleset",
                    "corruption_modifier = 100", "corruption_modifier = 0")

    def test_options_word(self):
        self.expect('lack "+1.10.1"', "default/buildings.ruleset",
                    'options = "+1.10.1"', 'options = "+1.9"')

    def test_quoted_number(self):
        self.expect("doesn't contain an integer", "default/units.ruleset",
                    "build_cost    = 10\n", 'build_cost    = "10"\n')

    def test_move_rate_wire_width(self):
        self.expect("move_rate = 90 does not fit", "default/units.ruleset",
                    "move_rate     = 16", "move_rate     = 90")

    def test_tag_scheme(self):
        self.expect('should be "u.militia"', "default/units.ruleset",
                    '"u.militia"', '"unit.militia"')

    def test_missing_final_newline(self):
        self.expect("missing newline at EOF", "qel1/game.ruleset",
                    '"Pollution"\n', '"Pollution"')


if __name__ == "__main__":
    unittest.main()
