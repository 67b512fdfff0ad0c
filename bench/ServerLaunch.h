#pragma once
// Starts build/bin/puzzle-server (or any command that prints its "127.0.0.1:PORT" line first) as a
// child process for a benchmark, reads its port and drains the rest of its output.
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace benchsupport {

struct LaunchedServer {
    pid_t pid = -1;
    int port = 0;
};

// `args[0]` is looked up on PATH.
inline LaunchedServer LaunchServer(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    LaunchedServer s;
    s.pid = fork();
    if (s.pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    const auto at = line.find("127.0.0.1:");
    if (at == std::string::npos) throw std::runtime_error("puzzle-server did not start: " + line);
    s.port = std::stoi(line.substr(at + 10));
    // The request log afterwards goes to a drain thread.
    std::thread([fd = out[0]] {
        char buf[65536];
        while (read(fd, buf, sizeof buf) > 0) {
        }
        close(fd);
    }).detach();
    return s;
}

}  // namespace benchsupport
