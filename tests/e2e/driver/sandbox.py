# sandbox.py -- a private copy of the game and its data tree, with a home folder
# of its own for the save file, the settings and the best times.
import os
import shutil

from .levels import level_map
from .pictures import placeholder_picture, read_tga, write_pcx24

DATA_DIRS = ("gfx", "snd", "bgm", "lvl")
EXECUTABLE = "pinecrest"
SAVE_FILE = ".pinecrest_unlocked"


def read_text(path):
    """A file the game keeps (save, settings, best times) as text; "" while it does not exist."""
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""


class Sandbox:
    """A folder with a copy of the executable and its data tree, and a home
    folder of its own (where the save file goes). With installed=(program,
    data folder), an installed game is run instead and nothing is copied."""

    def __init__(self, run, root, remove=(), save=None, installed=None):
        self.run = run
        self.root = root
        self.game = os.path.join(root, "game")
        self.home = os.path.join(root, "home")
        self.program = os.path.join(self.game, EXECUTABLE)
        self._pictures = {}
        os.makedirs(self.home)
        if installed:
            self.program, self.game = installed
        else:
            os.makedirs(self.game)
            shutil.copy2(os.path.join(run.game_dir, EXECUTABLE), self.game)
            for name in DATA_DIRS:
                src = os.path.join(run.game_dir, name)
                if name not in remove and os.path.isdir(src):
                    shutil.copytree(src, os.path.join(self.game, name))
        if save is not None:
            self.write_save(save)

    @property
    def save_path(self):
        return os.path.join(self.home, SAVE_FILE)

    def write_save(self, values):
        with open(self.save_path, "wb") as f:
            f.write(bytes(values))

    def read_save(self):
        try:
            with open(self.save_path, "rb") as f:
                return list(f.read())
        except FileNotFoundError:
            return None

    def write_level(self, number, lines):
        os.makedirs(os.path.join(self.game, "lvl"), exist_ok=True)
        write_pcx24(os.path.join(self.game, "lvl", "%02d.pcx" % number), level_map(lines))

    def picture(self, relative):
        """An image of the sandbox's data tree, or the green placeholder the
        game shows when it is missing."""
        if relative not in self._pictures:
            path = os.path.join(self.game, relative)
            self._pictures[relative] = read_tga(path) if os.path.exists(path) else placeholder_picture()
        return self._pictures[relative]
