#include <gtest/gtest.h>

#include <string>

#include "hot-update/Manifest.h"

namespace kite::extension {
namespace {

struct VersionCase {
    const char* a;
    const char* b;
    int sign;
};

class VersionOrderTest : public ::testing::TestWithParam<VersionCase> {};

int signOf(int value) { return (value > 0) - (value < 0); }

TEST_P(VersionOrderTest, ComparesBothWays) {
    const VersionCase& c = GetParam();
    EXPECT_EQ(signOf(Manifest::compareVersionStrings(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(signOf(Manifest::compareVersionStrings(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
}

INSTANTIATE_TEST_SUITE_P(
    Table, VersionOrderTest,
    ::testing::Values(VersionCase{"1.10.0", "1.9.9", 1}, VersionCase{"1.0", "1.0.0.0", 0},
                      VersionCase{"1.2.3.4", "1.2.3.5", -1}, VersionCase{"", "0.0.0.0", 0},
                      VersionCase{"2", "10", -1}, VersionCase{"1.0.0.9", "1.0.0.10", -1},
                      // Texts without a leading number order by their bytes: 'a' (97) sorts after '1'.
                      VersionCase{"abc", "1.0", 1}, VersionCase{"v1.0", "v2.0", -1}, VersionCase{"b", "a", 1},
                      // A part too long for an int saturates instead of wrapping to a small number.
                      VersionCase{"4294967297", "2", 1}, VersionCase{"-4294967297", "-2", -1},
                      VersionCase{"99999999999.1", "2147483647.1", 0},
                      VersionCase{"1.99999999999999999999", "1.2147483646", 1}));

}  // namespace
}  // namespace kite::extension
