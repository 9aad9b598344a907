/*
 * Tests data tasks of UrlSession, and in one case the blocking SynchronousFetch, against a
 * loopback server whose routes each play one kind of answer. A test makes a task, resumes it and
 * pumps the scheduler until the recording delegate has seen it complete, then compares the record
 * with what the server sent or received. Gates let a test hold an answer open while it cancels a
 * task or drops the session. A parameterised suite maps each kind of failure to its error code.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "host/urlsession/SynchronousFetch.h"
#include "host/urlsession/TransportSettings.h"
#include "host/urlsession/UrlSession.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"
#include "tests/host/urlsession/support/RecordingSessionDelegate.h"
#include "tests/host/urlsession/support/SchedulerPump.h"

namespace kite {
namespace host {
namespace {

using testing::LoopbackHttpServer;

class UrlSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.route("/hello", [](LoopbackHttpServer::Exchange& exchange) {
            exchange.respond(200, {{"Content-Type", "text/plain"}}, "hello, world");
        });
        server.route("/echo", [](LoopbackHttpServer::Exchange& exchange) {
            const auto& request = exchange.request();
            exchange.respond(201, {}, request.method + " " + request.body);
        });
        server.route("/moved", [](LoopbackHttpServer::Exchange& exchange) {
            exchange.respond(302, {{"Location", "/hello"}}, "");
        });
        // FTP is among the schemes curl follows by default, so only our own limit refuses it.
        server.route("/to-ftp", [](LoopbackHttpServer::Exchange& exchange) {
            exchange.respond(302, {{"Location", "ftp://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/x"}}, "");
        });
        // Sends nothing at all until the gate opens, which to the client looks like a server that
        // accepts and stays silent.
        server.route("/stall", [](LoopbackHttpServer::Exchange& exchange) { exchange.waitForGate("stall"); });
        server.route("/half", [](LoopbackHttpServer::Exchange& exchange) {
            // Promises 1000 bytes, sends 400 and returns, which breaks the transfer in the middle
            // of the body.
            exchange.send(LoopbackHttpServer::statusLine(200) + "Content-Length: 1000\r\n\r\n" + std::string(400, 'x'));
        });
        server.route("/held", [](LoopbackHttpServer::Exchange& exchange) {
            // Sends five of the ten announced bytes, so a test can see the task running. The other
            // five follow if the gate opens.
            exchange.send(LoopbackHttpServer::statusLine(200) + "Content-Length: 10\r\n\r\nfirst");
            if (exchange.waitForGate("held")) exchange.send("-rest");
        });
        // Streams without end, as announced; stops once the client has gone, or at 16 MiB.
        server.route("/endless", [](LoopbackHttpServer::Exchange& exchange) {
            // No length is announced, so the client has to count the bytes as they arrive. 256
            // chunks of 64 KiB make the 16 MiB.
            if (!exchange.send(LoopbackHttpServer::statusLine(200) + "Connection: close\r\n\r\n")) return;
            const std::string chunk(64 * 1024, 'z');
            for (int sent = 0; sent < 256 && exchange.send(chunk); ++sent) {
            }
        });
        ASSERT_TRUE(server.start());
        delegate = std::make_shared<testing::RecordingSessionDelegate>();
        UrlSessionConfiguration configuration = UrlSessionConfiguration::defaultConfiguration();
        configuration.delegateScheduler = pump.scheduler();
        session = UrlSession::create(configuration, delegate);
    }

    void TearDown() override {
        session.reset();
        server.stop();
        // The settings are shared by the process, so a bound set by one test would otherwise apply
        // to the next.
        TransportSettings::getShared().setMaxResponseBytes(TransportSettings::kDefaultMaxResponseBytes);
    }

    std::shared_ptr<UrlSessionTask> runDataTask(const UrlRequest& request) {
        auto task = session->dataTask(request);
        task->resume();
        // The task is returned even if it did not complete in time; EXPECT records the failure and
        // the caller carries on.
        EXPECT_TRUE(pump.until([&] { return delegate->completed(task); }));
        return task;
    }

    LoopbackHttpServer server;
    testing::SchedulerPump pump;
    std::shared_ptr<testing::RecordingSessionDelegate> delegate;
    std::shared_ptr<UrlSession> session;
};

TEST_F(UrlSessionTest, ADataTaskDeliversResponseAndBodyOnTheMainThread) {
    auto task = runDataTask(UrlRequest(server.url("/hello")));
    const auto& record = delegate->of(task);
    ASSERT_TRUE(record.response);
    EXPECT_EQ(record.response->statusCode, 200);
    // The server sent the name as "Content-Type", so this also checks that the lookup ignores
    // case.
    EXPECT_EQ(record.response->headerValue("content-type"), "text/plain");
    EXPECT_EQ(record.response->expectedContentLength, 12);
    EXPECT_EQ(record.body, "hello, world");
    EXPECT_FALSE(record.error);
    EXPECT_EQ(task->getState(), UrlSessionTask::State::Completed);
    EXPECT_EQ(task->getCountOfBytesReceived(), 12);
    EXPECT_TRUE(delegate->allOnMainThread);
}

// A data task's body is held in memory, and so is a fetch's that a thread waits for: both
// are bounded like any answer kept there, by the transport settings or by the request where
// that is tighter, and past the bound fail as a failed transfer before the stream (16 MiB)
// ends.
TEST_F(UrlSessionTest, ADataTaskOrFetchPastTheResponseBoundFails) {
    constexpr uint64_t kBound = 256 * 1024;
    constexpr size_t kStream = 16u * 1024 * 1024;
    struct Case {
        const char* name;
        uint64_t settingsBound;
        uint64_t requestBound;
        bool answered;
    };
    // A request bound of 0 sets no limit of its own, as the first case shows by receiving all 16
    // MiB. In the last case the request allows 1024 times 256 KiB, or 256 MiB, so the failure can
    // come from the settings alone.
    const Case cases[] = {
        {"within both bounds", TransportSettings::kDefaultMaxResponseBytes, 0, true},
        {"the settings' bound", kBound, 0, false},
        {"the request's bound", TransportSettings::kDefaultMaxResponseBytes, kBound, false},
        {"the settings' tighter bound", kBound, 1024 * kBound, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransportSettings::getShared().setMaxResponseBytes(c.settingsBound);
        UrlRequest request(server.url("/endless"));
        request.maxDataBytes = c.requestBound;
        const auto& record = delegate->of(runDataTask(request));
        EXPECT_EQ(record.error.has_value(), !c.answered);
        if (record.error) EXPECT_EQ(record.error->getCode(), UrlErrorCode::DataLengthExceedsMaximum);
        if (c.answered) EXPECT_EQ(record.body.size(), kStream);
        // What was delivered before the failure must stay within the bound too, so the piece that
        // crosses it is not handed on.
        if (!c.answered) EXPECT_LE(record.body.size(), kBound);
        // The blocking fetch goes through the same cases but reports a failure as an empty result,
        // with no code to compare.
        const auto answer = SynchronousFetch::get(server.url("/endless"), 30.0, c.requestBound);
        EXPECT_EQ(answer.has_value(), c.answered);
        if (answer) EXPECT_EQ(answer->body.size(), kStream);
    }
}

TEST_F(UrlSessionTest, AnErrorStatusIsAnAnswerNotAFailure) {
    auto task = runDataTask(UrlRequest(server.url("/missing")));
    // The path has no route, and the server answers it with 404. A response with a body arrives
    // and the error stays empty.
    EXPECT_EQ(delegate->of(task).response->statusCode, 404);
    EXPECT_EQ(delegate->of(task).body, "no such page");
    EXPECT_FALSE(delegate->of(task).error);
}

TEST_F(UrlSessionTest, MethodsAndBodiesReachTheServer) {
    struct Case {
        const char* method;
        std::string body;
        const char* echoed;
    };
    // The last body holds a zero byte, so its length is given explicitly; otherwise the string
    // would end after "a". Its echo is compared by prefix, and the complete body is checked in the
    // request the server recorded.
    for (const Case& entry : {Case{"PUT", "abc", "PUT abc"}, Case{"POST", "", "POST "}, Case{"DELETE", "", "DELETE "},
                              Case{"POST", std::string("a\0b", 3), "POST a"}}) {
        UrlRequest request(server.url("/echo"));
        request.httpMethod = entry.method;
        request.body.assign(entry.body.begin(), entry.body.end());
        auto task = runDataTask(request);
        EXPECT_EQ(delegate->of(task).response->statusCode, 201) << entry.method;
        EXPECT_EQ(delegate->of(task).body.substr(0, std::string(entry.echoed).size()), entry.echoed) << entry.method;
        EXPECT_EQ(server.requests().back().body, entry.body) << entry.method;
    }
}

TEST_F(UrlSessionTest, HeadersReachTheServerButInjectedHeaderLinesDoNot) {
    UrlRequest request(server.url("/echo"));
    // Written out as it stands, the second value would end its line and start a header of its own.
    // The third name contains a colon, which would end the name early.
    request.headers = {{"X-Game", "kite"}, {"X-Split", "one\r\nX-Injected: yes"}, {"Bad:Name", "value"}};
    runDataTask(request);
    auto seen = server.requests().back();
    EXPECT_EQ(seen.header("x-game"), "kite");
    EXPECT_EQ(seen.headers.count("x-injected"), 0u);
    // The whole header is left out, not just the part after the line break.
    EXPECT_EQ(seen.headers.count("x-split"), 0u);
    EXPECT_EQ(seen.headers.count("bad"), 0u);
}

TEST_F(UrlSessionTest, RedirectsAreFollowedAndTheOriginalRequestIsKept) {
    auto task = runDataTask(UrlRequest(server.url("/moved")));
    EXPECT_EQ(delegate->of(task).body, "hello, world");
    // The response carries the address finally reached, while the task keeps the one it was made
    // with.
    EXPECT_EQ(delegate->of(task).response->url, server.url("/hello"));
    EXPECT_EQ(task->getOriginalRequest().url, server.url("/moved"));
}

struct FailingRequest {
    const char* name;
    // A function and not a string, because the parameters are built before the server has started
    // and its address is known.
    std::string (*url)(const LoopbackHttpServer& server);
    UrlErrorCode expected;
};

// Each parameter gets its own server and session from the inherited SetUp.
class UrlSessionFailureTest : public UrlSessionTest, public ::testing::WithParamInterface<FailingRequest> {};

TEST_P(UrlSessionFailureTest, TheTransferFailsWithThePlatformCode) {
    UrlRequest request(GetParam().url(server));
    // Keeps the case of the silent server short, since that one ends when this second has passed.
    request.timeoutInterval = 1;
    auto task = runDataTask(request);
    const auto& record = delegate->of(task);
    ASSERT_TRUE(record.error);
    EXPECT_EQ(record.error->getCode(), GetParam().expected);
    EXPECT_EQ(record.error->getLocalizedDescription(), UrlError::describe(GetParam().expected));
    // These are data tasks, which leave no partial file to continue from.
    EXPECT_TRUE(record.error->getResumeData().empty());
}

// Each failure comes from a different stage: the address and its scheme, the connection, the wait
// for an answer, the body, or a redirect. The last argument names the tests after the cases, and
// GoogleTest needs those names to be unique.
INSTANTIATE_TEST_SUITE_P(
    Errors, UrlSessionFailureTest,
    ::testing::Values(
        FailingRequest{"NothingListens",
                       [](const LoopbackHttpServer&) {
                           return "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/";
                       },
                       UrlErrorCode::CannotConnectToHost},
        FailingRequest{"ServerNeverAnswers", [](const LoopbackHttpServer& s) { return s.url("/stall"); },
                       UrlErrorCode::TimedOut},
        FailingRequest{"ConnectionDropsMidBody", [](const LoopbackHttpServer& s) { return s.url("/half"); },
                       UrlErrorCode::NetworkConnectionLost},
        FailingRequest{"LocalFileScheme", [](const LoopbackHttpServer&) { return std::string("file:///etc/hostname"); },
                       UrlErrorCode::UnsupportedURL},
        FailingRequest{"RedirectToAnotherScheme", [](const LoopbackHttpServer& s) { return s.url("/to-ftp"); },
                       UrlErrorCode::UnsupportedURL},
        FailingRequest{"PortOutOfRange",
                       [](const LoopbackHttpServer&) { return std::string("http://127.0.0.1:99999/"); },
                       UrlErrorCode::BadURL}),
    [](const ::testing::TestParamInfo<FailingRequest>& info) { return std::string(info.param.name); });

TEST_F(UrlSessionTest, CancellingARunningTaskCompletesItAsCancelled) {
    auto task = session->dataTask(UrlRequest(server.url("/held")));
    task->resume();
    // Waiting for the first five bytes makes sure the task is really under way when it is
    // cancelled.
    ASSERT_TRUE(pump.until([&] { return delegate->of(task).body == "first"; }));
    task->cancel();
    // The state changes at once, while the completion reaches the delegate later, when the pump
    // runs.
    EXPECT_EQ(task->getState(), UrlSessionTask::State::Canceling);
    ASSERT_TRUE(pump.until([&] { return delegate->completed(task); }));
    ASSERT_TRUE(delegate->of(task).error);
    EXPECT_EQ(delegate->of(task).error->getCode(), UrlErrorCode::Cancelled);
    // Bytes delivered before the cancel stay delivered, and none are added.
    EXPECT_EQ(delegate->of(task).body, "first");
}

TEST_F(UrlSessionTest, CancellingATaskThatNeverStartedStillCompletesIt) {
    auto task = session->dataTask(UrlRequest(server.url("/hello")));
    task->cancel();
    ASSERT_TRUE(pump.until([&] { return delegate->completed(task); }));
    EXPECT_EQ(delegate->of(task).error->getCode(), UrlErrorCode::Cancelled);
    // The task was never resumed, so the completion comes without a request having been sent.
    EXPECT_EQ(server.requestCount("/hello"), 0u);
}

TEST_F(UrlSessionTest, InvalidationCancelsEveryTaskThenLetsTheDelegateGo) {
    auto running = session->dataTask(UrlRequest(server.url("/stall")));
    auto waiting = session->dataTask(UrlRequest(server.url("/hello")));
    running->resume();
    // Makes sure one request is in flight, so that the invalidation meets both a running task and
    // one that was never resumed.
    ASSERT_TRUE(server.awaitWaiting("stall", 1));
    session->invalidateAndCancel();
    // An invalidated session makes no new tasks and returns null.
    EXPECT_EQ(session->dataTask(UrlRequest(server.url("/hello"))), nullptr);
    ASSERT_TRUE(pump.until([&] { return delegate->invalidated; }));
    // By the time the invalidation is reported, both tasks have already reported their
    // cancellation.
    EXPECT_EQ(delegate->of(running).error->getCode(), UrlErrorCode::Cancelled);
    EXPECT_EQ(delegate->of(waiting).error->getCode(), UrlErrorCode::Cancelled);
    // The fixture's own pointer is the one left, so the session has let go of its delegate.
    EXPECT_EQ(delegate.use_count(), 1);
}

TEST_F(UrlSessionTest, ADestroyedSessionReportsNothingMore) {
    auto task = session->dataTask(UrlRequest(server.url("/held")));
    task->resume();
    ASSERT_TRUE(server.awaitWaiting("held", 1));
    session.reset();
    // Lets the server send the rest, so there is something that could still arrive. Settling then
    // gives a late event the chance to be delivered before its absence is checked.
    server.openGate("held");
    pump.settle();
    EXPECT_FALSE(delegate->completed(task));
}

}  // namespace
}  // namespace host
}  // namespace kite
