// The configuration table reader and the text splitters the tables' cells go through.
#include <stdexcept>

#include "FuzzSupport.h"
#include "services/ConfigManager.h"
#include "services/GameUtility.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzzsupport::Text(data, size);
    ConfigManager manager;
    for (const ConfigRow& row : manager.ParseConfig(text)) {
        FUZZ_CHECK(!row.empty(), "a kept row has its first value");
        for (const auto& [title, value] : row) {
            (void)GameUtility::SplitOfCsv(value);
            (void)GameUtility::Split_Trim(value, '|');
        }
    }
    // Each line on its own, as the splitters are also called.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        (void)GameUtility::SplitOfCsv(line);
        if (const auto parts = GameUtility::Split_Trim(line, ','))
            for (const std::string& p : *parts) FUZZ_CHECK(!p.empty(), line);
        (void)GameUtility::SplitSubStringsAround('[', ']', line);
        (void)GameUtility::ConvertPercent(line);
        try {
            const std::vector<int> v = GameUtility::ParseVector(line);
            // What reads back must write back to a form that reads the same.
            FUZZ_CHECK(GameUtility::ParseVector(GameUtility::BuildVector(v)) == v || v.empty(), line);
        } catch (const std::invalid_argument&) {
        }
        start = end + 1;
    }
    return 0;
}
