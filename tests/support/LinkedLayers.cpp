// Compiled into each test executable with the layers it links (cmake/Layers.cmake), so the
// harness registers exactly those, in the game's order.
#include "app/RegisterLayers.h"
#include "support/TestEngine.h"

namespace testsupport {

void RegisterLinkedLayers() { RegisterLayers(); }

}  // namespace testsupport
