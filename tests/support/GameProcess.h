#pragma once
// Runs build/bin/puzzle as a child process and collects what it writes (stdout and stderr).
#include <poll.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdio>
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

// A run that needs something real time brings (a server's answer, a video): it ends once every
// line was logged (--until-log) and is cut off after `wallSeconds` of wall time (--wall-limit,
// exit code 3), never after a number of frames. Should the game hang inside a frame, the child
// is killed a little after the cap.
struct Until {
    std::vector<std::string> lines;
    double wallSeconds = 120;
};

inline GameRun RunGameUntil(std::vector<std::string> args, const Until& until) {
    for (const std::string& l : until.lines) args.insert(args.end(), {"--until-log", l});
    args.insert(args.end(), {"--wall-limit", std::to_string(until.wallSeconds)});
    GameRun r;
    int out = -1;
    const pid_t pid = SpawnGame(args, out);
    if (pid < 0) return r;
    using Clock = std::chrono::steady_clock;
    const auto killAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(until.wallSeconds + 30));
    bool killed = false;
    char buf[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(killAt - Clock::now()).count();
        if (!killed && left <= 0) {
            kill(pid, SIGKILL);
            killed = true;
        }
        pollfd p{out, POLLIN, 0};
        if (!killed && poll(&p, 1, static_cast<int>(left)) == 0) continue;
        const ssize_t n = read(out, buf, sizeof buf);
        if (n <= 0) break;
        r.output.append(buf, static_cast<size_t>(n));
    }
    close(out);
    waitpid(pid, &r.status, 0);
    return r;
}

// A run that lasts until something outside the game holds (a record the server stored): `done`
// is asked every 100 ms while the game runs; once it holds the game is killed. `reached` says
// whether it held before the game ended by itself or `wallSeconds` passed.
struct RunWhile {
    GameRun run;
    bool reached = false;
};
inline RunWhile RunGameUntilTrue(std::vector<std::string> args, const std::function<bool()>& done,
                                 double wallSeconds = 120) {
    args.insert(args.end(), {"--wall-limit", std::to_string(wallSeconds)});
    RunWhile r;
    int out = -1;
    const pid_t pid = SpawnGame(args, out);
    if (pid < 0) return r;
    using Clock = std::chrono::steady_clock;
    const auto killAt =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wallSeconds + 30));
    auto nextAsk = Clock::now();
    bool killed = false;
    char buf[4096];
    for (;;) {
        if (!killed && Clock::now() >= nextAsk) {
            nextAsk = Clock::now() + std::chrono::milliseconds(100);
            if (done()) r.reached = true;
            if (r.reached || Clock::now() >= killAt) {
                kill(pid, SIGKILL);
                killed = true;
            }
        }
        pollfd p{out, POLLIN, 0};
        if (!killed && poll(&p, 1, 100) == 0) continue;
        const ssize_t n = read(out, buf, sizeof buf);
        if (n <= 0) break;
        r.run.output.append(buf, static_cast<size_t>(n));
    }
    close(out);
    waitpid(pid, &r.run.status, 0);
    return r;
}

// The frame and game time --until-log reported its lines at ("... by frame F (game time T s)").
struct SeenAt {
    long frame = -1;
    double gameTime = -1;
};
inline SeenAt UntilLogSeenAt(const GameRun& run) {
    SeenAt s;
    const std::string tag = "every --until-log text was logged by frame ";
    const size_t at = run.output.find(tag);
    if (at != std::string::npos)
        std::sscanf(run.output.c_str() + at + tag.size(), "%ld (game time %lf s)", &s.frame, &s.gameTime);
    return s;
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
