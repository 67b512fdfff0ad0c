#pragma once
// The player's puzzle progress and the game's own persisted state, loaded from the settings store
// when the instance is created and written back on every change (no deferred save), plus the
// run-time board state `gameStatu`, which is never stored.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/GameStaus.h"
#include "platform/core/UtcDateTime.h"

class DataManager {
public:
    // Number of "WoodPP" pop rules in the loaded redeem configuration; nullopt while no
    // configuration is loaded, which counts as no such rule. Empty = ask the cash facade.
    using WoodRuleSource = std::function<std::optional<int>()>;
    // Uniform integer in [minInclusive, maxExclusive).
    using RandomRange = std::function<int(int minInclusive, int maxExclusive)>;
    // Called after every energy change; the default posts a TimeEvent to the current scene.
    using PowChangedSink = std::function<void()>;

    // What an instance works with, fixed for its life. An empty member is the game's own: the
    // cash facade's loaded configuration, the built-in generator, a TimeEvent to the current scene.
    struct Deps {
        WoodRuleSource woodRules = {};
        RandomRange random = {};
        PowChangedSink powChanged = {};
    };

    // Created on first use and kept until Engine::Shutdown, which also forgets the dependencies
    // given to ResetInstance.
    static DataManager& Instance();
    // Drops the instance; the next Instance() loads the store again and works with `deps`
    // (a restart, or a test's own randomness and sinks).
    static void ResetInstance(Deps deps);
    static void ResetInstance();

    // Loads every key from the settings store, writing defaults for missing ones.
    explicit DataManager(Deps deps);
    DataManager();
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    // Upper bounds of the stored counts: far above any real play, far below where the arithmetic
    // on them (the next level, the shown level) could overflow.
    static constexpr int32_t kMaxLevel = 1'000'000;
    static constexpr int32_t kMaxTips = 1'000'000;

    std::vector<std::string> imagesProgress;
    std::vector<int32_t> maxProgress;
    std::vector<int32_t> KeyCountList;
    UtcDateTime NextRecoverTime;  // MinValue = no recovery pending
    int32_t CurPow = 0;
    GameStaus gameStatu = GameStaus::GS_None;
    int32_t curImageIndex = 0;
    int32_t curImages = 126;
    int32_t maxChild = 42;
    int32_t curLevel = 0;
    int32_t IsFirst = 0;
    int32_t IsSecond = 0;
    bool IsHide = false;
    int32_t maxPow = 5;
    int32_t timeRestore = 5;  // minutes per regained point
    int32_t videoRestore = 5;
    int32_t tipCount = 0;  // in memory; SetNewTipCount stores it
    int32_t videoCount = 3;
    int32_t nextPPCount = 3;

    void SetNewTipCount(int32_t num);
    void HadHelp();
    void HadSecondHelp();
    void SetHide();

    // The progress string of picture `index` as digits (empty for a never-opened picture).
    std::vector<int32_t> GetImageProgress(int index) const;
    int32_t GetMaxProgress(int index) const;
    int32_t GetKey() const;
    int32_t GetCurKey(int index) const;

    // Stores `progress` as the current picture's progress string, as given (the board writes it
    // from its model); a string the board could not read back is refused and logged.
    bool SaveProgress(const std::string& progress);
    void UpdateMaxProgress();
    void GenNewData(int index);
    std::string GetNewStrInImage() const;
    void DelProgress();
    void GetNextImageName();

    bool UsePow();
    bool AddPowInTime();
    void AddPowInVideo();
    void LoadTime();

    static std::string ImageKey(int index);
    static std::string MaxKey(int index);

private:
    void Load();  // the constructor's reads and defaults, inside one store transaction
    bool ValidImage(int index, const char* op) const;
    void SaveNextRecoverTime();
    void PowChanged();
    int NextRandom(int minInclusive, int maxExclusive) const;

    Deps deps_;
};
