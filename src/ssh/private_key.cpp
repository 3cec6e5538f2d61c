#include "ssh/private_key.h"

#include "foundation/file_io.h"
#include "ssh/key_material.h"
#include "ssh/ppk_key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cctype>
#include <fmt/format.h>

// libssh reads OpenSSH keys well, but its PEM reader gives one error for a wrong passphrase and a file it
// cannot read, and it takes PKCS#8 Ed25519 keys it then cannot sign with. So libssh reads only the OpenSSH
// format; PEM keys are decoded by OpenSSL and PuTTY keys by our own reader, and both reach libssh as an
// in-memory OpenSSH key. Whether a key is encrypted is read from the file itself, which tells a missing
// passphrase from a wrong one whatever the decoder's error says.

namespace velmora {

namespace {

using KeyResult = Result<SshKey, KeyReadError>;

std::string_view const openssh_begin = "-----BEGIN OPENSSH PRIVATE KEY-----";
std::string_view const openssh_end = "-----END OPENSSH PRIVATE KEY-----";

// Wipes the file's bytes when the load is over, whatever its outcome.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& bytes) : m_bytes(bytes) { }
    ~WipeOnExit() { wipe_memory(m_bytes.data(), m_bytes.size()); }
    WipeOnExit(WipeOnExit const&) = delete;
    WipeOnExit& operator=(WipeOnExit const&) = delete;

private:
    std::string& m_bytes;
};

KeyResult import_openssh_text(char const* text, char const* passphrase)
{
    ssh_key key = nullptr;
    if (ssh_pki_import_privkey_base64(text, passphrase, nullptr, nullptr, &key) != SSH_OK)
        return KeyReadError::unreadable({});
    return SshKey(key);
}

KeyResult import_parts(KeyParts const& parts, std::string_view comment)
{
    auto const text = openssh_private_key_text(parts, comment);
    auto key = import_openssh_text(reinterpret_cast<char const*>(text.data()), nullptr);
    if (key.is_error())
        return KeyReadError::unreadable(fmt::format("the {} key's values are not valid", key_algorithm(parts)));
    return key;
}

// The unencrypted head of an OpenSSH key: "openssh-key-v1\0", cipher, KDF, KDF options, key count and the
// public key, whose first field names the algorithm.
struct OpenSshHead {
    bool encrypted { false };
    std::string algorithm;
};

std::optional<OpenSshHead> read_openssh_head(std::string_view text)
{
    auto const begin = text.find(openssh_begin);
    auto const end = text.find(openssh_end);
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin)
        return std::nullopt;
    auto const body = text.substr(begin + openssh_begin.size(), end - begin - openssh_begin.size());
    auto const blob = decode_base64_lines(body);
    static constexpr std::string_view magic { "openssh-key-v1\0", 15 };
    if (!blob || blob->size() < magic.size() || !std::equal(magic.begin(), magic.end(), blob->begin()))
        return std::nullopt;
    SshWireReader reader(std::span<std::uint8_t const>(*blob).subspan(magic.size()));
    auto const cipher = reader.read_string();
    auto const kdf = reader.read_string();
    auto const kdf_options = reader.read_string();
    auto const key_count = reader.read_uint32();
    auto const public_key = reader.read_string();
    if (!cipher || !kdf || !kdf_options || key_count != 1u || !public_key)
        return std::nullopt;
    auto const algorithm = SshWireReader(*public_key).read_string();
    if (!algorithm)
        return std::nullopt;
    return OpenSshHead {
        std::string_view(reinterpret_cast<char const*>(cipher->data()), cipher->size()) != "none",
        std::string(reinterpret_cast<char const*>(algorithm->data()), algorithm->size()),
    };
}

KeyResult read_openssh_key(std::string const& text, std::optional<std::string> const& passphrase)
{
    auto const head = read_openssh_head(text);
    if (!head)
        return KeyReadError::unreadable("malformed OpenSSH private key");
    if (!is_supported_key_algorithm(head->algorithm))
        return KeyReadError::unreadable(fmt::format("unsupported key type {}", file_value_text(head->algorithm)));
    if (head->encrypted && !passphrase)
        return KeyReadError::needs_passphrase();
    auto key = import_openssh_text(text.c_str(), head->encrypted ? passphrase->c_str() : nullptr);
    if (key.is_error())
        return head->encrypted ? KeyReadError::wrong_passphrase() : KeyReadError::unreadable("malformed OpenSSH private key");
    return key;
}

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Empties this thread's OpenSSL error queue on the way out, so our failures don't surface in the next
// OpenSSL user's error check (curl, rabbitmq-c).
class OpenSslErrorScope {
public:
    OpenSslErrorScope() { ERR_clear_error(); }
    ~OpenSslErrorScope() { ERR_clear_error(); }
    OpenSslErrorScope(OpenSslErrorScope const&) = delete;
    OpenSslErrorScope& operator=(OpenSslErrorScope const&) = delete;

    static std::string last_reason()
    {
        auto const* reason = ERR_reason_error_string(ERR_peek_last_error());
        return reason ? reason : "unknown error";
    }
};

// Answers OpenSSL's passphrase question without ever falling back to a prompt on the terminal.
int pem_passphrase(char* buffer, int size, int, void* user_data)
{
    auto const* passphrase = static_cast<std::optional<std::string> const*>(user_data);
    if (!passphrase->has_value() || (*passphrase)->size() > static_cast<std::size_t>(size))
        return -1;
    std::copy((*passphrase)->begin(), (*passphrase)->end(), buffer);
    return static_cast<int>((*passphrase)->size());
}

std::optional<SecretBytes> bignum_param(EVP_PKEY const* key, char const* name, int padded_size = 0)
{
    BIGNUM* number = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &number) != 1)
        return std::nullopt;
    SecretBytes bytes(static_cast<std::size_t>(std::max(padded_size, BN_num_bytes(number))));
    int const written = BN_bn2binpad(number, bytes.data(), static_cast<int>(bytes.size()));
    BN_clear_free(number);
    if (written < 0)
        return std::nullopt;
    return bytes;
}

Result<KeyParts, KeyReadError> rsa_parts(EVP_PKEY const* key)
{
    auto modulus = bignum_param(key, OSSL_PKEY_PARAM_RSA_N);
    auto exponent = bignum_param(key, OSSL_PKEY_PARAM_RSA_E);
    auto private_exponent = bignum_param(key, OSSL_PKEY_PARAM_RSA_D);
    auto prime_p = bignum_param(key, OSSL_PKEY_PARAM_RSA_FACTOR1);
    auto prime_q = bignum_param(key, OSSL_PKEY_PARAM_RSA_FACTOR2);
    auto coefficient = bignum_param(key, OSSL_PKEY_PARAM_RSA_COEFFICIENT1);
    if (!modulus || !exponent || !private_exponent || !prime_p || !prime_q || !coefficient)
        return KeyReadError::unreadable("the RSA key lacks its private values");
    return KeyParts(RsaKeyParts { std::move(*modulus), std::move(*exponent), std::move(*private_exponent),
        std::move(*prime_p), std::move(*prime_q), std::move(*coefficient) });
}

Result<KeyParts, KeyReadError> ecdsa_parts(EVP_PKEY const* key)
{
    char group[64] = {};
    if (EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, nullptr) != 1)
        return KeyReadError::unreadable("the EC key names no curve");
    struct Curve {
        std::string_view openssl_name;
        char const* ssh_name;
        int field_size;
    };
    static constexpr Curve curves[] = { { "prime256v1", "nistp256", 32 }, { "secp384r1", "nistp384", 48 }, { "secp521r1", "nistp521", 66 } };
    auto const* curve = std::find_if(std::begin(curves), std::end(curves), [&](Curve const& c) { return c.openssl_name == group; });
    if (curve == std::end(curves))
        return KeyReadError::unreadable(fmt::format("unsupported EC curve {}", group));
    auto x = bignum_param(key, OSSL_PKEY_PARAM_EC_PUB_X, curve->field_size);
    auto y = bignum_param(key, OSSL_PKEY_PARAM_EC_PUB_Y, curve->field_size);
    auto scalar = bignum_param(key, OSSL_PKEY_PARAM_PRIV_KEY);
    if (!x || !y || !scalar)
        return KeyReadError::unreadable("the EC key lacks its values");
    SecretBytes point { 0x04 };
    point.insert(point.end(), x->begin(), x->end());
    point.insert(point.end(), y->begin(), y->end());
    return KeyParts(EcdsaKeyParts { curve->ssh_name, std::move(point), std::move(*scalar) });
}

Result<KeyParts, KeyReadError> ed25519_parts(EVP_PKEY const* key)
{
    SecretBytes public_key(32);
    SecretBytes seed(32);
    std::size_t public_size = public_key.size();
    std::size_t seed_size = seed.size();
    if (EVP_PKEY_get_raw_public_key(key, public_key.data(), &public_size) != 1 || public_size != 32
        || EVP_PKEY_get_raw_private_key(key, seed.data(), &seed_size) != 1 || seed_size != 32)
        return KeyReadError::unreadable("the Ed25519 key lacks its values");
    return KeyParts(Ed25519KeyParts { std::move(public_key), std::move(seed) });
}

Result<KeyParts, KeyReadError> pem_key_parts(EVP_PKEY const* key)
{
    switch (EVP_PKEY_get_base_id(key)) {
    case EVP_PKEY_RSA:
        return rsa_parts(key);
    case EVP_PKEY_EC:
        return ecdsa_parts(key);
    case EVP_PKEY_ED25519:
        return ed25519_parts(key);
    default:
        break;
    }
    auto const* name = EVP_PKEY_get0_type_name(key);
    return KeyReadError::unreadable(fmt::format("unsupported key type {}", name ? name : "unknown"));
}

// PKCS#1 RSA, SEC1 EC and PKCS#8 keys; the label and the legacy "Proc-Type" header say whether it is encrypted.
KeyResult read_pem_key(std::string const& text, std::optional<std::string> const& passphrase)
{
    std::string_view const begin_prefix = "-----BEGIN ";
    auto const begin = text.find(begin_prefix);
    auto const label_end = text.find("-----", begin + begin_prefix.size());
    if (label_end == std::string::npos)
        return KeyReadError::unreadable("malformed PEM key");
    auto const label = std::string_view(text).substr(begin + begin_prefix.size(), label_end - begin - begin_prefix.size());
    if (label == "DSA PRIVATE KEY")
        return KeyReadError::unreadable("unsupported key type DSA");
    if (label != "RSA PRIVATE KEY" && label != "EC PRIVATE KEY" && label != "PRIVATE KEY" && label != "ENCRYPTED PRIVATE KEY")
        return KeyReadError::unreadable(fmt::format("unsupported PEM block \"{}\"", file_value_text(label)));
    auto const end_line = fmt::format("-----END {}-----", label);
    auto const block_end = text.find(end_line, label_end);
    if (block_end == std::string::npos)
        return KeyReadError::unreadable("malformed PEM key: no end line");
    auto const block = std::string_view(text).substr(begin, block_end + end_line.size() - begin);
    bool const encrypted = label == "ENCRYPTED PRIVATE KEY" || block.find("Proc-Type: 4,ENCRYPTED") != std::string_view::npos;
    if (encrypted && !passphrase)
        return KeyReadError::needs_passphrase();

    std::unique_ptr<BIO, BioFree> input(BIO_new_mem_buf(block.data(), static_cast<int>(block.size())));
    std::optional<std::string> const no_passphrase;
    auto const& given = encrypted ? passphrase : no_passphrase;
    Pkey key(PEM_read_bio_PrivateKey(input.get(), nullptr, pem_passphrase, const_cast<std::optional<std::string>*>(&given)));
    if (!key) {
        if (encrypted)
            return KeyReadError::wrong_passphrase();
        return KeyReadError::unreadable(fmt::format("malformed PEM key: {}", OpenSslErrorScope::last_reason()));
    }
    auto const parts = TRY(pem_key_parts(key.get()));
    return import_parts(parts, {});
}

KeyResult read_key_text(std::string const& text, std::optional<std::string> const& passphrase)
{
    auto const start = std::find_if(text.begin(), text.end(), [](unsigned char c) { return !std::isspace(c); });
    if (is_ppk_text(std::string_view(start, text.end()))) {
        auto const ppk = TRY(read_ppk_key(std::string_view(start, text.end()), passphrase));
        return import_parts(ppk.parts, ppk.comment);
    }
    if (text.find(openssh_begin) != std::string::npos)
        return read_openssh_key(text, passphrase);
    if (text.find("-----BEGIN ") != std::string::npos)
        return read_pem_key(text, passphrase);
    return KeyReadError::unreadable("the file holds no private key in a known format");
}

}

Result<SshKey> load_private_key(std::string const& path, std::optional<std::string> const& passphrase)
{
    auto text = read_file_text(path);
    if (text.is_error())
        return AppError::ssh_tunnel(fmt::format("failed to load private key: {}", text.error().text()));
    return load_private_key_text(text.release_value(), passphrase);
}

Result<SshKey> load_private_key_text(std::string text, std::optional<std::string> const& passphrase)
{
    WipeOnExit wipe(text);
    OpenSslErrorScope errors;
    auto key = read_key_text(text, passphrase);
    if (!key.is_error())
        return key.release_value();
    auto const error = key.release_error();
    switch (error.failure) {
    case KeyFailure::NeedsPassphrase:
        return AppError::ssh_tunnel("The private key is protected by a passphrase: fill in the key passphrase.");
    case KeyFailure::WrongPassphrase:
        return AppError::ssh_tunnel("Couldn't unlock the private key: the passphrase is wrong.");
    case KeyFailure::Unreadable:
        break;
    }
    return AppError::ssh_tunnel(fmt::format("failed to load private key: {}", error.description));
}

}
