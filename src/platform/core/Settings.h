#pragma once
// The settings store: int, float and string values by key over SQLite (settings.sqlite3 in the
// data folder, WAL). Every Set is committed when it returns, so a killed process loses nothing;
// Save() is a cheap checkpoint. A key holds one kind of value; reading it as another kind gives
// the default. Thread-safe.
// Values Set before Open are written into the store when it opens (they are the newer ones).
// Close drops the values from memory. Only a file that is not a sound database (not a database,
// or failing its quick check) is moved aside to settings.sqlite3.corrupt-<unix seconds> (with
// its -wal/-shm); an empty store takes back the newest set-aside file that passes the check
// (renamed .restored-<...>). When the store cannot be written (a full disk, a read-only folder, a
// lock, an I/O error) the file stays where it is, its values are read as they stand, changes are
// kept in memory and Retry saves them once it works again; saveProblem() says why meanwhile.
// Rows of an unknown kind or wrong type are skipped with a warning and left untouched.
// AllAsJson prints floats in their shortest form that reads back as the same float (with ".0"
// when integral); non-finite floats print as null.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Settings {
public:
    // Opens (creating) the store in `dataDir`. Until opened, the store keeps values in memory.
    static bool Open(const std::string& dataDir);
    static void Close();
    static bool isOpen();
    // Saves the changes kept in memory while saving failed (reopening the store when it could not
    // be opened). True when nothing waits any more.
    static bool Retry();
    // Why changes cannot be saved now ("storage is full", ...); empty while they can.
    static std::string saveProblem();
    // Times saving started to fail: a new value is a new failure to tell the player about.
    static int saveProblemCount();
    static size_t unsavedCount();
    // The format number of the store as opened (SettingsMigration.h): the current format once an
    // older store was brought up, the store's own when it is newer and only read.
    static int format();

    static void SetInt(const std::string& key, int32_t value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static int32_t GetInt(const std::string& key, int32_t def = 0);
    static float GetFloat(const std::string& key, float def = 0.0f);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();

    // Runs `writes` (Set/Delete calls) as one transaction: all of them are stored or none. The
    // commit is synced to disk before this returns. `writes` returning false (or throwing) rolls
    // everything back, in memory too. False when rolled back or when the store could not commit.
    // Nested calls join the outer transaction. Before Open the writes stay in memory; while saving
    // fails (and Retry does not mend it) the transaction is refused.
    static bool Transaction(const std::function<bool()>& writes);

    enum class Kind { Int, Float, String };
    struct Entry {
        std::string key;
        Kind kind;
        int32_t i = 0;
        float f = 0;
        std::string s;
    };
    static std::vector<Entry> All();  // sorted by key
    // Every setting as one JSON object {key: value} (ints and floats as numbers, strings as text).
    static std::string AllAsJson();
};

}  // namespace engine
