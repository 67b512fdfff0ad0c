/*
 * Holds the process-wide settings (data folder, asset roots, headless, safe mode and quit
 * switches), reads the build's identity and offers whole-file helpers. The data folder is chosen
 * and created when first asked for, unless it was set before. Quit only records a request, which
 * the main loop has to poll. WriteFile is the path for data that must survive a crash: readers see
 * either the old file or the complete new one.
 */
#include "platform/core/Application.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/core/Log.h"

#ifndef PUZZLE_DEFAULT_ASSET_DIR
#define PUZZLE_DEFAULT_ASSET_DIR "assets"
#endif
#ifndef PUZZLE_DEFAULT_GEN_DIR
#define PUZZLE_DEFAULT_GEN_DIR "gen"
#endif

namespace fs = std::filesystem;

namespace engine {

namespace stamp {
extern const char* const kVersion;  // the generated build stamp
extern const char* const kCommit;
}  // namespace stamp

namespace {
// The mutex covers dataPath alone. The quit fields are atomic, so another thread may set them;
// roots and headless are plain, so set them before other threads read them.
struct AppState {
    std::mutex m;
    std::string dataPath;
    std::vector<std::string> roots{PUZZLE_DEFAULT_ASSET_DIR, PUZZLE_DEFAULT_GEN_DIR};
    bool headless = false;
    std::atomic<bool> quit{false};
    std::atomic<int> exitCode{0};
};
// Never freed, so code that runs during static destruction can still use it.
AppState& TheApp() {
    static AppState* s = new AppState;
    return *s;
}

std::string DefaultDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as is an empty HOME. With HOME=/home/p the result is
    // /home/p/.local/share/puzzle.
    if (xdg && *xdg == '/') return std::string(xdg) + "/puzzle";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/puzzle";
    return "./puzzle-data";
}

bool MakeDirs(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // An error does not matter if the folder is there all the same.
    if (ec && !fs::is_directory(dir)) {
        Log::Error("Cannot create folder " + dir + ": " + ec.message());
        return false;
    }
    return true;
}

// The player's data folder is the player's own: owner only when this process makes it.
bool MakePrivateDirs(const std::string& dir) {
    std::error_code ec;
    // Must be asked before MakeDirs, which would make the answer always yes. A folder that was
    // already there keeps its permissions.
    const bool existed = fs::exists(dir, ec);
    if (!MakeDirs(dir)) return false;
    if (!existed) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    return true;
}

bool SafeRelative(const std::string& rel) {
    if (rel.empty() || rel[0] == '/') return false;
    // Compares whole path parts: "a/../b" is refused, while "a..b/c" passes.
    for (const auto& part : fs::path(rel))
        if (part == "..") return false;
    return true;
}
}  // namespace

const std::string& Application::persistentDataPath() {
    auto& a = TheApp();
    std::lock_guard<std::mutex> lock(a.m);
    if (a.dataPath.empty()) {
        a.dataPath = DefaultDataPath();
        MakePrivateDirs(a.dataPath);
    }
    // The reference is to the shared string, so a later SetPersistentDataPath changes what a
    // caller sees through it; copy it to keep the value.
    return a.dataPath;
}

void Application::SetPersistentDataPath(const std::string& dir) {
    auto& a = TheApp();
    std::lock_guard<std::mutex> lock(a.m);
    a.dataPath = dir;  // empty: back to the default, chosen at the next read
    if (!dir.empty()) MakePrivateDirs(dir);
}

bool Application::LockDataFolder(const std::string& dir, std::string& why) {
    static int held = -1;  // kept open for the life of the process
    // Once a lock is held, later calls succeed without looking at `dir`.
    if (held >= 0) return true;
    MakeDirs(dir);
    const std::string path = dir + "/puzzle.lock";
    // O_CLOEXEC keeps a program started from this one from inheriting the descriptor, which would
    // keep the lock alive after the game ends.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A read-only folder still locks through a lock file already there.
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Log::Warning("Cannot lock the data folder (" + path + ": " + std::strerror(errno) +
                     "); another game on it would not be noticed");
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        // Only EWOULDBLOCK means that another process holds the lock. Other errors mean locking
        // does not work here, and the game goes on with a warning.
        if (err != EWOULDBLOCK) {
            Log::Warning("Cannot lock the data folder (" + path + ": " + std::strerror(err) +
                         "); another game on it would not be noticed");
            ::close(fd);
            return true;
        }
        char buf[32] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        std::string pid = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
        ::close(fd);
        why = "the data folder " + dir + " is in use by another running game" +
              (pid.empty() ? std::string() : " (process " + pid + ")");
        return false;
    }
    // Who holds it, for the message of a second start; the lock, not this text, is what counts.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first, or a shorter number would leave old digits behind: "99" written over "12345"
    // would read as "99", a line break and "45".
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0)
        Log::Debug("Cannot note the process number in " + path);
    // Closing this descriptor would release the lock.
    held = fd;
    return true;
}

const std::vector<std::string>& Application::assetRoots() { return TheApp().roots; }

void Application::SetAssetRoots(std::vector<std::string> roots) { TheApp().roots = std::move(roots); }

std::string Application::streamingAssetsPath() {
    for (const auto& r : TheApp().roots)
        if (fs::is_directory(r + "/StreamingAssets")) return r + "/StreamingAssets";
    // No root has the folder: the path below the first root is returned anyway, so callers must
    // expect that it may not exist.
    return TheApp().roots.empty() ? std::string("StreamingAssets") : TheApp().roots.front() + "/StreamingAssets";
}

std::string Application::FindAsset(const std::string& relative) {
    if (!SafeRelative(relative)) return {};
    // The first root with a regular file of that name wins, so an earlier root overrides a later
    // one.
    for (const auto& r : TheApp().roots) {
        std::string p = r + "/" + relative;
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return {};
}

bool Application::isHeadless() { return TheApp().headless; }
void Application::SetHeadless(bool on) { TheApp().headless = on; }
void Application::Quit(int code) {
    // The code is stored before the flag, so a thread that sees the quit request also finds its
    // exit code.
    TheApp().exitCode = code;
    TheApp().quit = true;
}
bool Application::quitRequested() { return TheApp().quit; }
int Application::exitCode() { return TheApp().exitCode; }
void Application::ResetQuit() {
    TheApp().quit = false;
    TheApp().exitCode = 0;
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Read into a local first: on failure `out` keeps its old content.
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    out = std::move(data);
    return true;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool WriteFile(const std::string& path, const std::string& data) {
    static std::atomic<unsigned> counter{0};
    fs::path target(path);
    fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!MakeDirs(dir.string())) return false;
    // The process number and the counter keep parallel writers apart, as in "save.json.tmp-812-3".
    // The file sits beside the target because rename cannot cross file systems.
    std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("Cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    const char* p = data.data();
    size_t left = data.size();
    bool ok = true;
    while (left > 0) {
        // A write may take only part of the data, so the loop goes on from where it stopped.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a power loss could leave the new name on
    // an incomplete file.
    if (ok && ::fsync(fd) != 0) ok = false;
    int err = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        // With ok still true it was the rename that failed; its errno is taken before unlink can
        // change it.
        if (ok) err = errno;
        ::unlink(tmp.c_str());
        Log::Error("Cannot write " + path + ": " + std::strerror(err));
        return false;
    }
    // Makes the rename itself durable. The new file is already in place, so a failure here is not
    // reported.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

namespace {
std::atomic<bool> g_safeMode{false};
}
bool Application::safeMode() { return g_safeMode.load(); }
void Application::SetSafeMode(bool on) { g_safeMode.store(on); }

std::string Application::version() { return stamp::kVersion; }
std::string Application::commit() { return stamp::kCommit; }

namespace {
// The NT_GNU_BUILD_ID note of the first object dl_iterate_phdr reports: the program itself.
int FindBuildId(dl_phdr_info* info, size_t, void* out) {
    auto& id = *static_cast<std::string*>(out);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        // Program headers hold addresses relative to the load base, so the base is added.
        const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
        const char* end = p + ph.p_memsz;
        while (p + sizeof(ElfW(Nhdr)) <= end) {
            const auto* n = reinterpret_cast<const ElfW(Nhdr)*>(p);
            const char* name = p + sizeof(ElfW(Nhdr));
            // Name and descriptor are each padded to four bytes: a length of 5 takes up 8. "GNU"
            // with its zero is 4, so the id starts 16 bytes into the note.
            const char* desc = name + ((n->n_namesz + 3u) & ~3u);
            // A note that would run past its segment ends the scan of that segment.
            if (desc + n->n_descsz > end) break;
            if (n->n_type == NT_GNU_BUILD_ID && n->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                static const char* hex = "0123456789abcdef";
                for (ElfW(Word) b = 0; b < n->n_descsz; ++b) {
                    const auto c = static_cast<unsigned char>(desc[b]);
                    // High half first, so byte 0xa7 becomes "a7" and a 20-byte id gives 40 digits.
                    id.push_back(hex[c >> 4]);
                    id.push_back(hex[c & 15]);
                }
                // A non-zero return stops dl_iterate_phdr.
                return 1;
            }
            p = desc + ((n->n_descsz + 3u) & ~3u);
        }
    }
    return 1;  // only the program itself
}
}  // namespace

std::string Application::buildId() {
    // The scan runs once; later calls return the stored text.
    static const std::string id = [] {
        std::string out;
        dl_iterate_phdr(FindBuildId, &out);
        return out;
    }();
    return id;
}

}  // namespace engine
