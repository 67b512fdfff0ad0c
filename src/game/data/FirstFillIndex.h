#pragma once
// Pre-placed pieces that seed each new progress string, one 42-character pattern ('1' = placed)
// per range of picture indices.
#include <string_view>

class FirstFillIndex {
public:
    static constexpr std::string_view type0 = "000000000000000000000000000000000000000000";
    static constexpr std::string_view type1 = "000000001111100111110011111001111100000000";
    static constexpr std::string_view type2 = "000000001111100100010010001001111100000000";
    static constexpr std::string_view type3 = "000000000111000010100001010000111000000000";
    static constexpr std::string_view type4 = "000000000000000011100001110000000000000000";

    // Pattern for picture `index`: 0..5 type1, ..11 type2, ..17 type3, ..23 type4, else type0.
    static constexpr std::string_view GetFillStr(int index) {
        if (index <= 5) return type1;
        if (index <= 11) return type2;
        if (index <= 17) return type3;
        if (index <= 23) return type4;
        return type0;
    }
};
