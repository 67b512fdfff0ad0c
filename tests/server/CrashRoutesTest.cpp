/*
 * Checks how crash reports are sorted into groups and what the route that receives them stores.
 * The first test passes synthetic reports straight to the grouping function and compares ids and
 * signatures. The second posts such a report through the handler, with the database path in a
 * temporary folder, and reads the files left beside it. That second test is one sequence: its
 * later counts build on the reports already sent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "CrashRoutes.h"
#include "ServerContext.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;

namespace {

// `kind` may carry a line break, which is how the callers add a "signal:" line under the kind. The
// frames end where the "log (" line begins.
std::string Report(const std::string& kind, const std::vector<std::string>& frames) {
    std::string r = "puzzle crash report\nkind: " + kind + "\nversion: 1.0.0\nframes:\n";
    for (const auto& f : frames) r += f + "\n";
    return r + "log (last 200 lines, secrets masked):\n[Info] x\nend\n";
}

// Shares its module with kStep, which does belong in a signature, so dropping this frame cannot
// rest on the module name alone.
const std::string kHandler = "/opt/puzzle/lib/libpuzzle_platform_core.so(_ZN6engine12CrashHandler11WriteReportEv+0x21) [0x7f01]";
const std::string kLibc = "/lib/x86_64-linux-gnu/libc.so.6(+0x3c050) [0x7f02]";
const std::string kBoard = "/opt/puzzle/lib/libpuzzle_game.so(_ZN5Board4DropEi+0x4c) [0x7f03]";
// Same symbol and offset as kBoard under another folder and address; neither difference may change
// the group.
const std::string kBoardElsewhere = "/usr/lib/puzzle/libpuzzle_game.so(_ZN5Board4DropEi+0x4c) [0x7a93]";
const std::string kDrag = "/opt/puzzle/lib/libpuzzle_game.so(_ZN4Drag3EndEv+0x10) [0x7f04]";
const std::string kStep = "/opt/puzzle/lib/libpuzzle_platform_core.so(_ZN6engine6Engine4StepEd+0x20c) [0x7f05]";
const std::string kMain = "build/bin/puzzle(+0x19274) [0x55dc]";

TEST(CrashGroups, ReportsGroupByKindAndTheProgramsTopFramesWhereverItIsLoaded) {
    // The handler and libc frames are skipped, leaving Drop, End and Step as the top three. kMain
    // would be a fourth and is cut off, which is why `b` matches without it.
    const auto a = server::GroupOfCrashReport(Report("signal\nsignal: SIGSEGV (11)", {kHandler, kLibc, kBoard, kDrag, kStep, kMain}));
    const auto b = server::GroupOfCrashReport(Report("signal\nsignal: SIGSEGV (11)", {kLibc, kBoardElsewhere, kDrag, kStep}));
    const auto abort = server::GroupOfCrashReport(Report("signal\nsignal: SIGABRT (6)", {kLibc, kBoard, kDrag, kStep}));
    // Without Drop the three places go to End, Step and kMain, so the frame cut from `a` shows up
    // here.
    const auto other = server::GroupOfCrashReport(Report("signal\nsignal: SIGSEGV (11)", {kDrag, kStep, kMain}));
    EXPECT_EQ(a.id, b.id);
    EXPECT_NE(a.id, abort.id);
    EXPECT_NE(a.id, other.id);
    ASSERT_EQ(a.signature.size(), 4u);
    EXPECT_EQ(a.signature[0], "kind: signal, signal: SIGSEGV (11)");
    EXPECT_EQ(a.signature[1], "libpuzzle_game.so!Board::Drop(int)");
    EXPECT_EQ(a.signature[2], "libpuzzle_game.so!Drag::End()");
    EXPECT_EQ(a.signature[3], "libpuzzle_platform_core.so!engine::Engine::Step(double)");
    EXPECT_EQ(other.signature[3], "puzzle+0x19274") << "no symbol: the module and offset";
}

TEST(CrashRoute, KeepsReportsInTheirGroupsFolderAndRefusesWhatIsNoReport) {
    testsupport::TempDir dir;
    server::ServerContext ctx;
    ctx.dbPath = dir / "server.sqlite3";
    ctx.log = [](const std::string&) {};
    const server::Handler post = server::CrashReportHandler(ctx);
    auto send = [&](const std::string& body) {
        server::Request req;
        req.method = "POST";
        req.path = "/crash";
        req.body = body;
        server::Response res;
        post(req, res);
        return res;
    };
    const std::string report = Report("signal\nsignal: SIGSEGV (11)", {kLibc, kBoard, kDrag});
    server::Response first = send(report);
    ASSERT_EQ(first.status, 200) << first.body;
    const auto answer = nlohmann::json::parse(first.body);
    const std::string group = answer["group"];
    EXPECT_EQ(answer["count"], 1);
    EXPECT_EQ(send(report).status, 200);
    const fs::path folder = dir / ("crash-reports/" + group);
    int files = 0;
    // group.txt is the group's summary, so it is left out of the number of stored reports.
    for (auto& e : fs::directory_iterator(folder)) files += e.path().filename() != "group.txt";
    EXPECT_EQ(files, 2);
    std::ifstream in(folder / "group.txt");
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "count 2\nkind: signal, signal: SIGSEGV (11)\nlibpuzzle_game.so!Board::Drop(int)\n"
                       "libpuzzle_game.so!Drag::End()\n");

    EXPECT_EQ(send("GET / HTTP/1.1\r\n\r\n").status, 400);
    // The padding alone is as long as the limit, so the report in front pushes the body over it.
    EXPECT_EQ(send(report + std::string(server::kMaxCrashReportBytes, 'x')).status, 413);
    // Past the cap a group only counts.
    for (int i = 2; i < server::kMaxReportsPerGroup + 3; ++i) send(report);
    // The loop brings the accepted reports to three above the cap, while the folder must hold just
    // the cap. The counter still has the earlier 2 and starts again.
    files = 0;
    for (auto& e : fs::directory_iterator(folder)) files += e.path().filename() != "group.txt";
    EXPECT_EQ(files, server::kMaxReportsPerGroup);
    EXPECT_EQ(nlohmann::json::parse(send(report).body)["stored"], false);
}

}  // namespace
