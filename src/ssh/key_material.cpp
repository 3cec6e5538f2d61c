#include "ssh/key_material.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>

namespace velmora {

void wipe_memory(void* pointer, std::size_t size)
{
    OPENSSL_cleanse(pointer, size);
}

SecretBytes secret_bytes(std::string_view text)
{
    return SecretBytes(text.begin(), text.end());
}

std::optional<std::uint32_t> SshWireReader::read_uint32()
{
    if (m_data.size() < 4)
        return std::nullopt;
    std::uint32_t const value = (std::uint32_t(m_data[0]) << 24) | (std::uint32_t(m_data[1]) << 16)
        | (std::uint32_t(m_data[2]) << 8) | std::uint32_t(m_data[3]);
    m_data = m_data.subspan(4);
    return value;
}

std::optional<std::span<std::uint8_t const>> SshWireReader::read_string()
{
    auto const length = read_uint32();
    if (!length || *length > m_data.size())
        return std::nullopt;
    auto const value = m_data.first(*length);
    m_data = m_data.subspan(*length);
    return value;
}

std::optional<std::span<std::uint8_t const>> SshWireReader::read_mpint()
{
    auto value = read_string();
    if (!value)
        return std::nullopt;
    if (!value->empty() && ((*value)[0] & 0x80) != 0)
        return std::nullopt;
    while (!value->empty() && (*value)[0] == 0)
        *value = value->subspan(1);
    return value;
}

void SshWireWriter::write_uint32(std::uint32_t value)
{
    std::uint8_t const bytes[] = { std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value) };
    write_bytes(bytes);
}

void SshWireWriter::write_bytes(std::span<std::uint8_t const> bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

void SshWireWriter::write_string(std::span<std::uint8_t const> bytes)
{
    write_uint32(static_cast<std::uint32_t>(bytes.size()));
    write_bytes(bytes);
}

void SshWireWriter::write_string(std::string_view text)
{
    write_string(std::span(reinterpret_cast<std::uint8_t const*>(text.data()), text.size()));
}

void SshWireWriter::write_mpint(std::span<std::uint8_t const> magnitude)
{
    while (!magnitude.empty() && magnitude[0] == 0)
        magnitude = magnitude.subspan(1);
    bool const needs_sign_byte = !magnitude.empty() && (magnitude[0] & 0x80) != 0;
    write_uint32(static_cast<std::uint32_t>(magnitude.size() + (needs_sign_byte ? 1 : 0)));
    if (needs_sign_byte)
        m_bytes.push_back(0);
    write_bytes(magnitude);
}

std::optional<SecretBytes> decode_base64_lines(std::string_view text)
{
    SecretBytes symbols;
    symbols.reserve(text.size());
    for (char const c : text) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            symbols.push_back(static_cast<std::uint8_t>(c));
    }
    if (symbols.size() % 4 != 0)
        return std::nullopt;
    SecretBytes decoded(symbols.size() / 4 * 3);
    int const length = EVP_DecodeBlock(decoded.data(), symbols.data(), static_cast<int>(symbols.size()));
    if (length < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = 0;
    for (auto it = symbols.rbegin(); it != symbols.rend() && *it == '=' && padding < 2; ++it)
        ++padding;
    decoded.resize(static_cast<std::size_t>(length) - padding);
    return decoded;
}

namespace {

std::span<std::uint8_t const> span_of(SecretBytes const& bytes)
{
    return { bytes.data(), bytes.size() };
}

void write_public_key(SshWireWriter& writer, KeyParts const& parts)
{
    writer.write_string(key_algorithm(parts));
    if (auto const* rsa = std::get_if<RsaKeyParts>(&parts)) {
        writer.write_mpint(span_of(rsa->public_exponent));
        writer.write_mpint(span_of(rsa->modulus));
    } else if (auto const* ecdsa = std::get_if<EcdsaKeyParts>(&parts)) {
        writer.write_string(ecdsa->curve);
        writer.write_string(span_of(ecdsa->public_point));
    } else if (auto const* ed25519 = std::get_if<Ed25519KeyParts>(&parts)) {
        writer.write_string(span_of(ed25519->public_key));
    }
}

// The private fields in the order of OpenSSH's private section.
void write_private_key(SshWireWriter& writer, KeyParts const& parts)
{
    writer.write_string(key_algorithm(parts));
    if (auto const* rsa = std::get_if<RsaKeyParts>(&parts)) {
        writer.write_mpint(span_of(rsa->modulus));
        writer.write_mpint(span_of(rsa->public_exponent));
        writer.write_mpint(span_of(rsa->private_exponent));
        writer.write_mpint(span_of(rsa->coefficient));
        writer.write_mpint(span_of(rsa->prime_p));
        writer.write_mpint(span_of(rsa->prime_q));
    } else if (auto const* ecdsa = std::get_if<EcdsaKeyParts>(&parts)) {
        writer.write_string(ecdsa->curve);
        writer.write_string(span_of(ecdsa->public_point));
        writer.write_mpint(span_of(ecdsa->private_scalar));
    } else if (auto const* ed25519 = std::get_if<Ed25519KeyParts>(&parts)) {
        writer.write_string(span_of(ed25519->public_key));
        // OpenSSH keeps the seed followed by the public key.
        SecretBytes secret = ed25519->seed;
        secret.insert(secret.end(), ed25519->public_key.begin(), ed25519->public_key.end());
        writer.write_string(span_of(secret));
    }
}

}

std::string file_value_text(std::string_view value)
{
    constexpr std::size_t shown = 40;
    std::string text;
    for (char c : value.substr(0, shown))
        text.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    if (value.size() > shown)
        text.append("...");
    return text;
}

bool is_supported_key_algorithm(std::string_view algorithm)
{
    return algorithm == "ssh-rsa" || algorithm == "ecdsa-sha2-nistp256" || algorithm == "ecdsa-sha2-nistp384"
        || algorithm == "ecdsa-sha2-nistp521" || algorithm == "ssh-ed25519";
}

std::string key_algorithm(KeyParts const& parts)
{
    if (std::holds_alternative<RsaKeyParts>(parts))
        return "ssh-rsa";
    if (auto const* ecdsa = std::get_if<EcdsaKeyParts>(&parts))
        return "ecdsa-sha2-" + ecdsa->curve;
    return "ssh-ed25519";
}

SecretBytes openssh_private_key_text(KeyParts const& parts, std::string_view comment)
{
    SshWireWriter public_key;
    write_public_key(public_key, parts);

    SshWireWriter private_section;
    // The two equal check numbers only prove a correct decryption; this section is never encrypted.
    private_section.write_uint32(0x5645'4c4d);
    private_section.write_uint32(0x5645'4c4d);
    write_private_key(private_section, parts);
    private_section.write_string(comment);
    for (std::uint8_t pad = 1; private_section.bytes().size() % 8 != 0; ++pad)
        private_section.write_bytes(std::span(&pad, 1));

    SshWireWriter blob;
    static constexpr std::string_view magic { "openssh-key-v1\0", 15 };
    blob.write_bytes(std::span(reinterpret_cast<std::uint8_t const*>(magic.data()), magic.size()));
    blob.write_string("none");
    blob.write_string("none");
    blob.write_string("");
    blob.write_uint32(1);
    blob.write_string(span_of(public_key.bytes()));
    blob.write_string(span_of(private_section.bytes()));

    auto const& raw = blob.bytes();
    SecretBytes encoded((raw.size() + 2) / 3 * 4 + 1);
    int const encoded_length = EVP_EncodeBlock(encoded.data(), raw.data(), static_cast<int>(raw.size()));

    static constexpr std::string_view begin_line = "-----BEGIN OPENSSH PRIVATE KEY-----\n";
    static constexpr std::string_view end_line = "-----END OPENSSH PRIVATE KEY-----\n";
    static constexpr int line_length = 70;
    SecretBytes text;
    text.reserve(begin_line.size() + end_line.size() + static_cast<std::size_t>(encoded_length) * 72 / 70 + 2);
    text.insert(text.end(), begin_line.begin(), begin_line.end());
    for (int offset = 0; offset < encoded_length; offset += line_length) {
        int const end = std::min(offset + line_length, encoded_length);
        text.insert(text.end(), encoded.begin() + offset, encoded.begin() + end);
        text.push_back('\n');
    }
    text.insert(text.end(), end_line.begin(), end_line.end());
    // Callers hand this to C functions that read up to the terminating NUL.
    text.push_back('\0');
    return text;
}

}
