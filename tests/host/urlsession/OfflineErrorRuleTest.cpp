/*
 * Runs a table through OfflineErrorRule::adjust to pin down when a failed connection is reported
 * as being offline and when its own code is kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/urlsession/OfflineErrorRule.h"

namespace kite {
namespace host {
namespace {

struct OfflineCase {
    UrlErrorCode code;
    const char* url;
    bool reachable;
    UrlErrorCode expected;
};

TEST(OfflineErrorRuleTest, AnUnreachableHostIsOfflineOnlyWithoutANetwork) {
    // The rule needs three things together: a code for a host that was not found or not reached,
    // no network, and a host other than this machine. The loopback addresses keep their code
    // because they work without a network, and a timeout is left as it is.
    const OfflineCase cases[] = {
        {UrlErrorCode::CannotFindHost, "http://game.example/a.png", false, UrlErrorCode::NotConnectedToInternet},
        {UrlErrorCode::CannotConnectToHost, "https://game.example/", false, UrlErrorCode::NotConnectedToInternet},
        {UrlErrorCode::CannotFindHost, "http://game.example/a.png", true, UrlErrorCode::CannotFindHost},
        {UrlErrorCode::CannotConnectToHost, "http://127.0.0.1:8080/", false, UrlErrorCode::CannotConnectToHost},
        {UrlErrorCode::CannotConnectToHost, "http://localhost/", false, UrlErrorCode::CannotConnectToHost},
        {UrlErrorCode::TimedOut, "http://game.example/", false, UrlErrorCode::TimedOut},
    };
    for (const OfflineCase& entry : cases) {
        EXPECT_EQ(OfflineErrorRule::adjust(entry.code, entry.url, entry.reachable), entry.expected)
            << entry.url << " reachable=" << entry.reachable;
    }
}

}  // namespace
}  // namespace host
}  // namespace kite
