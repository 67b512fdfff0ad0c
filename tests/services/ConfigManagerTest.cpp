/*
 * Feeds small comma-separated texts to the table parser and compares the resulting rows, keyed by
 * title, with tables written out by hand. Warnings and refusals are read from a log capture that
 * lives just around the calls in question. The last test hands parsed rows on to a typed table, so
 * the path from text to rows to records is covered in one go.
 */
#include <gtest/gtest.h>

#include "support/TestEngine.h"
#include "services/ConfigManager.h"
#include "services/CsvParser.h"

using engine::LogLevel;

namespace {
ConfigTable Parse(const std::string& text) { return ConfigManager::Instance()->ParseConfig(text); }
}  // namespace

TEST(ConfigTableFormat, ParsesRowsByTitle) {
    struct Case {
        const char* what;
        std::string text;
        ConfigTable rows;
        // One warning is due for each value past the last title: under four titles, the row ending
        // in 5 gives one and the row ending in 10, 11 gives two, so 3 in all.
        int formatWarnings;
    } cases[] = {
        {"skips empty lines and rows without a first value",
         "ID,Name,Count,Note\n1,apple,3,red\n\n,x,y,z\n",
         {{{"ID", "1"}, {"Name", "apple"}, {"Count", "3"}, {"Note", "red"}}},
         0},
        {"drops values beyond the last title, one warning each",
         "a,b,c,d\n1,2,3,4,5\n6,7,8,9,10,11\n",
         {{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, {{"a", "6"}, {"b", "7"}, {"c", "8"}, {"d", "9"}}},
         3},
        {"a short row lacks the missing titles", "a,b,c\n1,2\n", {{{"a", "1"}, {"b", "2"}}}, 0},
        {"CR LF and CR line ends", "a,b\r\n1,2\r3,4\r\n", {{{"a", "1"}, {"b", "2"}}, {{"a", "3"}, {"b", "4"}}}, 0},
        {"quotes are plain text", "a,b\n\"x,y\",z\n", {{{"a", "\"x"}, {"b", "y\""}}}, 1},
        {"empty values after the first stay", "a,b,c\n1,,\n", {{{"a", "1"}, {"b", ""}, {"c", ""}}}, 0},
        {"a space is a value", "a,b\n ,2\n", {{{"a", " "}, {"b", "2"}}}, 0},
        {"title line only", "a,b\n", {}, 0},
        {"no final line break", "a\nz", {{{"a", "z"}}}, 0},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case keeps the warnings of one case out of the count of the
        // next.
        testsupport::LogCapture log;
        EXPECT_EQ(Parse(c.text), c.rows) << c.what;
        EXPECT_EQ(log.count("The table format error", LogLevel::Warning), c.formatWarnings) << c.what;
    }
}

TEST(ConfigTableFormat, RefusesTablesItCannotBuild) {
    {
        testsupport::LogCapture log;
        EXPECT_TRUE(Parse("").empty());
        EXPECT_TRUE(log.contains("The table format error"));
    }
    {
        testsupport::LogCapture log;
        // Two columns with one title would compete for the same key in a row, so the whole table
        // is refused, not just the second column.
        EXPECT_TRUE(Parse("id,name,id\n1,2,3\n").empty());
        EXPECT_TRUE(log.contains("duplicate title \"id\""));
    }
}

namespace {
struct Fruit {
    int id;
    std::string name;
};
struct FruitTable : Vorelle::ICsvParser<Fruit> {
    std::map<int, Fruit> byId;
    Fruit Parse(const Vorelle::ICsvLineContext& row) override {
        // Appending a title the table does not have checks that Get adds no text for it: the name
        // must still be exactly "plum".
        return {std::stoi(row.Get("ID")), row.Get("Name") + row.Get("Missing")};
    }
    void OnLoaded(std::vector<Fruit> records) override {
        for (auto& f : records) byId[f.id] = f;
    }
};
}  // namespace

TEST(ConfigTableFormat, DrivesATypedTable) {
    FruitTable table;
    Vorelle::LoadCsvTable(Parse("ID,Name\n7,plum\n,skipped\n9,fig\n"), table);
    // Three data lines give two records. The parser has already dropped the line with the empty
    // ID, on which std::stoi would throw.
    ASSERT_EQ(table.byId.size(), 2u);
    EXPECT_EQ(table.byId[7].name, "plum");
    EXPECT_EQ(table.byId[9].name, "fig");
}
