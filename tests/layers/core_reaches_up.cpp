// Compiled as part of the core layer: the time layer sits above it, so this include must not resolve.
#include "engine/time/clock.h"

int layersCoreReachesUp() { return 0; }
