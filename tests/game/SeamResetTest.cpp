// The game's global seams and singletons last one engine run: whatever a run installs is gone in
// the next, so a test never sees a previous one's fakes (or their dangling captures).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <typeindex>

#include "PPSDK/PPSDKHub.h"
#include "game/data/DataManager.h"
#include "game/screens/ScreenSeams.h"
#include "game/win/WinCashLayer.h"
#include "services/GameUtility.h"
#include "support/TestEngine.h"

namespace {

struct SeamCase {
    const char* name;
    std::function<void(int& calls)> install;
    // True when the seam behaves as it does when nothing was installed.
    std::function<bool(const int& calls)> isDefault;
};

int Count(const std::string& s, char c) { return static_cast<int>(std::count(s.begin(), s.end(), c)); }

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
        {"rewarded player",
         [](int& calls) { ScreenSeams::InstallRewardedPlayer([&calls](engine::GameObject*, std::function<void()>) { ++calls; }); },
         [](const int& calls) {
             const int before = calls;
             ScreenSeams::PlayRewarded(nullptr, [] {});
             return calls == before;
         }},
        {"ad event type", [](int&) { ScreenSeams::InstallAdEventType(std::type_index(typeid(int))); },
         [](const int&) { return ScreenSeams::AdEventType() == std::type_index(typeid(PPSDK::ADEventBase)); }},
        {"user id", [](int&) { ScreenSeams::InstallUserId([] { return std::string("fake-user"); }); },
         [](const int&) { return ScreenSeams::UserId() != "fake-user"; }},
        {"screens' cash state", [](int&) { ScreenSeams::InstallCashOpen([] { return true; }); },
         [](const int&) { return ScreenSeams::CashOpen() == PPSDK::PPSDKHub::CashOpen(); }},
        {"win cash layer", [](int&) { WinCashLayer::InstallOpen([] { return true; }); },
         [](const int&) { return !WinCashLayer::IsOpen(); }},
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
