// The developer memory report: its lines, GB2312 bytes and CR LF line ends.
#include <gtest/gtest.h>

#include <string>

#include "FrameworkFixture.h"
#include "framework/scenes/EventLoop.h"
#include "framework/util/Gb2312.h"
#include "framework/log/MemoryDetector.h"
#include "framework/tasks/Timer.h"
#include "platform/core/Application.h"

namespace reporttest {

// Checks the text encoder case by case, then compares a whole report with the expected bytes, and
// finally covers the path that cannot be written and the default path. The event and listener
// types exist to be printed: their namespace, type and method names appear in the expected text,
// so renaming any of them means changing that text too.
struct ReportEvent : Vorelle::BaseEvent {};
struct ReportListener {
    void OnReport(ReportEvent&) {}
};

TEST(Gb2312, EncodesTheReportCharactersAndReplacesTheRest) {
    struct Case {
        const char* utf8;
        std::string gb;
    };
    // An unusable sequence gives one question mark however many bytes it has: four bytes of an
    // emoji become a single one. The plain character after it is kept.
    const Case cases[] = {
        {"Type:Timer Count:2", "Type:Timer Count:2"},
        {"统计信息：", "\xCD\xB3\xBC\xC6\xD0\xC5\xCF\xA2\xA3\xBA"},
        {"中a", "?a"},                      // outside the table
        {"\xF0\x9F\x98\x80!", "?!"},        // four-byte sequence
        {"\xE7\xBB", "?"},                  // truncated
        {"\xC0\xAF", "?"},                  // overlong '/'
        {"\x80x", "?x"},                    // stray continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(Vorelle::Utf8ToGb2312(c.utf8), c.gb) << c.utf8;
}

class MemoryReport : public ::testing::Test {
protected:
    testsupport::TestEngine eng;
};

TEST_F(MemoryReport, PendingStartedAndEventPartsInGb2312WithCrLf) {
    Vorelle::BaseScene* scene = fwtest::AttachBare();
    ASSERT_NE(scene, nullptr);
    auto started = Vorelle::Create<fwtest::Probe>();
    // Moves the probe from the pending list to the started one. The timers are created after this
    // update, so they are still pending when the report is written.
    scene->Update();
    auto t1 = GI::StartTimer(engine::Owner::Process(), nullptr, 1.0f);
    auto t2 = GI::StartTimer(engine::Owner::Process(), nullptr, 2.0f);
    ReportListener listener;
    scene->AddEvent<ReportEvent>(VORELLE_EVENT_HANDLER(&listener, &ReportListener::OnReport));

    const std::string path = eng.dataDir() + "/MemoryReport.txt";
    ASSERT_TRUE(scene->MemoryReport(path));
    std::string bytes;
    ASSERT_TRUE(engine::ReadFile(path, bytes));
    const std::string stats = "\xCD\xB3\xBC\xC6\xD0\xC5\xCF\xA2\xA3\xBA";  // 统计信息：
    const std::string want =
        "PreContainer:\r\n"
        "[0]:Type:Timer\r\n"
        "[1]:Type:Timer\r\n"
        "\r\n"
        "UpdateContainer:\r\n"
        "[0]:Type:Probe\r\n"
        "\r\n"
        "PreContainer" + stats + "\r\n"
        "Type:Timer Count:2\r\n"
        "\r\n"
        "UpdateContainer" + stats + "\r\n"
        "Type:Probe Count:1\r\n"
        "\r\n"
        "EventLoop\xA3\xBA\r\n"
        "EventType : reporttest.ReportEvent\r\n"
        "[0] Type:reporttest.ReportListener Method:OnReport\r\n"
        "\r\n"
        "EventLoop" + stats + "\r\n"
        "EventType:reporttest.ReportEvent Count:1\r\n"
        "\r\n";
    // Compared as a whole, so order, numbering, blank lines and line ends all count.
    EXPECT_EQ(bytes, want);

    // A second report replaces the file.
    t1->Stop();
    scene->Update();
    ASSERT_TRUE(scene->MemoryReport(path));
    ASSERT_TRUE(engine::ReadFile(path, bytes));
    // Searching backwards from position 0 matches only at the very start, so this says that the
    // two headings must not follow each other without a blank line.
    EXPECT_EQ(bytes.rfind("PreContainer:\r\nUpdateContainer:", 0), std::string::npos);
    // The update has started the second timer, which now stands behind the probe, while the
    // stopped one is no longer listed there.
    EXPECT_NE(bytes.find("\r\n\r\nUpdateContainer:\r\n[0]:Type:Probe\r\n[1]:Type:Timer\r\n"), std::string::npos)
        << bytes;
}

// Uses the data folder itself as the file path, so the write fails without depending on file
// permissions.
TEST_F(MemoryReport, UnwritablePathIsLoggedAndReported) {
    Vorelle::BaseScene* scene = fwtest::AttachBare();
    EXPECT_FALSE(scene->MemoryReport(eng.dataDir()));  // a folder is in the way
    EXPECT_TRUE(eng.log().contains("MemoryReport: cannot write"));
}

TEST_F(MemoryReport, DefaultPathIsTheDataFolderJoinedWithASlash) {
    EXPECT_EQ(Vorelle::MemoryDetector::DefaultReportPath(),
              engine::Application::persistentDataPath() + "/MemoryReport.txt");
}

}  // namespace reporttest
