#pragma once
// Application paths and process-level switches.
#include <string>
#include <vector>

namespace engine {

class Application {
public:
    // The player's data folder ($XDG_DATA_HOME/puzzle, else ~/.local/share/puzzle), or --data-dir.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(const std::string& dir);  // creates it; "" = the default again
    // Takes the data folder for this process: an exclusive lock on <dir>/puzzle.lock, held while
    // the process lives (a crash releases it). False with `why` when another process holds it; a
    // folder where no lock can be taken (read-only, no lock support) is used with a warning.
    static bool LockDataFolder(const std::string& dir, std::string& why);
    // Content roots searched in order: the source assets folder, then the generated content.
    static const std::vector<std::string>& assetRoots();
    static void SetAssetRoots(std::vector<std::string> roots);
    // <root>/StreamingAssets of the first root holding it (shipped files).
    static std::string streamingAssetsPath();
    // Finds a file below the asset roots ("Resources/Prefabs/X.json"); empty if none, and for a
    // path that is absolute or climbs with "..".
    static std::string FindAsset(const std::string& relative);
    // A start after three early crashes in a row: no ads, the saved configuration.
    static bool safeMode();
    static void SetSafeMode(bool on);
    static bool isHeadless();
    static void SetHeadless(bool on);
    static void Quit(int code = 0);
    static bool quitRequested();
    static int exitCode();
    static void ResetQuit();
    static std::string identifier() { return "com.vorelle.picturepuzzle"; }
    // Stamped at build time (scripts/release sets the version; a development build says 1.0.0).
    static std::string version();
    // The source commit the program was built from ("unknown" outside a checkout).
    static std::string commit();
    // The GNU build id of the running program (hex): the name of its kept debug file. Empty when
    // the program carries none.
    static std::string buildId();
};

// Whole-file helpers (binary-safe).
bool ReadFile(const std::string& path, std::string& out);
// Atomic: temp file in the same folder, fsync, rename, fsync of the folder; creates folders.
bool WriteFile(const std::string& path, const std::string& data);
bool FileExists(const std::string& path);

}  // namespace engine
