#include "platform/core/GlobalSlot.h"

#include <algorithm>
#include <mutex>

namespace engine {

namespace {
struct Listed {
    std::mutex mutex;
    std::vector<GlobalSlotBase*> slots;
};
// Built on first use, so a slot built during another library's start-up still finds it.
Listed& TheList() {
    static Listed* list = new Listed;  // never destroyed: slots may outlive any static here
    return *list;
}
}  // namespace

GlobalSlotBase::GlobalSlotBase(std::string name) : name_(std::move(name)) {
    std::lock_guard lock(TheList().mutex);
    TheList().slots.push_back(this);
}

GlobalSlotBase::~GlobalSlotBase() {
    std::lock_guard lock(TheList().mutex);
    std::erase(TheList().slots, this);
}

std::vector<GlobalSlotBase*> GlobalSlotBase::All() {
    std::lock_guard lock(TheList().mutex);
    return TheList().slots;
}

void GlobalSlotBase::ClearAll() {
    for (GlobalSlotBase* s : All()) s->Clear();
}

}  // namespace engine
