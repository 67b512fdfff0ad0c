#pragma once
// A stand-in between the SDK and the real reference server on 127.0.0.1: every request is passed
// on, except that cash-out submissions can be given a fault, one queued fault per submission
// (after the queue: passed on). Faults that pass the request on first reach the server, which
// stores the review, and then lose or spoil its answer.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

#include "platform/net/StandInServer.h"
#include "platform/net/WireCodec.h"
#include "platform/net/JsonText.h"

#include <nlohmann/json.hpp>

namespace sdktest {

enum class SubmitFault {
    Pass,
    StoredThenLost,     // the server stores it; the answer is held until the gate stops
    StoredThen503,      // the server stores it; the device hears 503
    StoredThenOtherId,  // the server stores it; the answer names another submission
    Http500,
    Http503,
    Http429,
    Silent,             // nothing reaches the server; no answer
    Garbage,            // 200 with a body that is not the wire codec
};

class CashOutGate {
public:
    CashOutGate(int serverPort, std::string wireKey)
        : port_(serverPort), key_(std::move(wireKey)),
          standIn_([this](const testsupport::StandInServer::Request& r) { return Handle(r); }) {}

    std::string url() const { return standIn_.url(); }
    void Queue(SubmitFault f) {
        std::lock_guard<std::mutex> lock(m_);
        faults_.push_back(f);
    }
    int submits() const { return submits_.load(); }
    // Submissions the server answered (whatever the device then heard).
    int forwarded() const { return forwarded_.load(); }
    void Stop() { standIn_.Stop(); }

private:
    using Reply = testsupport::StandInServer::Reply;

    Reply Forward(const testsupport::StandInServer::Request& r) {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(10, 0);
        httplib::Result res = r.method == "POST" ? c.Post(r.path.c_str(), r.body, "text/plain") : c.Get(r.path.c_str());
        if (!res) return {502, "server unreachable", false};
        return {res->status, res->body, false};
    }

    Reply Handle(const testsupport::StandInServer::Request& r) {
        if (r.path != "/submitV2") return Forward(r);
        ++submits_;
        SubmitFault f = SubmitFault::Pass;
        {
            std::lock_guard<std::mutex> lock(m_);
            if (!faults_.empty()) {
                f = faults_.front();
                faults_.pop_front();
            }
        }
        switch (f) {
            case SubmitFault::Http500: return {500, "internal error", false};
            case SubmitFault::Http503: return {503, "unavailable", false};
            case SubmitFault::Http429: return {429, "slow down", false};
            case SubmitFault::Silent: return {200, "", true};
            case SubmitFault::Garbage: return {200, "<html>not the codec</html>", false};
            default: break;
        }
        Reply answer = Forward(r);
        ++forwarded_;
        switch (f) {
            case SubmitFault::StoredThenLost: return {200, "", true};
            case SubmitFault::StoredThen503: return {503, "unavailable", false};
            case SubmitFault::StoredThenOtherId: {
                auto plain = engine::WireCodec::Decrypt(answer.body, key_);
                nlohmann::ordered_json j;
                if (!plain || !engine::JsonText::Read(*plain, j) || !j.contains("data")) return answer;
                j["data"]["submissionId"] = "someone-else";
                return {200, engine::WireCodec::Encrypt(engine::JsonText::Write(j), key_).value_or(""), false};
            }
            default: return answer;
        }
    }

    int port_;
    std::string key_;
    std::mutex m_;
    std::deque<SubmitFault> faults_;
    std::atomic<int> submits_{0};
    std::atomic<int> forwarded_{0};
    testsupport::StandInServer standIn_;
};

}  // namespace sdktest
