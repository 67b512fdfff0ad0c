/*
 * Checks how KovCallbackManager::ReadAnswer sorts the text of a cash-out answer into accepted,
 * refused or unknown. One pending cash-out serves as the request, and a table pairs answer texts
 * with the kind and message expected for them. The call is static and takes all it needs as
 * arguments, so the test runs without an engine or a server.
 */
#include <gtest/gtest.h>

#include "redeem_sdk/KovCallbackManager.h"

namespace {

using KovNS::KovCallbackManager;
using KovNS::ReviewAnswer;
using Kind = ReviewAnswer::Kind;

// Only an answer of the expected shape that names this very request is definite; everything else
// is unknown (kept and sent again), with the reason.
TEST(ReviewAnswer, OnlyAWellFormedAnswerForThisRequestIsDefinite) {
    // These are the values an answer may repeat. The mismatching rows below change one of them
    // each: s-2, gem or 12.6.
    KovNS::PendingCashOut p;
    p.submissionId = "s-1";
    p.currency = "coin";
    p.exactValue = 12.5;
    struct Case {
        const char* name;
        // nullopt means the answer could not be decrypted, as opposed to text that was decrypted
        // but is malformed.
        std::optional<std::string> text;
        Kind kind;
        const char* says;  // the reason or the server's message
    };
    // The repeated fields may be missing, but when present they have to match, and an amount sent
    // as text does not. A refusal stays definite without a usable message: the number 3 as msg
    // gives an empty text. 1e300 is a number but no 64-bit integer, so it cannot be a timestamp.
    const Case cases[] = {
        {"accepted", R"({"isSuccess":true,"data":{"reviewId":"r-9","timestamp":17,"submissionId":"s-1","currency":"coin","amount":12.5}})",
         Kind::Accepted, ""},
        {"accepted, optional fields left out", R"({"isSuccess":true,"data":{"reviewId":"r-9","timestamp":17}})",
         Kind::Accepted, ""},
        {"refused", R"({"isSuccess":false,"msg":"price not reached"})", Kind::Refused, "price not reached"},
        {"refused without a message", R"({"isSuccess":false,"msg":3})", Kind::Refused, ""},
        {"undecryptable", std::nullopt, Kind::Unknown, "answer cannot be decrypted"},
        {"not JSON", "{", Kind::Unknown, "answer is not a JSON object"},
        {"isSuccess as text", R"({"isSuccess":"true"})", Kind::Unknown, "answer has no boolean isSuccess"},
        {"no data", R"({"isSuccess":true})", Kind::Unknown, "answer has no data"},
        {"empty review id", R"({"isSuccess":true,"data":{"reviewId":"","timestamp":17}})", Kind::Unknown,
         "answer has no reviewId"},
        {"fractional timestamp", R"({"isSuccess":true,"data":{"reviewId":"r","timestamp":1e300}})", Kind::Unknown,
         "answer has no integer timestamp"},
        {"another submission", R"({"isSuccess":true,"data":{"reviewId":"r","timestamp":1,"submissionId":"s-2"}})",
         Kind::Unknown, "answer is for another submission"},
        {"another currency", R"({"isSuccess":true,"data":{"reviewId":"r","timestamp":1,"currency":"gem"}})",
         Kind::Unknown, "answer is for another currency"},
        {"another amount", R"({"isSuccess":true,"data":{"reviewId":"r","timestamp":1,"amount":12.6}})", Kind::Unknown,
         "answer is for another amount"},
        {"amount as text", R"({"isSuccess":true,"data":{"reviewId":"r","timestamp":1,"amount":"12.5"}})",
         Kind::Unknown, "answer is for another amount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReviewAnswer a = KovCallbackManager::ReadAnswer(p, c.text);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.text, c.says);
        // Both accepted rows carry the same id and time, so fixed values are enough here.
        if (c.kind == Kind::Accepted) {
            EXPECT_EQ(a.reviewId, "r-9");
            EXPECT_EQ(a.timestamp, 17);
        }
    }
}

}  // namespace
