// Start-up against the reference server (a child process on a free loopback port), the saved
// copy and the retries.
#include "redeem_sdk/SdkTestUtil.h"

#include "platform/core/Application.h"
#include "server/ServerProcess.h"

using namespace KovNS;
using sdktest::OJson;

namespace {

// Fixture for start-up tests. A test may start the server, stop it or never have one, and Restart
// replays a new launch of the game within the same test.
class Lifecycle : public sdktest::SdkFixture {
protected:
    // Declared before the server, so it is destroyed after it: the database directory outlives the
    // process that uses it.
    std::unique_ptr<testsupport::TempDir> serverDir = std::make_unique<testsupport::TempDir>();
    std::unique_ptr<testsupport::ServerProcess> server;

    // Extra arguments follow the database option, for example "--economy" and a file. The ASSERT
    // here returns from this helper only; the calling test records the failure but goes on.
    void StartServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--db", *serverDir / "reviews.sqlite3"};
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<testsupport::ServerProcess>(args);
        ASSERT_TRUE(engine::NetConfig::ApplyOption("--server", server->url()));
    }
    void TearDown() override {
        eng.reset();  // closes the client's kept-alive connections, so the server stops at once
        server.reset();
        SdkFixture::TearDown();
    }
    // A file that cannot be read gives nullopt and not an empty text, so comparing the result with
    // an expected text also fails when the file is missing.
    std::optional<std::string> SavedConfig() {
        std::string text;
        if (!engine::ReadFile(eng->dataDir() + "/kov_config.dat", text)) return std::nullopt;
        return text;
    }
    // Imitates a new launch: a fresh engine and cleared records of events and callbacks. Without
    // the clearing, openCalls would reach 2 in a test that opens once before and once after. Tests
    // that need the saved copy write it again with SaveConfig, so read it before calling this.
    void Restart() {
        eng.reset();
        eng = std::make_unique<testsupport::TestEngine>();
        events.clear();
        openCalls = failCalls = 0;
        openedWith.reset();
        failedWith.reset();
    }
};

// Records the game time of log lines containing a text.
class TimedLines {
public:
    // The listener captures this, so the object must stay where it is while registered; the
    // destructor ends the registration. Create it before the SDK, or the first lines are missed.
    explicit TimedLines(std::vector<std::string> parts) : parts_(std::move(parts)) {
        id_ = engine::Log::AddListener(engine::Owner::Process(), [this](engine::LogLevel, const std::string& line) {
            // A line is recorded once for each text it contains, so one line can give several
            // entries.
            for (auto& p : parts_)
                if (line.find(p) != std::string::npos) times_->emplace_back(p, engine::Time::time());
        });
    }
    ~TimedLines() { engine::Log::RemoveListener(id_); }
    // Returns the times in the order the lines were logged. The argument must equal one of the
    // constructor's texts exactly; any other gives an empty list.
    std::vector<double> Of(const std::string& part) const {
        std::vector<double> out;
        for (auto& [p, t] : *times_)
            if (p == part) out.push_back(t);
        return out;
    }

private:
    std::vector<std::string> parts_;
    std::shared_ptr<std::vector<std::pair<std::string, double>>> times_ =
        std::make_shared<std::vector<std::pair<std::string, double>>>();
    int id_;
};

}  // namespace

TEST_F(Lifecycle, OpensWithTheShippedEconomyAndSavesTheConfiguration) {
    StartServer();
    ASSERT_TRUE(Create());
    EXPECT_EQ(KovApi::GetKovStatus(), KovStatus::NOT_INIT);
    Init();
    // Checked before any frame has run: Init itself moves the status from NOT_INIT to INITING, and
    // only the answer moves it on.
    EXPECT_EQ(KovApi::GetKovStatus(), KovStatus::INITING);
    ASSERT_TRUE(WaitOutcome());
    ASSERT_EQ(KovApi::GetKovStatus(), KovStatus::KOV_OPEN) << eng->log().dump();
    EXPECT_EQ(openCalls, 1);
    EXPECT_EQ(failCalls, 0);

    auto saved = SavedConfig();
    ASSERT_TRUE(saved);
    auto parsed = KovConfig::Parse(*saved);
    ASSERT_TRUE(parsed);
    // The vectors are compared in order, so this fixes the order of the currencies as well as
    // their names.
    EXPECT_EQ(parsed->GetAllCurrency(), (std::vector<std::string>{"coin", "Amazon", "iPhone12Pro", "diamond"}));
    EXPECT_EQ(KovApi::GetAllCurrency(), parsed->GetAllCurrency());
    EXPECT_EQ(KovApi::GetKovItemByIndex("coin", 0)->price, engine::Cents(10000));
    // Indexes on either side of the valid range give an empty result, so callers must test it
    // before reading a price.
    EXPECT_FALSE(KovApi::GetKovItemByIndex("coin", 3));
    EXPECT_FALSE(KovApi::GetKovItemByIndex("coin", -1));

    const auto* open = Event("kov_open");
    ASSERT_TRUE(open);
    // Names, values and order must all match. Other tests read is_open by its position, at(1), so
    // inserting a parameter before it breaks them.
    EXPECT_EQ(*open, (AnalyticsParams{{"kov_sdk_version", "kovv2-v0.1.4"}, {"is_open", "True"}, {"open_times", "1"}}));
    const auto* status = Event("kov_status");
    ASSERT_TRUE(status);
    // The first parameter's value is itself a JSON text, so the pair is looked for inside it,
    // quotes included.
    EXPECT_NE(status->at(0).second.find("\"KOV_open_times\":\"1\""), std::string::npos) << status->at(0).second;

    // Every reward path of the game can be reached with the shipped economy.
    const std::pair<const char*, const char*> shown[] = {
        {"coin", "FreePP"}, {"coin", "PPPuzzle"}, {"coin", "ChestPP"}, {"coin", "OpenPP1"}, {"coin", "OpenPP2"},
        {"coin", "OpenPP3"}, {"coin", "OpenPP4"}, {"coin", "OpenPP5"}, {"coin", "OpenPP6"}, {"coin", "Task"},
        {"Amazon", "AmPuzzle"}, {"Amazon", "ChestAm"}, {"Amazon", "ComboAm"},
        {"Amazon", "FlyAm"}, {"iPhone12Pro", "Task"}, {"diamond", "Task"}};
    for (auto& [cur, ev] : shown) {
        auto r = KovApi::ShowCollectWithEvent(cur, ev);
        EXPECT_TRUE(r.canShow) << cur << " " << ev << ": " << r.reason;
        EXPECT_GT(r.value, 0.0f) << cur << " " << ev;
    }
    // The first Amazon piece plays in place (rate 0): with a picture's collect panels paced, the
    // welcome reward is the PayPal one.
    EXPECT_EQ(KovApi::ShowCollectWithEvent("Amazon", "FreeAm").reason.rfind("block by rate", 0), 0u);
    EXPECT_EQ(KovApi::ShowCollectWithEvent("coin", "FreePP").value, 10.0f);
    EXPECT_EQ(KovApi::ShowCollectWithEvent("coin", "ChestPP").pickCondition, PickCondition::nopop);
    // The server is a separate process whose output can lag behind the client, hence CountSoon and
    // not a single look at the log.
    EXPECT_EQ(server->CountSoon("POST /mulitConfigV2 200", 1), 1) << server->Output();

    // The request went out whole; its debug line hides who the player is.
    EXPECT_TRUE(eng->log().contains("\"deviceId\":\"d***\",\"idfa\":\"a***\"")) << eng->log().dump();
    // The masked form above is not enough by itself: the plain device id and the wire key must not
    // appear in any other log line either.
    EXPECT_FALSE(eng->log().contains("device-42"));
    EXPECT_FALSE(eng->log().contains(engine::NetConfig::WireKey()));
}

TEST_F(Lifecycle, OpensFromTheSavedCopyWhenTheServerIsDown) {
    StartServer();
    ASSERT_TRUE(Create());
    Init();
    ASSERT_TRUE(WaitOutcome());
    auto saved = SavedConfig();
    ASSERT_TRUE(saved);
    Restart();
    // Stopped only after Restart has dropped the first engine, whose kept-alive connections would
    // hold up the stop.
    server->Stop();
    SaveConfig(*saved);
    ASSERT_TRUE(Create());
    Init();
    ASSERT_TRUE(WaitOutcome());
    EXPECT_EQ(KovApi::GetKovStatus(), KovStatus::KOV_OPEN) << eng->log().dump();
    EXPECT_EQ(openCalls, 1);
    EXPECT_TRUE(eng->log().contains("kov:load from file success"));
    EXPECT_EQ(eng->log().count("kov:read to send"), 1) << "the first pass was enough";
    EXPECT_EQ(SavedConfig(), saved) << "the saved copy is kept";
}

TEST_F(Lifecycle, WithoutServerAndCopyItTriesThreeTimesTenSecondsApartThenCloses) {
    // Registered before the SDK exists so that the first send is caught.
    TimedLines lines({"kov:read to send", "kov:wait 10 seconds"});
    ASSERT_TRUE(Create());
    Init();
    ASSERT_TRUE(WaitOutcome(30));
    EXPECT_EQ(KovApi::GetKovStatus(), KovStatus::KOV_CLOSE);
    EXPECT_EQ(failCalls, 1);
    EXPECT_EQ(failedWith, "did not pass the rule");
    EXPECT_EQ(openCalls, 0);
    EXPECT_FALSE(Event("kov_open")) << "nothing is reported for a missing configuration";
    auto sends = lines.Of("kov:read to send");
    auto waits = lines.Of("kov:wait 10 seconds");
    ASSERT_EQ(sends.size(), 3u) << eng->log().dump();
    // The last failure logs its wait line too, with "try times 0", although no send follows: three
    // waits but only two gaps to measure.
    ASSERT_EQ(waits.size(), 3u);
    // Pairs each wait with the send after it: wait 0 with send 1, then wait 1 with send 2.
    for (size_t i = 0; i + 1 < sends.size(); ++i) {
        // Each pass starts 10 s of game time after the previous one failed.
        EXPECT_GE(sends[i + 1] - waits[i], 10.0 - 1e-6);
        // A send can only happen on a frame, so it may come up to one frame late at 60 frames per
        // second. After a failure at 2 s, the next send must fall between 12 s and about 12.017 s.
        EXPECT_LE(sends[i + 1] - waits[i], 10.0 + 1.0 / 60 + 1e-6);
    }
    EXPECT_TRUE(eng->log().contains("kov:load config fail with try all times"));
    EXPECT_TRUE(eng->log().contains("kov:wait 10 seconds and try again. try times 0"));
}

TEST_F(Lifecycle, AClosedVerdictIsSavedAndReusedOffline) {
    // Access is denied by default, so the server answers with a refusal and not with a
    // configuration, whatever the currency entry says.
    std::string eco = serverDir->Write("closed.json", R"({"access":{"default":false},"mulit_currency":[{"currency":"coin",
        "is_float":true,"item_configs":[],"pop_rules":[],"cash_rule":{"name":"cost_total","params":[[0,1,2]]}}]})");
    StartServer({"--economy", eco});
    ASSERT_TRUE(Create());
    Init();
    ASSERT_TRUE(WaitOutcome());
    EXPECT_EQ(KovApi::GetKovStatus(), KovStatus::KOV_CLOSE);
    EXPECT_EQ(failedWith, "did not pass the rule");
    // A verdict from the server is reported even when it closes the SDK; a configuration that
    // never arrived reports no such event.
    ASSERT_TRUE(Event("kov_open"));
    EXPECT_EQ(Event("kov_open")->at(1).second, "False");
    auto saved = SavedConfig();
    ASSERT_TRUE(saved);
    // What is stored is the bare verdict, with nothing of the economy. It counts as a valid copy,
    // so a later offline start closes at once.
    EXPECT_EQ(*saved, R"({"isSuccess":false})");
    // The reason is the same text as before a start, even though the SDK has run and was closed.
    EXPECT_EQ(KovApi::ShowCollectWithEvent("coin", "FreePP").reason, "kovsdk is not init");
    Restart();
    server->Stop();

    SaveConfig(*saved);
    ASSERT_TRUE(Create());
    Init();
    ASSERT_TRUE(WaitOutcome());
    EXPECT_EQ(KovApi::GetKovStatus(), KovStatus::KOV_CLOSE);
    // A closed verdict and used-up retries give the same status and the same message. The number
    // of sends tells them apart: one here, three when nothing could be loaded.
    EXPECT_EQ(eng->log().count("kov:read to send"), 1) << "closed by the copy, not by the retries";
}

TEST_F(Lifecycle, AnAnswerThatIsNotAConfigurationFallsBackToTheSavedCopy) {
    std::string key = engine::NetConfig::WireKey();
    // The other key used below has 16 characters as well, so it fails because it differs and not
    // because of its length.
    ASSERT_EQ(key.size(), 16u);
    std::string good = sdktest::ConfigText({sdktest::CurrencySpec{}});
    struct Case {
        const char* what;
        std::string answer;
        bool wrongClientKey;
    };
    // The rows fail at successively later steps: text that was never encrypted, then a decrypted
    // array where an object is needed, then an object without the required fields. The last two
    // have a mismatch of keys, once on the answer's side and once on the client's.
    const Case cases[] = {
        {"garbage", "this is not what we asked for", false},
        {"encrypted non-object", engine::WireCodec::Encrypt("[1,2,3]", key).value(), false},
        {"encrypted incomplete config", engine::WireCodec::Encrypt(R"({"isSuccess":true})", key).value(), false},
        {"answer under another key", engine::WireCodec::Encrypt(good, "fedcba9876543210").value(), false},
        {"client with another key", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        testsupport::StandInServer standIn([&](const testsupport::StandInServer::Request&) {
            return testsupport::StandInServer::Reply{200, c.answer, false};
        });
        if (c.wrongClientKey) {
            StartServer();
            // The file goes into the current engine's directory, so it has to be written after
            // Restart.
            std::string other = eng->dir().Write("other.key", "fedcba9876543210");
            ASSERT_TRUE(engine::NetConfig::ApplyOption("--wire-key-file", other));
        } else {
            ASSERT_TRUE(engine::NetConfig::ApplyOption("--server", standIn.url()));
        }
        SaveConfig(good);
        ASSERT_TRUE(Create());
        Init();
        ASSERT_TRUE(WaitOutcome());
        EXPECT_EQ(KovApi::GetKovStatus(), KovStatus::KOV_OPEN) << eng->log().dump();
        EXPECT_TRUE(eng->log().contains("kov:load from file success"));
        EXPECT_EQ(SavedConfig(), good) << "a bad answer never replaces the copy";
        eng.reset();
        server.reset();
        // The network settings are not part of the engine object. Without this reset, the other
        // key or a dead server's address would carry over into what runs next.
        engine::NetConfig::Reset();
    }
}

TEST_F(Lifecycle, ASecondInitOnlyReplacesTheCallbacks) {
    StartServer();
    ASSERT_TRUE(Create());
    int first = 0, second = 0;
    KovApi::Init(engine::Owner::Process(), sdktest::Info(), [&](const KovConfig&) { ++first; }, [&](const std::string&) { ++first; });
    // The two outcomes add different amounts so that one number tells them apart: 1 is a single
    // success, 100 a failure, 101 both.
    KovApi::Init(engine::Owner::Process(), sdktest::Info(), [&](const KovConfig&) { ++second; }, [&](const std::string&) { second += 100; });
    ASSERT_TRUE(WaitOutcome());
    EXPECT_EQ(KovApi::GetKovStatus(), KovStatus::KOV_OPEN);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Runs more frames so that a second request, had one been started, would have a chance to show
    // in the counts below.
    eng->Step(5);
    EXPECT_EQ(server->CountSoon("POST /mulitConfigV2", 1), 1);
    EXPECT_EQ(eng->log().count("kov:init the sdk object!"), 1);
}

TEST_F(Lifecycle, ASecondSdkObjectIsDestroyedAndTheFirstStays) {
    KovSdk* first = Create();
    ASSERT_TRUE(first);
    engine::GameObject* secondGo = engine::Instantiate("Load/KovSdk");
    ASSERT_TRUE(secondGo);
    // The reference turns false once the object is destroyed. The raw pointer would dangle by then
    // and must not be tested.
    engine::Ref<engine::GameObject> second(secondGo);
    eng->Step(2);
    EXPECT_FALSE(second) << "destroyed at the end of its first frame";
    EXPECT_EQ(KovSdk::GetInstance(), first);
    EXPECT_TRUE(first->gameObject()->persistent());
    EXPECT_TRUE(eng->log().contains("kov:object exists!"));
    // The first object has already counted this opening, so a duplicate that counted before
    // noticing the other would make it 2.
    EXPECT_EQ(KovStore::GetInt("open_times"), 1) << "the duplicate counted no opening";
}
