/*
 * Drives the asynchronous HTTP client against a local StandInServer. A test sends a request, steps
 * engine frames until the callback or the awaiting task has its response, then compares that with
 * what the server answered or recorded. The fixture's Keep and Wait work as a pair through got:
 * the callback fills it and Wait watches it. The other tests end an owner, a task or the whole
 * engine while a transfer is open and check that nothing arrives afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"
#include "platform/net/Http.h"
#include "platform/net/NetTestUtil.h"
#include "platform/net/StandInServer.h"

using engine::Http;
using engine::HttpResponse;
using testsupport::StandInServer;

namespace {

struct OwnerComponent : engine::Component {};

// The path picks the behaviour, and other paths echo the request. A GET of /a gives "GET /a " with
// a space at the end, because the body after it is empty. This runs on the server's connection
// threads, so it uses nothing but its argument.
StandInServer::Reply Echo(const StandInServer::Request& r) {
    if (r.path == "/500") return {500, "broken", false};
    if (r.path == "/hang") return {200, "", true};
    if (r.path == "/big") return {200, std::string(10u << 20, 'x'), false};
    if (r.path == "/empty") return {200, "", false};
    return {200, r.method + " " + r.path + " " + r.body, false};
}

// Members are destroyed in reverse order, so the server stops and closes its connections while the
// engine still exists.
struct Fixture : ::testing::Test {
    testsupport::TestEngine eng;
    StandInServer server{Echo};
    std::optional<HttpResponse> got;
    // The callback holds this, so it must not run after the fixture is gone. A later response
    // overwrites an earlier one.
    Http::Callback Keep() {
        return [this](const HttpResponse& r) { got = r; };
    }
    // False means that PumpUntil ran out of its default ten seconds; tests assert on it before
    // they dereference got.
    bool Wait() {
        return testsupport::PumpUntil(eng, [&] { return got.has_value(); });
    }
};

}  // namespace

TEST_F(Fixture, GetAndPostCompleteOnALaterFrameWithBodyAndHeaders) {
    Http::Get(engine::Owner::Process(), server.url() + "/a", 2000, Keep());
    EXPECT_FALSE(got) << "never inside Send";
    ASSERT_TRUE(Wait());
    EXPECT_TRUE(got->ok());
    EXPECT_EQ(got->code, 200);
    EXPECT_EQ(got->body, "GET /a ");

    // Without the reset, Wait would return at once with the first response still in place.
    got.reset();
    Http::Post(engine::Owner::Process(), server.url() + "/p", "payload", {{"Content-Type", "text/plain"}}, 2000, Keep());
    ASSERT_TRUE(Wait());
    EXPECT_EQ(got->body, "POST /p payload");
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[1].headers["content-type"], "text/plain");
    EXPECT_EQ(reqs[1].headers["content-length"], "7");
    // A client that sends Expect may hold its body back for an interim answer, and StandInServer
    // sends none.
    EXPECT_EQ(reqs[1].headers.count("expect"), 0u);
}

TEST_F(Fixture, FailuresComeBackAsErrorsNotCrashes) {
    struct Case {
        std::string url;
        long timeoutMs;
        bool network, http;
        long code;
        // An empty part matches whatever the error text is, since find returns 0 for it; the text
        // must still not be empty.
        const char* errorPart;
    };
    // A server that was started and then stopped yields a well-formed address whose port no longer
    // has its listener, so the connection fails.
    StandInServer stopped{Echo};
    std::string deadUrl = stopped.url();
    stopped.Stop();
    // A 500 is an HTTP error and keeps its code. A timeout is a network error with code 0. The
    // oversized body is a network error too, but its status had already arrived, so the code stays
    // 200. "imed out" leaves out the first letter so that either case matches.
    const Case cases[] = {
        {server.url() + "/500", 2000, false, true, 500, "500"},
        {server.url() + "/hang", 150, true, false, 0, "imed out"},
        {server.url() + "/big", 5000, true, false, 200, "larger than"},
        {deadUrl + "/x", 2000, true, false, 0, ""},
        {"not-a-url", 2000, true, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        got.reset();
        Http::Get(engine::Owner::Process(), c.url, c.timeoutMs, Keep());
        ASSERT_TRUE(Wait());
        EXPECT_FALSE(got->ok());
        EXPECT_EQ(got->networkError, c.network);
        EXPECT_EQ(got->httpError, c.http);
        EXPECT_EQ(got->code, c.code);
        EXPECT_FALSE(got->error.empty());
        EXPECT_NE(got->error.find(c.errorPart), std::string::npos) << got->error;
    }
    got.reset();
    Http::Get(engine::Owner::Process(), server.url() + "/empty", 2000, Keep());
    ASSERT_TRUE(Wait());
    EXPECT_TRUE(got->ok());
    EXPECT_EQ(got->body, "");
}

TEST_F(Fixture, ARequestWhoseOwnerIsGoneCompletesWithoutItsCallback) {
    int calls = 0;
    auto token = std::make_shared<int>(1);
    Http::Get(std::weak_ptr<int>(token), server.url() + "/a", 2000, [&](const HttpResponse&) { ++calls; });
    auto* go = engine::GameObject::Create("Owner");
    auto* owner = go->AddComponent<OwnerComponent>();
    Http::Get(engine::Ref<OwnerComponent>(owner), server.url() + "/b", 2000, [&](const HttpResponse&) { ++calls; });
    uint64_t cancelled = Http::Get(engine::Owner::Process(), server.url() + "/c", 2000, [&](const HttpResponse&) { ++calls; });
    // All three ways to lose a callback are used before a frame has been stepped: an expired weak
    // pointer, a destroyed component and an explicit cancel.
    token.reset();
    engine::GameObject::Destroy(go);
    Http::Cancel(cancelled);
    Http::Get(engine::Owner::Process(), server.url() + "/d", 2000, Keep());  // a witness that the others finished too
    ASSERT_TRUE(Wait());
    // The witness may finish before the others, so the count is checked only when no transfer is
    // left.
    ASSERT_TRUE(testsupport::PumpUntil(eng, [] { return Http::InFlight() == 0; }));
    EXPECT_EQ(calls, 0);
}

TEST(HttpShutdown, AShutdownDropsTransfersInFlight) {
    // The server is declared outside the block, so it still holds the connection open when the
    // first engine is destroyed.
    StandInServer server{Echo};
    int calls = 0;
    {
        testsupport::TestEngine eng;
        Http::Get(engine::Owner::Process(), server.url() + "/hang", 5000, [&](const HttpResponse&) { ++calls; });
        eng.Step(2);
        EXPECT_EQ(Http::InFlight(), 1u);
    }
    EXPECT_EQ(Http::InFlight(), 0u);
    // A second engine is stepped to show that no callback left from the first one runs in it.
    testsupport::TestEngine eng;
    eng.Step(5);
    EXPECT_EQ(calls, 0);
}

// The url is taken by value because a coroutine keeps its parameters in its own frame, while a
// reference to the caller's temporary would dangle after the first suspension. The target of out
// must outlive the task. If the task is stopped while waiting, the assignment is not reached.
engine::Routine FetchInto(std::string url, std::optional<HttpResponse>* out) {
    engine::HttpRequest request;
    request.url = std::move(url);
    request.timeoutMs = 5000;
    *out = co_await Http::Fetch(std::move(request));
}

// A task awaiting an answer gets it; stopping the task, by handle or by its host's end, closes
// the transfer's connection (the server sees it) and nothing lands afterwards.
TEST_F(Fixture, AFetchInATaskGetsItsAnswerAndStoppingTheTaskCancelsTheTransfer) {
    auto* go = engine::GameObject::Create("Host");
    auto* host = go->AddComponent<OwnerComponent>();
    std::optional<HttpResponse> answered;
    host->StartCoroutine(FetchInto(server.url() + "/a", &answered));
    ASSERT_TRUE(testsupport::PumpUntil(eng, [&] { return answered.has_value(); }));
    EXPECT_TRUE(answered->ok());
    EXPECT_EQ(answered->body, "GET /a ");

    struct Case {
        const char* name;
        bool byHandle;  // else the host is destroyed
    };
    for (const Case& c : {Case{"stopped by handle", true}, Case{"host destroyed", false}}) {
        SCOPED_TRACE(c.name);
        auto* hostObj = engine::GameObject::Create("Hung");
        auto* hung = hostObj->AddComponent<OwnerComponent>();
        std::optional<HttpResponse> never;
        // The server's counters run on across both cases, so each case compares with the values at
        // its start.
        const int closedBefore = server.hungClosedByClient();
        const int requestsBefore = server.requestCount();
        engine::CoroutineHandle h = hung->StartCoroutine(FetchInto(server.url() + "/hang", &never));
        // The task is stopped only after the server has the request; before that there might be no
        // connection whose closing it could see.
        ASSERT_TRUE(testsupport::PumpUntil(eng, [&] { return server.requestCount() > requestsBefore; }));
        eng.Step(3);
        ASSERT_TRUE(h.running());
        if (c.byHandle) hung->StopCoroutine(h);
        else engine::GameObject::Destroy(hostObj);
        eng.Step();
        EXPECT_EQ(Http::InFlight(), 0u) << "the transfer went with the task";
        // The server notices the close on its own thread, at some later moment, so this has to be
        // waited for.
        ASSERT_TRUE(testsupport::PumpUntil(eng, [&] { return server.hungClosedByClient() > closedBefore; }))
            << "the server saw the connection close";
        EXPECT_FALSE(never.has_value());
        // Stopping by handle leaves the host alive; in the other case it has already been
        // destroyed.
        if (c.byHandle) engine::GameObject::Destroy(hostObj);
    }
}

// The test starts no server, so the answer concerns the host in the address, not a service on its
// port. A scheme without a host counts as unreachable, like an empty address.
TEST(Network, LoopbackIsReachableAndAMissingHostIsNot) {
    EXPECT_EQ(engine::Network::Reachability("http://127.0.0.1:18080"), engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(engine::Network::Reachability("http://localhost"), engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(engine::Network::Reachability(""), engine::NetworkReachability::NotReachable);
    EXPECT_EQ(engine::Network::Reachability("http://"), engine::NetworkReachability::NotReachable);
}
