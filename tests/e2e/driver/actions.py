# actions.py -- what a player does, made again until the screen shows it was
# taken: opening the menu's items, choosing them, starting and leaving rounds,
# winning the one-click level, quitting.
import time

from .input import LEFT
from .layout import BANNER_CLICK_Y, MENU_CLICK_DY, MENU_EMPTY_Y, MENU_ROW_Y
from .screen import ink_fraction, match_fraction
from .timing import (ACT_TIMEOUT_S, BUTTON_HOLD_S, EXIT_TIMEOUT_S, POLL_S, SETTLE_S, SHOT_POLL_S, _poll_until,
                     _takes_argument, patient, press_holds)


class GameActions:
    """A player's actions for a Game (its input, screens and text)."""

    def act_until(self, action, test, label, timeout=ACT_TIMEOUT_S, settle=SETTLE_S):
        """Repeats action until test(screenshot) holds, watching after each
        try: a press that falls between two of the game's ticks on a loaded
        machine is simply made again. Each try holds the press longer (action
        is given the hold in seconds, if it takes an argument; see
        press_holds) and watches twice as long as the one before (settle
        seconds first), so a slow game is not pressed again while it is still
        taking the first press. Only for actions whose first success changes
        what test sees, so none is taken twice."""
        deadline = time.monotonic() + patient(timeout)
        last = [None]
        takes_hold = _takes_argument(action)

        def look():
            last[0] = self.shot()
            return test(last[0])

        holds = press_holds()
        watch = patient(settle)
        while time.monotonic() < deadline and self.running():
            hold = next(holds)
            action(hold) if takes_hold else action()
            if _poll_until(look, min(time.monotonic() + watch, deadline), SHOT_POLL_S):
                return True
            watch *= 2
        if last[0] is not None:
            self.run.log("  screenshot of the failed action: %s" % self.save_shot(label, last[0]))
        return False

    def click_until(self, lx, ly, test, label, button=LEFT, **kwargs):
        return self.act_until(lambda hold: self.click(lx, ly, button, hold), test, label, **kwargs)

    def open_menu_items(self, timeout=ACT_TIMEOUT_S):
        """Clicks away the title ("Click To Start!") until the item list shows
        "Play". Clicks land below the items, where the list has no item."""
        play = self.menu_text_points(0, "Play")
        return self.click_until(self.screen.W / 2, MENU_EMPTY_Y, lambda s: ink_fraction(s, play) > 0.9,
                                "no-menu-items", timeout=timeout, settle=1.5)

    def click_menu_item(self, row, button=LEFT, hold=BUTTON_HOLD_S):
        self.click(self.screen.W / 2, MENU_ROW_Y[row] + MENU_CLICK_DY, button, hold)

    def choose_menu_item(self, row, test, label, button=LEFT, x=None):
        """Clicks menu row until test(screenshot) holds (at logical x, or the
        centre)."""
        lx = self.screen.W / 2 if x is None else x
        return self.click_until(lx, MENU_ROW_Y[row] + MENU_CLICK_DY, test, label, button)

    def start_round(self):
        """From the item list: clicks Play until the menu starts to go, then
        waits for the board at rest in its place."""
        logo = self.logo_points()
        if not self.choose_menu_item(0, lambda s: match_fraction(s, logo) < 0.6, "play-not-taken"):
            return False
        return self.wait_for_board()

    def escape_round(self):
        """Presses Escape during a round until the board starts to be wiped
        away, then waits for the menu."""
        board = self.board_points()
        if not self.act_until(lambda hold: self.key("Escape", hold), lambda s: match_fraction(s, board) < 0.6,
                              "escape-not-taken"):
            return False
        return self.wait_for_menu()

    def press_until_exit(self, press, timeout=EXIT_TIMEOUT_S):
        """Makes press(hold) until the game ends, each time held longer and
        waited on twice as long (as act_until); returns the exit status, None
        if it runs on. The end of the process is the only sign watched: a
        wipe on the screen can be the menu's opening one (or, with pictures
        missing, the splash's), which would pass for a quit taken. Only for
        presses that quit: one made again while the game is already on its
        way out changes nothing."""
        deadline = time.monotonic() + patient(timeout)
        holds = press_holds()
        watch = patient(SETTLE_S)
        while self.running() and time.monotonic() < deadline:
            press(next(holds))
            _poll_until(lambda: not self.running(), min(time.monotonic() + watch, deadline), POLL_S)
            watch *= 2
        return self.wait_exit(0) if not self.running() else None

    def escape_menu(self, timeout=EXIT_TIMEOUT_S):
        """Presses Escape in the menu until the game ends; returns the exit
        status, None if it runs on."""
        return self.press_until_exit(lambda hold: self.key("Escape", hold), timeout)

    def exit_from_menu(self, timeout=EXIT_TIMEOUT_S):
        """Clicks Exit until the game ends; returns the exit status, None if
        it runs on."""
        lx, ly = self.screen.W / 2, MENU_ROW_Y[3] + MENU_CLICK_DY
        return self.press_until_exit(lambda hold: self.click(lx, ly, LEFT, hold), timeout)

    def dismiss_banner(self, won, button=LEFT):
        """Clicks the round end display until its banner goes away."""
        banner = self.banner_points(won)
        return self.click_until(self.screen.W / 2, BANNER_CLICK_Y, lambda s: match_fraction(s, banner) < 0.5,
                                "banner-stays", button)

    def win_by_clicking(self, block, start, timeout=180, settle=SETTLE_S):
        """Left-clicks the block with lower-right cell block while the
        princess still stands on her start cell, until the win banner shows;
        each click is held longer and waited on twice as long as the one
        before (settle seconds first), as act_until does. Clicks during the
        countdown are ignored by the game; once she has moved no click
        follows, so none can be taken for the click that continues."""
        deadline = time.monotonic() + patient(timeout)
        banner = self.banner_points(True)
        self.park_pointer()
        if not self.watch(lambda s: self.princess_at(s, *start), 60, "no-princess-at-start"):
            return False
        last_click = None
        holds = press_holds()
        watch = patient(settle) / 2
        while time.monotonic() < deadline and self.running():
            shot = self.shot()
            if match_fraction(shot, banner) > 0.85:
                return True
            waited = last_click is None or time.monotonic() - last_click > watch
            if waited and self.princess_at(shot, *start):
                self.click_cell_corner(*block, hold=next(holds))
                self.park_pointer()
                last_click = time.monotonic()
                watch *= 2
            time.sleep(SHOT_POLL_S)
        self.save_shot("no-win")
        return False
