// The stored address list (records of strings) read back from its text.
#include "FuzzSupport.h"
#include "services/GameUtility.h"

// Reads each input as a list, then checks that a refusal changes nothing and that an accepted list
// survives writing and rereading.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Starting with one record lets the comparison notice a refusal that emptied or partly
    // overwrote the list.
    const GameUtility::StringMapList before = {{{"title", "kept"}}};
    GameUtility::StringMapList list = before;
    if (!GameUtility::DeserializeObject(fuzzsupport::Text(data, size), list)) {
        FUZZ_CHECK(list == before, "a refused text leaves the list as it was");
        return 0;
    }
    GameUtility::StringMapList again;
    FUZZ_CHECK(GameUtility::DeserializeObject(GameUtility::SerializeObject(list), again), "own form reads");
    FUZZ_CHECK(again == list, "round trip");
    return 0;
}
