/*
 * Checks how host names are resolved through the SDK's own resolver and which requests its URL
 * protocol takes over. A local fixture server plays the resolver: a test scripts an answer for a
 * host, resolves the name on another thread, then compares the address, the cache and the queries
 * the fixture has seen. QLDnsServer is one shared object, so its cache is cleared around each
 * test, or an old entry could answer in place of the fixture. Expiry is tested by advancing the
 * host clock, not by waiting.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "host/device/SystemClock.h"
#include "publisher-sdk/config/QLSdkBuildSettings.h"
#include "publisher-sdk/network/QLDnsServer.h"
#include "publisher-sdk/network/QLURLProtocol.h"
#include "tests/publisher-sdk/support/FixtureServer.h"
#include "tests/publisher-sdk/support/SdkScratch.h"

namespace kite {
namespace sdk {
namespace {

using testing::FixtureServer;

constexpr const char* kDesKey = "k1teDes8";
constexpr const char* kHost = "sdk.kite.test";

class QLDnsServerTest : public testing::SdkScratch {
protected:
    void SetUp() override {
        SdkScratch::SetUp();
        ASSERT_TRUE(fixture.isRunning()) << "node could not start " << FixtureServer::fixturePath();
        // The port is known only once the fixture runs, so the settings are written here. The
        // stream is a temporary that closes at the end of the statement, which puts the whole file
        // in place before reload reads it.
        std::ofstream(folder + "/publisher-sdk.json")
            << "{\"dnsServer\": \"127.0.0.1:" << fixture.port("resolver") << "\", \"dnsDesKey\": \"" << kDesKey << "\"}";
        QLSdkBuildSettings::reload(folder);
        QLDnsServer::shareIns().setParameterWithDesKey(kDesKey, 42);
        QLDnsServer::shareIns().clearCache();
        fixture.control("/reset");
    }

    void TearDown() override {
        QLDnsServer::shareIns().clearCache();
        // Reloads from a folder that this fixture does not fill, so that the settings stop naming
        // a resolver that is about to go away.
        QLSdkBuildSettings::reload(folder + "/none");
        SdkScratch::TearDown();
    }

    // Host and answer are encoded because characters such as ";" in an answer can have a meaning
    // of their own in a query string.
    void script(const std::string& host, const std::string& answer) {
        fixture.control("/script?host=" + FixtureServer::encode(host) + "&answer=" + FixtureServer::encode(answer));
    }

    // Resolution waits for the resolver, so it runs off the main thread, as on the request queue.
    static std::string resolve(const std::string& host) {
        return std::async(std::launch::async, [host] { return QLDnsServer::shareIns().getIpFormDnsServerWith(host); })
            .get();
    }

    size_t queryCount() {
        const Value queries = fixture.controlJson("/queries");
        return queries.getType() == Value::Type::VECTOR ? queries.getVector().size() : 0;
    }

    // The fixture gets the same key as the SDK, since it must decipher the name in a query to find
    // the answer scripted for it.
    FixtureServer fixture{{"--des-key", kDesKey}};
};

TEST_F(QLDnsServerTest, AnswersGiveTheAddressAfterTheSeparatorFirst) {
    struct Case {
        const char* answer;
        const char* address;
        std::vector<std::string> cached;
    };
    const Case cases[] = {
        {"1.1.1.1;2.2.2.2-0", "1.1.1.1", {"1.1.1.1", "2.2.2.2"}},
        {"1.1.1.1-3.3.3.3", "3.3.3.3", {"3.3.3.3", "1.1.1.1"}},
        {"0-3.3.3.3;4.4.4.4", "3.3.3.3", {"3.3.3.3", "4.4.4.4"}},
        {"0-0", "", {}},
        {"1.1.1.1", "", {}},
    };
    for (const Case& entry : cases) {
        // Every row uses the same host, so without this the addresses of one row would answer for
        // the next and its script would never be asked for.
        QLDnsServer::shareIns().clearCache();
        script(kHost, entry.answer);
        EXPECT_EQ(resolve(kHost), entry.address) << entry.answer;
        const auto cache = QLDnsServer::shareIns().getCacheDns();
        // Even an answer without addresses leaves an entry, with an empty list. The assertion also
        // keeps the lookup below from throwing.
        ASSERT_EQ(cache.count(kHost), 1u) << entry.answer;
        EXPECT_EQ(cache.at(kHost).ip, entry.cached) << entry.answer;
    }
}

TEST_F(QLDnsServerTest, TheResolverSeesTheEncipheredNameAndTheClientId) {
    script(kHost, "10.0.0.1-0");
    resolve(kHost);
    const Value queries = fixture.controlJson("/queries");
    ASSERT_EQ(queries.getVector().size(), 1u);
    const ValueMap& query = queries.getVector()[0].getMap();
    // The fixture reports the name after deciphering it, so finding the plain host here shows that
    // both sides agree on key and cipher.
    EXPECT_EQ(query.at("dn").toString(), kHost);
    EXPECT_EQ(query.at("id").toString(), "42");
    EXPECT_EQ(query.at("alg").toString(), "des");
    EXPECT_EQ(query.at("type").toString(), "addrs");
}

TEST_F(QLDnsServerTest, AnAnswerIsServedFromTheCacheFor120Seconds) {
    script(kHost, "10.0.0.1-0");
    EXPECT_EQ(resolve(kHost), "10.0.0.1");
    host::SystemClock::advance(100);
    EXPECT_EQ(resolve(kHost), "10.0.0.1");
    EXPECT_EQ(queryCount(), 1u);
    // 100 seconds are still within the 120; 100 + 21 = 121 are past them, so the next call asks
    // again and gets the new answer.
    host::SystemClock::advance(21);
    script(kHost, "10.0.0.2-0");
    EXPECT_EQ(resolve(kHost), "10.0.0.2");
    EXPECT_EQ(queryCount(), 2u);
}

TEST_F(QLDnsServerTest, AnAnswerWithoutAddressesIsAskedAgain) {
    script(kHost, "no separator");
    EXPECT_EQ(resolve(kHost), "");
    // The first call has cached an empty list, but an entry without addresses does not count as an
    // answer, so a second query goes out at once.
    EXPECT_EQ(resolve(kHost), "");
    EXPECT_EQ(queryCount(), 2u);
}

TEST_F(QLDnsServerTest, FailedQueriesGiveNoAddressAndCacheNothing) {
    // Nothing scripted: the resolver answers 404 with an empty body.
    EXPECT_EQ(resolve("unknown.kite.test"), "");
    fixture.control("/script?host=" + std::string(kHost) + "&raw=zz-not-hex");
    EXPECT_EQ(resolve(kHost), "");
    // A failed query leaves no entry at all, unlike a readable answer without addresses, which
    // leaves an empty one.
    EXPECT_TRUE(QLDnsServer::shareIns().getCacheDns().empty());
    EXPECT_EQ(resolve(""), "");
}

// An answer that never ends fails as a failed query once past the few bytes an answer
// takes, not after the time-out has let it fill the memory.
TEST_F(QLDnsServerTest, AnAnswerThatNeverEndsIsAFailedQuery) {
    fixture.control("/script?host=" + std::string(kHost) + "&endless=1");
    EXPECT_EQ(resolve(kHost), "");
    EXPECT_TRUE(QLDnsServer::shareIns().getCacheDns().empty());
    const Value sent = fixture.controlJson("/endless-sent");
    ASSERT_EQ(sent.getType(), Value::Type::VECTOR);
    ASSERT_EQ(sent.getVector().size(), 1u);
    // The server counts what it has sent, which can be more than the client has read because
    // sockets buffer data, so the bound is a loose 16 MiB.
    EXPECT_LT(sent.getVector()[0].toDouble(), 16.0 * 1024 * 1024);
}

TEST_F(QLDnsServerTest, TheMainThreadIsAnsweredAtOnceWithoutAQuery) {
    script(kHost, "10.0.0.1-0");
    // Called directly and not through resolve, so that it runs on the main thread, which gets an
    // empty answer and starts no query.
    EXPECT_EQ(QLDnsServer::shareIns().getIpFormDnsServerWith(kHost), "");
    EXPECT_EQ(queryCount(), 0u);
    // A cached answer needs no wait, so the main thread gets it.
    resolve(kHost);
    EXPECT_EQ(QLDnsServer::shareIns().getIpFormDnsServerWith(kHost), "10.0.0.1");
}

TEST_F(QLDnsServerTest, TakeOverRules) {
    script(kHost, "10.0.0.1;10.0.0.2-0");
    resolve(kHost);
    host::SystemClock::advance(500);  // expired entries still count
    const std::string resolver = "http://127.0.0.1:" + std::to_string(fixture.port("resolver")) + "/d?dn=x";
    struct Case {
        const char* name;
        std::string url;
        std::vector<host::UrlRequest::Header> headers;
        bool marked;
        bool taken;
    };
    // The first row is taken: HTTPS to a cached address, with a lower-case host field that names
    // the cached host. Each of the next seven rows fails one condition, such as the mark, the
    // scheme or the case of the field name. The last row is taken because it goes to the resolver
    // itself, although it is plain HTTP without a host field.
    const Case cases[] = {
        {"re-addressed secure request", "https://10.0.0.2/api/login", {{"host", kHost}}, false, true},
        {"already taken", "https://10.0.0.2/api/login", {{"host", kHost}}, true, false},
        {"plain HTTP", "http://10.0.0.1/api/login", {{"host", kHost}}, false, false},
        {"no host field", "https://10.0.0.1/api/login", {}, false, false},
        {"field of another case", "https://10.0.0.1/api/login", {{"Host", kHost}}, false, false},
        {"address not in the entry", "https://10.0.0.9/api/login", {{"host", kHost}}, false, false},
        {"host name", "https://sdk.kite.test/api/login", {{"host", kHost}}, false, false},
        {"unresolved host field", "https://10.0.0.1/", {{"host", "other.kite.test"}}, false, false},
        {"the resolver", resolver, {}, false, true},
    };
    for (const Case& entry : cases) {
        host::UrlRequest request(entry.url);
        request.headers = entry.headers;
        // The mark is a property of the request and not a header; a request that carries it is not
        // taken a second time.
        if (entry.marked) request.protocolProperties[QLURLProtocol::kHandledProperty] = "1";
        EXPECT_EQ(QLURLProtocol::canInitWithRequest(request), entry.taken) << entry.name;
    }
}

}  // namespace
}  // namespace sdk
}  // namespace kite
