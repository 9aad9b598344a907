// The HTTP client against a loopback server and a local HTTPS server: what each exchange
// delivers, in which order, with which trust, and what happens when no worker starts.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/app/Bundle.h"
#include "host/urlsession/TransportSettings.h"
#include "host/urlsession/UrlSession.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"
#include "tests/host/urlsession/support/RecordingSessionDelegate.h"
#include "tests/host/urlsession/support/SchedulerPump.h"
#include "tests/network/support/TlsTestServer.h"
#include "tests/support/PeakResidentMemory.h"

namespace kite {
namespace network {
namespace {

// A client's queue thread may hold it until the process ends, as the application's single
// client lives for the process: the tests' clients are never deleted, only kept reachable.
HttpClient* keptForTheProcess(HttpClient* client) {
    // The vector is allocated and never freed, so no destructor takes it down at exit while a
    // thread may still be using a client.
    static auto* clients = new std::vector<HttpClient*>();
    clients->push_back(client);
    return client;
}

using testing::LoopbackHttpServer;

// What a response callback saw, copied before the client lets the response go.
struct Delivery {
    std::string url;
    bool succeed = false;
    int64_t code = 0;
    std::string header;
    std::string body;
    std::string error;
};

// Without a newline the whole text is returned. A carriage return before the newline would stay in
// the result, so the comparisons also require lines to end in a bare newline.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Gives each test its own server, pump and client. Answers arrive through the pump's scheduler and
// are appended to deliveries in the order of their callbacks, so tests wait by watching that list
// grow.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The field is sent twice with different values to show how the client joins repeated
        // fields.
        server.route("/hello", [](LoopbackHttpServer::Exchange& e) { e.respond(200, {{"X-Multi", "a"}, {"X-Multi", "b"}}, "hello"); });
        server.route("/missing", [](LoopbackHttpServer::Exchange& e) { e.respond(404, {}, "nothing"); });
        // The target is built when the request arrives, by which time the server has started and
        // its address is settled.
        server.route("/moved", [this](LoopbackHttpServer::Exchange& e) {
            e.respond(302, {{"Location", server.url("/hello")}}, "moved body");
        });
        // Sends back what arrived as method, two header values and body with bars between them; a
        // GET without a body gives "GET|one|two|", where the empty tail shows that no body came.
        server.route("/echo", [](LoopbackHttpServer::Exchange& e) {
            const auto& request = e.request();
            e.respond(200, {}, request.method + "|" + request.header("x-spaced") + "|" + request.header("x-tight") + "|" +
                                   request.body);
        });
        // Holds its worker until the test opens the gate, and answers only if the gate was really
        // opened.
        server.route("/slow", [](LoopbackHttpServer::Exchange& e) {
            if (e.waitForGate("slow")) e.respond(200, {}, "late");
        });
        server.route("/cookie", [](LoopbackHttpServer::Exchange& e) { e.respond(200, {}, e.request().header("cookie")); });
        server.route("/set-cookie", [](LoopbackHttpServer::Exchange& e) {
            e.respond(200, {{"Set-Cookie", "flavour=oat; Path=/"}}, "set");
        });
        ASSERT_TRUE(server.start());
        // A new client for each test starts without idle workers, cookies or a pin from the test
        // before.
        client = keptForTheProcess(new HttpClient(pump.scheduler()));
    }

    // The transport settings are shared by the whole process, so an anchor or a bound set by one
    // test would otherwise decide the results of the next.
    void TearDown() override {
        host::TransportSettings::getShared().setExtraTrustAnchorsFile("");
        host::TransportSettings::getShared().setMaxResponseBytes(host::TransportSettings::kDefaultMaxResponseBytes);
    }

    // The caller owns one reference to the returned request and releases it after sending. The
    // callback writes into this fixture, so a delivery has to arrive, or be cancelled, while the
    // test still runs.
    HttpRequest* request(const std::string& url, HttpRequest::Type type = HttpRequest::Type::GET) {
        auto* made = new HttpRequest();
        made->setUrl(url);
        made->setRequestType(type);
        made->setResponseCallback([this](HttpClient*, HttpResponse* response) {
            Delivery delivery;
            delivery.url = response->getHttpRequest()->getUrl();
            delivery.succeed = response->isSucceed();
            delivery.code = response->getResponseCode();
            delivery.header.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
            delivery.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            delivery.error = response->getErrorBuffer();
            deliveries.push_back(delivery);
        });
        return made;
    }

    // Sends immediately, lets the request go as callers do, and waits for its delivery.
    Delivery exchange(HttpRequest* made) {
        // Taken before sending, so the wait ends on a new delivery and not on one left from an
        // earlier exchange.
        const size_t before = deliveries.size();
        client->sendImmediate(made);
        // Dropped before the answer is there: from here on the client's own reference has to keep
        // the request alive until its callback has run.
        made->release();
        EXPECT_TRUE(pump.until([&] { return deliveries.size() > before; }));
        // Calling back() on an empty vector is undefined, so a blank delivery is returned when
        // nothing arrived at all.
        return deliveries.empty() ? Delivery() : deliveries.back();
    }

    LoopbackHttpServer server;
    kite::testing::SchedulerPump pump;
    // Workers may outlive a test; the client is never destroyed, as the process's one is not.
    HttpClient* client = nullptr;
    std::vector<Delivery> deliveries;
};

TEST_F(HttpClientTest, AnswerCarriesTheStatusLineAndTheJoinedFields) {
    const Delivery delivery = exchange(request(server.url("/hello")));
    EXPECT_TRUE(delivery.succeed);
    EXPECT_EQ(delivery.code, 200);
    EXPECT_EQ(firstLine(delivery.header), "HTTP/1.1 200 OK");
    // Both values come as one field, separated by a comma and a space. The newline in front makes
    // sure that the name starts a line.
    EXPECT_NE(delivery.header.find("\nX-Multi: a, b"), std::string::npos) << delivery.header;
    // The last field has no newline after it, so code that splits the header at newlines gets no
    // empty last line.
    EXPECT_NE(delivery.header.back(), '\n');
    EXPECT_EQ(delivery.body, "hello");
}

// Success means that an answer arrived, whatever its status: a 404 is delivered with its code and
// body, while -1 is kept for exchanges without an answer.
TEST_F(HttpClientTest, ErrorStatusIsAnAnswer) {
    const Delivery delivery = exchange(request(server.url("/missing")));
    EXPECT_TRUE(delivery.succeed);
    EXPECT_EQ(delivery.code, 404);
    EXPECT_EQ(firstLine(delivery.header), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(delivery.body, "nothing");
}

// A client that gathered the header and body of every hop would begin with the 302 line and put
// "moved body" before "hello".
TEST_F(HttpClientTest, RedirectKeepsOnlyTheLastAnswer) {
    const Delivery delivery = exchange(request(server.url("/moved")));
    EXPECT_EQ(delivery.code, 200);
    EXPECT_EQ(firstLine(delivery.header), "HTTP/1.1 200 OK");
    EXPECT_EQ(delivery.body, "hello");
}

TEST_F(HttpClientTest, ClosedPortFailsWithThePlatformText) {
    const Delivery delivery = exchange(request("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/"));
    EXPECT_FALSE(delivery.succeed);
    // No status line was received, so the code is -1 and the header stays empty.
    EXPECT_EQ(delivery.code, -1);
    EXPECT_EQ(delivery.error, "Could not connect to the server.");
    EXPECT_TRUE(delivery.header.empty());
}

// A POST body is sent from the request's own bytes: an exchange makes no copy of it, not
// even one that fails at once against a closed port.
TEST_F(HttpClientTest, LargeBodyIsSentWithoutACopy) {
    // One extra copy would raise the peak by 256 MiB, four times the 64 MiB allowed below, so
    // other memory use of the process cannot blur the result.
    constexpr size_t kBodyBytes = 256u * 1024 * 1024;
    const std::string url = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/";
    HttpRequest* made = request(url, HttpRequest::Type::POST);
    {
        // The scope ends the vector before the baseline is taken. Freed later, its 256 MiB could
        // hide a copy made during the exchange.
        std::vector<char> bytes(kBodyBytes, 'x');
        made->setRequestData(bytes.data(), bytes.size());
    }
    const uint64_t before = kite::testing::PeakResidentMemory::currentBytes();
    // The peak is a high-water mark for the process, so without a reset it would still show the
    // time when the vector and the request's data were filled.
    if (!kite::testing::PeakResidentMemory::reset()) GTEST_SKIP() << "the peak resident size cannot be reset here";
    const Delivery delivery = exchange(made);
    EXPECT_EQ(delivery.error, "Could not connect to the server.");
    EXPECT_LT(kite::testing::PeakResidentMemory::growthAbove(before), kBodyBytes / 4);
}

struct BodyCase {
    const char* name;
    HttpRequest::Type type;
    // The whole text that /echo has to answer, including the empty tail of the methods that send
    // no body.
    const char* expected;
};

class HttpClientBodyTest : public HttpClientTest, public ::testing::WithParamInterface<BodyCase> {};

// Header values keep what follows the colon; only POST and PUT carry the body.
TEST_P(HttpClientBodyTest, SendsHeadersAndTheBodyOnlyWhereItBelongs) {
    HttpRequest* made = request(server.url("/echo"), GetParam().type);
    // One field has a space after its colon and the other has none; both have to reach the server
    // as the bare value.
    made->setHeaders({"X-Spaced: one", "X-Tight:two"});
    // The body is set for every method, so an empty tail in the answer means that the client left
    // it out and not that there was none.
    made->setRequestData("payload", 7);
    EXPECT_EQ(exchange(made).body, GetParam().expected);
}

// A request without a known method goes out as a GET, and like a GET it leaves the body behind.
INSTANTIATE_TEST_SUITE_P(Methods, HttpClientBodyTest,
                         ::testing::Values(BodyCase{"Get", HttpRequest::Type::GET, "GET|one|two|"},
                                           BodyCase{"Post", HttpRequest::Type::POST, "POST|one|two|payload"},
                                           BodyCase{"Put", HttpRequest::Type::PUT, "PUT|one|two|payload"},
                                           BodyCase{"Delete", HttpRequest::Type::DELETE, "DELETE|one|two|"},
                                           BodyCase{"NoMethod", HttpRequest::Type::UNKNOWN, "GET|one|two|"}),
                         [](const ::testing::TestParamInfo<BodyCase>& info) { return info.param.name; });

TEST_F(HttpClientTest, CookiesOfOneAnswerGoWithLaterRequests) {
    exchange(request(server.url("/set-cookie")));
    // The second request comes from the same client and gets back the name and value alone; the
    // Path attribute stays with the client.
    EXPECT_EQ(exchange(request(server.url("/cookie"))).body, "flavour=oat");
}

// These requests go through the queue and not through sendImmediate, so their answers have to keep
// the order of sending although the redirect takes an additional round trip.
TEST_F(HttpClientTest, QueuedRequestsArriveInOrderOnePerStep) {
    const std::vector<std::string> urls = {server.url("/hello"), server.url("/missing"), server.url("/moved")};
    for (const std::string& url : urls) {
        HttpRequest* made = request(url);
        client->send(made);
        // The caller lets go at once, while the queue thread may already be taking it.
        made->release();
    }
    ASSERT_TRUE(pump.until([&] { return deliveries.size() == urls.size(); }));
    // The address compared is the one the request was made with, so the redirected request still
    // counts as /moved and not as /hello.
    for (size_t i = 0; i < urls.size(); ++i) EXPECT_EQ(deliveries[i].url, urls[i]);
}

TEST_F(HttpClientTest, RequestNoWorkerTakesIsDeliveredFailed) {
    // The second constructor argument starts the client's threads. This one refuses every time,
    // which stands for a system that has no thread to give.
    HttpClient* refusing =
        keptForTheProcess(new HttpClient(pump.scheduler(), [](ThreadGroup&, std::function<void()>) { return false; }));
    // Both ways of sending are tried, since each needs a thread but asks for it on its own path.
    for (bool queued : {false, true}) {
        HttpRequest* made = request(server.url("/hello"));
        const size_t before = deliveries.size();
        if (queued) {
            refusing->send(made);
        } else {
            refusing->sendImmediate(made);
        }
        made->release();
        // Even without a worker the failure arrives through the callback, so a caller waiting for
        // its answer is not left hanging.
        ASSERT_TRUE(pump.until([&] { return deliveries.size() > before; })) << queued;
        EXPECT_FALSE(deliveries.back().succeed);
        EXPECT_EQ(deliveries.back().code, -1);
        EXPECT_FALSE(deliveries.back().error.empty());
    }
}

// Immediate requests run side by side: a slow one holds up no other, and a worker that
// is done waits for the next one instead of a new thread being started for it.
TEST_F(HttpClientTest, ImmediateRequestsShareIdleWorkersButNeverWaitForABusyOne) {
    // Shared and not captured by reference: the client outlives the test, and its starter would be
    // left with a dangling reference to a local.
    auto started = std::make_shared<int>(0);
    // Replaces the fixture's client, so that exchange() below also uses the one that counts its
    // threads.
    client = keptForTheProcess(new HttpClient(pump.scheduler(), [started](ThreadGroup& group, std::function<void()> body) {
        ++*started;
        return HttpClient::startInGroup(group, std::move(body));
    }));

    HttpRequest* slow = request(server.url("/slow"));
    client->sendImmediate(slow);
    slow->release();
    // From here on the first worker is known to be busy, so the next request cannot be given to
    // it.
    ASSERT_TRUE(server.awaitWaiting("slow", 1));
    EXPECT_EQ(exchange(request(server.url("/hello"))).body, "hello");
    // One thread for the held request and one for this request: the busy worker was not waited
    // for.
    EXPECT_EQ(*started, 2);

    // The answer can be delivered before its worker has gone back to waiting. Sent too early, the
    // next request would find no idle worker and start a third thread.
    ASSERT_TRUE(pump.until([&] { return client->getIdleWorkerCount() == 1; }));
    EXPECT_EQ(exchange(request(server.url("/missing"))).body, "nothing");
    // Still 2, so the third request was taken by the idle worker.
    EXPECT_EQ(*started, 2);

    server.openGate("slow");
    ASSERT_TRUE(pump.until([&] { return deliveries.size() == 3; }));
    EXPECT_EQ(deliveries.back().body, "late");
}

// Stopping, as the end of the application does, cancels what is under way, waits for the
// threads and delivers every request at once: one a worker holds, one queued behind it and
// one an idle worker was handed. Requests sent afterwards run on new threads.
TEST_F(HttpClientTest, StopDeliversEveryRequestAndLeavesNoThread) {
    // Leaves one idle worker behind, so that the immediate request below is handed to an existing
    // thread.
    ASSERT_EQ(exchange(request(server.url("/hello"))).body, "hello");
    ASSERT_TRUE(pump.until([&] { return client->getIdleWorkerCount() == 1; }));
    // The queue handles one request at a time: /slow holds it at the gate and /missing is still
    // waiting behind it when stop() comes.
    for (const char* path : {"/slow", "/missing"}) {
        HttpRequest* made = request(server.url(path));
        client->send(made);
        made->release();
    }
    HttpRequest* immediate = request(server.url("/slow"));
    client->sendImmediate(immediate);
    immediate->release();
    // Two requests at the gate are the queued /slow and the immediate one, so all three are in the
    // intended state before the stop.
    ASSERT_TRUE(server.awaitWaiting("slow", 2));
    const size_t before = deliveries.size();
    client->stop();
    // The pump is not run between stop() and this check, so stop() has to have made all three
    // callbacks itself before returning.
    ASSERT_EQ(deliveries.size(), before + 3);
    for (size_t i = before; i < deliveries.size(); ++i) {
        EXPECT_FALSE(deliveries[i].succeed) << deliveries[i].url;
        EXPECT_EQ(deliveries[i].code, -1);
    }
    EXPECT_EQ(client->getIdleWorkerCount(), 0);
    // Opened only after the stop, so none of the three could have ended by getting its answer.
    server.openGate("slow");
    EXPECT_EQ(exchange(request(server.url("/hello"))).body, "hello");
    HttpRequest* queued = request(server.url("/missing"));
    client->send(queued);
    queued->release();
    // Three deliveries from the stop and two from the requests sent after it make five, which
    // shows that both the immediate and the queued path work again.
    ASSERT_TRUE(pump.until([&] { return deliveries.size() == before + 5; }));
    EXPECT_EQ(deliveries.back().code, 404);
}

// Answers larger than a response may hold, against a bound of 1 MiB: each server stops by
// itself once the client has gone, or after a bounded number of bytes.
class HttpClientResponseBoundTest : public HttpClientTest {
protected:
    static constexpr uint64_t kBound = 1024 * 1024;
    // Limits a server whose client does not stop: 64 MiB is 1024 chunks of 64 KiB, enough to pass
    // the bound of 1 MiB many times over.
    static constexpr size_t kMostStreamed = 64u * 1024 * 1024;

    void SetUp() override {
        server.route("/announced", [](LoopbackHttpServer::Exchange& e) {
            // Announces 10 GiB, so the client can already tell from the header that the answer is
            // too large.
            streamZeros(e, "HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\n\r\n");
        });
        server.route("/unannounced", [](LoopbackHttpServer::Exchange& e) {
            // Without a length the end of the body is the close of the connection, so the client
            // has to count the bytes as they come in.
            streamZeros(e, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        });
        server.route("/inflating", [](LoopbackHttpServer::Exchange& e) {
            // The compressed body is small and passes the bound only when decoded, so counting the
            // bytes received would not catch it.
            e.respond(200, {{"Content-Encoding", "gzip"}}, gzipOfZeros(256u * 1024 * 1024));
        });
        // Exactly as large as the bound, which still has to be accepted.
        server.route("/at-bound", [](LoopbackHttpServer::Exchange& e) { e.respond(200, {}, std::string(kBound, 'a')); });
        HttpClientTest::SetUp();
        // Set after the base class has made its client, so the bound also has to reach a client
        // that exists already.
        host::TransportSettings::getShared().setMaxResponseBytes(kBound);
    }

    static void streamZeros(LoopbackHttpServer::Exchange& e, const std::string& head) {
        if (!e.send(head)) return;
        const std::string chunk(64 * 1024, '\0');
        // Sending happens in the loop's condition, so the loop ends at the first send that fails,
        // which is when the client has gone.
        for (size_t sent = 0; sent < kMostStreamed && e.send(chunk); sent += chunk.size()) {
        }
    }

    static std::string gzipOfZeros(size_t length) {
        z_stream stream{};
        // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer in place
        // of its own format.
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
        const std::vector<unsigned char> zeros(1024 * 1024, 0);
        std::string packed;
        std::vector<unsigned char> out(64 * 1024);
        // The comparison includes length itself: that additional round feeds nothing and finishes
        // the stream. It is reached only if length is a multiple of the 1 MiB block, as 256 MiB
        // is, with 256 rounds of input and one to finish.
        for (size_t fed = 0; fed <= length; fed += zeros.size()) {
            const bool last = fed == length;
            // zlib declares its input pointer without const but does not write through it.
            stream.next_in = const_cast<unsigned char*>(zeros.data());
            stream.avail_in = last ? 0 : static_cast<uInt>(zeros.size());
            // A full output buffer may mean that more is waiting, so deflate is called again until
            // it leaves some of the buffer unused.
            do {
                stream.next_out = out.data();
                stream.avail_out = static_cast<uInt>(out.size());
                deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
                packed.append(reinterpret_cast<char*>(out.data()), out.size() - stream.avail_out);
            } while (stream.avail_out == 0);
        }
        deflateEnd(&stream);
        return packed;
    }
};

TEST_F(HttpClientResponseBoundTest, AnswerPastTheBoundFailsAsATransfer) {
    for (const char* path : {"/announced", "/unannounced", "/inflating"}) {
        const Delivery delivery = exchange(request(server.url(path)));
        EXPECT_FALSE(delivery.succeed) << path;
        EXPECT_EQ(delivery.code, -1) << path;
        EXPECT_EQ(delivery.error, "resource exceeds maximum size") << path;
        // The bytes taken before the bound was passed are not handed over, so a script cannot
        // mistake them for a complete answer.
        EXPECT_TRUE(delivery.body.empty()) << path;
    }
    const Delivery atBound = exchange(request(server.url("/at-bound")));
    EXPECT_EQ(atBound.code, 200);
    EXPECT_EQ(atBound.body.size(), kBound);
}

// The decoded size is checked as curl inflates, so a small body that decodes to 256 MiB
// never has more than the bound held.
TEST_F(HttpClientResponseBoundTest, InflatingBodyStopsAtTheBound) {
    const uint64_t before = kite::testing::PeakResidentMemory::currentBytes();
    if (!kite::testing::PeakResidentMemory::reset()) GTEST_SKIP() << "the peak resident size cannot be reset here";
    EXPECT_EQ(exchange(request(server.url("/inflating"))).code, -1);
    // The server compresses in this same process, so the limit leaves room above the 1 MiB bound.
    // A body held in full would need 256 MiB and still fail the check.
    EXPECT_LT(kite::testing::PeakResidentMemory::growthAbove(before), 64u * 1024 * 1024);
}

// Adds an HTTPS server with a certificate of its own and makes that server's folder the resource
// folder, where the pinning tests have their certificate files looked up.
class HttpClientTrustTest : public HttpClientTest {
protected:
    void SetUp() override {
        HttpClientTest::SetUp();
        if (!tls.start()) GTEST_SKIP() << "needs the openssl tool and python3";
        // Plain text in place of a certificate, for the pinning case in which the file is there
        // but cannot be read as one.
        std::ofstream(tls.folder() + "/broken.der") << "not a certificate";
        // The main bundle is shared by the process, so its path is kept here and put back in
        // TearDown.
        savedResources = host::Bundle::getMain().getResourcePath();
        host::Bundle::getMain().setResourcePath(tls.folder());
    }
    void TearDown() override {
        host::Bundle::getMain().setResourcePath(savedResources);
        HttpClientTest::TearDown();
    }

    Delivery fetch() { return exchange(request(tls.url("/"))); }

    kite::testing::TlsTestServer tls;
    std::string savedResources;
};

TEST_F(HttpClientTrustTest, ExtraAnchorIsTrustedBesideTheSystemStore) {
    // The failure without the anchor comes first: it shows that the success below is owed to the
    // anchor and not to a system store that accepts the server anyway.
    EXPECT_EQ(fetch().code, -1);
    host::TransportSettings::getShared().setExtraTrustAnchorsFile(tls.caFile());
    const Delivery delivery = fetch();
    EXPECT_EQ(delivery.code, 200);
    EXPECT_EQ(delivery.body, "secure");
}

// One way for a certificate to fail: which certificate the server shows, whether its issuer is
// trusted, and by which host name it is reached.
struct RefusalCase {
    const char* name;
    const char* certificate;
    bool trustTestCa;
    const char* host;
    const char* reason;
};

class CertificateRefusalTest : public ::testing::TestWithParam<RefusalCase> {
protected:
    void SetUp() override {
        if (!tls.start(GetParam().certificate)) GTEST_SKIP() << "needs the openssl tool and python3";
        // Trusting the issuer removes that reason for refusal, so in the host name case the name
        // is the only thing left that is wrong.
        if (GetParam().trustTestCa) host::TransportSettings::getShared().setExtraTrustAnchorsFile(tls.caFile());
        url = tls.url("/");
        url.replace(url.find("127.0.0.1"), 9, GetParam().host);
    }
    void TearDown() override { host::TransportSettings::getShared().setExtraTrustAnchorsFile(""); }

    // The line ends right after the reason, so any text added behind it would fail the search as
    // well.
    std::string expectedLine() const {
        return url + ": The certificate for this server is invalid: " + GetParam().reason + "\n";
    }

    kite::testing::TlsTestServer tls;
    kite::testing::SchedulerPump pump;
    std::string url;
};

// Scripts are told the one platform text; the log says why, for the HTTP client's
// exchanges and for the downloader's session tasks alike.
TEST_P(CertificateRefusalTest, LogSaysWhyTheCertificateWasRefused) {
    HttpClient* client = keptForTheProcess(new HttpClient(pump.scheduler()));
    std::string error;
    auto* made = new HttpRequest();
    made->setUrl(url);
    made->setRequestType(HttpRequest::Type::GET);
    // The bar makes the string non-empty even for an empty error text, so the wait below ends when
    // the callback has run, whatever it was given.
    made->setResponseCallback([&error](HttpClient*, HttpResponse* response) { error = response->getErrorBuffer() + "|"; });
    ::testing::internal::CaptureStdout();
    client->sendImmediate(made);
    made->release();
    const bool delivered = pump.until([&] { return !error.empty(); });
    // The capture ends before the first fatal assertion; a return in between would leave standard
    // output captured for the tests that follow.
    const std::string clientLog = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(delivered);
    EXPECT_EQ(error, "The certificate for this server is invalid.|");
    EXPECT_NE(clientLog.find(expectedLine()), std::string::npos) << clientLog;

    // The same URL again, now through a session task as the downloader uses them, with the
    // delegate's callbacks brought to the pump.
    auto delegate = std::make_shared<kite::testing::RecordingSessionDelegate>();
    host::UrlSessionConfiguration configuration = host::UrlSessionConfiguration::defaultConfiguration();
    configuration.delegateScheduler = pump.scheduler();
    auto session = host::UrlSession::create(configuration, delegate);
    ::testing::internal::CaptureStdout();
    auto task = session->dataTask(host::UrlRequest(url));
    task->resume();
    const bool completed = pump.until([&] { return delegate->completed(task); });
    const std::string sessionLog = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(completed);
    // The error is dereferenced next, so the test has to stop here if the task ended without one.
    ASSERT_TRUE(delegate->of(task).error);
    EXPECT_EQ(delegate->of(task).error->getLocalizedDescription(), "The certificate for this server is invalid.");
    EXPECT_NE(sessionLog.find(expectedLine()), std::string::npos) << sessionLog;
    session->invalidateAndCancel();
}

// The reasons are the texts of the TLS library. In the last case the test's authority is trusted,
// but that does not help a certificate which vouches only for itself.
INSTANTIATE_TEST_SUITE_P(
    Reasons, CertificateRefusalTest,
    ::testing::Values(RefusalCase{"UnknownIssuer", "server", false, "127.0.0.1", "unable to get local issuer certificate"},
                      RefusalCase{"HostNameMismatch", "server", true, "localhost", "hostname mismatch"},
                      RefusalCase{"SelfSigned", "other", true, "127.0.0.1", "self-signed certificate"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

struct PinCase {
    const char* name;
    const char* sslCaFile;
    bool passes;
};

// The client is new for each case, so a pin set here does not reach another test.
class HttpClientPinningTest : public HttpClientTrustTest, public ::testing::WithParamInterface<PinCase> {};

// The extra anchor would pass the server; a pin must decide alone, and a pin that cannot
// be read must not fall back to trusting anything else.
TEST_P(HttpClientPinningTest, PinnedCertificateIsTheOnlyAnchor) {
    host::TransportSettings::getShared().setExtraTrustAnchorsFile(tls.caFile());
    client->setSslCaFile(GetParam().sslCaFile);
    const Delivery delivery = fetch();
    // A refused pin gives -1 like any other failed exchange; the error text is only required to be
    // there, since its cause differs between the cases.
    EXPECT_EQ(delivery.code, GetParam().passes ? 200 : -1) << delivery.error;
    if (!GetParam().passes) {
        EXPECT_FALSE(delivery.error.empty());
    }
}

// The failing cases are a readable certificate that is not the server's, a file that does not
// exist and a file that holds no certificate. A name without its extension has to find the same
// pin as the full one.
INSTANTIATE_TEST_SUITE_P(Pins, HttpClientPinningTest,
                         ::testing::Values(PinCase{"ServerCertificate", "cert.crt", true},
                                           PinCase{"NoExtension", "cert", true},
                                           PinCase{"OtherCertificate", "other.crt", false},
                                           PinCase{"MissingFile", "absent.crt", false},
                                           PinCase{"NotACertificate", "broken.crt", false}),
                         [](const ::testing::TestParamInfo<PinCase>& info) { return info.param.name; });

}  // namespace
}  // namespace network
}  // namespace kite
