// common.h -- the game core in one include: the constants and state every part
// of the game shares (common/shared.h) and every job of the core (src/common/),
// for the modules that use them all. A module that needs only some of them
// includes those alone (the save files' modules include no library through it).
#pragma once

#include "common/shared.h"

#include "common/audio.h"
#include "common/file_checks.h"
#include "common/files.h"
#include "common/frame_copies.h"
#include "common/gfx.h"
#include "common/report.h"
#include "common/setup.h"
#include "common/text.h"

#include <aldumb.h> // the music's player, for the modules that reach it through here
