/*
 * Encrypting runs plain text through the cipher and writes the binary result as Base64 text;
 * decrypting undoes the two steps in the opposite order. Both directions share one cipher routine
 * that holds the key and length checks, so the public methods only chain the stages and stop at
 * the first failure. Nothing is kept between calls except the cipher object, looked up once, and a
 * digit table built at compile time. The random hex helper stands apart and uses neither.
 */
#include "platform/net/WireCodec.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace engine {

namespace {

// Lets a unique_ptr free the context on each return path of Crypt, the early error returns
// included.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// The public methods default `error` to null, so each message passes through this check.
void SetError(std::string* error, const char* text) {
    if (error) *error = text;
}

// Looked up once: finding the cipher by name on every call costs more than a request's bytes.
const EVP_CIPHER* Aes128Ecb() {
    static const EVP_CIPHER* const cipher = [] {
        const EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
        // A failed fetch falls back to the built-in cipher. Whichever is chosen stays in use until
        // the process ends.
        return fetched ? fetched : EVP_aes_128_ecb();
    }();
    return cipher;
}

// One pass of AES-128-ECB with PKCS7; `encrypt` chooses the direction.
std::optional<std::string> Crypt(std::string_view in, std::string_view key, bool encrypt,
                                 std::string* error) {
    if (key.size() != WireCodec::kKeyBytes) {
        SetError(error, "wire key must be 16 bytes");
        return std::nullopt;
    }
    // PKCS7 adds at least one byte, so even empty plain text encrypts to a 16-byte block. Cipher
    // text of 0 or 20 bytes is therefore refused before the cipher sees it.
    if (!encrypt && (in.empty() || in.size() % 16 != 0)) {
        SetError(error, "cipher text is not a whole number of blocks");
        return std::nullopt;
    }
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx) {
        SetError(error, "cannot create cipher context");
        return std::nullopt;
    }
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_CipherInit_ex(ctx.get(), Aes128Ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) != 1) {
        SetError(error, "cannot set up the cipher");
        return std::nullopt;
    }
    // Padding adds 1 to 16 bytes, so the output can outgrow the input: 16 plain bytes become 32,
    // and the buffer here holds 48.
    std::string out(in.size() + 32, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int n1 = 0, n2 = 0;
    if (EVP_CipherUpdate(ctx.get(), o, &n1, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1) {
        SetError(error, "cipher update failed");
        return std::nullopt;
    }
    // The last block is written behind the n1 bytes already there. Encrypting 5 bytes gives 0 from
    // the update and 16 from this call; decrypting those 16 gives 0, then 5, as the padding is
    // checked and removed here.
    if (EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1) {
        SetError(error, encrypt ? "cipher final failed" : "bad padding (wrong key or damaged text)");
        return std::nullopt;
    }
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

// Base64 digit values; -1 for anything else.
struct Base64Digits {
    int8_t value[256];
    constexpr Base64Digits() : value{} {
        // Everything starts as invalid, '=' included, so a padding sign in the middle of a text is
        // refused like any other stray character.
        for (int c = 0; c < 256; ++c) value[c] = -1;
        for (int c = 0; c < 26; ++c) {
            value['A' + c] = static_cast<int8_t>(c);
            value['a' + c] = static_cast<int8_t>(26 + c);
        }
        for (int c = 0; c < 10; ++c) value['0' + c] = static_cast<int8_t>(52 + c);
        value[static_cast<unsigned char>('+')] = 62;
        value[static_cast<unsigned char>('/')] = 63;
    }
};
constexpr Base64Digits kBase64;

}  // namespace

std::string WireCodec::Base64Encode(std::string_view bytes) {
    if (bytes.empty()) return {};
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends. Four bytes need 2 groups, so 9 places, and the resize below cuts
    // the result to 8.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::optional<std::string> WireCodec::Base64Decode(std::string_view text) {
    // Line breaks and blanks are allowed anywhere; most bodies have none, so no copy then.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::string clean;
    if (std::any_of(text.begin(), text.end(), blank)) {
        clean.reserve(text.size());
        for (char c : text)
            if (!blank(c)) clean.push_back(c);
        // The view now points into `clean`, which is declared outside this block so that it
        // outlives the decoding loop.
        text = clean;
    }
    const size_t n = text.size();
    if (n % 4 != 0) return std::nullopt;
    size_t pad = 0;
    if (n >= 1 && text[n - 1] == '=') ++pad;
    if (n >= 2 && text[n - 2] == '=') ++pad;
    std::string out(n / 4 * 3, '\0');
    char* o = out.data();
    for (size_t i = 0; i < n; i += 4) {
        uint32_t triple = 0;
        for (size_t j = 0; j < 4; ++j) {
            int v = 0;  // the padding
            // Padding places count as zero bits: "QQ==" gives 16, 16, 0, 0, which is 0x410000. Of
            // its three bytes the last two are dropped after the loop, leaving "A".
            if (i + j < n - pad) {
                v = kBase64.value[static_cast<unsigned char>(text[i + j])];
                if (v < 0) return std::nullopt;
            }
            triple = (triple << 6) | static_cast<uint32_t>(v);
        }
        *o++ = static_cast<char>((triple >> 16) & 0xff);
        *o++ = static_cast<char>((triple >> 8) & 0xff);
        *o++ = static_cast<char>(triple & 0xff);
    }
    out.resize(out.size() - pad);
    return out;
}

std::optional<std::string> WireCodec::Encrypt(std::string_view plain, std::string_view key, std::string* error) {
    auto cipher = Crypt(plain, key, true, error);
    if (!cipher) return std::nullopt;
    return Base64Encode(*cipher);
}

std::optional<std::string> WireCodec::Decrypt(std::string_view base64, std::string_view key, std::string* error) {
    auto raw = Base64Decode(base64);
    if (!raw) {
        // Base64Decode gives no reason for a failure, so it is named here; Crypt sets its own
        // messages.
        SetError(error, "text is not Base64");
        return std::nullopt;
    }
    return Crypt(*raw, key, false, error);
}

std::optional<std::string> WireCodec::RandomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    // A request for zero bytes skips the random source and gives an empty string, not a failure.
    if (bytes > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        return std::nullopt;
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (char ch : raw) {
        // Without the unsigned cast, a byte from 0x80 up could be negative and index before the
        // digit table. 0xaf gives "af".
        const auto b = static_cast<unsigned char>(ch);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xf]);
    }
    return out;
}

}  // namespace engine
