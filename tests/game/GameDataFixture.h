#pragma once
// The engine harness (settings store in a fresh folder, fake UTC clock, captured log) plus
// deterministic randomness and a counter of energy-change notifications for the game-data tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/data/DataManager.h"
#include "platform/core/UtcDateTime.h"
#include "platform/core/Settings.h"
#include "support/TestEngine.h"

class GameDataFixture : public ::testing::Test {
protected:
    // 2026-03-14T12:00:00Z
    static UtcDateTime Noon() { return *UtcDateTime::FromParts(2026, 3, 14, 12, 0, 0); }

    void SetUp() override {
        testsupport::TestEngine::Options options;
        options.clockStart = Noon().ToTimePoint();
        eng_ = std::make_unique<testsupport::TestEngine>(options);
        ASSERT_TRUE(engine::Settings::isOpen());
        deps.random = [this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(gen_); };
        deps.powChanged = [this] { ++powEvents; };
        DataManager::ResetInstance(deps);
    }

    void TearDown() override {
        engine::Settings::Close();
        eng_.reset();
    }

    // The next instance works with `deps` (after a test changed them).
    void UseDeps() { DataManager::ResetInstance(deps); }

    // Process end and a fresh start on the same store.
    DataManager& Restart() {
        DataManager::ResetInstance(deps);
        engine::Settings::Close();
        EXPECT_TRUE(engine::Settings::Open(eng_->dataDir()));
        return DataManager::Instance();
    }

    void SetNow(UtcDateTime t) { eng_->clock().Set(t.ToTimePoint()); }
    void Advance(std::chrono::milliseconds d) { eng_->clock().Advance(d); }

    // Warning and error lines logged so far.
    std::vector<std::string> Problems() const {
        std::vector<std::string> out;
        for (const auto& l : eng_->log().lines())
            if (l.level == engine::LogLevel::Warning || l.level == engine::LogLevel::Error) out.push_back(l.text);
        return out;
    }
    void ClearLog() { eng_->log().clear(); }

    static UtcDateTime StoredRecoverTime() {
        auto t = UtcDateTime::Parse(engine::Settings::GetString("NextRecoverTime", "?"));
        EXPECT_TRUE(t.has_value());
        return t.value_or(UtcDateTime::MaxValue());
    }

    static int Count(const std::string& s, char c) { return static_cast<int>(std::count(s.begin(), s.end(), c)); }

    int powEvents = 0;
    // What the data manager of this test works with: the seeded generator and the counter above.
    DataManager::Deps deps;

private:
    std::unique_ptr<testsupport::TestEngine> eng_;
    std::mt19937 gen_{12345};
};
