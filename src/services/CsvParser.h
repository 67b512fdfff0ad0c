#pragma once
// Typed tables over ConfigManager's rows: a table class parses one record per row and receives
// the whole list at the end (to index it, for example).
#include <map>
#include <string>
#include <vector>

namespace Vorelle {

class ICsvLineContext {
public:
    virtual ~ICsvLineContext() = default;
    // Value of the current row under `title`; empty when the row has none.
    virtual std::string Get(const std::string& title) const = 0;
};

template <class T>
class ICsvParser {
public:
    virtual ~ICsvParser() = default;
    virtual T Parse(const ICsvLineContext& context) = 0;
    virtual void OnLoaded(std::vector<T> records) = 0;
};

// Drives a parser over parsed rows: one Parse per row, then OnLoaded.
template <class T>
void LoadCsvTable(const std::vector<std::map<std::string, std::string>>& rows, ICsvParser<T>& parser) {
    struct Row : ICsvLineContext {
        const std::map<std::string, std::string>* row = nullptr;
        std::string Get(const std::string& title) const override {
            auto it = row->find(title);
            return it == row->end() ? std::string() : it->second;
        }
    } ctx;
    std::vector<T> records;
    records.reserve(rows.size());
    for (const auto& r : rows) {
        ctx.row = &r;
        records.push_back(parser.Parse(ctx));
    }
    parser.OnLoaded(std::move(records));
}

}  // namespace Vorelle
