#pragma once
// Runs a shell command line and collects what it writes to stdout (add " 2>&1" for stderr too).
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testsupport {

struct CommandRun {
    int status = -1;  // raw wait status; -1 when the command could not be started
    std::string output;
    bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
    // The exit code, -1 when it did not exit by itself.
    int code() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

inline CommandRun RunCommand(const std::string& cmd) {
    CommandRun r;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) r.output.append(buf, n);
    r.status = pclose(f);
    return r;
}

}  // namespace testsupport
