// sections.h -- the parts of the data tree, one generator function each.
// Each writes its files through formats/output.h; main runs them in this order.
#pragma once

void gen_font();         // gfx/font: the bitmap font grid
void gen_splash();       // gfx/splash: the splash picture
void gen_wipes();        // gfx/transition: the two wipe masks
void gen_board_art();    // gfx/puzzle, gfx/hero: gems, shine, walls, door, frame, princess
void gen_particle_art(); // gfx/particle: hearts, sparks, confetti
void gen_round_art();    // gfx/timer, gfx/round, gfx/announcements: clock, banners, announcements
void gen_front_art();    // gfx/menu, gfx/background, gfx/mouse: logo, galaxies, stars, cursor
void gen_sounds();       // snd: the sound effects
void gen_music();        // bgm: the menu tune and the six round tracks
void gen_levels();       // lvl: the ten level maps
void gen_icons();        // icons/hicolor: the desktop icon (PNG sizes and SVG)

struct Section {
    const char *name;
    void (*run)();
};
