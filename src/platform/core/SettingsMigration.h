#pragma once
// The settings store's format number and the numbered steps that bring an older store up to it.
//
// The store keeps its format number in the file (SQLite's user_version). Step N takes a store of
// format N-1 to format N; the current format is the highest step registered. Opening a store of
// an older format runs each missing step in order, each in one transaction that also writes the
// new number, so a process killed during it leaves the store in the form before the step or the
// one after it (the next start goes on from there). A store of a newer format than any step
// known here is opened read-only: its values are read, nothing is written, and saveProblem()
// says why. A step that fails (returns false or throws) rolls back; the store is then read as it
// stands and not written either.
//
// Each layer registers its steps from its register call, before the store opens:
//
//   engine::SettingsMigration::Register({7, "redeem sdk: KOVX_ balance keys become KOVC_",
//       [](engine::SettingsRows& rows) {
//           for (const std::string& key : rows.Keys("KOVX_")) rows.Rename(key, "KOVC_" + key.substr(5));
//           return true;
//       }});
//
// A number belongs to one step for ever (released stores carry it): registering another step
// under a taken number throws, so two branches that picked the same number fail at start.
// Registering the same step again (same number and name) is ignored.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Settings.h"

namespace engine {

// The readable rows of the store as a step sees them, inside the step's transaction. Rows of an
// unknown kind are not shown and stay as they are. Only what a step changes is written back.
class SettingsRows {
public:
    explicit SettingsRows(std::map<std::string, Settings::Entry> rows) : rows_(std::move(rows)) {}

    bool Has(const std::string& key) const { return rows_.count(key) != 0; }
    std::optional<Settings::Entry> Get(const std::string& key) const;
    std::optional<int32_t> GetInt(const std::string& key) const;
    std::optional<float> GetFloat(const std::string& key) const;
    std::optional<std::string> GetString(const std::string& key) const;
    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void Delete(const std::string& key) { rows_.erase(key); }
    // Moves the value (of any kind) to `to`, replacing what `to` held; false when `from` is absent.
    bool Rename(const std::string& from, const std::string& to);
    // Keys starting with `prefix`, sorted.
    std::vector<std::string> Keys(const std::string& prefix = "") const;

    const std::map<std::string, Settings::Entry>& all() const { return rows_; }

private:
    std::map<std::string, Settings::Entry> rows_;
};

class SettingsMigration {
public:
    struct Step {
        int number = 0;    // takes a store of format number - 1 to `number`; 1 and up
        std::string name;  // "<layer>: what changes", for the log
        std::function<bool(SettingsRows&)> apply;  // false rolls the step back
    };

    // Throws std::invalid_argument for a number below 1 or one taken by another step.
    static void Register(Step step);
    // The format this build writes: the highest step registered (1 before any layer adds one).
    static int currentFormat();
    // Steps by number.
    static std::vector<Step> Steps();

    // Tests: drops a step registered by the test itself.
    static void UnregisterForTest(int number);
    // Tests: runs after a step's rows are written and before its commit (a child kills itself
    // here to prove a kill inside a step). Empty: none.
    static void SetBeforeCommitHookForTest(std::function<void(int number)> hook);
    static std::function<void(int)> beforeCommitHookForTest();
};

}  // namespace engine
