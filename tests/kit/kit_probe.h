// A small program of the screen kit: it enters the blacked-out screen, paints
// colour bars unseen, reveals them in one step and ends by itself.
#pragma once

#include "pc/machine.h"

int KitProbeMain(pc::Machine& m);
