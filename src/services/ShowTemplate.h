#pragma once
// Developer view of one template: `puzzle --show-template PATH [--param TEXT]`.
#include <optional>
#include <string>

class UIMonoBehaviour;

// Shows the template at resource path `path` ("Prefabs/WinPanel") alone: makes a minimal current
// scene with a task host and an empty "Canvas", then creates the template there as a panel
// without mask. Its Init gets `param` as a std::string when given, else an empty parameter.
// Call it once the display is up and before the frame loop runs; the panel then lives as in the
// game (tweens, tasks and a toast's 2-second close run). Returns the panel, or null after an
// error line when the template is missing or no scene could be made.
UIMonoBehaviour* ShowTemplateStandalone(const std::string& path, const std::optional<std::string>& param);
