/*
 * Wraps one string and includes the header that string needs.
 */
#pragma once
#include <string>

struct Name {
    std::string text;
};
