/*
 * Asks the server about cash-outs still in review and passes its decisions on. Ask collects the
 * open submission ids, encrypts them into one request and posts it; the answer is decrypted,
 * checked by ReadAnswer and handed entry by entry to the callback manager's ApplyVerdict. Tick
 * repeats the question after a pause. Two flags hold questions back: inFlight_ while one is on its
 * way, and unsupported_ for good once the server has answered 404.
 */
#include "redeem_sdk/KovReviewStatus.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/net/Http.h"
#include "platform/net/JsonText.h"
#include "platform/net/NetConfig.h"
#include "redeem_sdk/KovBase.h"
#include "redeem_sdk/KovCallbackManager.h"
#include "redeem_sdk/KovSdk.h"

namespace KovNS {

double KovReviewStatus::pollSeconds = 600;

namespace {

using OJson = nlohmann::ordered_json;

// The server answers at most this many ids at once.
constexpr size_t kIdsPerQuestion = 32;
constexpr int64_t kLatestTime = 253402300799;  // 9999-12-31T23:59:59Z

// An absent key and a wrong type are told apart: without the key the amount is a default Cents,
// while a present value that is not a number gives nullopt, which makes ReadAnswer skip the entry.
std::optional<engine::Cents> AmountOf(const OJson& e, const char* key) {
    auto it = e.find(key);
    if (it == e.end()) return engine::Cents();
    if (!it->is_number()) return std::nullopt;
    return engine::Cents::FromAmount(it->get<double>());
}

}  // namespace

std::string KovReviewStatus::Url() { return engine::NetConfig::RedeemUrl() + "/review/status"; }

std::string KovReviewStatus::RequestJson(const std::string& deviceId, const std::vector<std::string>& ids) {
    OJson req = OJson::object();
    req["deviceId"] = deviceId;
    req["submissionIds"] = ids;
    return engine::JsonText::Write(req);
}

// Strict about the envelope, lenient about its entries. A missing text, a non-object, a declined
// answer or a missing "reviews" array fails as a whole and fills `why`; a bad entry is dropped
// alone. An empty list is thus a valid answer with no entries, not a failure.
std::optional<std::vector<ReviewStatusEntry>> KovReviewStatus::ReadAnswer(const std::optional<std::string>& text,
                                                                         std::string& why) {
    if (!text) {
        why = "the answer cannot be decrypted";
        return std::nullopt;
    }
    OJson doc;
    if (!engine::JsonText::Read(*text, doc) || !doc.is_object()) {
        why = "the answer is not a JSON object";
        return std::nullopt;
    }
    auto ok = doc.find("isSuccess");
    if (ok == doc.end() || !ok->is_boolean() || !ok->get<bool>()) {
        auto msg = doc.find("msg");
        // The server's text is cut to 120 characters, since the caller writes `why` into one log
        // line.
        why = "the server declined" + (msg != doc.end() && msg->is_string() ? ": " + msg->get<std::string>().substr(0, 120)
                                                                             : std::string());
        return std::nullopt;
    }
    auto data = doc.find("data");
    if (data == doc.end() || !data->is_object() || !data->contains("reviews") || !(*data)["reviews"].is_array()) {
        why = "the answer has no list of reviews";
        return std::nullopt;
    }
    std::vector<ReviewStatusEntry> out;
    for (const OJson& e : (*data)["reviews"]) {
        if (!e.is_object()) continue;
        ReviewStatusEntry r;
        auto str = [&](const char* k, std::string& to) {
            auto it = e.find(k);
            if (it == e.end() || !it->is_string()) return false;
            to = it->get<std::string>();
            return true;
        };
        // These three are required, because an entry without them cannot be matched to a record or
        // acted on. The results for reason and account below are ignored, so those stay empty when
        // absent.
        if (!str("submissionId", r.submissionId) || !str("state", r.state) || !str("currency", r.currency)) continue;
        str("reason", r.reason);
        str("account", r.account);
        auto amount = AmountOf(e, "amount");
        auto returned = AmountOf(e, "returned");
        auto forfeited = AmountOf(e, "forfeited");
        if (!amount || !returned || !forfeited) continue;
        r.amount = *amount;
        r.returned = *returned;
        r.forfeited = *forfeited;
        if (auto d = e.find("decidedAt"); d != e.end()) {
            if (!d->is_number_integer()) continue;
            // The unsigned case is compared as unsigned first: a number above the int64_t range,
            // such as 2^63, would turn negative if read as int64_t. Negative times and those past
            // kLatestTime drop the entry.
            if (d->is_number_unsigned() ? d->get<uint64_t>() > static_cast<uint64_t>(kLatestTime)
                                        : (d->get<int64_t>() < 0 || d->get<int64_t>() > kLatestTime))
                continue;
            r.decidedAt = d->get<int64_t>();
        }
        out.push_back(std::move(r));
    }
    return out;
}

// The first call only starts the pause. With pollSeconds at 600 and lastAsk_ at 1000, calls up to
// 1599 return and the one at 1600 asks.
void KovReviewStatus::Tick() {
    const int64_t now = engine::Clock::UnixSeconds();
    // A clock set back starts the pause again rather than stopping the questions.
    if (lastAsk_ == 0 || now < lastAsk_) lastAsk_ = now;
    if (static_cast<double>(now - lastAsk_) < pollSeconds) return;
    // Set here as well as in Ask, because Ask may return early, for instance with no open review.
    // Without it such a case would go through Ask and its list of records on every following
    // frame.
    lastAsk_ = now;
    Ask("every " + std::to_string(static_cast<int64_t>(pollSeconds)) + " s while a review is open");
}

void KovReviewStatus::Ask(const std::string& why) {
    if (unsupported_ || inFlight_ || !sdk_ || !sdk_->kovCallbackManager) return;
    const std::string deviceId = sdk_->initInfo.deviceId;
    if (deviceId.empty()) return;
    std::vector<std::string> ids;
    // Takes the first ids in the order of AllSettled up to the limit: of 40 open reviews 32 are
    // sent and 8 are left out of this question.
    for (const auto& [currency, settled] : KovCallbackManager::AllSettled())
        if (settled.InReview() && ids.size() < kIdsPerQuestion) ids.push_back(settled.submissionId);
    if (ids.empty()) return;
    auto body = KovBase::AesEncrypt(RequestJson(deviceId, ids), KovSdk::AES_SECRET());
    if (!body) return;
    // Both are set just before posting, so a question asked outside Tick also restarts the pause,
    // and the flag is already up whenever the callback comes.
    lastAsk_ = engine::Clock::UnixSeconds();
    inFlight_ = true;
    KovBase::Log("asking the state of " + std::to_string(ids.size()) + " review(s) (" + why + ")");
    engine::Http::Post(sdk_, Url(), *body, {{"Content-Type", "text/plain"}}, KovBase::postTimeoutMs,
                       [this](const engine::HttpResponse& r) {
                           // Cleared before any of the returns below; a branch that left it set
                           // would block further questions for the rest of the run.
                           inFlight_ = false;
                           if (r.code == 404) {
                               unsupported_ = true;
                               engine::Log::Info("kov: the server does not answer review states (HTTP 404); "
                                                 "reviews stay as they are");
                               return;
                           }
                           if (!r.ok()) {
                               // A code of 0 means there is no HTTP status to show, so the
                               // transport's error text is logged instead.
                               engine::Log::Warning("kov: review states not available (" +
                                                    (r.code ? "HTTP " + std::to_string(r.code) : r.error.substr(0, 120)) +
                                                    "); reviews stay as they are");
                               return;
                           }
                           std::string broken;
                           auto entries = ReadAnswer(KovBase::AesDecrypt(r.body, KovSdk::AES_SECRET()), broken);
                           if (!entries) {
                               engine::Log::Warning("kov: the review state answer cannot be used (" + broken +
                                                    "); reviews stay as they are");
                               return;
                           }
                           if (!sdk_->kovCallbackManager) return;
                           for (const ReviewStatusEntry& e : *entries) sdk_->kovCallbackManager->ApplyVerdict(e);
                       });
}

}  // namespace KovNS
