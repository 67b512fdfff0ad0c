#pragma once
// Plays one cell of the current picture the way the board does: the whole progress string with
// that cell changed goes to the store through DataManager::SaveProgress.
#include <string>

#include "game/data/DataManager.h"

inline bool PlayCell(DataManager& dm, int cell, char value = '1') {
    if (dm.curImageIndex < 0 || dm.curImageIndex >= static_cast<int>(dm.imagesProgress.size())) return false;
    std::string s = dm.imagesProgress[static_cast<size_t>(dm.curImageIndex)];
    if (cell < 0 || cell >= static_cast<int>(s.size())) return false;
    s[static_cast<size_t>(cell)] = value;
    return dm.SaveProgress(s);
}
