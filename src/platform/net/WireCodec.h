#pragma once
// Body codec of the redeem server: AES-128 in ECB mode with PKCS7 padding, then standard Base64.
// The key is the 16 UTF-8 bytes of the wire-key setting. Both directions give none on any error
// and say why in `error` (never mentioning the key).
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class WireCodec {
public:
    static constexpr size_t kKeyBytes = 16;

    // Plain text -> AES -> Base64 text.
    static std::optional<std::string> Encrypt(std::string_view plain, std::string_view key,
                                              std::string* error = nullptr);
    // Base64 text -> AES -> plain text. ASCII blanks in the Base64 text are ignored.
    static std::optional<std::string> Decrypt(std::string_view base64, std::string_view key,
                                              std::string* error = nullptr);

    // Standard Base64 with padding, no line breaks.
    static std::string Base64Encode(std::string_view bytes);
    // Strict: only the standard alphabet, blanks ignored, length a multiple of 4 after that.
    static std::optional<std::string> Base64Decode(std::string_view text);

    // `bytes` bytes from the system's cryptographic random source as lower-case hex; none when
    // the source fails.
    static std::optional<std::string> RandomHex(size_t bytes);
};

}  // namespace engine
