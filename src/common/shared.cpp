// shared.cpp -- the state every part of the game shares (see shared.h).
#include "common/shared.h"

int common_curr_state = 0;
int common_next_state = 0;
int common_curr_state_done = 0;
int common_next_state_param = 0;
std::atomic<int> common_time_for_logic{0};
std::atomic<int> common_frames_this_sec{0};
std::atomic<int> common_frames_per_sec{0};

float common_aspect_ratio = COMMON_WINDOW_ASPECT;
float common_effective_display_width = float(COMMON_DISPLAY_W);
char common_user_home_path[COMMON_PATH_MAX];
int common_have_joysticks = 0;
