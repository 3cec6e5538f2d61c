#include "secrets/aes_gcm.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

namespace velmora {
namespace {

std::string from_hex(std::string_view hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

template<std::size_t N>
std::array<unsigned char, N> array_from_hex(std::string_view hex)
{
    auto const bytes = from_hex(hex);
    std::array<unsigned char, N> array {};
    EXPECT_EQ(bytes.size(), N);
    std::copy_n(bytes.begin(), std::min(N, bytes.size()), array.begin());
    return array;
}

std::unique_ptr<AesGcm> make_cipher(std::string_view key_hex)
{
    auto key = array_from_hex<AesGcm::key_size>(key_hex);
    auto cipher = AesGcm::create(key);
    EXPECT_FALSE(cipher.is_error());
    return cipher.is_error() ? nullptr : cipher.release_value();
}

constexpr std::string_view zero_key = "0000000000000000000000000000000000000000000000000000000000000000";
constexpr std::string_view zero_nonce = "000000000000000000000000";

// The published AES-256 GCM test vectors without associated data (cases 13-15).
TEST(AesGcmTest, MatchesTheKnownAnswers)
{
    struct Row {
        std::string_view key;
        std::string_view nonce;
        std::string_view plaintext;
        std::string_view sealed;
    };
    Row const rows[] = {
        { zero_key, zero_nonce, "", "530f8afbc74536b9a963b4f1c4cb738b" },
        { zero_key, zero_nonce, "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919" },
        { "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
            "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
            "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad"
            "b094dac5d93471bdec1a502270e3cc6c" },
    };
    for (auto const& row : rows) {
        auto cipher = make_cipher(row.key);
        ASSERT_TRUE(cipher);
        auto const nonce = array_from_hex<AesGcm::nonce_size>(row.nonce);
        auto sealed = cipher->seal(nonce, from_hex(row.plaintext));
        ASSERT_FALSE(sealed.is_error());
        EXPECT_EQ(sealed.value(), from_hex(row.sealed)) << row.sealed;
        auto opened = cipher->open(nonce, from_hex(row.sealed));
        ASSERT_FALSE(opened.is_error());
        EXPECT_EQ(opened.value(), from_hex(row.plaintext));
    }
}

TEST(AesGcmTest, EveryAlteredOrShortInputFailsWithTheOneText)
{
    auto cipher = make_cipher("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
    ASSERT_TRUE(cipher);
    auto const nonce = array_from_hex<AesGcm::nonce_size>("cafebabefacedbaddecaf888");
    auto const sealed = cipher->seal(nonce, "hunter2").release_value();
    ASSERT_EQ(sealed.size(), 7u + AesGcm::tag_size);

    std::vector<std::string> refused;
    // Any one bit of the ciphertext or the tag.
    for (std::size_t index = 0; index < sealed.size(); ++index) {
        auto altered = sealed;
        altered[index] = static_cast<char>(altered[index] ^ 0x01);
        refused.push_back(altered);
    }
    // Shorter than a tag, cut, or with a byte added.
    refused.push_back("");
    refused.push_back(sealed.substr(0, AesGcm::tag_size - 1));
    refused.push_back(sealed.substr(1));
    refused.push_back(sealed + "x");
    for (auto const& input : refused) {
        auto opened = cipher->open(nonce, input);
        ASSERT_TRUE(opened.is_error()) << input.size();
        EXPECT_EQ(opened.error().text, "aead error");
    }

    // Another nonce or another key.
    auto other_nonce = nonce;
    other_nonce[11] ^= 0x80;
    EXPECT_TRUE(cipher->open(other_nonce, sealed).is_error());
    auto other_key = make_cipher("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308309");
    auto other = other_key->open(nonce, sealed);
    ASSERT_TRUE(other.is_error());
    EXPECT_EQ(other.error().text, "aead error");
}

// One cipher object serves every thread at once: each call works on its own copy of the keyed state.
TEST(AesGcmTest, ServesManyThreadsAtOnce)
{
    auto cipher = make_cipher(zero_key);
    ASSERT_TRUE(cipher);
    std::vector<std::thread> threads;
    std::array<int, 8> failures {};
    for (std::size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            std::array<unsigned char, AesGcm::nonce_size> nonce {};
            nonce[0] = static_cast<unsigned char>(t);
            for (int round = 0; round < 500; ++round) {
                auto const text = std::string(static_cast<std::size_t>(round % 50), static_cast<char>('a' + t));
                nonce[1] = static_cast<unsigned char>(round);
                auto sealed = cipher->seal(nonce, text);
                auto opened = sealed.is_error() ? Result<std::string, CipherFailure>(CipherFailure {}) : cipher->open(nonce, sealed.value());
                if (opened.is_error() || opened.value() != text)
                    ++failures[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, (std::array<int, 8> {}));
}

}
}
