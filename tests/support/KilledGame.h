#pragma once
// Runs build/bin/puzzle as a child and ends it with SIGKILL at a chosen moment: once a log line
// has appeared a number of times, or after a delay, whichever comes first. What it wrote up to
// the kill is kept (the log is flushed line by line, so a line read here was reached).
#include <poll.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/GameProcess.h"
#include "support/TestEngine.h"

namespace testsupport {

struct KillMoment {
    std::string line;   // empty (and no `also`): the delay alone decides
    int count = 1;      // occurrences of `line` before the kill
    double seconds = 5; // the kill comes at the latest after this long
    std::vector<std::string> also = {};  // lines that must have appeared as well, in any order
    double grace = 0;   // seconds the game runs on once the lines were seen
};

struct KilledRun {
    GameRun run;
    bool killed = false;        // ended by our SIGKILL
    bool onLine = false;        // the lines were seen (the kill did not wait for the delay alone)
};

inline KilledRun RunGameKilledAt(const std::vector<std::string>& args, const KillMoment& at) {
    KilledRun r;
    int out = -1;
    const pid_t pid = SpawnGame(args, out);
    if (pid < 0) return r;
    using Clock = std::chrono::steady_clock;
    auto after = [](double seconds) {
        return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    Clock::time_point deadline = after(at.seconds);
    bool seen = false;
    char buf[4096];
    for (;;) {
        if (!r.killed) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                kill(pid, SIGKILL);
                r.killed = true;
            } else {
                pollfd p{out, POLLIN, 0};
                if (poll(&p, 1, static_cast<int>(left.count())) == 0) continue;
            }
        }
        const ssize_t n = read(out, buf, sizeof buf);
        if (n <= 0) break;
        r.run.output.append(buf, static_cast<size_t>(n));
        auto reached = [&] {
            if (at.line.empty() && at.also.empty()) return false;
            if (!at.line.empty() && CountOf(r.run.output, at.line) < static_cast<size_t>(at.count)) return false;
            for (const std::string& l : at.also)
                if (r.run.output.find(l) == std::string::npos) return false;
            return true;
        };
        if (!r.killed && !seen && reached()) {
            seen = r.onLine = true;
            if (at.grace <= 0) {
                kill(pid, SIGKILL);
                r.killed = true;
            } else {
                deadline = std::min(deadline, after(at.grace));
            }
        }
    }
    close(out);
    waitpid(pid, &r.run.status, 0);
    // A game that ended by itself before the moment was not killed, whatever was sent after.
    r.killed = r.killed && WIFSIGNALED(r.run.status) && WTERMSIG(r.run.status) == SIGKILL;
    return r;
}

}  // namespace testsupport
