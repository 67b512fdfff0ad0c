#pragma once
// Shared by the fuzz targets: the entry points libFuzzer (or the replay driver) calls, and a check
// that turns a broken property into a finding the fuzzer keeps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fuzzsupport {

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Readers log every refusal; thousands of lines a second would only hide a finding.
inline void QuietLog() { engine::Log::SetQuiet(true); }

[[noreturn]] inline void Fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "fuzz property broken: %s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

}  // namespace fuzzsupport

#define FUZZ_CHECK(cond, detail) \
    do {                         \
        if (!(cond)) ::fuzzsupport::Fail(#cond, (detail)); \
    } while (0)
