# test_sound.py -- what the game plays, captured through ALSA into a WAV file:
# the menu music is heard, and after Exit the level falls to silence before
# the game ends.
import os

import driver

MUSIC_RMS = 300.0          # a clearly audible level (about -41 dBFS)
SILENT_SHARE = 0.02        # the end: below 2% of the loudest music heard
SILENT_RMS = 100.0         # and below about -50 dBFS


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


driver.main(scenario)
