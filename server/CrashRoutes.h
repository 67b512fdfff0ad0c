#pragma once
// POST /crash: crash and hang reports from games (CrashRoutes.cpp).
#include <string>
#include <vector>

#include "HttpMessage.h"
#include "ServerContext.h"

namespace server {

// Takes a report (text/plain, "puzzle crash report" first, at most kMaxCrashReportBytes) and keeps
// it under <folder of a SQLite --db>/crash-reports (./crash-reports beside another store), in the
// folder of its group: reports whose kind and first three frames of the program's own code
// (module and function, or module+offset where it carries no symbol) are the same. group.txt in
// it names them and counts the reports; past kMaxReportsPerGroup only the count grows.
// Answers {"group": ID, "count": N, "stored": true|false}.
Handler CrashReportHandler(ServerContext& ctx);

constexpr size_t kMaxCrashReportBytes = 256 * 1024;
constexpr int kMaxReportsPerGroup = 50;

// The group of a report: its signature lines (the kind, then up to three frames) and their id.
struct CrashGroup {
    std::vector<std::string> signature;
    std::string id;
};
CrashGroup GroupOfCrashReport(const std::string& report);

}  // namespace server
