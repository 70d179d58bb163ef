#!/usr/bin/env python3
"""Draws the default tile set "vizodur" and writes its files.

    python3 data/tools/tilegen/tilegen.py [DATA_DIR]

writes DATA_DIR/vizodur.tilespec and, in DATA_DIR/vizodur/, one XPM
picture and one spec file per sheet plus the two intro pictures. DATA_DIR
defaults to the data/ folder of this tree. The output is committed; run
this by hand after changing the drawings and commit what it writes.
Nothing but the Python 3 standard library is needed, and the output is the
same on every run.
"""

import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import cities  # noqa: E402
import flags  # noqa: E402
import intro  # noqa: E402
import marks  # noqa: E402
import misc  # noqa: E402
import overlays  # noqa: E402
import roads  # noqa: E402
import small  # noqa: E402
import specials  # noqa: E402
import terrain  # noqa: E402
import units  # noqa: E402
from common import TILE, SMALL_W, SMALL_H  # noqa: E402
from sheet import Sheet, write_xpm  # noqa: E402

NAME = "vizodur"

SHEETS = [
    ("terrain", terrain, "Terrain bases: sixteen pictures per terrain, by the cardinal\n"
                         "neighbours of the same terrain; and the fixed earth-map patch."),
    ("overlays", overlays, "Rivers, river mouths, coast capes, tile improvements and marks,\n"
                           "fog and the shading towards unknown tiles."),
    ("roads", roads, "Road and railroad pieces."),
    ("specials", specials, "Terrain specials."),
    ("units", units, "Unit types, and the generic pictures by move type."),
    ("flags", flags, "Nation flags."),
    ("cities", cities, "City styles by size, their walls, the occupied mark and disorder."),
    ("marks", marks, "Unit marks, hit points, city sizes, worked-tile outputs and upkeep."),
    ("small", small, "Citizens, indicators, governments and the arrow for more."),
    ("misc", misc, "Treaty marks, spaceship parts and explosions."),
]


def tilespec_text(files):
    lines = [
        "; The default tile set of qel.",
        "; Written by data/tools/tilegen; edit the generator, not this file.",
        "",
        "[tilespec]",
        'options = "+tilespec2"',
        'name = "%s"' % NAME,
        "normal_tile_width = %d" % TILE,
        "normal_tile_height = %d" % TILE,
        "small_tile_width = %d" % SMALL_W,
        "small_tile_height = %d" % SMALL_H,
        'city_names_font = "10x20"',
        'city_productions_font = "8x16"',
        "; flags, units and cities are drawn through their masks over the terrain",
        "flags_are_transparent = 1",
        'main_intro_file = "%s/intro"' % NAME,
        'minimap_intro_file = "%s/radar"' % NAME,
        "files = " + (",\n        ".join('"%s/%s.spec"' % (NAME, f) for f in files)),
        "",
    ]
    return "\n".join(lines)


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(HERE))
    out = os.path.join(data, NAME)
    os.makedirs(out, exist_ok=True)
    for name, module, comment in SHEETS:
        sheet = Sheet(name, comment)
        module.add_to(sheet)
        img = sheet.write(out)
        print("%-9s %4d x %-4d %3d colours" % (name, img.w, img.h, len(img.colors())))
    for name, picture in (("intro", intro.main_picture()), ("radar", intro.radar_picture())):
        write_xpm(picture, os.path.join(out, name + ".xpm"), name)
        print("%-9s %4d x %-4d %3d colours" % (name, picture.w, picture.h, len(picture.colors())))
    with open(os.path.join(data, NAME + ".tilespec"), "w") as f:
        f.write(tilespec_text([s[0] for s in SHEETS]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
