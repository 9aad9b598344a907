// Escapes of navigation URLs: what comes off, and what leaves a URL without text.
#include <string>

#include <gtest/gtest.h>

#include "media-views/PercentEncoding.h"

namespace {

TEST(PercentEncodingTest, RemovesEscapesOrRefuses) {
    struct Case {
        const char* url;
        bool decodes;
        const char* text;
    };
    const Case cases[] = {
        {"abc://ping%20me", true, "abc://ping me"},
        {"http://h/%E2%82%AC", true, "http://h/\xE2\x82\xAC"},
        {"plain", true, "plain"},
        {"abc://bad%zz", false, ""},
        {"abc://cut%2", false, ""},
        {"abc://end%", false, ""},
        {"abc://latin%E9", false, ""},       // a byte that is not UTF-8 on its own
        {"abc://surrogate%ED%A0%80", false, ""},
    };
    for (const Case& c : cases) {
        std::string text = "unchanged";
        EXPECT_EQ(kite::removePercentEncoding(c.url, &text), c.decodes) << c.url;
        EXPECT_EQ(text, c.decodes ? c.text : "unchanged") << c.url;
    }
}

TEST(PercentEncodingTest, Schemes) {
    EXPECT_EQ(kite::urlScheme("abc://x"), "abc");
    EXPECT_EQ(kite::urlScheme("Web+x.1-2:y"), "Web+x.1-2");
    EXPECT_EQ(kite::urlScheme("/path:with"), "");
    EXPECT_EQ(kite::urlScheme("1abc://x"), "");
    EXPECT_EQ(kite::urlScheme("no scheme"), "");
}

}  // namespace
