/*
 * Builds a fixed greeting and includes the header its type needs.
 */
#ifndef GOOD_GUARDED_H
#define GOOD_GUARDED_H
#include "good/Name.h"

inline Name Greeting() { return Name{"hello"}; }
#endif
