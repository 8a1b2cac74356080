#!/usr/bin/python3
"""Draws docs/levels.png from the level simulator's table (levelsim --csv):
the bot's win rate, median time left, median lowest clock and median clicks by
level, one line per difficulty.
Needs Debian's python3-matplotlib (hence /usr/bin/python3); not part of the test command."""
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

NAMES = {4: "Easy (4 colours)", 5: "Medium (5)", 6: "Hard (6)"}
COLOURS = {4: "#2a9d3a", 5: "#d08a10", 6: "#c0302a"}


def main(table, picture):
    rows = list(csv.DictReader(open(table)))
    fig, (wins, left, lowest, clicks) = plt.subplots(1, 4, figsize=(18, 4), dpi=100)
    for colours in sorted(NAMES):
        mine = [r for r in rows if int(r["colours"]) == colours]
        levels = [int(r["level"]) for r in mine]
        wins.plot(levels, [float(r["win_rate"]) for r in mine], "o-", color=COLOURS[colours], label=NAMES[colours])
        left.plot(levels, [float(r["median_time_left"]) for r in mine], "o-", color=COLOURS[colours],
                  label=NAMES[colours])
        lowest.plot(levels, [float(r["median_lowest_time"]) for r in mine], "o-", color=COLOURS[colours],
                    label=NAMES[colours])
        clicks.plot(levels, [float(r["median_clicks"]) for r in mine], "o-", color=COLOURS[colours],
                    label=NAMES[colours])
    deals = rows[0]["seeds"] if rows else "?"
    wins.set_title(f"Rounds won by the bot (of {deals} deals)")
    wins.set_ylabel("won (%)")
    wins.set_ylim(0, 102)
    left.set_title("Median time left in won rounds")
    left.set_ylabel("seconds")
    left.set_ylim(bottom=0)
    lowest.set_title("Median lowest clock after the first click")
    lowest.set_ylabel("seconds (0 for a lost round)")
    lowest.set_ylim(bottom=0)
    clicks.set_title("Median clicks in won rounds")
    clicks.set_ylabel("clicks")
    clicks.set_ylim(bottom=0)
    for ax in (wins, left, lowest, clicks):
        ax.set_xlabel("level")
        ax.set_xticks(range(1, 11))
        ax.grid(alpha=0.3)
        ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(picture)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: level_plot.py TABLE.csv PICTURE.png")
    main(sys.argv[1], sys.argv[2])
