# input.py -- the player's hands: pointer moves, button clicks and key presses
# sent to the game's window with xdotool, held long enough to be seen.
from .layout import KEY_POINTER, PARK_POINTER
from .sandbox import EXECUTABLE
from .timing import BUTTON_HOLD_S
from .windows import game_window, send_close_request

LEFT, RIGHT = 1, 3                   # xdotool button numbers


class GameInput:
    """Input for a Game (self.x: its X server, self.screen: its logical screen)."""

    def _pointer_args(self, lx, ly):
        px, py = self.screen.px(lx, ly)
        return ["mousemove", str(int(round(px))), str(int(round(py)))]

    def move_to(self, lx, ly):
        """Moves the pointer to a point of the logical screen."""
        self.x.tool("xdotool", *self._pointer_args(lx, ly))

    def click(self, lx, ly, button=LEFT, hold=BUTTON_HOLD_S):
        """Moves the pointer and holds a button for hold seconds, all in one
        xdotool run (xdotool's own sleep times the hold, so a slow start of
        a process on a loaded machine cannot stretch or split it)."""
        self.x.tool("xdotool", *self._pointer_args(lx, ly), "mousedown", str(button),
                    "sleep", "%.3f" % hold, "mouseup", str(button))

    def key(self, name, hold=BUTTON_HOLD_S):
        """Holds a key for hold seconds with the pointer over the game's
        window (without a window manager, keys go to the window under the
        pointer)."""
        self.x.tool("xdotool", *self._pointer_args(self.screen.W + KEY_POINTER[0], KEY_POINTER[1]), "keydown", name,
                    "sleep", "%.3f" % hold, "keyup", name)

    def close_window(self):
        """Presses the window's close button: sends WM_DELETE_WINDOW to the
        game's window. True when the message went out."""
        window = game_window(self.x)
        return window is not None and send_close_request(self.x, window)

    def window_id(self):
        """The id of the game's visible window, found by its name or class,
        or None."""
        for how in ("--name", "--class"):
            try:
                ids = self.x.tool("xdotool", "search", "--onlyvisible", how, EXECUTABLE).split()
            except RuntimeError:   # xdotool search fails when it finds nothing
                ids = []
            if ids:
                return ids[-1]
        return None

    def park_pointer(self):
        """Moves the pointer off the board (bottom right): the reticle then
        waits in the board's far corner, away from the princess."""
        self.move_to(self.screen.W + PARK_POINTER[0], PARK_POINTER[1])

    def click_cell_corner(self, cx, cy, button=LEFT, hold=BUTTON_HOLD_S):
        """Clicks the grid corner at the top-left of cell (cx, cy): the reticle
        then frames the block whose lower-right cell is (cx, cy)."""
        lx, ly = self.screen.cell_corner(cx, cy)
        self.click(lx, ly, button, hold)
