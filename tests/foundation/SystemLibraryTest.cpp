// A system library opened on its first function's call: the functions of it and of the
// libraries it needs, or, without it, null and one line that says what goes.
#include <gtest/gtest.h>

#include <string>

#include "foundation/SystemLibrary.h"

namespace {

using kite::SystemLibrary;

TEST(SystemLibraryTest, GivesItsOwnFunctionsAndThoseOfTheLibrariesItNeeds) {
    // libpng needs zlib, which has crc32.
    SystemLibrary library("libpng16.so.16", "no pictures");
    EXPECT_NE(library.function("png_create_read_struct"), nullptr);
    EXPECT_NE(library.function("crc32"), nullptr);
    EXPECT_EQ(library.function("kite_no_such_function"), nullptr);
}

TEST(SystemLibraryTest, AMissingLibraryIsNullWithOneLineThatSaysWhatGoes) {
    SystemLibrary library("libkite-absent.so.1", "nothing is drawn");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(library.function("kite_draw"), nullptr);
    EXPECT_EQ(library.function("kite_draw_again"), nullptr);
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("Modules: libkite-absent.so.1 cannot be loaded ("), std::string::npos) << logged;
    EXPECT_NE(logged.find("); nothing is drawn\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Modules:"), logged.rfind("Modules:")) << "logged twice: " << logged;
}

}  // namespace
