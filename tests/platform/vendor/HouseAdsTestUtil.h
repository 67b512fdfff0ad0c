/*
 * Records what the ad network reports and gives tests a network that is already running. SetUp
 * registers one recorder for each ad format and then initialises; from there a test makes a
 * request, lets the worker finish through WaitIdle or Frames, and compares the recorded kinds.
 * Reports arrive on the network's worker while the test reads on its own thread, so the recorder's
 * list is shared under a lock.
 */
#pragma once
// Shared pieces of the house-ads tests: a listener that records every report with its thread,
// and a fixture with a fast, always-filling network.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/vendor/HouseAds.h"
#include "support/TestEngine.h"

namespace vendortest {

struct Report {
    std::string what;  // "loaded", "loadFailed", "displayed", "displayFailed", "clicked", "hidden", "reward"
    std::string unit;
    // Stays 0 for reports that carry no code; only the two failure reports set it.
    int code = 0;
    std::thread::id thread;
};

class Recorder : public engine::vendor::HouseAdsListener {
public:
    void OnAdLoaded(const std::string& u) override { Add("loaded", u); }
    void OnAdLoadFailed(const std::string& u, int c) override { Add("loadFailed", u, c); }
    void OnAdDisplayed(const std::string& u) override { Add("displayed", u); }
    void OnAdDisplayFailed(const std::string& u, int c) override { Add("displayFailed", u, c); }
    void OnAdClicked(const std::string& u) override { Add("clicked", u); }
    void OnAdHidden(const std::string& u) override { Add("hidden", u); }
    void OnRewardReceived(const std::string& u) override { Add("reward", u); }

    // Returns a copy made under the lock, so the caller can walk it while the worker adds more.
    std::vector<Report> reports() const {
        std::lock_guard<std::mutex> lock(m_);
        return reports_;
    }
    // The report kinds in order, joined by spaces.
    std::string kinds() const {
        std::string s;
        // Goes through reports(), which takes the lock itself; holding m_ here as well would
        // deadlock, as std::mutex is not recursive.
        for (auto& r : reports()) s += (s.empty() ? "" : " ") + r.what;
        return s;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_);
        reports_.clear();
    }

private:
    void Add(const char* what, const std::string& u, int code = 0) {
        std::lock_guard<std::mutex> lock(m_);
        // The thread id has to be taken here, inside the callback, to name the thread that made
        // the report.
        reports_.push_back({what, u, code, std::this_thread::get_id()});
    }
    mutable std::mutex m_;
    std::vector<Report> reports_;
};

inline engine::vendor::HouseAdsSettings FastSettings() {
    engine::vendor::HouseAdsSettings s;
    s.initDelay = 0;
    s.loadDelay = 0;
    // Twelve frames of 1/60 s. What is not set here, such as the 2 s interstitial close delay,
    // keeps its default.
    s.videoLength = 0.2;
    return s;
}

class HouseAdsFixture : public ::testing::Test {
protected:
    testsupport::TestEngine eng;
    std::shared_ptr<Recorder> rewarded = std::make_shared<Recorder>();
    std::shared_ptr<Recorder> inter = std::make_shared<Recorder>();
    std::shared_ptr<Recorder> banner = std::make_shared<Recorder>();

    void SetUp() override {
        using namespace engine::vendor;
        HouseAds::SetSettings(FastSettings());
        HouseAds::SetListener(HouseAdFormat::Rewarded, rewarded);
        HouseAds::SetListener(HouseAdFormat::Interstitial, inter);
        HouseAds::SetListener(HouseAdFormat::Banner, banner);
        HouseAds::SetSdkKey("test-key");
        HouseAds::Initialize(engine::Owner::Process(), nullptr);
        // Initialisation completes on the worker, so its result can be checked only after this
        // wait.
        HouseAds::WaitIdle();
        ASSERT_TRUE(HouseAds::isInitialized());
    }

    // Frames of `dt`, each followed by the worker finishing what it was given.
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            eng.Step(1, dt);
            engine::vendor::HouseAds::WaitIdle();
        }
    }
};

}  // namespace vendortest
