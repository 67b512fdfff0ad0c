// A slot's run value ends with the engine run, its registered fallback stays, and every slot is on
// the list the shutdown clears, from its construction to its destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/core/GlobalSlot.h"
#include "support/TestEngine.h"

namespace {

using Source = std::function<int()>;

int Read(const engine::GlobalSlot<Source>& slot) {
    const Source* s = slot.get();
    return s ? (*s)() : -1;
}

bool Listed(const engine::GlobalSlotBase* slot) {
    const auto all = engine::GlobalSlotBase::All();
    return std::find(all.begin(), all.end(), slot) != all.end();
}

TEST(GlobalSlot, TheRunsValueEndsWithTheRunAndTheFallbackStays) {
    engine::GlobalSlot<Source> slot("test: numbers");
    EXPECT_EQ(Read(slot), -1) << "nothing registered, nothing installed";
    slot.SetFallback([] { return 1; });
    {
        testsupport::TestEngine eng;
        slot.Install([] { return 2; });
        EXPECT_TRUE(slot.Installed());
        EXPECT_EQ(Read(slot), 2);
        slot.Install({});
        EXPECT_FALSE(slot.Installed()) << "an empty value puts back the fallback";
        EXPECT_EQ(Read(slot), 1);
        slot.Install([] { return 3; });
    }
    EXPECT_FALSE(slot.Installed());
    EXPECT_EQ(Read(slot), 1) << "the shutdown keeps what a register call registered";
    slot.SetFallback({});
    EXPECT_EQ(Read(slot), -1);
}

TEST(GlobalSlot, ASlotIsListedWhileItLivesAndItsPlaceholderIsHarmless) {
    const engine::GlobalSlotBase* gone = nullptr;
    {
        auto slot = std::make_unique<engine::GlobalSlot<Source>>("test: short-lived");
        gone = slot.get();
        EXPECT_TRUE(Listed(gone));
        slot->InstallPlaceholder();
        EXPECT_TRUE(slot->Installed());
        EXPECT_EQ(Read(*slot), 0) << "a function slot's placeholder answers a value-initialised result";
        engine::GlobalSlotBase::ClearAll();
        EXPECT_FALSE(slot->Installed());
    }
    EXPECT_FALSE(Listed(gone)) << "a destroyed slot is off the list the shutdown walks";

    int object = 7;
    engine::GlobalSlot<int*> pointer("test: pointer", &object);
    pointer.Install(nullptr);
    EXPECT_FALSE(pointer.Installed()) << "a null pointer is nothing installed";
    {
        testsupport::TestEngine eng;
        pointer.InstallPlaceholder();
        ASSERT_NE(pointer.get(), nullptr);
        EXPECT_EQ(**pointer.get(), 7);
    }
    EXPECT_FALSE(pointer.Installed());
}

}  // namespace
