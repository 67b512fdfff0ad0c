/*
 * Fetches configuration text from three places and turns comma tables into rows. ReadConfig hands
 * its text to a callback from a coroutine, while ReadConfigByAB and ReadJsonFile return theirs; in
 * all three a failure arrives as an empty string plus a log line. ParseConfig does not care where
 * the text came from: it takes the first line as titles and keys each later value by the title of
 * its column. The manager keeps no data between calls, so they need no order.
 */
#include "services/ConfigManager.h"
#include "services/ServicesLayer.h"

#include <set>

#include "framework/boot/FrameworkSeams.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "services/AssetsManager.h"

namespace {

// Lines ending in LF, CR LF or CR; a final line break does not add a line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        // Skips the LF of a CR LF pair, so "a\r\nb" gives "a" and "b" without an empty line
        // between them.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Cuts at every comma, quoted or not, and keeps empty parts: "a,,b" gives three. Even an empty
// line gives one part, so ParseConfig may read values[0] without a size check.
std::vector<std::string> SplitComma(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t c = line.find(',', start);
        if (c == std::string::npos) {
            out.push_back(line.substr(start));
            return out;
        }
        out.push_back(line.substr(start, c - start));
        start = c + 1;
    }
}


}  // namespace

void InstallConfigManagerSeam() {
    FrameworkSeams::RegisterConfigManager([] { return ConfigManager::Instance(); });
}

IConfigManager* ConfigManager::Instance() {
    static ConfigManager instance;
    return &instance;
}

// The parameters are taken by value so that the coroutine owns them; references could dangle if it
// resumes after the caller's arguments are gone.
engine::Routine ConfigManager::ReadConfig(std::string path, std::function<void(const std::string&)> callback) {
    // Shipped files are a plain folder on this platform: the read completes in the task's first step.
    const std::string location = AssetsManager::Instance()->GetStreamingAssetsFile(path);
    std::string text;
    if (!engine::ReadFile(location, text)) text.clear();
    if (text.empty()) engine::Log::Warning("file not exit or empty:" + location);
    // The callback runs after a failed read too, with empty text. Its argument lives in this
    // coroutine, so a callback that needs the text later must copy it.
    if (callback) callback(text);
    co_return;
}

std::string ConfigManager::ReadConfigByAB(const std::string& abPath, const std::string& path) {
    auto text = AssetsManager::Instance()->GetTextAsset(abPath, path);
    if (!text || text->empty()) {
        engine::Log::Warning("file not exit or empty:" + path);
        return {};
    }
    return *text;
}

std::string ConfigManager::ReadJsonFile(const std::string& path) {
    auto text = AssetsManager::LoadResourceText(path);
    if (!text) {
        engine::Log::Error("not found json file");
        return {};
    }
    if (text->empty()) engine::Log::Warning("file not exit or empty");
    return *text;
}

// "id,name\n1,Ann\n,note\n2" gives two rows, {id:1, name:Ann} and {id:2}: the third line has an
// empty first value and is skipped, and the last is short, so it has no "name" key at all.
ConfigTable ConfigManager::ParseConfig(const std::string& content) {
    ConfigTable rows;
    const std::vector<std::string> lines = SplitLines(content);
    if (lines.empty()) {
        engine::Log::Warning("The table format error: no title line");
        return rows;
    }
    const std::vector<std::string> titles = SplitComma(lines[0]);
    std::set<std::string> seen;
    for (const auto& t : titles) {
        // Empty titles count as well: "id,," holds two of them and is refused, while "id," holds
        // one and passes.
        if (!seen.insert(t).second) {
            // Two values under one key cannot make a row: refuse the table as a whole.
            engine::Log::Error("The table format error: duplicate title \"" + t + "\"");
            return rows;
        }
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const std::vector<std::string> values = SplitComma(lines[i]);
        if (values[0].empty()) continue;  // comment and spacer rows
        ConfigRow row;
        for (size_t k = 0; k < values.size(); ++k) {
            // Values beyond the last title have no key; each is dropped with a warning and the
            // rest of the row is kept.
            if (k < titles.size())
                row.emplace(titles[k], values[k]);
            else
                engine::Log::Warning("The table format error");
        }
        rows.push_back(std::move(row));
    }
    return rows;
}
