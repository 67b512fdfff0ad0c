#pragma once
// Runs the facade's register call, then registers the game's component types (board, help,
// screens, win panels) and installs the game's seams (GI.Data, the facade's hide-prize flag) and
// their shutdown resets. Idempotent.
void RegisterGameLayer();

// Parts of it, defined beside what they install.
void InstallDataManagerSeams();
void InstallScreenSeamsReset();
void InstallWinCashLayerReset();
