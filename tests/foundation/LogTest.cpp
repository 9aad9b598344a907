#include "foundation/Log.h"

#include <gtest/gtest.h>

TEST(Log, WritesALine) {
    testing::internal::CaptureStdout();
    kite::log("value %d", 42);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "value 42\n");
}
