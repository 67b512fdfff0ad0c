/*
 * Launches the server binary with its output joined to a pipe, and lets a test wait for it, search
 * its log and end it. The constructor forks, then blocks until a reader thread finds the listening
 * port in that output, so a constructed object has a usable port. From then on the thread appends
 * lines while callers take copies of them under one mutex. When the child ends, the pipe reaches
 * end of file, which lets the reader finish and be joined.
 */
#pragma once
// Runs build/bin/puzzle-server as a child process on a free port of 127.0.0.1 and collects its
// log lines. Stop() ends it with SIGTERM (also at destruction), Kill() with SIGKILL.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/TestEngine.h"

namespace testsupport {

class ServerProcess {
public:
    // `args` besides --port (e.g. {"--db", path, "--key-file", path}).
    explicit ServerProcess(std::vector<std::string> args) {
        std::string bin = BinDir() + "/puzzle-server";
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<std::string> all = {bin, "--port", "0"};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(bin.c_str(), argv.data());
            std::fprintf(stderr, "cannot run %s\n", bin.c_str());
            _exit(127);
        }
        // The parent must drop its own write end: while it stays open, read() reports no end of
        // file after the child exits, and the join in End() would hang.
        close(out[1]);
        reader_ = std::thread([this, fd = out[0]] { Read(fd); });
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // ended_ cuts the wait short when the child dies early, for instance with status 127 after
        // a failed execv.
        while (port_ == 0 && !ended_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (port_ == 0) {
            // The destructor does not run when a constructor throws, so the child is reaped and
            // the reader joined here; destroying a joinable std::thread would terminate the test
            // program.
            Stop();
            throw std::runtime_error("puzzle-server did not start (is it built?): " + Output());
        }
    }

    ~ServerProcess() { Stop(); }

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Exit status (after Stop), -1 while running.
    int Stop() { return End(SIGTERM); }
    // Ends it as a crash would: no handler, nothing flushed.
    int Kill() { return End(SIGKILL); }
    // Exit status, or 128 + the signal that ended it.
    int End(int sig) {
        // Setting pid_ to -1 after reaping makes a second call harmless: it sends no signal and
        // returns the saved status. A child killed by SIGKILL gives 128 + 9 = 137.
        if (pid_ > 0) {
            kill(pid_, sig);
            int st = 0;
            waitpid(pid_, &st, 0);
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            pid_ = -1;
        }
        if (reader_.joinable()) reader_.join();
        return status_;
    }

    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(m_);
        return lines_;
    }
    int Count(const std::string& part) const {
        int n = 0;
        for (auto& l : Lines())
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }
    // The server logs a request after answering it: wait (a little) for the line to arrive.
    int CountSoon(const std::string& part, int expected, double seconds = 5) const {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int n = Count(part);
        while (n < expected && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            n = Count(part);
        }
        return n;
    }
    std::string Output() const {
        std::string s;
        for (auto& l : Lines()) s += l + "\n";
        return s;
    }

private:
    void Read(int fd) {
        std::string buf;
        char chunk[4096];
        for (;;) {
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n <= 0) break;
            buf.append(chunk, static_cast<size_t>(n));
            size_t nl;
            // A chunk may hold several lines or part of one, so the unfinished tail stays in buf
            // for the next read.
            while ((nl = buf.find('\n')) != std::string::npos) {
                std::string line = buf.substr(0, nl);
                buf.erase(0, nl + 1);
                const std::string tag = "listening on http://127.0.0.1:";
                auto at = line.find(tag);
                // Port and line are published under one lock, so a caller that sees the port and
                // then calls Lines() also gets the listening line.
                std::lock_guard<std::mutex> lock(m_);
                if (at != std::string::npos) port_ = std::stoi(line.substr(at + tag.size()));
                lines_.push_back(std::move(line));
            }
        }
        close(fd);
        ended_ = true;
    }

    pid_t pid_ = -1;
    int status_ = -1;
    std::thread reader_;
    mutable std::mutex m_;
    std::vector<std::string> lines_;
    std::atomic<int> port_{0};
    std::atomic<bool> ended_{false};
};

}  // namespace testsupport
