#include "ssh/known_hosts.h"

#include "foundation/encoding/base64.h"
#include "foundation/encoding/utf8.h"
#include "foundation/file_io.h"
#include "foundation/logging.h"
#include "foundation/string_map_file.h"

#include <fmt/format.h>
#include <openssl/sha.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>

namespace velmora {

namespace {

std::string display_path(std::filesystem::path const& path)
{
    return to_valid_utf8(path.native());
}

std::string utc_stamp()
{
    auto const now = std::time(nullptr);
    std::tm utc {};
    ::gmtime_r(&now, &utc);
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// A name next to the damaged file that nothing holds yet; a second damaged file in the same second gets a number.
std::filesystem::path corrupt_copy_path(std::filesystem::path const& path)
{
    auto const base = path.native() + ".corrupt-" + utc_stamp();
    std::filesystem::path candidate = base;
    std::error_code ignored;
    for (int number = 2; std::filesystem::exists(candidate, ignored); ++number)
        candidate = fmt::format("{}-{}", base, number);
    return candidate;
}

void move_aside(std::filesystem::path const& path, std::string const& reason)
{
    auto const aside = corrupt_copy_path(path);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        auto const failure = AppError::io_from_errno(errno).text();
        log_warn(log_target::state, "{} is not a JSON object of strings ({}) and could not be moved to {}: {}", display_path(path), reason,
            display_path(aside), failure);
        return;
    }
    log_warn(log_target::state, "{} is not a JSON object of strings ({}); moved it to {} and starting with no remembered SSH hosts",
        display_path(path), reason, display_path(aside));
}

}

Result<std::shared_ptr<KnownHosts>> KnownHosts::load(std::filesystem::path const& data_folder)
{
    TRY(create_data_folder(data_folder));
    auto hosts = std::make_shared<KnownHosts>();
    hosts->path = data_folder / file_name;

    struct stat metadata {};
    if (::stat(hosts->path.c_str(), &metadata) != 0)
        return hosts;
    auto text = TRY(read_file_text(hosts->path));
    auto map = parse_string_map(text);
    if (map.is_error()) {
        move_aside(hosts->path, map.error().to_string());
        return hosts;
    }
    hosts->map = map.release_value();
    return hosts;
}

std::string host_key_fingerprint(std::string_view key_blob)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<unsigned char const*>(key_blob.data()), key_blob.size(), digest);
    auto encoded = base64_encode(std::string_view(reinterpret_cast<char const*>(digest), sizeof(digest)));
    while (!encoded.empty() && encoded.back() == '=')
        encoded.pop_back();
    return "SHA256:" + encoded;
}

bool check_host_key(KnownHosts& known_hosts, std::string const& host_key_name, std::string_view key_blob, HostKeyVerdict& verdict)
{
    auto const fingerprint = host_key_fingerprint(key_blob);
    std::lock_guard hosts_guard(known_hosts.mutex);
    auto const found = known_hosts.map.find(host_key_name);
    if (found == known_hosts.map.end()) {
        known_hosts.map.emplace(host_key_name, fingerprint);
        std::lock_guard verdict_guard(verdict.mutex);
        verdict.state = HostKeyVerdict::State::AcceptedNew;
        return true;
    }
    std::lock_guard verdict_guard(verdict.mutex);
    if (found->second == fingerprint) {
        verdict.state = HostKeyVerdict::State::Matched;
        return true;
    }
    verdict.state = HostKeyVerdict::State::Mismatch;
    verdict.expected = found->second;
    verdict.presented = fingerprint;
    return false;
}

Result<void> save_known_hosts(KnownHosts& known_hosts)
{
    std::lock_guard guard(known_hosts.mutex);
    return replace_file_atomically(known_hosts.path, write_string_map_json(known_hosts.map));
}

}
