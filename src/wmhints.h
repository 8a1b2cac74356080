// wmhints.h -- what the game tells the desktop about its window beyond its
// title and class: its process id (_NET_WM_PID) and its icon (_NET_WM_ICON).
#pragma once

// The window icon's picture in the data tree (a square TGA with alpha).
#define WMHINTS_ICON_PATH "./gfx/icon/window.tga"

// Sets _NET_WM_PID and, from icon_path, _NET_WM_ICON on Allegro's window.
// Call after the display is set. A missing or broken icon leaves the window
// without one and says so once on standard error. Returns true when the icon
// was set.
bool WMHINTS_set(const char *icon_path);
