#pragma once
// Registers the game's component types (board, help, screens, win panels) and installs the
// game's seams (GI.Data, the facade's hide-prize flag). Idempotent; call after the facade's call.
void RegisterGameLayer();

// Part of it, defined beside the data it installs.
void InstallDataManagerSeams();
