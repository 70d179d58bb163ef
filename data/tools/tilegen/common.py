"""Sizes, direction codes and small helpers shared by the sheets."""

from canvas import Img

TILE = 45                 # normal tile: width and height
SMALL_W, SMALL_H = 15, 20  # small icons
MID = TILE // 2           # centre pixel of a tile

# Bits of a four-neighbour index, in the order of the digits of its code.
N, S, E, W = 1, 2, 4, 8
# For the diagonal sets the same four bits stand for these corners.
NE, SW, SE, NW = 1, 2, 4, 8


def dircode(i):
    return "n%ds%de%dw%d" % (i & 1, (i >> 1) & 1, (i >> 2) & 1, (i >> 3) & 1)


def tile(fill=None):
    return Img(TILE, TILE, fill)


# Cardinal directions as unit steps (screen y grows downwards).
CARDINAL = {N: (0, -1), S: (0, 1), E: (1, 0), W: (-1, 0)}
DIAGONAL = {NE: (1, -1), SW: (-1, 1), SE: (1, 1), NW: (-1, -1)}


def edge_point(bit, diagonal=False):
    """The point on the tile border that a direction leads to."""
    if diagonal:
        dx, dy = DIAGONAL[bit]
        return (0 if dx < 0 else TILE - 1) + (0.5 * dx), (0 if dy < 0 else TILE - 1) + (0.5 * dy)
    dx, dy = CARDINAL[bit]
    return MID + dx * (MID + 1), MID + dy * (MID + 1)
