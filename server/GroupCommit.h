#pragma once
// Writes that arrive together share one durable commit. A caller queues its write and blocks; one
// of the waiting callers (the leader) takes everything queued, runs each write inside one
// transaction (each under a savepoint of its own, so a write that fails alone is undone alone),
// commits once and wakes them all. A caller returns only after the commit that carried its write,
// and a commit that fails fails every write it carried. Independent of any transport: the caller's
// own thread waits.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace server {

// Called before each commit with the number of writes it carries; false makes that commit fail
// (tests; a gate that always answers true only counts).
using CommitGate = std::function<bool(size_t writes)>;

template <class Session>
class GroupCommit {
public:
    // One write of the group: runs its statements on the shared session; false (with `error`) when
    // its own part failed.
    using Work = std::function<bool(Session&, std::string& error)>;
    struct Ops {
        // A session inside a fresh write transaction, or null with `error`.
        std::function<std::unique_ptr<Session>(std::string& error)> begin;
        // Runs plain SQL (savepoints, COMMIT, ROLLBACK) on the session.
        std::function<bool(Session&, const char* sql, std::string& error)> exec;
    };

    explicit GroupCommit(Ops ops, size_t maxGroup = 256) : ops_(std::move(ops)), maxGroup_(maxGroup) {}
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Runs `work` in the next shared commit; true once that commit is durable.
    bool Run(const Work& work, std::string& error) {
        Waiter me;
        me.work = &work;
        std::unique_lock<std::mutex> lock(m_);
        queue_.push_back(&me);
        while (!me.done) {
            if (leading_) {
                wake_.wait(lock);
                continue;
            }
            leading_ = true;
            const size_t n = std::min(queue_.size(), maxGroup_);
            std::vector<Waiter*> group(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
            CommitGate gate = gate_;
            lock.unlock();
            RunGroup(group, gate);
            lock.lock();
            ++commits_;
            for (Waiter* w : group) w->done = true;
            leading_ = false;
            wake_.notify_all();
        }
        if (!me.ok) error = me.error;
        return me.ok;
    }

    void SetGate(CommitGate gate) {
        std::lock_guard<std::mutex> lock(m_);
        gate_ = std::move(gate);
    }
    // Writes queued behind the commit under way.
    size_t Waiting() {
        std::lock_guard<std::mutex> lock(m_);
        return queue_.size();
    }
    // Commits attempted so far.
    int64_t Commits() {
        std::lock_guard<std::mutex> lock(m_);
        return commits_;
    }

private:
    struct Waiter {
        const Work* work = nullptr;
        bool done = false, ok = false;
        std::string error;
    };

    static void FailAll(std::vector<Waiter*>& group, const std::string& why) {
        for (Waiter* w : group) {
            w->ok = false;
            w->error = why;
        }
    }

    void RunGroup(std::vector<Waiter*>& group, const CommitGate& gate) {
        std::string error;
        std::unique_ptr<Session> s = ops_.begin(error);
        if (!s) return FailAll(group, error);
        auto abandon = [&](const std::string& why) {
            std::string ignored;
            ops_.exec(*s, "ROLLBACK", ignored);
            FailAll(group, why);
        };
        try {
            for (Waiter* w : group) {
                if (!ops_.exec(*s, "SAVEPOINT one_write", error)) return abandon(error);
                w->ok = (*w->work)(*s, w->error);
                if (w->ok) {
                    if (!ops_.exec(*s, "RELEASE one_write", error)) return abandon(error);
                } else if (!ops_.exec(*s, "ROLLBACK TO one_write", error) ||
                           !ops_.exec(*s, "RELEASE one_write", error)) {
                    return abandon(error);
                }
            }
            if (gate && !gate(group.size())) return abandon("the commit was refused");
        } catch (const std::exception& e) {
            // The leader must come back whatever a write does, or every caller waits for ever.
            return abandon(std::string("a write failed: ") + e.what());
        }
        if (!ops_.exec(*s, "COMMIT", error)) return abandon("commit failed: " + error);
    }

    Ops ops_;
    const size_t maxGroup_;
    std::mutex m_;
    std::condition_variable wake_;
    std::vector<Waiter*> queue_;
    bool leading_ = false;
    CommitGate gate_;
    int64_t commits_ = 0;
};

}  // namespace server
