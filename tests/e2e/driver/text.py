# text.py -- reading the game's bitmap-font text off a screenshot: the ink a
# text certainly shows, the ink that tells two texts apart, the menu's items,
# the round's caption and clock, and the win's clear time.
from .layout import (CLEAR_TIME_TEXT, CLOCK_RED_WIDTH, CLOCK_TEXT, DISPLAY_W, LEVEL_CAPTION, MENU_ROW_Y,
                     MENU_TEXT_SIZE, MENU_TEXT_SPACING, WHITE)
from .screen import ink_fraction, red_fraction


class GameText:
    """Text reading for a Game (self.screen, self.font(), self._clock_cache)."""

    def menu_text_points(self, row, text):
        W = self.screen.W
        width = len(text) * (MENU_TEXT_SIZE + MENU_TEXT_SPACING)
        return self.screen.text_points(self.font(), text, (W - width) / 2, MENU_ROW_Y[row],
                                       MENU_TEXT_SIZE, MENU_TEXT_SPACING)

    def exclusive_ink(self, text, other, x, y, size, spacing, left_limit=None, right_limit=None):
        """Ink points of text that other (drawn at the same place) leaves dark:
        lit on screen only while text, not other, is shown. The limits (in
        logical units) keep out the neighbours' glyphs."""
        font = self.font()
        mine = self.screen.text_points(font, text, x, y, size, spacing)
        theirs = set(self.screen.text_points(font, other, x, y, size, spacing, coverage=True))
        lo = -1 if left_limit is None else left_limit * self.screen.sx
        hi = DISPLAY_W * 4 if right_limit is None else right_limit * self.screen.sx
        return [p for p in mine if p not in theirs and lo <= p[0] < hi]

    def glyph_ink(self, text, index, x, y, size, spacing):
        """Ink of character index of text alone, in the band of its quad that
        neither neighbouring glyph reaches (text drawn at x, y)."""
        advance = size + spacing
        left = x + index * advance
        band = (left + size - advance, left + advance)
        return self.exclusive_ink(text[index], " ", left, y, size, spacing, *band)

    def caption_points(self, level, against=None):
        """Ink of the last digit of the round's caption "Level <level>"; with
        against, only the ink that the caption "Level <against>" leaves dark."""
        x, y, size, spacing = LEVEL_CAPTION
        text = "Level %d" % level
        if against is None:
            return self.glyph_ink(text, len(text) - 1, x, y, size, spacing)
        index = len(text) - 1
        advance = size + spacing
        left = x + index * advance
        return self.exclusive_ink(text[index], ("%d" % against)[-1], left, y, size, spacing,
                                  left + size - advance, left + advance)

    def clock_glyphs(self, text):
        """For each digit of the clock's text (as "30.0"), the ink that only
        that digit shows at its place and the ink that each other digit would
        add there: [(own points, [other digit's extra points, ...]), ...]."""
        key = (text, self.screen.W)
        if key not in self._clock_cache:
            dx, y, size, spacing = CLOCK_TEXT
            advance = size + spacing
            glyphs = []
            for i, ch in enumerate(text):
                if not ch.isdigit():
                    continue
                x = self.screen.W + dx + i * advance
                # Only the band that neither neighbour's glyph reaches.
                left, right = x + size - advance, x + advance
                own = self.glyph_ink(ch, 0, x, y, size, spacing)
                others = [self.exclusive_ink(d, ch, x, y, size, spacing, left, right)
                          for d in "0123456789" if d != ch]
                glyphs.append((own, [o for o in others if o]))
            self._clock_cache[key] = glyphs
        return self._clock_cache[key]

    def clock_shows(self, shot, text):
        """The round clock shows text ("30.0") before " sec.". The clock is
        drawn at alpha 192 in white, pale red or red: its ink has a red
        channel of at least 191 whatever lies under it, which the dark or
        violet sky under it rarely reaches."""
        for own, others in self.clock_glyphs(text):
            if red_fraction(shot, own) < 0.85:
                return False
            if any(red_fraction(shot, extra) > 0.6 for extra in others):
                return False
        return True

    def clock_is_red(self, shot):
        """The clock's text is drawn red (5.0 seconds or less left)."""
        dx, y, size, _ = CLOCK_TEXT
        x0 = int((self.screen.W + dx) * self.screen.sx)
        red = 0
        for py in range(y, y + size):
            for px in range(x0, min(x0 + int(CLOCK_RED_WIDTH * self.screen.sx), DISPLAY_W)):
                r, g, b = shot.pixel(px, py)
                if r >= 150 and g <= 110 and b <= 110:
                    red += 1
        return red > 40

    def text_shown(self, shot, text, x, y, size, spacing, colour=WHITE, unlike=()):
        """Text drawn at logical (x, y) in colour; for each text of unlike
        (drawn at the same place), the ink where the two differ must show
        text, not that one."""
        if ink_fraction(shot, self.screen.text_points(self.font(), text, x, y, size, spacing), colour) <= 0.9:
            return False
        for other in unlike:
            mine = self.exclusive_ink(text, other, x, y, size, spacing)
            theirs = self.exclusive_ink(other, text, x, y, size, spacing)
            if ink_fraction(shot, mine, colour) <= 0.85 or ink_fraction(shot, theirs, colour) >= 0.3:
                return False
        return True

    def menu_text_shown(self, shot, row, text, colour=WHITE, unlike=None):
        """Menu row shows text in colour; with unlike (a text of the same
        length), the ink where the two differ must show text, not unlike."""
        x = (self.screen.W - len(text) * (MENU_TEXT_SIZE + MENU_TEXT_SPACING)) / 2
        return self.text_shown(shot, text, x, MENU_ROW_Y[row], MENU_TEXT_SIZE, MENU_TEXT_SPACING, colour,
                               () if unlike is None else (unlike,))

    def caption_shown(self, shot, level, other):
        """The "Level <level>" caption of a round is shown, not "Level <other>"."""
        return (ink_fraction(shot, self.caption_points(level)) > 0.9
                and ink_fraction(shot, self.caption_points(other, against=level)) < 0.5)

    def clear_time_shown(self, shot):
        """The win's "Clear Time: " line, centred for a time of 1 or 2 digits
        before the point."""
        W = self.screen.W
        y, size, spacing = CLEAR_TIME_TEXT
        for length in (len("Clear Time: 0.0 sec."), len("Clear Time: 00.0 sec.")):
            points = self.screen.text_points(self.font(), "Clear Time:", (W - (size + spacing) * length) / 2, y,
                                             size, spacing)
            if ink_fraction(shot, points) > 0.9:
                return True
        return False
