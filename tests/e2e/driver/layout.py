# layout.py -- where the game draws what the driver looks for, in the game's
# logical units, each number named after the C++ constant it mirrors.
"""The screen's fixed places. Each value copies a constant of the game's
source (module: name); when the game moves something, change it here too.
The logical screen is 600 units high and W units wide (W = 600 times the
aspect ratio), drawn on the display's 800x600 pixels."""

DISPLAY_W, DISPLAY_H = 800, 600      # common.h: COMMON_DISPLAY_W, COMMON_DISPLAY_H (pixels)
LOGICAL_H = 600.0                    # common.h: COMMON_DISPLAY_H, the logical screen's height in units

# Colours the game uses for text and placeholders (red, green, blue bytes).
WHITE = (255, 255, 255)
RED = (255, 0, 0)                    # mainmenu: a locked level's text
GREEN = (0, 255, 0)                  # the loader's one-pixel placeholder for a missing image

# The bitmap font (COMMON_glprint): 16 glyphs across and 8 down, from the space.
FONT_COLUMNS, FONT_ROWS, FONT_FIRST_CHAR = 16, 8, 32

# Splash screen (splash.h).
SPLASH_Y = 44                        # SPLASH_TOP
SPLASH_SIZE = 512                    # SPLASH_SIZE
# Main menu (mainmenu module).
LOGO_Y, LOGO_W, LOGO_H = 40, 360, 180            # kLogoTop, kLogoWidth, kLogoHeight
MENU_ROW_Y = (256, 292, 328, 364)                # kTextRow: Play, difficulty, level, Exit
MENU_TEXT_SIZE, MENU_TEXT_SPACING = 32, -8       # kTextSize, kTextSpacing
MENU_HIT_HALF_WIDTH = 256                        # kItemWidth / 2
MENU_CLICK_DY = 16                   # below kTextRow, inside the item's hit band (kItemTop, kItemBand)
MENU_EMPTY_Y = 520                   # a row below the items, where a click hits no item

# The board (puzgrid.h, gameplay.h).
BOARD_Y = 48                         # GAMEPLAY_BOARD_TOP
BOARD_SIZE = 512                     # PUZGRID_FRAME_SIZE
CELL = 32                            # PUZGRID_CELL_SIZE
BOARD_CELL_INSET = 16                # PUZGRID_FRAME_INSET: frame corner to cell (0, 0)
BOARD_REST_X = 80.0                  # gameplay: kRestingSlide, times the aspect ratio
PRINCESS_RISE = 28                   # puzgrid: kPrincessRise, she reaches this far above her cell
PRINCESS_IDLE_FRAMES = 24            # PUZGRID_IDLE_FRAMES ("gfx/hero/idle%02d.tga", from 1)
GEM_PICTURE = "gfx/puzzle/%02d.tga"  # the gem of each colour, from 1

# Texts of a round.
LEVEL_CAPTION = (32, 564, 18, -4)    # gameplay: kCaptionX, kCaptionY, kCaptionSize, kCaptionSpacing ("Level %d")
CLOCK_TEXT = (-184, 290, 24, -6)     # gameclock: -kTimeTextLeft (from the right edge), kTimeTextTop,
                                     # kTimeTextSize, kTimeTextSpacing
CLOCK_RED_WIDTH = 150                # logical units of the clock's text searched for red ink

# The round end display (round_end_anim module).
BANNER_Y, BANNER_H = 236, 128        # kBannerTop, kBannerBottom - kBannerTop
WIN_BANNER_W, LOSS_BANNER_W = 512, 256           # kWinWidth, kLossWidth
# At rest (one tick after kArrival) the banner's centre lies this share of
# (its width + W) right of the middle: kSlideStep * kTravelShare.
BANNER_REST_SHARE = 1 / 80.0
BANNER_CLOCK_CLEARANCE = 184         # kClockClearance: the banner stays clear of the clock
BANNER_CLICK_Y = 500                 # a click below the banner and the prompts
CLEAR_TIME_TEXT = (392, 28, -8)      # kClearTimeTop, kTextSize, kTextSpacing ("Clear Time: %d.%d sec.")
END_BEST_TOP = 424                   # kBestTop: "New best!" or "Best %d.%d sec." under the clear time
END_PROMPT_TOPS = (427, 455)         # kLeftPromptTop, kRightPromptTop (after a loss)
END_BEST_ROW_DROP = 30               # kBestRowDrop: the prompts' drop after a win with a best row
END_LINE_NUDGE = 4                   # kLineNudge: the lines stand this far right of centre
END_PANEL_PAD = 6                    # kPanelPad: the dark panel's margin around the lines
END_PANEL_ALPHA = 0.7                # kPanelAlpha
END_PROMPT_LEAST = 0.55              # kPromptLeast: the prompts' faintest opacity
GOLD = (255, 217, 76)                # the best times' gold (1, 0.85, 0.3)

# How to play, on level 1 until it is first won (round_hints module): text
# size and spacing, the rows above the board (centred left of the hourglass,
# kGlassRoom from the right edge), the row below it and its margin from the
# right edge.
HINT_SIZE, HINT_SPACING = 16, -4                 # kSize, kSpacing
HINT_GOAL_TOP, HINT_TURN_TOP = 5, 26             # kGoalTop, kTurnTop
HINT_GLASS_ROOM = 168                            # kGlassRoom
HINT_COST_TOP, HINT_COST_RIGHT = 566, 16         # kCostTop, kCostRightMargin
HINT_GOAL = "Bring the princess next to the door - not onto it"          # kGoal (gold)
HINT_TURN_MOUSE = "Left click: counter-clockwise, right: clockwise"       # kTurn[RNDHINT_MOUSE]
HINT_COST = "A turn costs time - matches give time back"                  # kCost

# Resting places of the pointer, from the right edge and the top.
KEY_POINTER = (-8, 592)              # over the window's bottom-right corner, where keys go to the game
PARK_POINTER = (-40, 580)            # off the board: the reticle waits in the board's far corner
