// The typed store and its key registry.
#include <gtest/gtest.h>

#include "platform/core/Settings.h"
#include "redeem_sdk/KovStore.h"
#include "support/TestEngine.h"

using KovNS::KovStore;

namespace {
// Reads the raw registry text through the engine settings instead of KovStore, so a fault in the
// store's own reading cannot hide one in what it wrote.
std::string Registry() { return engine::Settings::GetString("KOV_all_keys", ""); }
}  // namespace

TEST(KovStore, RegistersEachKeyOnceByWholeEntryWhateverTheWriteOrder) {
    testsupport::TestEngine eng;
    // The random total first: its entry contains the cash total's entry as a substring.
    KovStore::SetFloat("rand_cash_amount_coin", 0.25f);
    KovStore::SetFloat("cash_amount_coin", 0.25f);
    // Five adds of 1 on top of 0.25 give 5.25 for both totals, and open_times goes from nothing to
    // 5. None of these repeated writes may add a second registry entry.
    for (int i = 0; i < 5; ++i) {
        KovStore::AddInt("open_times", 1);
        KovStore::AddFloat("cash_amount_coin", 1);
        KovStore::AddFloat("rand_cash_amount_coin", 1);
    }
    KovStore::SetString("last_date", "2024-01-01");
    // Entries stand in the order of first write, each as key#type and closed by a comma. Here 1
    // marks an int, 2 a string and 3 a float.
    EXPECT_EQ(Registry(), "KOV_rand_cash_amount_coin#3,KOV_cash_amount_coin#3,KOV_open_times#1,KOV_last_date#2,");
    auto all = KovStore::GetAll();
    ASSERT_EQ(all.size(), 4u);
    // A name that ends in another whole key (only possible with the prefix inside it) still
    // leaves that key its own entry: entries are compared whole, not searched as text.
    KovStore::SetInt("x_KOV_level", 5);
    // The entry stored just before is KOV_x_KOV_level#1, which ends in KOV_level#1. A plain text
    // search would take this key for registered and leave it out.
    KovStore::SetInt("level", 6);
    // `all` was read before these two writes, so it still holds four pairs. Only a fresh GetAll
    // shows the new last entry.
    EXPECT_EQ(KovStore::GetAll().back(), (std::pair<std::string, std::string>{"KOV_level", "6"}));
    EXPECT_EQ(all[0], (std::pair<std::string, std::string>{"KOV_rand_cash_amount_coin", "5.25"}));
    EXPECT_EQ(all[1], (std::pair<std::string, std::string>{"KOV_cash_amount_coin", "5.25"}));
    EXPECT_EQ(all[2], (std::pair<std::string, std::string>{"KOV_open_times", "5"}));
    EXPECT_EQ(all[3], (std::pair<std::string, std::string>{"KOV_last_date", "2024-01-01"}));
}

TEST(KovStore, GetAllWritesFloatsInTheirShortestText) {
    testsupport::TestEngine eng;
    const std::pair<float, const char*> cases[] = {
        {0.1f, "0.1"}, {12.5f, "12.5"}, {2.0f, "2"}, {1e-5f, "1e-05"}, {1.0f / 3.0f, "0.33333334"}, {-0.75f, "-0.75"},
    };
    int i = 0;
    // The names f0, f1 and so on are registered in write order, which lets the last loop pair
    // all[k] with cases[k].
    for (auto& [v, text] : cases) KovStore::SetFloat("f" + std::to_string(i++), v);
    auto all = KovStore::GetAll();
    ASSERT_EQ(all.size(), std::size(cases));
    for (size_t k = 0; k < all.size(); ++k) EXPECT_EQ(all[k].second, cases[k].second);
}

TEST(KovStore, AddStartsFromZeroAndReadsGiveDefaults) {
    testsupport::TestEngine eng;
    KovStore::AddFloat("never_written", 0.5f);
    // 0.5 has an exact binary form, so comparing floats for equality is sound here.
    EXPECT_EQ(KovStore::GetFloat("never_written"), 0.5f);
    EXPECT_EQ(engine::Settings::GetFloat("KOV_never_written"), 0.5f) << "names are prefixed";
    EXPECT_EQ(KovStore::GetInt("absent", 7), 7);
    EXPECT_EQ(KovStore::GetString("absent", "x"), "x");
}

TEST(KovStore, GetAllSkipsRegistryEntriesItCannotRead) {
    testsupport::TestEngine eng;
    engine::Settings::SetInt("KOV_a", 3);
    engine::Settings::SetFloat("KOV_d", 0.1f);
    engine::Settings::SetString("KOV_s", "txt");
    // Four entries are well formed: a, d, s and missing. The other six have no separator, no key,
    // no type, an unusable type, or are blank.
    engine::Settings::SetString("KOV_all_keys", "KOV_a#1,broken,KOV_b#x,KOV_c#9,#3,,KOV_d#3,KOV_e#,KOV_s#2,KOV_missing#1,");
    auto all = KovStore::GetAll();
    // KOV_missing is registered as an int but has no value behind it, so it is listed with the int
    // default 0 instead of being skipped.
    std::vector<std::pair<std::string, std::string>> want = {
        {"KOV_a", "3"}, {"KOV_d", "0.1"}, {"KOV_s", "txt"}, {"KOV_missing", "0"}};
    EXPECT_EQ(all, want);
    // Six entries give no pair but four warnings are expected, so not every skipped entry logs
    // this text.
    EXPECT_EQ(eng.log().count("cannot be read", engine::LogLevel::Warning), 4) << eng.log().dump();
    // The registry itself is left as it was.
    EXPECT_EQ(Registry(), "KOV_a#1,broken,KOV_b#x,KOV_c#9,#3,,KOV_d#3,KOV_e#,KOV_s#2,KOV_missing#1,");
}
