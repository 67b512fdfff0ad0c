// Neither an include guard nor #pragma once: a second include redefines the struct.
struct Twice {
    int n = 0;
};
