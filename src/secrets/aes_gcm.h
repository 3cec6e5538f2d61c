#pragma once
// AES-256-GCM with a 12-byte nonce, a 16-byte tag and no associated data, over OpenSSL's EVP interface.

#include "foundation/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

// Every encryption and decryption failure reads the same, so a failure tells nothing about the key or data.
inline constexpr std::string_view cipher_failure_text = "aead error";

struct CipherFailure {
    std::string text { cipher_failure_text };
};

// Overwrites the bytes with zeros in a way the compiler can't drop.
void wipe_bytes(std::span<unsigned char> bytes);
void wipe_bytes(std::string& bytes);

// The key schedule and authentication key are computed once, when the object is made; every call works on a
// copy of that state, so one object serves any number of threads at once. The state is overwritten with zeros
// when the object is dropped.
class AesGcm {
public:
    static constexpr std::size_t key_size = 32;
    static constexpr std::size_t nonce_size = 12;
    static constexpr std::size_t tag_size = 16;
    // What GCM can encrypt under one nonce: 2^36 - 32 bytes.
    static constexpr std::uint64_t max_plaintext_size = (std::uint64_t(1) << 36) - 32;

    // The key is copied into the cipher's state; the caller wipes its own copy.
    static Result<std::unique_ptr<AesGcm>, CipherFailure> create(std::span<unsigned char const, key_size> key);
    ~AesGcm();

    AesGcm(AesGcm const&) = delete;
    AesGcm& operator=(AesGcm const&) = delete;

    // The ciphertext followed by the tag: plaintext.size() + 16 bytes.
    Result<std::string, CipherFailure> seal(std::span<unsigned char const, nonce_size> nonce, std::string_view plaintext) const;
    // Takes the ciphertext followed by the tag; fails when it is shorter than the tag or the tag doesn't verify.
    Result<std::string, CipherFailure> open(std::span<unsigned char const, nonce_size> nonce, std::string_view sealed) const;

private:
    struct State;
    explicit AesGcm(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

}
