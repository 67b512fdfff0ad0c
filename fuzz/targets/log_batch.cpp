// The log-collection service's batch reader; both forms it offers must agree.
#include "FuzzSupport.h"
#include "LogCollection.h"

// Parses each body twice, into record strings and into rows, and aborts if the two overloads
// differ in verdict, count or record text.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body = fuzzsupport::Text(data, size);
    std::vector<std::string> records;
    std::vector<server::LogRow> rows;
    std::string e1, e2;
    const bool a = server::LogStore::ParseBatch(body, records, e1);
    const bool b = server::LogStore::ParseBatch(body, rows, e2);
    FUZZ_CHECK(a == b, body.substr(0, 200));
    FUZZ_CHECK(a || !e1.empty(), "a refusal must say why");
    if (a && b) {
        FUZZ_CHECK(records.size() == rows.size(), "one row per record");
        // The size check above aborts on a mismatch, so i is valid in both vectors.
        for (size_t i = 0; i < rows.size(); ++i) FUZZ_CHECK(rows[i].record == records[i], records[i]);
    }
    return 0;
}
