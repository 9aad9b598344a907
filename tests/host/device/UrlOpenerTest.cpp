#include <gtest/gtest.h>

#include <string>

#include "host/device/UrlOpener.h"

namespace {

struct LoggedFormCase {
    const char* url;
    const char* logged;
};

class UrlOpenerLoggedForm : public ::testing::TestWithParam<LoggedFormCase> {};

TEST_P(UrlOpenerLoggedForm, ShowsOnlySchemeAndHost) {
    EXPECT_EQ(kite::host::UrlOpener::loggedForm(GetParam().url), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, UrlOpenerLoggedForm,
    ::testing::Values(LoggedFormCase{"https://pay.example.com/order?token=s3cret&id=7", "https://pay.example.com/…"},
                      LoggedFormCase{"https://user:pass@example.com:8443/a", "https://example.com:8443/…"},
                      LoggedFormCase{"http://example.com", "http://example.com"},
                      LoggedFormCase{"http://example.com#frag", "http://example.com/…"},
                      LoggedFormCase{"mailto:someone@example.com", "mailto:…"},
                      LoggedFormCase{"tel:+861234", "tel:…"}, LoggedFormCase{"no scheme at all", "…"}));

}  // namespace
