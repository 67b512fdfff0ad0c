# Unity builds merge a target's sources in batches (much faster clean builds, which CI does).
# Files whose file-local names clash with a neighbour's are compiled on their own; add a file
# here (path from the project root) when a unity batch reports a redefinition.
set(PUZZLE_NO_UNITY_SOURCES
  src/platform/core/Log.cpp
  src/platform/core/Scene.cpp
  src/platform/core/Settings.cpp
  src/platform/vendor/HouseAds.cpp
  src/platform/vendor/DeviceBridge.cpp
  src/platform/vendor/VendorStore.cpp
  src/services/Visrator.cpp
  src/services/ConfigManager.cpp
  src/services/AudioManager.cpp
  src/services/SpriteManager.cpp
  server/ReviewStore.cpp
  server/LogCollectionDefault.cpp
  tests/tools/PicturesTest.cpp
  tests/redeem_sdk/WireFormatTest.cpp  # g++ 12 reports a false -Warray-bounds in a batch
  tests/server/log_collection_test.cpp
)

# Source properties are per directory: call this in every folder that adds targets.
macro(puzzle_no_unity)
  foreach(_f IN LISTS PUZZLE_NO_UNITY_SOURCES)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${_f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endmacro()
