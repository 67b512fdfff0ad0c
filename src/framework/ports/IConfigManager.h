#pragma once
// Configuration text from the shipped-files folder, an asset bundle or the resource folder, and
// the comma-separated table format.
//
// Table format: line 1 holds distinct titles separated by ","; each later line is a row whose
// values are matched to titles by position. Quotes have no meaning: a comma always separates.
// Empty lines and rows whose first value is empty are skipped; a row may be shorter than the
// title line; a value beyond the last title is dropped with the warning "The table format error".
// Lines end with LF, CR LF or CR.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Coroutine.h"

using ConfigRow = std::map<std::string, std::string>;
using ConfigTable = std::vector<ConfigRow>;

class IConfigManager {
public:
    virtual ~IConfigManager() = default;
    // A task reading <streaming assets>/<path>; calls `callback` with the text (empty when the
    // file is missing or empty, after the warning "file not exit or empty:" + location).
    virtual engine::Routine ReadConfig(std::string path, std::function<void(const std::string&)> callback) = 0;
    // Text entry `path` of the bundle `abPath`; empty with a warning when missing or empty.
    virtual std::string ReadConfigByAB(const std::string& abPath, const std::string& path) = 0;
    // Text asset at a resource path; empty when missing ("not found json file") or empty.
    virtual std::string ReadJsonFile(const std::string& path) = 0;
    virtual ConfigTable ParseConfig(const std::string& content) = 0;
};
