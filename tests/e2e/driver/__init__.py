# driver -- drives the real pinecrest executable for the whole-game tests:
# its own X server, a sandbox copy of the game, real mouse and key input, and
# checks of what a player sees (screenshots), hears (captured sound) and keeps.
"""Whole-game test driver (python3, standard library only).

A scenario file looks like this:

    import driver
    def scenario(run):
        with run.xserver() as x:
            box = run.sandbox()
            game = run.start_game(box, x)
            run.require(game.wait_for_menu(), "the menu comes up")
    driver.main(scenario)

Every wait polls a condition (a screenshot, standard error, a file, the
process) with a generous bound, stretched on a loaded machine (patience);
the only fixed pause is how long a button or key is held, timed by xdotool
itself (a shorter press can fall between two polls of the game's 60 Hz
loop). A press that a loaded machine still misses is made again, held
longer, only where the first press that is taken changes what the driver
watches, so none is taken twice (act_until).

Each run starts its own X servers (their numbers chosen by the server through
-displayfd) and sandboxes, so scenarios can run side by side. Screenshots are
read over one X connection kept open (RootGrabber), not by starting a program
each time. Scripts outside tests/e2e (scripts/headless_tour.py) put tests/e2e
on sys.path, import this package and drive a display they are given with
run.xserver(display=...).

The package, one module a job (everything is offered here as driver.NAME):

    layout      where the game draws things, named after its C++ constants
    timing      holds, polls and patience on a loaded machine
    processes   every process started, stopped again by its id
    outcome     a failed step; the game's reports as patterns
    run         one scenario run (Run) and its command line (main)
    xserver     X servers of our own and their screenshots
    windows     the game's window seen from other X clients
    pictures    screenshots, TGA images, PCX level maps
    levels      level maps drawn as text; the one-click level
    sound       ALSA's null device and captured sound
    screen      the logical screen mapped onto pixels; colour checks
    sandbox     a private copy of the game and a home folder
    game        the running game (Game), made of:
      input       pointer, buttons and keys
      text        reading the bitmap-font text
      screens     what each screen shows, and the waits for it
      actions     a player's actions, made again until taken
"""

from .actions import GameActions
from .game import Game
from .input import LEFT, RIGHT, GameInput
from .layout import (BANNER_CLICK_Y, BANNER_CLOCK_CLEARANCE, BANNER_H, BANNER_REST_SHARE, BANNER_Y, BOARD_CELL_INSET,
                     BOARD_REST_X, BOARD_SIZE, BOARD_Y, CELL, CLEAR_TIME_TEXT, CLOCK_RED_WIDTH, CLOCK_TEXT,
                     DISPLAY_H, DISPLAY_W, END_BEST_ROW_DROP, END_BEST_TOP, END_LINE_NUDGE, END_PANEL_ALPHA,
                     END_PANEL_PAD, END_PROMPT_LEAST, END_PROMPT_TOPS, FONT_COLUMNS, FONT_FIRST_CHAR, FONT_ROWS,
                     GEM_PICTURE, GOLD, GREEN, HINT_COST, HINT_COST_RIGHT, HINT_COST_TOP, HINT_GLASS_ROOM,
                     HINT_GOAL, HINT_GOAL_TOP, HINT_SIZE, HINT_SPACING, HINT_TURN_MOUSE, HINT_TURN_TOP, KEY_POINTER, LEVEL_CAPTION, LOGICAL_H, LOGO_H, LOGO_W, LOGO_Y, LOSS_BANNER_W, MENU_CLICK_DY,
                     MENU_EMPTY_Y, MENU_HIT_HALF_WIDTH, MENU_ROW_Y, MENU_TEXT_SIZE, MENU_TEXT_SPACING,
                     PARK_POINTER, PRINCESS_IDLE_FRAMES, PRINCESS_RISE, RED, SPLASH_SIZE, SPLASH_Y, WHITE,
                     WIN_BANNER_W)
from .levels import (LEVEL_COLOURS, ONE_CLICK_BLOCK, ONE_CLICK_END, ONE_CLICK_LEVEL, ONE_CLICK_START,
                     level_map)
from .outcome import SAVE_READ_PROBLEM, StepFailed, report_pattern
from .pictures import Shot, placeholder_picture, read_tga, write_pcx24
from .processes import spawn, stop_all_processes, stop_process
from .run import Run, main
from .sandbox import DATA_DIRS, EXECUTABLE, SAVE_FILE, Sandbox, read_text
from .screen import Screen, ink_fraction, match_fraction, red_fraction
from .screens import GameScreens
from .sound import ALSA_CAPTURE, ALSA_NULL, Capture
from .text import GameText
from .timing import (ACT_TIMEOUT_S, BUTTON_HOLD_S, EXIT_TIMEOUT_S, HOLD_MAX_S, PATIENCE_MAX, POLL_S, SERVER_START_S,
                     SETTLE_S, SHOT_POLL_S, STDERR_TIMEOUT_S, TOOL_TIMEOUT_S, patience, patient, press_holds,
                     wait_until)
from .windows import OtherWindow, game_window, send_close_request
from .xserver import XORG_DUMMY_CONF, RootGrabber, XServer
