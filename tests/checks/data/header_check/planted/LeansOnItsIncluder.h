#pragma once

// Uses std::string but never includes <string>.
struct Label {
    std::string text;
};
