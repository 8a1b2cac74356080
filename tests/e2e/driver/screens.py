# screens.py -- what a player sees on each screen, as pixels a screenshot must
# show (splash, logo, board, banners, gems, the princess), and the waits for it.
from .layout import (BANNER_CLOCK_CLEARANCE, BANNER_H, BANNER_REST_SHARE, BANNER_Y, BOARD_SIZE, BOARD_Y, CELL,
                     GEM_PICTURE, LOGO_H, LOGO_W, LOGO_Y, LOSS_BANNER_W, PRINCESS_IDLE_FRAMES, PRINCESS_RISE,
                     SPLASH_SIZE, SPLASH_Y, WIN_BANNER_W)
from .screen import match_fraction
from .timing import SHOT_POLL_S


class GameScreens:
    """Screens for a Game (self.screen, self.box, self.watch, self.shot)."""

    def splash_points(self):
        W = self.screen.W
        return self.screen.sprite_points(self.box.picture("gfx/splash/splash.tga"),
                                         ((W - SPLASH_SIZE) / 2, SPLASH_Y, SPLASH_SIZE, SPLASH_SIZE),
                                         blended=False)

    def logo_points(self):
        W = self.screen.W
        return self.screen.sprite_points(self.box.picture("gfx/mainmenu/logo.tga"),
                                         ((W - LOGO_W) / 2, LOGO_Y, LOGO_W, LOGO_H))

    def board_points(self, board_x=None):
        bx = self.screen.board_rest_x() if board_x is None else board_x
        return self.screen.sprite_points(self.box.picture("gfx/puzzle/puzzle-border.tga"),
                                         (bx, BOARD_Y, BOARD_SIZE, BOARD_SIZE), step=4)

    def banner_points(self, won):
        W = self.screen.W
        width = WIN_BANNER_W if won else LOSS_BANNER_W
        # Where the banner comes to rest: right of centre, but clear of the
        # hourglass and its time (BANNER_CLOCK_CLEARANCE from the right edge).
        centre = min(W / 2 + (width + W) * BANNER_REST_SHARE, W - BANNER_CLOCK_CLEARANCE - width / 2)
        name = "gfx/round/win.tga" if won else "gfx/round/loss.tga"
        return self.screen.sprite_points(self.box.picture(name),
                                         (centre - width / 2, BANNER_Y, width, BANNER_H), step=4)

    def cell_points(self, picture, cx, cy, top_skip=0, board_x=None):
        """Certain pixels of a 32x32 picture drawn on cell (cx, cy), leaving
        out its top rows (where the exit sign may hang)."""
        lx, ly = self.screen.cell_corner(cx, cy, board_x)
        points = self.screen.sprite_points(self.box.picture(picture), (lx, ly, CELL, CELL), step=2)
        return [p for p in points if p[1] >= ly + top_skip]

    def princess_at(self, shot, cx, cy, share=0.9):
        """The princess (any frame of her idle loop) stands on cell (cx, cy):
        at least share of her certain pixels are seen (less where the reticle
        or glows may cross her)."""
        lx, ly = self.screen.cell_corner(cx, cy)
        for frame in range(1, PRINCESS_IDLE_FRAMES + 1):
            picture = self.box.picture("gfx/hero/idle%02d.tga" % frame)
            points = self.screen.sprite_points(picture, (lx, ly - PRINCESS_RISE, CELL, 2 * CELL), step=1)
            if len(points) >= 10 and match_fraction(shot, points) > share:
                return True
        return False

    def cell_shows_gem(self, shot, cx, cy, colours=4):
        """Cell (cx, cy) shows one of the gem pictures of the first colours."""
        for number in range(1, colours + 1):
            points = self.cell_points(GEM_PICTURE % number, cx, cy)
            if points and match_fraction(shot, points) > 0.85:
                return True
        return False

    def shot_shows_banner(self, won, shot=None):
        return match_fraction(shot or self.shot(), self.banner_points(won)) > 0.85

    def wait_for_splash(self, timeout=120):
        points = self.splash_points()
        return self.watch(lambda s: match_fraction(s, points) > 0.9, timeout, "no-splash")

    def wait_for_menu(self, timeout=120):
        """The menu's logo fully shown (no wipe over it)."""
        points = self.logo_points()
        return self.watch(lambda s: match_fraction(s, points) > 0.9, timeout, "no-menu")

    def wait_for_board(self, timeout=120):
        """The board's frame at rest in its playing place."""
        points = self.board_points()
        return self.watch(lambda s: match_fraction(s, points) > 0.85, timeout, "no-board")

    def wait_for_next_board(self, timeout=120):
        """The board slides out of its place and a board slides back in."""
        points = self.board_points()
        if not self.watch(lambda s: match_fraction(s, points) < 0.5, timeout, "board-stays"):
            return False
        return self.wait_for_board(timeout)

    def wait_for_play(self, timeout=180):
        """Waits until the round clock runs: first "30.0" is seen whole (the
        countdown), then, in two screenshots in a row, something else. Glows
        drawn over the clock only brighten it; two shots in a row keep a
        passing one from looking like a change."""
        if not self.watch(lambda s: self.clock_shows(s, "30.0"), timeout, "no-full-clock"):
            return False
        changed = [0]

        def running(shot):
            changed[0] = changed[0] + 1 if not self.clock_shows(shot, "30.0") else 0
            return changed[0] >= 2

        return self.watch(running, timeout, "clock-not-running")

    def wait_for_banner(self, won, timeout=90, interval=SHOT_POLL_S):
        points = self.banner_points(won)
        return self.watch(lambda s: match_fraction(s, points) > 0.85, timeout,
                          "no-win-banner" if won else "no-loss-banner", interval)
