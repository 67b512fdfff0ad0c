#pragma once
// Runs the services' register call, then registers the game's component types (board, help,
// screens, win panels) and has the framework build the game's data at boot. Idempotent. The
// facade registers the game's cash port.
void RegisterGameLayer();

// Part of it, defined beside the data it installs (and whose reset it installs).
void InstallDataManagerSeams();
