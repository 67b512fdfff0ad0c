/*
 * Checks how the answer to a cash-out submission is sorted into accepted, refused or unknown,
 * without a server, engine or fixture. One pending submission stays fixed while a table of answer
 * texts goes through KovCallbackManager::ReadAnswer, and the kind and text that come back are
 * compared with each row. Small helpers build the acceptance texts so that a row can spoil a
 * single field. After the table, one more answer probes the largest values that are still
 * accepted.
 */
#include <gtest/gtest.h>

#include <string>

#include "redeem_sdk/KovCallbackManager.h"

namespace {

using KovNS::KovCallbackManager;
using KovNS::ReviewAnswer;
using Kind = ReviewAnswer::Kind;

// An acceptance of submission s-1 (12.50 coin) whose data fields are `fields`.
std::string Accepted(const std::string& fields) { return R"({"isSuccess":true,"data":{)" + fields + "}}"; }
// Everything an acceptance needs except the review id, for rows that vary only that. Rows that
// vary another field spell out the whole list, because adding the field to this text would make a
// duplicate key.
const std::string kRest = R"("timestamp":17,"submissionId":"s-1","currency":"coin","amount":12.5)";

// Only an answer of the expected shape that names this very request, its amount and currency, with
// a review id of the server's form and a time within the calendar, is definite; everything else is
// unknown (kept and sent again), with the reason.
TEST(ReviewAnswer, OnlyAWellFormedAnswerForThisRequestIsDefinite) {
    // The submission that the answers are compared with. The amount is held in cents, 1250, and
    // appears in the answers as 12.5.
    KovNS::PendingCashOut p;
    p.submissionId = "s-1";
    p.currency = "coin";
    p.amount = engine::Cents(1250);
    struct Case {
        const char* name;
        // nullopt stands for an answer that could not be decrypted, which is reported differently
        // from a text that is not JSON.
        std::optional<std::string> text;
        Kind kind;
        std::string says;  // the reason or the server's message
    };
    // Exactly the permitted length; the row that adds one more letter has 65 characters and must
    // fail.
    const std::string id64(64, 'a');
    // Amounts are compared as money and not digit by digit: 12.500000001 still matches 12.50,
    // while 12.6 does not. A refusal whose msg is not text stays a refusal with an empty message.
    // The calendar ends at 253402300799, the last second of the year 9999 in UTC, so 253402300800
    // is one too many. 9300000000000000 seconds would be 9.3e18 milliseconds, above the int64
    // limit of about 9.22e18, so the range has to be checked before any such multiplication.
    const Case cases[] = {
        {"accepted", Accepted(R"("reviewId":"r-9",)" + kRest), Kind::Accepted, ""},
        {"accepted, the amount in other digits", Accepted(R"("reviewId":"r-9","timestamp":17,"submissionId":"s-1","currency":"coin","amount":12.500000001)"),
         Kind::Accepted, ""},
        {"refused", R"({"isSuccess":false,"msg":"price not reached"})", Kind::Refused, "price not reached"},
        {"refused without a message", R"({"isSuccess":false,"msg":3})", Kind::Refused, ""},
        {"undecryptable", std::nullopt, Kind::Unknown, "answer cannot be decrypted"},
        {"not JSON", "{", Kind::Unknown, "answer is not a JSON object"},
        {"isSuccess as text", R"({"isSuccess":"true"})", Kind::Unknown, "answer has no boolean isSuccess"},
        {"no data", R"({"isSuccess":true})", Kind::Unknown, "answer has no data"},
        {"empty review id", Accepted(R"("reviewId":"",)" + kRest), Kind::Unknown, "answer has no reviewId"},
        {"review id with a comma", Accepted(R"("reviewId":"r-9,r-10",)" + kRest), Kind::Unknown,
         "answer has a malformed reviewId (8 characters, letters, digits, '-' and '_' only, at most 64)"},
        {"review id with a blank", Accepted(R"("reviewId":"r 9",)" + kRest), Kind::Unknown,
         "answer has a malformed reviewId (3 characters, letters, digits, '-' and '_' only, at most 64)"},
        {"review id of 65 characters", Accepted(R"("reviewId":")" + id64 + R"(b",)" + kRest), Kind::Unknown,
         "answer has a malformed reviewId (65 characters, letters, digits, '-' and '_' only, at most 64)"},
        {"fractional timestamp", Accepted(R"("reviewId":"r","timestamp":1e300,"submissionId":"s-1","currency":"coin","amount":12.5)"),
         Kind::Unknown, "answer has no integer timestamp"},
        {"timestamp past the calendar", Accepted(R"("reviewId":"r","timestamp":253402300800,"submissionId":"s-1","currency":"coin","amount":12.5)"),
         Kind::Unknown, "answer has a timestamp out of range"},
        {"timestamp past int64 milliseconds", Accepted(R"("reviewId":"r","timestamp":9300000000000000,"submissionId":"s-1","currency":"coin","amount":12.5)"),
         Kind::Unknown, "answer has a timestamp out of range"},
        {"timestamp at the end of int64", Accepted(R"("reviewId":"r","timestamp":9223372036854775807,"submissionId":"s-1","currency":"coin","amount":12.5)"),
         Kind::Unknown, "answer has a timestamp out of range"},
        {"negative timestamp", Accepted(R"("reviewId":"r","timestamp":-1,"submissionId":"s-1","currency":"coin","amount":12.5)"),
         Kind::Unknown, "answer has a timestamp out of range"},
        {"no submission id", Accepted(R"("reviewId":"r","timestamp":1,"currency":"coin","amount":12.5)"), Kind::Unknown,
         "answer names no submission"},
        {"another submission", Accepted(R"("reviewId":"r","timestamp":1,"submissionId":"s-2","currency":"coin","amount":12.5)"),
         Kind::Unknown, "answer is for another submission"},
        {"no currency", Accepted(R"("reviewId":"r","timestamp":1,"submissionId":"s-1","amount":12.5)"), Kind::Unknown,
         "answer names no currency"},
        {"another currency", Accepted(R"("reviewId":"r","timestamp":1,"submissionId":"s-1","currency":"gem","amount":12.5)"),
         Kind::Unknown, "answer is for another currency"},
        {"no amount", Accepted(R"("reviewId":"r","timestamp":1,"submissionId":"s-1","currency":"coin")"), Kind::Unknown,
         "answer names no amount"},
        {"another amount", Accepted(R"("reviewId":"r","timestamp":1,"submissionId":"s-1","currency":"coin","amount":12.6)"),
         Kind::Unknown, "answer is for another amount"},
        {"amount as text", Accepted(R"("reviewId":"r","timestamp":1,"submissionId":"s-1","currency":"coin","amount":"12.5")"),
         Kind::Unknown, "answer is for another amount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReviewAnswer a = KovCallbackManager::ReadAnswer(p, c.text);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.text, c.says);
        // The id and time are compared only for acceptances. These values are fixed, so a new
        // accepted row must use r-9 and 17 as well.
        if (c.kind == Kind::Accepted) {
            EXPECT_EQ(a.reviewId, "r-9");
            EXPECT_EQ(a.timestamp, 17);
        }
    }
    // The longest review id and the last second of the calendar are still definite.
    const ReviewAnswer edge = KovCallbackManager::ReadAnswer(
        p, Accepted(R"("reviewId":")" + id64 +
                    R"(","timestamp":253402300799,"submissionId":"s-1","currency":"coin","amount":12.5)"));
    EXPECT_EQ(edge.kind, Kind::Accepted) << edge.text;
    // The time comes back in seconds, unchanged. It does not fit in 32 bits, so a narrower type
    // anywhere on the way would show here.
    EXPECT_EQ(edge.timestamp, 253402300799);
}

}  // namespace
