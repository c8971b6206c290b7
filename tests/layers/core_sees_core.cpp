// Compiled as part of the core layer: its own and the platform's headers are there.
#include "engine/core/object_store.h"
#include "engine/platform/dev_log.h"

int layersCoreSeesCore() { return 0; }
