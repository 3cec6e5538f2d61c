#include "ssh/ppk_key.h"

#include "foundation/encoding/hex.h"

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <charconv>
#include <fmt/format.h>
#include <memory>

// The layout (PuTTY manual, appendix "PPK file format"):
//   PuTTY-User-Key-File-<version>: <algorithm>
//   Encryption: none | aes256-cbc
//   Comment: <text>
//   Public-Lines: <n>, then n lines of base64 (the SSH public key blob)
//   version 3 and encrypted only: Key-Derivation, Argon2-Memory, Argon2-Passes, Argon2-Parallelism, Argon2-Salt
//   Private-Lines: <n>, then n lines of base64 (the private fields, encrypted when Encryption says so)
//   Private-MAC: <hex>, over the algorithm, encryption, comment, public blob and decrypted private blob.

namespace velmora {

namespace {

std::string_view const header_prefix = "PuTTY-User-Key-File-";

struct Argon2Parameters {
    argon2_type type { Argon2_id };
    std::uint32_t memory { 0 };
    std::uint32_t passes { 0 };
    std::uint32_t parallelism { 0 };
    SecretBytes salt;
};

struct PpkFile {
    int version { 0 };
    std::string algorithm;
    std::string encryption;
    std::string comment;
    SecretBytes public_blob;
    std::optional<Argon2Parameters> argon2;
    SecretBytes private_blob;
    SecretBytes mac;
};

KeyReadError malformed(std::string_view what)
{
    return KeyReadError::unreadable(fmt::format("malformed PuTTY key file: {}", what));
}

class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) { }

    std::optional<std::string_view> next_line()
    {
        if (m_text.empty())
            return std::nullopt;
        auto const end = m_text.find('\n');
        auto line = m_text.substr(0, end);
        m_text = end == std::string_view::npos ? std::string_view {} : m_text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }

    // The value of the next line, which must be "<name>: <value>".
    Result<std::string_view, KeyReadError> field(std::string_view name)
    {
        auto const line = next_line();
        if (!line || !line->starts_with(name) || line->substr(name.size(), 2) != ": ")
            return malformed(fmt::format("expected the \"{}\" line", name));
        return line->substr(name.size() + 2);
    }

    Result<std::uint32_t, KeyReadError> number_field(std::string_view name)
    {
        auto const text = TRY(field(name));
        std::uint32_t value = 0;
        auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc {} || end != text.data() + text.size())
            return malformed(fmt::format("\"{}\" is not a number", name));
        return value;
    }

    // "<name>: <count>" followed by that many lines of base64.
    Result<SecretBytes, KeyReadError> base64_lines(std::string_view name)
    {
        auto const count = TRY(number_field(name));
        SecretBytes joined;
        for (std::uint32_t index = 0; index < count; ++index) {
            auto const line = next_line();
            if (!line)
                return malformed(fmt::format("the \"{}\" end early", name));
            joined.insert(joined.end(), line->begin(), line->end());
        }
        auto decoded = decode_base64_lines(std::string_view(reinterpret_cast<char const*>(joined.data()), joined.size()));
        if (!decoded)
            return malformed(fmt::format("the \"{}\" are not base64", name));
        return std::move(*decoded);
    }

private:
    std::string_view m_text;
};

std::optional<SecretBytes> decode_hex(std::string_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    SecretBytes bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t index = 0; index < text.size(); index += 2) {
        auto const high = hex_digit_value(text[index]);
        auto const low = hex_digit_value(text[index + 1]);
        if (!high || !low)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*high * 16 + *low));
    }
    return bytes;
}

KeyReadError unusable_argon2(std::string_view why)
{
    return KeyReadError::unreadable(fmt::format("the PuTTY key's Argon2 parameters are unusable: {}", why));
}

Result<Argon2Parameters, KeyReadError> read_argon2_parameters(LineReader& lines)
{
    Argon2Parameters parameters;
    auto const kdf = TRY(lines.field("Key-Derivation"));
    if (kdf == "Argon2id")
        parameters.type = Argon2_id;
    else if (kdf == "Argon2i")
        parameters.type = Argon2_i;
    else if (kdf == "Argon2d")
        parameters.type = Argon2_d;
    else
        return KeyReadError::unreadable(fmt::format("unsupported PuTTY key derivation {}", file_value_text(kdf)));
    parameters.memory = TRY(lines.number_field("Argon2-Memory"));
    parameters.passes = TRY(lines.number_field("Argon2-Passes"));
    parameters.parallelism = TRY(lines.number_field("Argon2-Parallelism"));
    auto salt = decode_hex(TRY(lines.field("Argon2-Salt")));
    if (!salt)
        return malformed("\"Argon2-Salt\" is not hexadecimal");
    parameters.salt = std::move(*salt);
    // The file chooses how much memory and time unlocking takes, so a damaged or hostile one could hold a
    // connection for hours or exhaust memory; refused before any passphrase question. The limits lie far
    // above what PuTTYgen writes (8 MiB, one lane, passes for a tenth of a second).
    constexpr std::uint32_t memory_limit = 1 << 20; // KiB
    constexpr std::uint64_t work_limit = 1 << 21;   // KiB over all passes
    constexpr std::uint32_t lane_limit = 16;
    if (parameters.memory > memory_limit)
        return unusable_argon2("more than 1 GiB of memory");
    if (std::uint64_t(parameters.memory) * parameters.passes > work_limit)
        return unusable_argon2("more than 2 GiB of memory passes");
    if (parameters.parallelism > lane_limit)
        return unusable_argon2("more than 16 lanes");
    return parameters;
}

Result<PpkFile, KeyReadError> parse_ppk_file(std::string_view text)
{
    LineReader lines(text);
    PpkFile file;
    auto const header = lines.next_line();
    if (!header || !header->starts_with(header_prefix))
        return malformed("no \"PuTTY-User-Key-File\" header");
    auto const colon = header->find(": ");
    if (colon == std::string_view::npos)
        return malformed("no key algorithm in the header");
    auto const version = header->substr(header_prefix.size(), colon - header_prefix.size());
    if (version != "2" && version != "3")
        return KeyReadError::unreadable(fmt::format("unsupported PuTTY key file version {}", file_value_text(version)));
    file.version = version[0] - '0';
    file.algorithm = header->substr(colon + 2);
    // Refused before any passphrase question: no passphrase would make such a key usable.
    if (!is_supported_key_algorithm(file.algorithm))
        return KeyReadError::unreadable(fmt::format("unsupported key type {}", file_value_text(file.algorithm)));

    file.encryption = TRY(lines.field("Encryption"));
    if (file.encryption != "none" && file.encryption != "aes256-cbc")
        return KeyReadError::unreadable(fmt::format("unsupported PuTTY key encryption {}", file_value_text(file.encryption)));
    file.comment = TRY(lines.field("Comment"));
    file.public_blob = TRY(lines.base64_lines("Public-Lines"));
    if (file.version == 3 && file.encryption != "none")
        file.argon2 = TRY(read_argon2_parameters(lines));
    file.private_blob = TRY(lines.base64_lines("Private-Lines"));
    auto mac = decode_hex(TRY(lines.field("Private-MAC")));
    if (!mac)
        return malformed("\"Private-MAC\" is not hexadecimal");
    file.mac = std::move(*mac);
    return file;
}

struct DerivedKeys {
    SecretBytes cipher_key; // 32 bytes, empty without encryption
    SecretBytes iv;         // 16 bytes
    SecretBytes mac_key;
};

SecretBytes sha1_of(std::span<std::uint8_t const> prefix, std::string_view passphrase)
{
    SecretBytes digest(SHA_DIGEST_LENGTH);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr);
    EVP_DigestUpdate(context.get(), prefix.data(), prefix.size());
    EVP_DigestUpdate(context.get(), passphrase.data(), passphrase.size());
    EVP_DigestFinal_ex(context.get(), digest.data(), nullptr);
    return digest;
}

// Version 2: the cipher key is SHA-1(0,0,0,0 || passphrase) || SHA-1(0,0,0,1 || passphrase) cut to 32 bytes
// with a zero IV; the MAC key is SHA-1("putty-private-key-file-mac-key" || passphrase), the passphrase being
// empty for an unencrypted file.
DerivedKeys derive_version2_keys(std::string_view passphrase, bool encrypted)
{
    DerivedKeys keys;
    if (encrypted) {
        std::uint8_t const first[] = { 0, 0, 0, 0 };
        std::uint8_t const second[] = { 0, 0, 0, 1 };
        keys.cipher_key = sha1_of(first, passphrase);
        auto const tail = sha1_of(second, passphrase);
        keys.cipher_key.insert(keys.cipher_key.end(), tail.begin(), tail.end());
        keys.cipher_key.resize(32);
        keys.iv.assign(16, 0);
    }
    std::string_view const mac_label = "putty-private-key-file-mac-key";
    keys.mac_key = sha1_of(std::span(reinterpret_cast<std::uint8_t const*>(mac_label.data()), mac_label.size()),
        encrypted ? passphrase : std::string_view {});
    return keys;
}

// Version 3: one Argon2 output gives the cipher key (32), the IV (16) and the MAC key (32); an unencrypted
// file has an empty MAC key.
Result<DerivedKeys, KeyReadError> derive_version3_keys(std::string_view passphrase, std::optional<Argon2Parameters> const& argon2)
{
    DerivedKeys keys;
    if (!argon2)
        return keys;
    SecretBytes output(32 + 16 + 32);
    int const status = argon2_hash(argon2->passes, argon2->memory, argon2->parallelism, passphrase.data(), passphrase.size(),
        argon2->salt.data(), argon2->salt.size(), output.data(), output.size(), nullptr, 0, argon2->type, ARGON2_VERSION_13);
    if (status != ARGON2_OK)
        return unusable_argon2(argon2_error_message(status));
    keys.cipher_key.assign(output.begin(), output.begin() + 32);
    keys.iv.assign(output.begin() + 32, output.begin() + 48);
    keys.mac_key.assign(output.begin() + 48, output.end());
    return keys;
}

Result<SecretBytes, KeyReadError> decrypt_private_blob(SecretBytes const& encrypted, DerivedKeys const& keys)
{
    if (encrypted.empty() || encrypted.size() % 16 != 0)
        return malformed("the encrypted private key is not a whole number of blocks");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    SecretBytes plain(encrypted.size() + 16);
    int length = 0;
    int final_length = 0;
    bool const ok = context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, keys.cipher_key.data(), keys.iv.data()) == 1
        && EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1
        && EVP_DecryptUpdate(context.get(), plain.data(), &length, encrypted.data(), static_cast<int>(encrypted.size())) == 1
        && EVP_DecryptFinal_ex(context.get(), plain.data() + length, &final_length) == 1;
    if (!ok)
        return KeyReadError::unreadable("the PuTTY key could not be decrypted");
    plain.resize(static_cast<std::size_t>(length + final_length));
    return plain;
}

bool mac_matches(PpkFile const& file, SecretBytes const& private_blob, DerivedKeys const& keys)
{
    SshWireWriter data;
    data.write_string(file.algorithm);
    data.write_string(file.encryption);
    data.write_string(file.comment);
    data.write_string(std::span(file.public_blob.data(), file.public_blob.size()));
    data.write_string(std::span(private_blob.data(), private_blob.size()));

    EVP_MD const* digest = file.version == 2 ? EVP_sha1() : EVP_sha256();
    SecretBytes mac(EVP_MAX_MD_SIZE);
    unsigned int mac_length = 0;
    // An empty MAC key still needs a valid pointer.
    static std::uint8_t const no_key = 0;
    auto const* key = keys.mac_key.empty() ? &no_key : keys.mac_key.data();
    if (!HMAC(digest, key, static_cast<int>(keys.mac_key.size()), data.bytes().data(), data.bytes().size(), mac.data(), &mac_length))
        return false;
    return mac_length == file.mac.size() && CRYPTO_memcmp(mac.data(), file.mac.data(), mac_length) == 0;
}

SecretBytes bytes_of(std::span<std::uint8_t const> span)
{
    return SecretBytes(span.begin(), span.end());
}

Result<KeyParts, KeyReadError> key_parts(PpkFile const& file, SecretBytes const& private_blob)
{
    auto const bad_key = KeyReadError::unreadable("malformed key data in the PuTTY key file");
    SshWireReader public_fields(std::span(file.public_blob.data(), file.public_blob.size()));
    SshWireReader private_fields(std::span(private_blob.data(), private_blob.size()));
    auto const algorithm = public_fields.read_string();
    if (!algorithm || std::string_view(reinterpret_cast<char const*>(algorithm->data()), algorithm->size()) != file.algorithm)
        return bad_key;

    if (file.algorithm == "ssh-rsa") {
        auto const exponent = public_fields.read_mpint();
        auto const modulus = public_fields.read_mpint();
        auto const private_exponent = private_fields.read_mpint();
        auto const prime_p = private_fields.read_mpint();
        auto const prime_q = private_fields.read_mpint();
        auto const coefficient = private_fields.read_mpint();
        if (!exponent || !modulus || !private_exponent || !prime_p || !prime_q || !coefficient)
            return bad_key;
        return KeyParts(RsaKeyParts { bytes_of(*modulus), bytes_of(*exponent), bytes_of(*private_exponent),
            bytes_of(*prime_p), bytes_of(*prime_q), bytes_of(*coefficient) });
    }
    if (file.algorithm == "ssh-ed25519") {
        auto const public_key = public_fields.read_string();
        // The private key is the 32-byte value of RFC 8032, kept as a string.
        auto const seed = private_fields.read_string();
        if (!public_key || public_key->size() != 32 || !seed || seed->size() != 32)
            return bad_key;
        return KeyParts(Ed25519KeyParts { bytes_of(*public_key), bytes_of(*seed) });
    }
    // ECDSA: the curve name repeats the algorithm name's tail.
    auto const curve = public_fields.read_string();
    auto const point = public_fields.read_string();
    auto const scalar = private_fields.read_mpint();
    if (!curve || !point || !scalar)
        return bad_key;
    std::string curve_name(reinterpret_cast<char const*>(curve->data()), curve->size());
    if ("ecdsa-sha2-" + curve_name != file.algorithm)
        return bad_key;
    return KeyParts(EcdsaKeyParts { std::move(curve_name), bytes_of(*point), bytes_of(*scalar) });
}

}

bool is_ppk_text(std::string_view text)
{
    return text.starts_with(header_prefix);
}

Result<PpkKey, KeyReadError> read_ppk_key(std::string_view text, std::optional<std::string> const& passphrase)
{
    auto const file = TRY(parse_ppk_file(text));
    bool const encrypted = file.encryption != "none";
    if (encrypted && !passphrase)
        return KeyReadError::needs_passphrase();
    std::string_view const secret = encrypted ? std::string_view(*passphrase) : std::string_view {};

    auto const keys = file.version == 2 ? derive_version2_keys(secret, encrypted) : TRY(derive_version3_keys(secret, file.argon2));
    auto const private_blob = encrypted ? TRY(decrypt_private_blob(file.private_blob, keys)) : file.private_blob;
    if (!mac_matches(file, private_blob, keys)) {
        if (encrypted)
            return KeyReadError::wrong_passphrase();
        return KeyReadError::unreadable("the PuTTY key file is damaged: its MAC does not match");
    }
    return PpkKey { TRY(key_parts(file, private_blob)), file.comment };
}

}
