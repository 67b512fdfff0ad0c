#pragma once
// UTF-8 to GB2312 for the texts the framework writes in that code page (the memory report): ASCII
// plus the Chinese characters and full-width punctuation of its fixed lines. Any other character,
// and any malformed UTF-8 sequence, becomes '?'.
#include <string>
#include <string_view>

namespace Vorelle {

std::string Utf8ToGb2312(std::string_view utf8);

}  // namespace Vorelle
