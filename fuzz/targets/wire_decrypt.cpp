// The wire codec's decrypt path (Base64, AES, padding), as every body from the network meets it.
#include "FuzzSupport.h"
#include "platform/net/WireCodec.h"

namespace {
constexpr std::string_view kKey = "0123456789abcdef";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzzsupport::Text(data, size);
    std::string error;
    const auto plain = engine::WireCodec::Decrypt(text, kKey, &error);
    FUZZ_CHECK(plain || !error.empty(), "a refusal must say why");
    // Whatever decrypts must come back the same through the other direction.
    if (plain) {
        const auto again = engine::WireCodec::Encrypt(*plain, kKey);
        FUZZ_CHECK(again.has_value(), "re-encrypt");
        FUZZ_CHECK(engine::WireCodec::Decrypt(*again, kKey) == plain, "round trip");
    }
    if (const auto bytes = engine::WireCodec::Base64Decode(text))
        FUZZ_CHECK(engine::WireCodec::Base64Decode(engine::WireCodec::Base64Encode(*bytes)) == bytes, "base64");
    // The same bytes as a plain text take the full round trip too.
    if (size <= 4096) {
        const auto sealed = engine::WireCodec::Encrypt(text, kKey);
        FUZZ_CHECK(sealed && engine::WireCodec::Decrypt(*sealed, kKey) == text, "plain round trip");
    }
    return 0;
}
