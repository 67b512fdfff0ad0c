/*
 * Loads the player's state from the settings store into public fields, brings bad values into
 * range, and then has its methods change a field and its key together. The progress strings are
 * the base of the picture data: '1' marks a placed piece, KeyCountList caches the number of them,
 * and maxProgress keeps the highest share reached. Saving and restarting act on curImageIndex, so
 * that index must be set first. Energy is the pair CurPow and NextRecoverTime, which have to
 * change together, because a full CurPow goes with a MinValue time.
 */
#include "game/data/DataManager.h"
#include "game/GameLayer.h"

#include <algorithm>
#include <random>

#include "framework/boot/FrameworkSeams.h"
#include "framework/boot/GI.h"
#include "game/board/BoardModel.h"
#include "game/data/FirstFillIndex.h"
#include "game/data/TimeEvent.h"
#include "game/ports/CashPort.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"

using engine::Log;
using engine::Settings;

namespace {

// These names are part of the save format: after renaming one, the old value is no longer found
// and the default takes its place.
const char* const kCurLevel = "curLevel";
const char* const kCurPow = "CurPow";
const char* const kNextRecoverTime = "NextRecoverTime";
const char* const kIsFirst = "IsFirst";
const char* const kIsSecond = "IsSecond";
const char* const kIsHide = "IsHide";
const char* const kTipCount = "tipCount";

// The instance and the dependencies the next one is built with belong to one engine run:
// Engine::Shutdown drops both, so the next run loads the store again with the game's own.
struct Globals {
    std::unique_ptr<DataManager> instance;
    DataManager::Deps next;
};

// Built on the first call, so users do not depend on the order in which static objects of
// different source files are initialised.
Globals& TheGlobals() {
    static Globals g;
    return g;
}

// A missing key is written at once with `def`, so it exists after the first load. Do not use this
// for a key whose mere presence has a meaning, such as kIsHide.
int32_t ReadInt(const std::string& key, int32_t def) {
    if (!Settings::HasKey(key)) Settings::SetInt(key, def);
    return Settings::GetInt(key, def);
}

// A stored number outside [lo, hi] is logged and read as the nearest bound; the store keeps its
// value until the next write replaces it.
int32_t ReadIntInRange(const std::string& key, int32_t def, int32_t lo, int32_t hi, const char* what) {
    const int32_t v = ReadInt(key, def);
    if (v >= lo && v <= hi) return v;
    // For example, a stored tipCount of -4 is used as 0.
    const int32_t used = std::clamp(v, lo, hi);
    Log::Warning("DataManager: " + key + " = " + std::to_string(v) + " is not " + what + "; using " +
                 std::to_string(used));
    return used;
}

// Flags were always read as "set when not 0"; other values than 0 and 1 keep that meaning.
int32_t ReadFlag(const std::string& key) {
    const int32_t v = ReadInt(key, 0);
    if (v == 0 || v == 1) return v;
    Log::Warning("DataManager: " + key + " = " + std::to_string(v) + " is not a flag (0 or 1); using 1");
    return 1;
}

// Picture and cell indices are validated before they index a table.
size_t Slot(int32_t index) { return static_cast<size_t>(index); }

// Only '1' counts; the '2' and '3' marks set by GetNewStrInImage do not, so "0121" gives 2.
int32_t CountPlaced(const std::string& s) { return static_cast<int32_t>(std::count(s.begin(), s.end(), '1')); }

}  // namespace

void InstallDataManagerSeams() {
    engine::Engine::AddShutdownHook(engine::Owner::Process(), [] {
        Globals& g = TheGlobals();
        g.instance.reset();
        g.next = {};
    });
    // The framework has the data built at boot without knowing its type.
    FrameworkSeams::RegisterGameDataStarter([] { DataManager::Instance(); });
}

DataManager& DataManager::Instance() {
    Globals& g = TheGlobals();
    if (!g.instance) g.instance = std::make_unique<DataManager>(g.next);
    return *g.instance;
}

// References obtained from Instance() dangle after this call. Nothing is loaded here; that waits
// for the next Instance().
void DataManager::ResetInstance(Deps deps) {
    Globals& g = TheGlobals();
    g.instance.reset();
    g.next = std::move(deps);
}

void DataManager::ResetInstance() { ResetInstance(Deps{}); }

// The range must not be empty, since both the clamp and the distribution need minInclusive <
// maxExclusive. An injected source is held to the range because the caller uses the result as an
// index: for (0, 3), a returned 3 becomes 2.
int DataManager::NextRandom(int minInclusive, int maxExclusive) const {
    if (deps_.random) return std::clamp(deps_.random(minInclusive, maxExclusive), minInclusive, maxExclusive - 1);
    static std::mt19937 gen{std::random_device{}()};
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gen);
}

std::string DataManager::ImageKey(int index) { return "image" + std::to_string(index); }
std::string DataManager::MaxKey(int index) { return "Max" + std::to_string(index); }

DataManager::DataManager() : DataManager(Deps{}) {}

// The dependencies are in place before Load runs.
DataManager::DataManager(Deps deps) : deps_(std::move(deps)) {
    // A first start writes a default for every picture: one synced commit instead of hundreds.
    Settings::Transaction([this] {
        Load();
        return true;
    });
}

// Appends to the three picture lists, so it relies on running once, on empty lists.
void DataManager::Load() {
    imagesProgress.reserve(Slot(curImages));
    for (int i = 0; i < curImages; ++i) {
        const std::string key = ImageKey(i);
        if (!Settings::HasKey(key)) Settings::SetString(key, "");
        std::string s = Settings::GetString(key, "");
        // An empty string is the normal state of a never-opened picture, so it passes without a
        // warning even though it is no full progress string.
        if (const ProgressRead read = BoardModel::CheckProgress(s, maxChild); !s.empty() && !read) {
            // Left in the store untouched; opening the picture writes a fresh string over it.
            Log::Warning("DataManager: " + key + " is not a progress string (" + read.message + "); picture " +
                         std::to_string(i) + " counts as never opened");
            s.clear();
        }
        imagesProgress.push_back(std::move(s));
    }
    maxProgress.reserve(Slot(curImages));
    for (int i = 0; i < curImages; ++i) {
        int32_t v = ReadInt(MaxKey(i), 0);
        if (v < 0 || v > 100) {
            Log::Warning("DataManager: " + MaxKey(i) + " = " + std::to_string(v) + " is not a percentage; using " +
                         std::to_string(std::clamp(v, 0, 100)));
            v = std::clamp(v, 0, 100);
        }
        maxProgress.push_back(v);
    }
    KeyCountList.reserve(Slot(curImages));
    // GetCurKey counts in imagesProgress, so the strings must all be loaded by now.
    for (int i = 0; i < curImages; ++i) KeyCountList.push_back(GetCurKey(i));
    curLevel = ReadIntInRange(kCurLevel, 0, 0, kMaxLevel, "a level count");
    LoadTime();
    IsFirst = ReadFlag(kIsFirst);
    IsSecond = ReadFlag(kIsSecond);
    // The presence of the key is the flag and its value is not read. Writing a default here would
    // turn the flag on at the next load.
    IsHide = Settings::HasKey(kIsHide);
    tipCount = ReadIntInRange(kTipCount, 3, 0, kMaxTips, "a hint count");
}

void DataManager::SetNewTipCount(int32_t num) {
    tipCount = std::clamp(num, 0, kMaxTips);
    Settings::SetInt(kTipCount, tipCount);
}

void DataManager::HadHelp() {
    IsFirst = 1;
    Settings::SetInt(kIsFirst, 1);
}

void DataManager::HadSecondHelp() {
    IsSecond = 1;
    Settings::SetInt(kIsSecond, 1);
}

void DataManager::SetHide() {
    IsHide = true;
    Settings::SetInt(kIsHide, 1);
}

bool DataManager::ValidImage(int index, const char* op) const {
    // curImages is a public field, so the size of the loaded list is tested too; a raised
    // curImages alone cannot lead to an index past the end.
    if (index >= 0 && index < curImages && index < static_cast<int>(imagesProgress.size())) return true;
    Log::Error(std::string("DataManager: ") + op + ": no picture " + std::to_string(index));
    return false;
}

std::vector<int32_t> DataManager::GetImageProgress(int index) const {
    std::vector<int32_t> out;
    if (!ValidImage(index, "GetImageProgress")) return out;
    for (char c : imagesProgress[Slot(index)]) out.push_back(c - '0');
    return out;
}

int32_t DataManager::GetMaxProgress(int index) const {
    return ValidImage(index, "GetMaxProgress") ? maxProgress[Slot(index)] : 0;
}

// Returns the cached count, whereas GetCurKey counts the string again; code that replaces the
// current picture's string must therefore refresh KeyCountList.
int32_t DataManager::GetKey() const { return ValidImage(curImageIndex, "GetKey") ? KeyCountList[Slot(curImageIndex)] : 0; }

int32_t DataManager::GetCurKey(int index) const {
    return ValidImage(index, "GetCurKey") ? CountPlaced(imagesProgress[Slot(index)]) : 0;
}

// Returns false with memory and store unchanged when there is no current picture or the string
// fails the check.
bool DataManager::SaveProgress(const std::string& progress) {
    if (!ValidImage(curImageIndex, "SaveProgress")) return false;
    if (const ProgressRead read = BoardModel::CheckProgress(progress, maxChild); !read) {
        Log::Error("DataManager: SaveProgress: picture " + std::to_string(curImageIndex) + ": " + read.message +
                   "; the stored progress is kept");
        return false;
    }
    // Must precede UpdateMaxProgress, which recounts from this entry.
    imagesProgress[Slot(curImageIndex)] = progress;
    Settings::SetString(ImageKey(curImageIndex), progress);
    UpdateMaxProgress();
    return true;
}

void DataManager::UpdateMaxProgress() {
    if (!ValidImage(curImageIndex, "UpdateMaxProgress")) return;
    const int32_t count = CountPlaced(imagesProgress[Slot(curImageIndex)]);
    KeyCountList[Slot(curImageIndex)] = count;
    // Single precision, truncated: 20 pieces show 47, 41 show 97.
    const float share = static_cast<float>(count) * 100.0f / static_cast<float>(maxChild);
    const int32_t p = static_cast<int32_t>(share);
    // The share only rises here. After a restart has stored 100, a board with 20 placed pieces
    // keeps 100, while its KeyCountList entry goes down to 20.
    if (maxProgress[Slot(curImageIndex)] < p) {
        maxProgress[Slot(curImageIndex)] = p;
        Settings::SetInt(MaxKey(curImageIndex), p);
    }
}

// Builds the string without storing it. Pre-placed '1' cells stay as they are; marks go only to
// cells that are '0' in the pattern.
std::string DataManager::GetNewStrInImage() const {
    std::string s(FirstFillIndex::GetFillStr(curImageIndex));
    // Without a source of its own, the loaded redeem configuration is read through the cash port.
    const auto& source = deps_.woodRules;
    const std::optional<int> rules = source ? source() : CashPort::Get().WoodRuleCount();
    const bool wood = rules.has_value() && *rules > 0;
    std::vector<size_t> candidates;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '0') candidates.push_back(i);
    // With wood rules, 12 cells are marked, the first 7 drawn as '2' and the other 5 as '3';
    // otherwise 10 cells, 5 of each. The type1 pattern has 22 free cells, so 10 or 12 of them
    // remain '0'. A pattern with fewer free cells than marks would end the loop early.
    const int total = wood ? 12 : 10;
    const int pp = wood ? 7 : 5;
    for (int k = 0; k < total && !candidates.empty(); ++k) {
        // `r` is a position in `candidates`, not in the string. Erasing the entry afterwards keeps
        // a cell from being drawn twice.
        const int r = NextRandom(0, static_cast<int>(candidates.size()));
        s[candidates[Slot(r)]] = k < pp ? '2' : '3';
        candidates.erase(candidates.begin() + r);
    }
    return s;
}

void DataManager::GenNewData(int index) {
    // Acts only on a never-opened picture, so calling it for one already started keeps the
    // player's progress.
    if (!ValidImage(index, "GenNewData") || !imagesProgress[Slot(index)].empty()) return;
    const std::string s = GetNewStrInImage();
    imagesProgress[Slot(index)] = s;
    if (ValidImage(curImageIndex, "GenNewData")) {
        KeyCountList[Slot(curImageIndex)] = GetCurKey(curImageIndex);
        UpdateMaxProgress();
    }
    Settings::SetString(ImageKey(index), s);
}

// Starts the current picture afresh, counts one more level and records the picture as complete. At
// kMaxLevel the clamp gives 999,999 and the addition 1,000,000 again.
void DataManager::DelProgress() {
    if (!ValidImage(curImageIndex, "DelProgress")) return;
    const std::string s = GetNewStrInImage();
    Settings::SetString(ImageKey(curImageIndex), s);
    imagesProgress[Slot(curImageIndex)] = s;
    KeyCountList[Slot(curImageIndex)] = GetCurKey(curImageIndex);
    // Saturates: the count is shown and stored, and must never wrap.
    curLevel = std::clamp(curLevel, 0, kMaxLevel - 1) + 1;
    Settings::SetInt(kCurLevel, curLevel);
    // Set directly, because the string already holds the new starting layout and UpdateMaxProgress
    // would compute its share from that.
    maxProgress[Slot(curImageIndex)] = 100;
    Settings::SetInt(MaxKey(curImageIndex), 100);
}

void DataManager::GetNextImageName() {
    // After the last picture the game stays on it.
    curImageIndex = std::clamp(curImageIndex + 1, 0, curImages - 1);
    // Comes after the index change, since GetNewStrInImage picks its pattern by curImageIndex.
    GenNewData(curImageIndex);
}

void DataManager::SaveNextRecoverTime() { Settings::SetString(kNextRecoverTime, NextRecoverTime.ToString()); }

void DataManager::PowChanged() {
    // A given sink replaces the event: nothing is posted to the scene then.
    if (const auto& sink = deps_.powChanged) {
        sink();
        return;
    }
    // No scene yet (or between scenes): the display reads the state when it is created.
    if (auto* events = GI::EventCtrl()) events->PostEvent(std::make_shared<TimeEvent>());
}

bool DataManager::UsePow() {
    // At zero nothing is changed, stored or announced.
    if (CurPow <= 0) return false;
    CurPow -= 1;
    Settings::SetInt(kCurPow, CurPow);
    // Only the first point spent from full energy starts the clock. Spending at 10:00 makes a
    // point due at 10:05, and spending again at 10:02 leaves that time alone.
    if (NextRecoverTime.IsMin()) {
        NextRecoverTime = UtcDateTime::Now().AddMinutes(timeRestore);
        SaveNextRecoverTime();
    }
    PowChanged();
    return true;
}

// Does not check the clock; the caller decides that a point is due. The result tells whether
// another recovery is pending.
bool DataManager::AddPowInTime() {
    CurPow += 1;
    bool pending;
    if (CurPow < maxPow) {
        // Counts on from the due time, not from now, so late calls do not add up: a point due at
        // 10:00:00 and credited at 10:00:03 is followed by one at 10:05:00.
        NextRecoverTime = NextRecoverTime.AddMinutes(timeRestore);
        pending = true;
    } else {
        CurPow = maxPow;
        NextRecoverTime = UtcDateTime::MinValue();
        pending = false;
    }
    Settings::SetInt(kCurPow, CurPow);
    SaveNextRecoverTime();
    PowChanged();
    return pending;
}

void DataManager::AddPowInVideo() {
    CurPow += videoRestore;
    // With the default videoRestore and maxPow, both 5, one video fills the energy from any level,
    // so the pending recovery is cancelled.
    if (CurPow >= maxPow) {
        CurPow = maxPow;
        NextRecoverTime = UtcDateTime::MinValue();
        SaveNextRecoverTime();
    }
    Settings::SetInt(kCurPow, CurPow);
    PowChanged();
}

void DataManager::LoadTime() {
    // Without a stored energy value this counts as a first start: full energy and no recovery
    // pending, whatever the time key holds.
    if (!Settings::HasKey(kCurPow)) {
        NextRecoverTime = UtcDateTime::MinValue();
        CurPow = maxPow;
        SaveNextRecoverTime();
        Settings::SetInt(kCurPow, CurPow);
        return;
    }
    // Taken once, so that all comparisons below use the same moment.
    const UtcDateTime now = UtcDateTime::Now();
    CurPow = Settings::GetInt(kCurPow, maxPow);
    if (CurPow < 0 || CurPow > maxPow) {
        // The energy icons index by CurPow; keep it on the scale.
        Log::Warning("DataManager: CurPow = " + std::to_string(CurPow) + " is outside 0.." +
                     std::to_string(maxPow) + "; using " + std::to_string(std::clamp(CurPow, 0, maxPow)));
        // Corrects memory only; the key keeps the old number until energy is next written.
        CurPow = std::clamp(CurPow, 0, maxPow);
    }
    const std::string text = Settings::GetString(kNextRecoverTime, "");
    if (const auto parsed = UtcDateTime::Parse(text)) {
        NextRecoverTime = *parsed;
    } else {
        // The lost time is replaced by one whole interval from now when energy is below full.
        NextRecoverTime = CurPow < maxPow ? now.AddMinutes(timeRestore) : UtcDateTime::MinValue();
        Log::Warning("DataManager: NextRecoverTime \"" + text + "\" is unreadable; using " +
                     NextRecoverTime.ToString());
        SaveNextRecoverTime();
    }
    if (CurPow >= maxPow) {
        if (!NextRecoverTime.IsMin()) {
            // Full energy has nothing pending; a stale time would credit a point on the next use.
            NextRecoverTime = UtcDateTime::MinValue();
            SaveNextRecoverTime();
        }
        return;
    }
    const UtcDateTime latest = now.AddMinutes(timeRestore);
    if (NextRecoverTime > latest) {
        // Only a clock set back can put it further ahead than one interval.
        Log::Warning("DataManager: NextRecoverTime " + NextRecoverTime.ToString() +
                     " lies beyond one recovery interval; using " + latest.ToString());
        NextRecoverTime = latest;
        SaveNextRecoverTime();
    }
    // Credits the points that fell due while the game was not running, one interval each. With
    // CurPow 1, a due time of 10:00 and now 10:12, the steps at 10:00, 10:05 and 10:10 give CurPow
    // 4 and leave 10:15 pending.
    while (now >= NextRecoverTime) {
        CurPow += 1;
        NextRecoverTime = NextRecoverTime.AddMinutes(timeRestore);
        Settings::SetInt(kCurPow, CurPow);
        SaveNextRecoverTime();
        // Ends the catch-up at capacity, however long the absence, and clears the time that was
        // just moved forward.
        if (CurPow == maxPow) {
            NextRecoverTime = UtcDateTime::MinValue();
            SaveNextRecoverTime();
            return;
        }
    }
}
