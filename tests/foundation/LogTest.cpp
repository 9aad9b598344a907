/*
 * Checks the line that the log function writes: its newline, its destination, its length limit and
 * its end when formatting fails. The output is captured from the process's own streams, so each
 * capture has to start before the call to log.
 */
#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(Log, WritesTheFormattedTextAndANewline) {
    testing::internal::CaptureStdout();
    kite::log("%d", 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "5\n");
}

TEST(Log, ATextToolSendsItsLinesToStandardError) {
    kite::setLogOutput(kite::LogOutput::StandardError);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    kite::log("%d", 6);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // The destination is a setting that outlasts this test, so it is put back before later tests
    // log to standard output.
    kite::setLogOutput(kite::LogOutput::StandardOutput);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "6\n");
}

TEST(Log, CutsLongTextTo16380Characters) {
    std::string longText(20000, 'x');
    testing::internal::CaptureStdout();
    kite::log("%s", longText.c_str());
    // The limit applies to the text alone; the newline comes on top, giving 16381 characters.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(16380, 'x') + "\n");
}

TEST(Log, AnEncodingErrorEndsTheLineInsteadOfLooping) {
    // In the C locale a non-ASCII wide character cannot be converted, so vsnprintf
    // fails outright at every buffer size.
    std::setlocale(LC_ALL, "C");
    testing::internal::CaptureStdout();
    kite::log("before %ls after", L"\u00e9");
    std::string output = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.back(), '\n');
    // The text behind the character that cannot be converted is given up, but the line is still
    // closed.
    EXPECT_EQ(output.find("after"), std::string::npos);
}

}  // namespace
