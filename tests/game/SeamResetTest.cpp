// What one engine run installs is gone in the next, so a test never sees a previous one's fakes (or
// their dangling captures). The global slots list themselves: the first case walks that list, so a
// slot added anywhere in the linked layers is covered without being named here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <typeindex>

#include "PPSDK/GameCashPort.h"
#include "game/data/DataManager.h"
#include "game/ports/CashPort.h"
#include "platform/core/GlobalSlot.h"
#include "platform/vendor/DeviceBridge.h"
#include "services/GameUtility.h"
#include "services/ScreenShake.h"
#include "support/FakeCashPort.h"
#include "support/TestEngine.h"

namespace {

TEST(SeamReset, EveryListedSlotIsEmptyAgainInTheNextRun) {
    const std::vector<engine::GlobalSlotBase*> slots = engine::GlobalSlotBase::All();
    std::set<std::string> names;
    for (const auto* s : slots) EXPECT_TRUE(names.insert(s->name()).second) << "two slots named " << s->name();
    // The layers' own slots are listed from the start, before anything touched them.
    for (const char* expected : {"cash port", "framework: UI manager", "framework: audio manager",
                                 "redeem sdk: analytics sink", "redeem sdk: debug source", "ad sdk: mediation adapter",
                                 "display: frame offset", "device: shake handler", "clock: UTC now"})
        EXPECT_TRUE(names.contains(expected)) << expected;

    {
        testsupport::TestEngine eng;
        for (auto* s : slots) {
            s->InstallPlaceholder();
            EXPECT_TRUE(s->Installed()) << s->name();
        }
    }
    testsupport::TestEngine eng;
    for (const auto* s : slots) EXPECT_FALSE(s->Installed()) << s->name() << " kept what the last run installed";
}

TEST(SeamReset, AFakeCashPortLastsOneRunAndTheFacadesPortComesBack) {
    auto* facade = dynamic_cast<PPSDK::GameCashPort*>(&CashPort::Get());
    ASSERT_NE(facade, nullptr) << "the facade's register call registers its port";
    testsupport::FakeCashPort fake;
    {
        testsupport::TestEngine eng;
        fake.open = true;
        fake.Install();
        EXPECT_EQ(&CashPort::Get(), &fake);
        EXPECT_TRUE(CashPort::Get().IsOpen());
    }
    testsupport::TestEngine eng;
    EXPECT_EQ(&CashPort::Get(), facade);
    EXPECT_FALSE(CashPort::Get().IsOpen()) << "the redeem SDK never started in this run";
}

TEST(SeamReset, AFakeThatGoesAwayTakesItselfOut) {
    testsupport::TestEngine eng;
    CashPort* before = &CashPort::Get();
    {
        testsupport::FakeCashPort fake;
        fake.Install();
        EXPECT_EQ(&CashPort::Get(), &fake);
    }
    EXPECT_EQ(&CashPort::Get(), before);
}

// A layer's registered handler stays for the process: a test's own lasts one run, then it is back.
TEST(SeamReset, ATestsShakeHandlerLastsOneRunAndTheScreenShakeComesBack) {
    int calls = 0;
    {
        testsupport::TestEngine eng;
        engine::vendor::DeviceBridge::SetShakeHandler([&calls](int) { ++calls; });
        engine::vendor::DeviceBridge::Vibrate(200);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(ScreenShake::active()) << "the test's handler stands in for the registered one";
    }
    testsupport::TestEngine eng;
    engine::vendor::DeviceBridge::Vibrate(200);
    EXPECT_EQ(calls, 1) << "the last run's handler was called again";
    EXPECT_TRUE(ScreenShake::active()) << "the services' handler is registered for the process";
}

// One row of the table below: install puts a fake into a seam, and isDefault probes that seam. The
// probe runs twice, first in the run that installed the fake, where it must return false, then in
// a fresh run, where it must return true. A new row therefore needs a probe that can tell the two
// apart.
struct SeamCase {
    const char* name;
    // The counter belongs to the test's loop, so a fake may capture it by reference. Rows whose
    // fake returns a recognisable value ignore it.
    std::function<void(int& calls)> install;
    // True when the seam behaves as it does when nothing was installed.
    std::function<bool(const int& calls)> isDefault;
};

int Count(const std::string& s, char c) { return static_cast<int>(std::count(s.begin(), s.end(), c)); }

// The singletons and setters that are not slots yet.
TEST(SeamReset, WhatOneEngineRunInstallsIsGoneInTheNext) {
    const SeamCase cases[] = {
        {"data instance", [](int&) { DataManager::Instance().curLevel = 77; },
         [](const int&) { return DataManager::Instance().curLevel == 0; }},
        {"wood rules", [](int&) { DataManager::ResetInstance({.woodRules = [] { return std::optional<int>(1); }}); },
         [](const int&) { return Count(DataManager::Instance().GetNewStrInImage(), '2') == 5; }},
        {"data random", [](int& calls) { DataManager::ResetInstance({.random = [&calls](int lo, int) { ++calls; return lo; }}); },
         [](const int& calls) {
             const int before = calls;
             DataManager::Instance().GetNewStrInImage();
             return calls == before;
         }},
        {"energy sink", [](int& calls) { DataManager::ResetInstance({.powChanged = [&calls] { ++calls; }}); },
         [](const int& calls) {
             const int before = calls;
             DataManager::Instance().UsePow();
             return calls == before;
         }},
        {"utility random", [](int& calls) { GameUtility::SetRandomSource([&calls](int lo, int) { ++calls; return lo; }); },
         [](const int& calls) {
             const int before = calls;
             GameUtility::RandomRange(0, 10);
             return calls == before;
         }},
    };
    for (const SeamCase& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;  // outlives both runs, so a leaked fake would count rather than dangle
        {
            testsupport::TestEngine eng;
            c.install(calls);
            EXPECT_FALSE(c.isDefault(calls)) << "the installed seam takes effect";
        }
        testsupport::TestEngine eng;
        EXPECT_TRUE(c.isDefault(calls)) << "a fresh engine run starts from the default";
    }
}

}  // namespace
