// Wire codec vectors. The expected texts were produced with OpenSSL:
//   printf '%s' "$PLAIN" | openssl enc -aes-128-ecb -K 30313233343536373839616263646566 -base64 -A
// (the key is the 16 bytes of "0123456789abcdef").
#include <gtest/gtest.h>

#include <random>

#include "platform/net/WireCodec.h"

using engine::WireCodec;

namespace {

const std::string kKey = "0123456789abcdef";

struct Vector {
    std::string plain;
    std::string base64;
};

// Even the empty text gives one block, 16 bytes of padding, which is 24 characters of base64.
const Vector kVectors[] = {
    {"", "N3Ii4GGpJMWRzZwn6hY+1A=="},
    {"hello", "Z0x+8454yr2c7JwSWCOmOQ=="},
    {"ABCDEFGHIJKLMNOP", "9YOlOe7p15EfPF1d3n9VSjdyIuBhqSTFkc2cJ+oWPtQ="},  // a whole block adds a padding block
    {"{\"gameId\":\"puzzle\",\"system\":\"android\",\"packageName\":\"com.vorelle.picturepuzzle\","
     "\"deviceId\":\"dev-1\",\"idfa\":\"ad-1\",\"channel\":\"Organic\"}",
     "5ZqzpV5jPUa62iWgPRRhtp+nrWR6bMoGuvfEWO1lA5ryf+xXS8ZgvZFqXm/GHuL6wP9sFlMBlSSHqz2vs2oXRLmaqhSU/sdv+6Aiv9tYi1rlXOG+"
     "X+h6I6INTqdiSdS6MLM45m5TbgHqlGt2F7Y3h0O1iQyU681/1yll0nYiT2yDqXQ8ubf3uLuoq+yvDrWd"},
    {"caf\xc3\xa9 \xe2\x82\xac", "hiPwl57AAck9z7OE3SqDAw=="},  // UTF-8 bytes go through unchanged
};

}  // namespace

// Comparing with fixed texts in each direction catches a mistake that encryption and decryption
// share, which a round trip alone would let through.
TEST(WireCodec, MatchesOpenSslInBothDirections) {
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.plain);
        auto enc = WireCodec::Encrypt(v.plain, kKey);
        ASSERT_TRUE(enc);
        EXPECT_EQ(*enc, v.base64);
        auto dec = WireCodec::Decrypt(v.base64, kKey);
        ASSERT_TRUE(dec);
        EXPECT_EQ(*dec, v.plain);
    }
}

TEST(WireCodec, RoundTripsBinaryOfEveryLengthAroundBlockEdges) {
    std::mt19937 gen(7);
    // Lengths 0 to 69 pass the block edges at 16, 32, 48 and 64 from both sides.
    for (size_t len = 0; len < 70; ++len) {
        std::string data(len, '\0');
        for (auto& c : data) c = static_cast<char>(gen());
        auto enc = WireCodec::Encrypt(data, kKey);
        ASSERT_TRUE(enc);
        size_t cipher = (len / 16 + 1) * 16;  // PKCS7 always pads, a whole block when aligned
        // For 15 bytes the cipher text is 16 long and its base64 4 * (18 / 3) = 24; for 16 bytes
        // it is 32 and 4 * (34 / 3) = 44, with the division rounding down.
        EXPECT_EQ(enc->size(), 4 * ((cipher + 2) / 3));
        auto dec = WireCodec::Decrypt(*enc, kKey);
        ASSERT_TRUE(dec) << len;
        EXPECT_EQ(*dec, data);
    }
}

TEST(WireCodec, RefusesWhatItCannotDecrypt) {
    struct Case {
        const char* what;
        std::string text;
        std::string key;
    };
    // aGVsbG8= is valid base64 for the five bytes of "hello", less than a block. The truncated
    // text is exactly the first block of the ABCDEFGHIJKLMNOP vector: its length is right, but it
    // decrypts to letters where padding should be.
    const Case cases[] = {
        {"wrong key", "Z0x+8454yr2c7JwSWCOmOQ==", "fedcba9876543210"},
        {"key too short", "Z0x+8454yr2c7JwSWCOmOQ==", "short"},
        {"key too long", "Z0x+8454yr2c7JwSWCOmOQ==", kKey + "x"},
        {"not base64", "this is not base64!!", kKey},
        {"base64 of a partial block", "aGVsbG8=", kKey},
        {"empty text", "", kKey},
        {"plain JSON", "{\"isSuccess\":true}", kKey},
        {"truncated cipher text", "9YOlOe7p15EfPF1d3n9VSg==", kKey},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(WireCodec::Decrypt(c.text, c.key, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        // For the case whose key is "short" this also bars the word itself, so the reason must
        // describe a bad length in other words.
        EXPECT_EQ(why.find(c.key), std::string::npos) << "the key must not appear in the reason";
    }
    std::string why;
    EXPECT_FALSE(WireCodec::Encrypt("hello", "short", &why));
    EXPECT_FALSE(why.empty());
}

TEST(WireCodec, Base64IgnoresBlanksAndRejectsForeignCharacters) {
    EXPECT_EQ(WireCodec::Decrypt("Z0x+8454\r\nyr2c7JwS WCOmOQ==\n", kKey).value_or("?"), "hello");
    // One, two and three bytes cover the endings with two, one and no padding characters.
    const std::pair<const char*, const char*> ok[] = {{"", ""}, {"YQ==", "a"}, {"YWI=", "ab"}, {"YWJj", "abc"}};
    for (auto& [text, bytes] : ok) EXPECT_EQ(WireCodec::Base64Decode(text).value_or("?"), bytes) << text;
    // In turn: an incomplete group of four, too few bits for a byte, data after padding, the
    // URL-safe alphabet, a control character that does not count as a blank, and padding at the
    // start.
    for (const char* bad : {"YQ=", "Y===", "YQ=a", "Y-_a", "YWJ\x01", "=YWJ"})
        EXPECT_FALSE(WireCodec::Base64Decode(bad)) << bad;
    EXPECT_EQ(WireCodec::Base64Encode("abcd"), "YWJjZA==");
}
