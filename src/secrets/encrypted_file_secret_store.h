#pragma once
// The secret store used where no system keychain answers: AES-256-GCM entries in "secrets.enc.json" under a
// random key of its own in "secret.key", both in the data folder.

#include "foundation/json/reader.h"
#include "secrets/aes_gcm.h"
#include "secrets/secret_store.h"

#include <filesystem>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace velmora {

// "secrets.enc.json" is a string map from entry key to base64(nonce || ciphertext || tag). It is read only when
// a value is not yet known to this process, and rewritten whole on every set and delete. Values this process
// stored or read stay in memory and are served from there for the rest of its life, even if the file changes.
class EncryptedFileSecretStore final : public SecretStore {
public:
    static constexpr std::string_view file_name = "secrets.enc.json";
    static constexpr std::string_view key_file_name = "secret.key";

    // Creates the data folder, then reads "secret.key" or, when there is none, makes one of 32 random bytes.
    // The file is never replaced once it exists. "secrets.enc.json" is not read here. The failure text is the
    // system's, or "secret.key is corrupt (wrong length)".
    static Result<std::shared_ptr<EncryptedFileSecretStore>, SecretFailure> open(std::filesystem::path const& data_folder);

    Result<void, SecretFailure> set(std::string_view id, SecretKind kind, std::string_view value) override;
    Result<std::optional<std::string>, SecretFailure> get(std::string_view id, SecretKind kind) override;
    Result<void, SecretFailure> remove(std::string_view id, SecretKind kind) override;

    std::filesystem::path const& path() const { return m_path; }

private:
    EncryptedFileSecretStore(std::filesystem::path path, std::unique_ptr<AesGcm> cipher);

    // An absent (or unreachable) file is an empty map. Callers hold the lock for writing.
    Result<StringMap, SecretFailure> load_secret_map() const;
    Result<void, SecretFailure> save_secret_map(StringMap const& map) const;
    Result<std::string, SecretFailure> decrypt_entry(std::string_view entry_text) const;

    std::filesystem::path m_path;
    std::unique_ptr<AesGcm> m_cipher;
    // Guards the cache and serialises every read-change-write of the file.
    std::shared_mutex m_lock;
    std::unordered_map<std::string, std::string> m_cache;
};

}
