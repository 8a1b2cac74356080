# test_sound.py -- what the game plays, captured through ALSA into a WAV file:
# the menu music is heard, and after Exit the level falls to silence before
# the game ends; M mutes (a notice, the settings file, silence) and a restart
# stays muted.
import os

import driver

MUSIC_RMS = 300.0          # a clearly audible level (about -41 dBFS)
SILENT_SHARE = 0.02        # the end: below 2% of the loudest music heard
SILENT_RMS = 100.0         # and below about -50 dBFS
NOTICE = (8, 24, -6)       # y, size, spacing of the centred "Sound Off" / "Sound On" notice
QUIET_WINDOWS = 10         # a second of captured output


def notice_shown(game, shot, text):
    y, size, spacing = NOTICE
    x = (game.screen.W - ((size + spacing) * (len(text) - 1) + size)) / 2
    return driver.ink_fraction(shot, game.screen.text_points(game.font(), text, x, y, size, spacing)) > 0.8


def quiet_after(capture, first):
    """A second of output captured after window first, all of it silent."""
    _, count = capture.data_span()
    return count >= first + QUIET_WINDOWS and max(capture.levels(count - QUIET_WINDOWS, count)) < SILENT_RMS


def mute_and_restart(run, x, box):
    """M in the menu mutes: the notice shows, settings says muted=yes, the
    output falls silent; started again, the game is silent from the start."""
    config = os.path.join(box.root, "config")
    settings = os.path.join(config, "pinecrest", "settings")
    env = {"XDG_CONFIG_HOME": config}
    wav = os.path.join(box.root, "capture-mute.wav")
    capture = driver.Capture(wav)
    game = run.start_game(box, x, capture_wav=wav, extra_env=env)
    run.require(game.wait_for_menu(), "started again, the menu comes up")
    run.require(driver.wait_until(lambda: capture.data_span()[1] >= 20, 20), "the sound output is captured")
    _, pressed = capture.data_span()
    run.require(game.act_until(lambda hold: game.key("m", hold), lambda s: notice_shown(game, s, "Sound Off"),
                               "no-sound-off"), "M shows \"Sound Off\" at the top of the screen")
    run.check(driver.wait_until(lambda: "muted=yes" in driver.read_text(settings).split(), 20),
              "the settings file under $XDG_CONFIG_HOME/pinecrest says muted=yes", repr(driver.read_text(settings)))
    run.check(driver.wait_until(lambda: quiet_after(capture, pressed), 30),
              "the music falls silent", "last second %r" % capture.levels(capture.data_span()[1] - 10,
                                                                          capture.data_span()[1]))
    run.check(game.watch(lambda s: not notice_shown(game, s, "Sound Off"), 20, "notice-stays"),
              "the notice shows only briefly")
    run.require(game.open_menu_items(), "the item list opens")
    run.check(game.exit_from_menu() == 0, "Exit ends the muted game with status 0")

    wav = os.path.join(box.root, "capture-restart.wav")
    capture = driver.Capture(wav)
    game = run.start_game(box, x, capture_wav=wav, extra_env=env)
    run.require(game.wait_for_menu(), "started once more, the menu comes up")
    run.check(driver.wait_until(lambda: quiet_after(capture, 20), 30),
              "the game starts muted: the menu music is silent",
              "loudest %.0f" % max(capture.sampled_levels() or [0.0]))
    run.check(max(capture.sampled_levels() or [0.0]) < SILENT_RMS, "nothing audible since the start")
    run.require(game.open_menu_items(), "the item list opens")
    run.check(game.exit_from_menu() == 0, "Exit ends the game with status 0")


def scenario(run):
    """Sound: the menu music is non-silent; after Exit the captured level falls to silence."""
    with run.xserver() as x:
        box = run.sandbox()
        wav = os.path.join(box.root, "capture.wav")
        capture = driver.Capture(wav)
        game = run.start_game(box, x, capture_wav=wav)

        run.require(game.wait_for_menu(), "the menu comes up")
        run.check(driver.wait_until(lambda: capture.data_span()[1] >= 20, 20),
                  "the game's sound output reaches the capture file")
        _, seen = capture.data_span()
        recent = capture.levels(seen - 20, seen)
        run.check(max(recent) > MUSIC_RMS, "the menu music is playing (level of the latest 2 s of output)",
                  "loudest 0.1 s: %.0f" % max(recent))

        run.require(game.open_menu_items(), "the item list opens")
        status = game.exit_from_menu()
        run.check(status == 0, "Exit ends the game with status 0", "status %r" % status)

        _, count = capture.data_span()
        overall = capture.sampled_levels()
        loudest = max(overall) if overall else 0.0
        tail = capture.levels(count - 5, count)
        ending = capture.levels(count - 40, count)
        run.log("captured %.1f s of output; loudest 0.1 s: RMS %.0f; the last 4 s, every 0.5 s: %s"
                % (count / 10.0, loudest, ", ".join("%.0f" % max(ending[i:i + 5]) for i in range(0, len(ending), 5))))
        run.check(loudest > MUSIC_RMS, "the capture holds the music", "loudest %.0f" % loudest)
        run.check(tail and max(tail) < min(SILENT_SHARE * loudest, SILENT_RMS),
                  "the sound has faded to silence before the game ended",
                  "last 0.5 s %r against loudest %.0f" % (tail, loudest))

        mute_and_restart(run, x, box)


driver.main(scenario)
