#include "secrets/aes_gcm.h"

#include <algorithm>
#include <climits>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace velmora {

namespace {

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// EVP_CIPHER_CTX_free clears the context, key schedule included, before releasing it.
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// EVP takes lengths as int; longer input goes through in pieces.
constexpr std::size_t piece_size = INT_MAX / 2;

bool update(EVP_CIPHER_CTX* context, std::string_view input, unsigned char* output)
{
    while (!input.empty()) {
        auto const piece = std::min(input.size(), piece_size);
        int written = 0;
        if (EVP_CipherUpdate(context, output, &written, reinterpret_cast<unsigned char const*>(input.data()), static_cast<int>(piece)) != 1)
            return false;
        output += written;
        input.remove_prefix(piece);
    }
    return true;
}

}

void wipe_bytes(std::span<unsigned char> bytes)
{
    OPENSSL_cleanse(bytes.data(), bytes.size());
}

void wipe_bytes(std::string& bytes)
{
    OPENSSL_cleanse(bytes.data(), bytes.size());
}

struct AesGcm::State {
    // Keyed once; never used directly, only copied for each call.
    Context keyed;

    // A fresh context with the key schedule of `keyed`, set up for one call in the given direction.
    Context start(std::span<unsigned char const, nonce_size> nonce, int encrypt) const
    {
        Context context(EVP_CIPHER_CTX_new());
        if (!context || EVP_CIPHER_CTX_copy(context.get(), keyed.get()) != 1)
            return nullptr;
        // A null key keeps the copied key schedule; only the nonce and the direction are set.
        if (EVP_CipherInit_ex(context.get(), nullptr, nullptr, nullptr, nonce.data(), encrypt) != 1)
            return nullptr;
        return context;
    }
};

AesGcm::AesGcm(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

AesGcm::~AesGcm() = default;

Result<std::unique_ptr<AesGcm>, CipherFailure> AesGcm::create(std::span<unsigned char const, key_size> key)
{
    auto state = std::make_unique<State>();
    state->keyed.reset(EVP_CIPHER_CTX_new());
    if (!state->keyed)
        return CipherFailure {};
    // The default nonce length of GCM in EVP is the 12 bytes used here.
    if (EVP_CipherInit_ex(state->keyed.get(), EVP_aes_256_gcm(), nullptr, key.data(), nullptr, 1) != 1)
        return CipherFailure {};
    return std::unique_ptr<AesGcm>(new AesGcm(std::move(state)));
}

Result<std::string, CipherFailure> AesGcm::seal(std::span<unsigned char const, nonce_size> nonce, std::string_view plaintext) const
{
    if (plaintext.size() > max_plaintext_size)
        return CipherFailure {};
    auto context = m_state->start(nonce, 1);
    if (!context)
        return CipherFailure {};
    std::string sealed(plaintext.size() + tag_size, '\0');
    auto* output = reinterpret_cast<unsigned char*>(sealed.data());
    int final_length = 0;
    if (!update(context.get(), plaintext, output)
        || EVP_CipherFinal_ex(context.get(), output + plaintext.size(), &final_length) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag_size), output + plaintext.size()) != 1)
        return CipherFailure {};
    return sealed;
}

Result<std::string, CipherFailure> AesGcm::open(std::span<unsigned char const, nonce_size> nonce, std::string_view sealed) const
{
    if (sealed.size() < tag_size)
        return CipherFailure {};
    auto const ciphertext = sealed.substr(0, sealed.size() - tag_size);
    std::string tag(sealed.substr(ciphertext.size()));
    auto context = m_state->start(nonce, 0);
    if (!context)
        return CipherFailure {};
    std::string plaintext(ciphertext.size(), '\0');
    auto* output = reinterpret_cast<unsigned char*>(plaintext.data());
    int final_length = 0;
    if (!update(context.get(), ciphertext, output)
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag_size), tag.data()) != 1
        || EVP_CipherFinal_ex(context.get(), output + ciphertext.size(), &final_length) != 1) {
        // Nothing of an unverified message leaves this function.
        wipe_bytes(plaintext);
        return CipherFailure {};
    }
    return plaintext;
}

}
