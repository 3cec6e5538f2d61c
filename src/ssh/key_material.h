#pragma once
// Decoded private key material shared by the key-file readers: buffers that wipe themselves, the SSH wire
// encoding, and the in-memory OpenSSH private key that libssh imports. Formats libssh cannot read itself
// (PuTTY files, PKCS#8 Ed25519) are decoded into these parts and handed over in OpenSSH form.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora {

// Overwrites every block before giving it back, so key bytes don't linger in freed memory.
template<typename T>
struct WipingAllocator {
    using value_type = T;

    WipingAllocator() = default;
    template<typename U>
    WipingAllocator(WipingAllocator<U> const&) { }

    T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* pointer, std::size_t count);

    template<typename U>
    bool operator==(WipingAllocator<U> const&) const { return true; }
};

void wipe_memory(void* pointer, std::size_t size);

template<typename T>
void WipingAllocator<T>::deallocate(T* pointer, std::size_t count)
{
    wipe_memory(pointer, count * sizeof(T));
    std::allocator<T>().deallocate(pointer, count);
}

// A vector, not a string: a short string lives inside the object, where the allocator never sees it.
using SecretBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;

SecretBytes secret_bytes(std::string_view text);

// How a key file failed to give a key; the loader turns these into the user's texts.
enum class KeyFailure { NeedsPassphrase, WrongPassphrase, Unreadable };

struct KeyReadError {
    KeyFailure failure;
    // The reader's description, for `Unreadable`.
    std::string description;

    static KeyReadError needs_passphrase() { return { KeyFailure::NeedsPassphrase, {} }; }
    static KeyReadError wrong_passphrase() { return { KeyFailure::WrongPassphrase, {} }; }
    static KeyReadError unreadable(std::string description) { return { KeyFailure::Unreadable, std::move(description) }; }
};

// Integers are unsigned big-endian magnitudes.
struct RsaKeyParts {
    SecretBytes modulus;
    SecretBytes public_exponent;
    SecretBytes private_exponent;
    SecretBytes prime_p;
    SecretBytes prime_q;
    // q^-1 mod p.
    SecretBytes coefficient;
};

struct EcdsaKeyParts {
    // The SSH curve name: "nistp256", "nistp384" or "nistp521".
    std::string curve;
    // The uncompressed point 0x04 || X || Y.
    SecretBytes public_point;
    SecretBytes private_scalar;
};

struct Ed25519KeyParts {
    SecretBytes public_key; // 32 bytes
    SecretBytes seed;       // 32 bytes, the private key of RFC 8032
};

using KeyParts = std::variant<RsaKeyParts, EcdsaKeyParts, Ed25519KeyParts>;

// Reads the SSH wire encoding (RFC 4251): uint32, string, mpint. Every read fails once the data runs out.
class SshWireReader {
public:
    explicit SshWireReader(std::span<std::uint8_t const> data) : m_data(data) { }

    std::optional<std::uint32_t> read_uint32();
    std::optional<std::span<std::uint8_t const>> read_string();
    // The magnitude of a non-negative mpint without leading zero bytes; a negative one fails.
    std::optional<std::span<std::uint8_t const>> read_mpint();

private:
    std::span<std::uint8_t const> m_data;
};

class SshWireWriter {
public:
    void write_uint32(std::uint32_t value);
    void write_bytes(std::span<std::uint8_t const> bytes);
    void write_string(std::span<std::uint8_t const> bytes);
    void write_string(std::string_view text);
    // A non-negative integer from its big-endian magnitude.
    void write_mpint(std::span<std::uint8_t const> magnitude);

    SecretBytes const& bytes() const { return m_bytes; }
    SecretBytes take() { return std::move(m_bytes); }

private:
    SecretBytes m_bytes;
};

// Lenient base64 (line breaks and surrounding white space are skipped), for key file bodies.
std::optional<SecretBytes> decode_base64_lines(std::string_view text);

// A name read from a key file (an algorithm, a version, a block label) as a refusal shows it: printable ASCII,
// anything else as '?', and cut after 40 characters with "...", so a damaged file can't flood or garble the text.
std::string file_value_text(std::string_view value);

// The key algorithms a login can use: "ssh-rsa", "ecdsa-sha2-nistp256/384/521" and "ssh-ed25519".
bool is_supported_key_algorithm(std::string_view algorithm);

// The SSH algorithm name of the key ("ssh-rsa", "ecdsa-sha2-nistp256", "ssh-ed25519").
std::string key_algorithm(KeyParts const& parts);

// The key as an unencrypted "OPENSSH PRIVATE KEY" PEM text (openssh-key-v1), ready for libssh's importer.
SecretBytes openssh_private_key_text(KeyParts const& parts, std::string_view comment);

}
