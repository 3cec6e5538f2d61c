#include "secrets/encrypted_file_secret_store.h"

#include "foundation/encoding/base64.h"
#include "foundation/encoding/utf8.h"
#include "foundation/file_io.h"
#include "foundation/string_map_file.h"
#include "foundation/system_random.h"

#include <array>
#include <cerrno>
#include <mutex>
#include <system_error>

#include <fmt/format.h>
#include <sys/stat.h>

namespace velmora {

namespace {

constexpr std::string_view corrupt_key_text = "secret.key is corrupt (wrong length)";
constexpr std::string_view corrupt_entry_text = "corrupt secret entry";

SecretFailure os_failure(int error_number)
{
    return SecretFailure { AppError::io_from_errno(error_number).text() };
}

SecretFailure io_failure(AppError const& error)
{
    return SecretFailure { error.text() };
}

// Puts a new random key in place, whole or not at all, and never over an existing key (a process starting at
// the same moment never reads half a key). When another process made the file first, its key is the one to use
// and this call succeeds too.
Result<void, SecretFailure> create_key_file(std::filesystem::path const& key_path)
{
    std::array<unsigned char, AesGcm::key_size> key {};
    fill_random(key);
    auto created = create_file_exclusively(key_path, key);
    wipe_bytes(key);
    if (created.is_error())
        return io_failure(created.error());
    return {};
}

Result<std::string, SecretFailure> read_key_file(std::filesystem::path const& key_path)
{
    auto bytes = read_file_bytes(key_path);
    if (bytes.is_error())
        return io_failure(bytes.error());
    if (bytes.value().size() != AesGcm::key_size) {
        wipe_bytes(bytes.value());
        return SecretFailure { std::string(corrupt_key_text) };
    }
    return bytes.release_value();
}

std::string invalid_utf8_text(std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        auto const step = decode_utf8_at(text, offset);
        if (!step.valid)
            break;
        offset += step.length;
    }
    return fmt::format("invalid utf-8 sequence at byte offset {}", offset);
}

}

EncryptedFileSecretStore::EncryptedFileSecretStore(std::filesystem::path path, std::unique_ptr<AesGcm> cipher)
    : m_path(std::move(path))
    , m_cipher(std::move(cipher))
{
}

Result<std::shared_ptr<EncryptedFileSecretStore>, SecretFailure> EncryptedFileSecretStore::open(std::filesystem::path const& data_folder)
{
    std::error_code folder_error;
    std::filesystem::create_directories(data_folder, folder_error);
    if (folder_error)
        return os_failure(folder_error.value());

    // Only a key file that is not there is made anew. Any other reason the system can't describe the
    // path (a loop of links, a folder it may not search) is a failure: taking it for absence could put a
    // new key over the one every stored entry was encrypted with.
    auto const key_path = data_folder / key_file_name;
    struct stat metadata {};
    if (::stat(key_path.c_str(), &metadata) != 0) {
        if (errno != ENOENT)
            return os_failure(errno);
        TRY(create_key_file(key_path));
    }

    auto key = TRY(read_key_file(key_path));
    auto cipher = AesGcm::create(std::span<unsigned char const, AesGcm::key_size>(reinterpret_cast<unsigned char const*>(key.data()), AesGcm::key_size));
    wipe_bytes(key);
    if (cipher.is_error())
        return SecretFailure { cipher.error().text };
    return std::shared_ptr<EncryptedFileSecretStore>(new EncryptedFileSecretStore(data_folder / file_name, cipher.release_value()));
}

Result<StringMap, SecretFailure> EncryptedFileSecretStore::load_secret_map() const
{
    // Only an absent file means no entries: taking any other failure for "empty" would let the next write
    // replace every stored secret with one.
    struct stat metadata {};
    if (::stat(m_path.c_str(), &metadata) != 0) {
        if (errno == ENOENT)
            return StringMap {};
        return os_failure(errno);
    }
    auto text = read_file_text(m_path);
    if (text.is_error())
        return io_failure(text.error());
    auto map = parse_string_map(text.value());
    if (map.is_error())
        return SecretFailure { map.error().to_string() };
    return map.release_value();
}

Result<void, SecretFailure> EncryptedFileSecretStore::save_secret_map(StringMap const& map) const
{
    // Written aside and renamed over the file: a failed or interrupted write leaves the earlier entries intact.
    auto saved = replace_file_atomically(m_path, write_string_map_json(map));
    if (saved.is_error())
        return io_failure(saved.error());
    return {};
}

Result<std::string, SecretFailure> EncryptedFileSecretStore::decrypt_entry(std::string_view entry_text) const
{
    auto bytes = base64_decode(entry_text);
    if (bytes.is_error())
        return SecretFailure { bytes.error().text };
    std::string_view const entry = bytes.value();
    if (entry.size() < AesGcm::nonce_size)
        return SecretFailure { std::string(corrupt_entry_text) };
    std::span<unsigned char const, AesGcm::nonce_size> const nonce(reinterpret_cast<unsigned char const*>(entry.data()), AesGcm::nonce_size);
    auto plain = m_cipher->open(nonce, entry.substr(AesGcm::nonce_size));
    if (plain.is_error())
        return SecretFailure { plain.error().text };
    if (!is_valid_utf8(plain.value()))
        return SecretFailure { invalid_utf8_text(plain.value()) };
    return plain.release_value();
}

Result<void, SecretFailure> EncryptedFileSecretStore::set(std::string_view id, SecretKind kind, std::string_view value)
{
    auto key = secret_entry_key(id, kind);
    // Never reuse a nonce under one key: each stored value draws its own.
    std::array<unsigned char, AesGcm::nonce_size> nonce {};
    fill_random(nonce);
    auto sealed = m_cipher->seal(nonce, value);
    if (sealed.is_error())
        return SecretFailure { sealed.error().text };
    std::string entry(reinterpret_cast<char const*>(nonce.data()), nonce.size());
    entry += sealed.value();

    std::unique_lock lock(m_lock);
    auto map = TRY(load_secret_map());
    map.insert_or_assign(key, base64_encode(entry));
    TRY(save_secret_map(map));
    m_cache.insert_or_assign(std::move(key), std::string(value));
    return {};
}

Result<std::optional<std::string>, SecretFailure> EncryptedFileSecretStore::get(std::string_view id, SecretKind kind)
{
    auto key = secret_entry_key(id, kind);
    {
        std::shared_lock lock(m_lock);
        if (auto cached = m_cache.find(key); cached != m_cache.end())
            return std::optional<std::string>(cached->second);
    }

    std::unique_lock lock(m_lock);
    // Another call may have filled it between the two locks.
    if (auto cached = m_cache.find(key); cached != m_cache.end())
        return std::optional<std::string>(cached->second);
    auto map = TRY(load_secret_map());
    auto member = map.find(key);
    if (member == map.end())
        return std::optional<std::string>();
    auto plain = TRY(decrypt_entry(member->second));
    m_cache.insert_or_assign(std::move(key), plain);
    return std::optional<std::string>(std::move(plain));
}

Result<void, SecretFailure> EncryptedFileSecretStore::remove(std::string_view id, SecretKind kind)
{
    auto key = secret_entry_key(id, kind);
    std::unique_lock lock(m_lock);
    auto map = TRY(load_secret_map());
    map.erase(key);
    // Saved even when nothing was removed, so a delete on a store without a file leaves "{}".
    TRY(save_secret_map(map));
    m_cache.erase(key);
    return {};
}

}
