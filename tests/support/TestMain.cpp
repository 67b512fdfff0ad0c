// Default main of every test executable (a test folder may bring its own).
#include <gtest/gtest.h>

#include "support/TestEngine.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::RegisterLinkedLayers();
    return RUN_ALL_TESTS();
}
