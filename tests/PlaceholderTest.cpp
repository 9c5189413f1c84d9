/*
 * A test that always passes, so it only shows that the test program builds and links.
 */
#include <gtest/gtest.h>
#include "platform/EmbeddedFiles.h"
TEST(Build, Links) { SUCCEED(); }
