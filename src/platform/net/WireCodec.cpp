#include "platform/net/WireCodec.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <vector>

namespace engine {

namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

void SetError(std::string* error, const char* text) {
    if (error) *error = text;
}

// One pass of AES-128-ECB with PKCS7; `encrypt` chooses the direction.
std::optional<std::string> Crypt(std::string_view in, std::string_view key, bool encrypt,
                                 std::string* error) {
    if (key.size() != WireCodec::kKeyBytes) {
        SetError(error, "wire key must be 16 bytes");
        return std::nullopt;
    }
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
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) != 1) {
        SetError(error, "cannot set up the cipher");
        return std::nullopt;
    }
    std::vector<unsigned char> out(in.size() + 32);
    int n1 = 0, n2 = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &n1, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1) {
        SetError(error, "cipher update failed");
        return std::nullopt;
    }
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + n1, &n2) != 1) {
        SetError(error, encrypt ? "cipher final failed" : "bad padding (wrong key or damaged text)");
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n1 + n2));
}

int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string WireCodec::Base64Encode(std::string_view bytes) {
    if (bytes.empty()) return {};
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::optional<std::string> WireCodec::Base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        clean.push_back(c);
    }
    if (clean.size() % 4 != 0) return std::nullopt;
    size_t pad = 0;
    if (!clean.empty() && clean.back() == '=') ++pad;
    if (clean.size() >= 2 && clean[clean.size() - 2] == '=') ++pad;
    for (size_t i = 0; i < clean.size() - pad; ++i)
        if (Base64Value(static_cast<unsigned char>(clean[i])) < 0) return std::nullopt;
    std::string out;
    out.reserve(clean.size() / 4 * 3);
    for (size_t i = 0; i < clean.size(); i += 4) {
        int v[4];
        for (size_t j = 0; j < 4; ++j) {
            char c = clean[i + j];
            v[j] = c == '=' ? 0 : Base64Value(static_cast<unsigned char>(c));
        }
        uint32_t triple = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        out.push_back(static_cast<char>((triple >> 16) & 0xff));
        out.push_back(static_cast<char>((triple >> 8) & 0xff));
        out.push_back(static_cast<char>(triple & 0xff));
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
        SetError(error, "text is not Base64");
        return std::nullopt;
    }
    return Crypt(*raw, key, false, error);
}

std::optional<std::string> WireCodec::RandomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    if (bytes > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        return std::nullopt;
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (char ch : raw) {
        const auto b = static_cast<unsigned char>(ch);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xf]);
    }
    return out;
}

}  // namespace engine
