#pragma once
// Runs build/bin/puzzle as a child process and collects what it writes (stdout and stderr).
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "support/TestEngine.h"

namespace testsupport {

struct GameRun {
    int status = -1;  // raw wait status
    std::string output;
    bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
    bool has(const std::string& text) const { return output.find(text) != std::string::npos; }
    // Position of the first occurrence, npos when absent.
    size_t at(const std::string& text) const { return output.find(text); }
};

// Occurrences of `what` in `text`.
inline size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Runs the game; when `killAfter` has occurred `killCount` times in its output, the run is
// killed with SIGKILL (a crash in the middle of play).
// Starts the game with stdout and stderr on one pipe; its read end goes to `output`. -1 when no
// child could be made.
inline pid_t SpawnGame(const std::vector<std::string>& args, int& output) {
    const std::string bin = BinDir() + "/puzzle";
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(bin.c_str()));
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    output = fds[0];
    return pid;
}

inline GameRun RunGame(const std::vector<std::string>& args, const std::string& killAfter = "", int killCount = 0) {
    GameRun r;
    int out = -1;
    const pid_t pid = SpawnGame(args, out);
    if (pid < 0) return r;
    char buf[4096];
    bool killed = false;
    for (ssize_t n; (n = read(out, buf, sizeof buf)) > 0;) {
        r.output.append(buf, static_cast<size_t>(n));
        if (!killed && killCount > 0 && CountOf(r.output, killAfter) >= static_cast<size_t>(killCount)) {
            kill(pid, SIGKILL);
            killed = true;
        }
    }
    close(out);
    waitpid(pid, &r.status, 0);
    return r;
}

// The raw value of a top-level key of the object printed by --print-settings.
inline std::optional<std::string> SettingOf(const std::string& json, const std::string& key) {
    const std::string k = "\"" + key + "\":";
    const size_t at = json.find(k);
    if (at == std::string::npos) return std::nullopt;
    size_t from = at + k.size(), to = from;
    if (json[from] == '"') to = json.find('"', from + 1) + 1;
    else to = json.find_first_of(",}", from);
    return json.substr(from, to - from);
}

}  // namespace testsupport
