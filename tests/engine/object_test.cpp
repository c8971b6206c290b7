/*
 * A lone test that succeeds whenever this source compiles and links.
 */
#include <gtest/gtest.h>
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
TEST(Placeholder, Builds) { SUCCEED(); }
