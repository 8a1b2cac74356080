# screen.py -- the logical screen mapped onto the display's pixels: which pixels
# a sprite or a text certainly colours, and how much of them a screenshot shows.
from .layout import (BOARD_CELL_INSET, BOARD_REST_X, BOARD_Y, CELL, DISPLAY_H, DISPLAY_W, FONT_COLUMNS,
                     FONT_FIRST_CHAR, FONT_ROWS, LOGICAL_H, WHITE)


class Screen:
    """The logical screen of one game run: 600 units high and W units wide,
    mapped onto the 800x600 pixels of the display."""

    def __init__(self, logical_width=800.0):
        self.W = float(logical_width)
        self.sx = DISPLAY_W / self.W   # pixels per logical unit across
        self._cache = {}

    def px(self, lx, ly):
        """Display pixel of a logical point."""
        return lx * self.sx, ly

    def board_rest_x(self):
        aspect = self.W / LOGICAL_H
        return int(BOARD_REST_X * aspect)

    def cell_corner(self, cx, cy, board_x=None):
        bx = self.board_rest_x() if board_x is None else board_x
        return bx + BOARD_CELL_INSET + CELL * cx, BOARD_Y + BOARD_CELL_INSET + CELL * cy

    def sprite_points(self, picture, rect, blended=True, step=6):
        """Display pixels inside a sprite drawn at the logical rect (x, y, w, h)
        whose colour is certain: the texels around them are alike (so filtering
        cannot change them) and, for a blended sprite, opaque. Returns
        (px, py, rgb) triples."""
        key = (id(picture), tuple(rect), blended, step)
        if key not in self._cache:
            self._cache[key] = self._sprite_points(picture, rect, blended, step)
        return self._cache[key]

    def _sprite_points(self, picture, rect, blended, step):
        x, y, w, h = rect
        scale_u = picture.width / (w * self.sx)   # texels per display pixel
        scale_v = picture.height / float(h)
        # Mipmapped sampling blends about scale texels around the centre.
        radius_u = max(1, int(round(scale_u)))
        radius_v = max(1, int(round(scale_v)))
        points = []
        px0, px1 = int(x * self.sx) + 1, int((x + w) * self.sx) - 1
        for py in range(int(y) + 1, int(y + h) - 1, step):
            for px in range(max(px0, 0), min(px1, DISPLAY_W), step):
                if not 0 <= py < DISPLAY_H:
                    continue
                u = ((px + 0.5) / self.sx - x) / w * picture.width
                v = ((py + 0.5) - y) / h * picture.height
                ok, rgb = _uniform_texels(picture, u, v, radius_u, radius_v, blended)
                if ok:
                    points.append((px, py, rgb))
        return points

    def text_points(self, font, text, x, y, size, spacing, coverage=False):
        """Display pixels that the bitmap font certainly inks for this text
        (opaque white texels in the middle of strokes); with coverage, every
        pixel that the text touches at all, edges included. Worked out once
        for each text and place (a wait tests them on every screenshot)."""
        key = (id(font), text, x, y, size, spacing, coverage)
        if key not in self._cache:
            self._cache[key] = self._text_points(font, text, x, y, size, spacing, coverage)
        return self._cache[key]

    def _text_points(self, font, text, x, y, size, spacing, coverage):
        cell_w, cell_h = font.width / float(FONT_COLUMNS), font.height / float(FONT_ROWS)
        advance = size + spacing
        quads = []
        for i, ch in enumerate(text):
            m = ord(ch) - FONT_FIRST_CHAR
            quads.append((x + i * advance, (m % FONT_COLUMNS) * cell_w, (m // FONT_COLUMNS) * cell_h))
        # The font is sampled with plain linear filtering: 2x2 texels a pixel.
        radius_u = radius_v = 1
        points = []
        left, right = x, x + (len(text) - 1) * advance + size
        for py in range(int(y), int(y + size)):
            for px in range(int(left * self.sx), int(right * self.sx) + 1):
                lx = (px + 0.5) / self.sx
                ink = False
                for qx, cu, cv in quads:
                    if qx <= lx < qx + size:
                        u = cu + (lx - qx) / size * cell_w
                        v = cv + (py + 0.5 - y) / size * cell_h
                        if coverage:
                            ink = ink or _any_alpha(font, u, v, 1)
                        else:
                            ok, rgb = _uniform_texels(font, u, v, radius_u, radius_v, True)
                            ink = ink or (ok and min(rgb) > 200)
                if ink:
                    points.append((px, py))
        return points


def _any_alpha(picture, u, v, radius):
    cu, cv = int(u), int(v)
    for ty in range(max(cv - radius, 0), min(cv + radius + 1, picture.height)):
        for tx in range(max(cu - radius, 0), min(cu + radius + 1, picture.width)):
            if picture.alpha_at(tx, ty) > 16:
                return True
    return False


def _uniform_texels(picture, u, v, radius_u, radius_v, need_opaque):
    cu, cv = int(u), int(v)
    if not (0 <= cu - radius_u and cu + radius_u < picture.width
            and 0 <= cv - radius_v and cv + radius_v < picture.height):
        if picture.width == 1 and picture.height == 1:
            return True, picture.pixel(0, 0)
        return False, None
    ref = picture.pixel(cu, cv)
    for ty in range(cv - radius_v, cv + radius_v + 1):
        for tx in range(cu - radius_u, cu + radius_u + 1):
            if need_opaque and picture.alpha_at(tx, ty) < 250:
                return False, None
            p = picture.pixel(tx, ty)
            if max(abs(p[0] - ref[0]), abs(p[1] - ref[1]), abs(p[2] - ref[2])) > 10:
                return False, None
    return True, ref


def match_fraction(shot, points, tolerance=40):
    """Share of (px, py, rgb) points whose screenshot colour is within
    tolerance of the expected colour."""
    if not points:
        return 0.0
    good = 0
    for px, py, rgb in points:
        p = shot.pixel(px, py)
        if max(abs(p[0] - rgb[0]), abs(p[1] - rgb[1]), abs(p[2] - rgb[2])) <= tolerance:
            good += 1
    return good / len(points)


def red_fraction(shot, points, least=185):
    """Share of points whose red channel is at least least."""
    if not points:
        return 0.0
    return sum(1 for px, py in points if shot.pixel(px, py)[0] >= least) / len(points)


def ink_fraction(shot, points, colour=WHITE, tolerance=70):
    """Share of text ink points shown in the given colour."""
    if not points:
        return 0.0
    good = 0
    for px, py in points:
        p = shot.pixel(px, py)
        if max(abs(p[0] - colour[0]), abs(p[1] - colour[1]), abs(p[2] - colour[2])) <= tolerance:
            good += 1
    return good / len(points)
