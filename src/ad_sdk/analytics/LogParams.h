#pragma once
// Parameters of an analytics event: keys with texts, in the order given. A value may be none;
// such entries are left out of the record.
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace LumenSDKNS {

class LogParams {
public:
    using Entry = std::pair<std::string, std::optional<std::string>>;

    LogParams() = default;
    LogParams(std::initializer_list<Entry> entries) : entries_(entries) {}
    LogParams(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    LogParams(const std::vector<std::pair<std::string, std::string>>& entries) {
        entries_.reserve(entries.size());
        for (auto& [k, v] : entries) entries_.emplace_back(k, v);
    }
    LogParams(const std::map<std::string, std::string>& entries) {
        for (auto& [k, v] : entries) entries_.emplace_back(k, v);
    }

    void Add(std::string key, std::optional<std::string> value) { entries_.emplace_back(std::move(key), std::move(value)); }
    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace LumenSDKNS
