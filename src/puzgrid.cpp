// puzgrid.cpp -- the puzzle board: cells and gems, level maps, the deal, the
// reticle and rotation, matching, removal and collapse, and its drawing.
// (Placeholder until this module is built: state and no-op operations.)
#include "puzgrid.h"

unsigned char puzgrid_walls[PUZGRID_CELLS];
signed char puzgrid_gems[PUZGRID_CELLS];
unsigned char puzgrid_remove[PUZGRID_CELLS];
unsigned char puzgrid_animations[PUZGRID_CELLS];
int puzgrid_difficulty;
int puzgrid_animation_clock;
int PUZGRID_BORDER_HPOS, PUZGRID_BORDER_VPOS;
int PUZGRID_GEM_HPOS, PUZGRID_GEM_VPOS;
int puzgrid_reticle_x, puzgrid_reticle_y;
int puzgrid_cursor_is_inside;
int puzgrid_max_monsters, puzgrid_turns_between_monsters;
int puzgrid_combo_length;
int puzgrid_num_colours_matched;
int puzgrid_multi_directions_matched;
int puzgrid_square_matched;
int puzgrid_four_or_more_matched;
int puzgrid_shine_anim_clock, puzgrid_shine_anim_colour;
SAMPLE *puzgrid_rotate_smp;
SAMPLE *puzgrid_match1_smp, *puzgrid_match2_smp, *puzgrid_match3_smp, *puzgrid_match4_smp, *puzgrid_match5_smp;
GLuint puzgrid_wall_gfx, puzgrid_exit_gfx, puzgrid_exit_sign_gfx;
GLuint puzgrid_border_gfx, puzgrid_borderbg_gfx, puzgrid_reticle_gfx;
GLuint puzgrid_gem_gfx[6];
GLuint puzgrid_shine_gfx[12];
GLuint puzgrid_princess_idle_gfx[24];
GLuint puzgrid_player_gfx;

void puzgrid_set_difficulty_level(int) {}
int puzgrid_get_difficulty_level() { return 0; }
void puzgrid_load_map(const char *) {}
void puzgrid_randomize_puzzle() {}
int puzgrid_check_player_at_exit() { return 0; }
void puzgrid_reset_reticle() {}
void puzgrid_move_reticle(int, int) {}
void puzgrid_rotate_reticled_gems(int) {}
int puzgrid_swap_gems(int, int, int) { return 0; }
int puzgrid_check_for_matches() { return 0; }
int puzgrid_remove_matched_gems() { return 0; }
int puzgrid_collapse_gems() { return 0; }
void puzgrid_load_assets() {}
void puzgrid_unload_assets() {}
void puzgrid_animate() {}
void puzgrid_shine_tick() {}
void puzgrid_draw(int, int) {}
void puzgrid_draw_reticle() {}
void puzgrid_draw_exit_sign(int, int) {}
