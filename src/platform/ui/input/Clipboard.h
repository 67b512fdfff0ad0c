#pragma once
// The system clipboard. Headless there is none: the text is kept in the process and logged, so a
// run without a window still shows what a player would have copied.
#include <string>

namespace engine {

class Clipboard {
public:
    // False (with a log line) when the window's clipboard refused the text.
    static bool SetText(const std::string& text);
    // What the clipboard holds now (headless: the last text set in this process).
    static std::string GetText();
};

}  // namespace engine
