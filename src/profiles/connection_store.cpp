/*
 * Keeps the profile list and its file in step. Loading builds a store only when the file is absent
 * or parses in full. After that, readers copy out of the list under the shared lock, while an
 * upsert goes through update_profiles, which holds the exclusive lock from the edit to the end of
 * the file write. Returned profiles are copies, so they stay valid once the lock is released but
 * don't follow later changes.
 */
#include "profiles/connection_store.h"

#include "foundation/file_io.h"
#include "foundation/json/reader.h"
#include "foundation/json/writer.h"
#include "foundation/system_random.h"

#include <algorithm>
#include <cerrno>
#include <fmt/format.h>
#include <mutex>
#include <sys/stat.h>

namespace velmora {

namespace {

JsonResult<std::vector<ConnectionProfile>> parse_profile_list(std::string_view text)
{
    JsonReader reader(text);
    std::vector<ConnectionProfile> profiles;
    // The inner TRY leaves only the lambda, so the error of a profile that can't be read gets to
    // the caller by way of read_array's result and the outer TRY.
    TRY(reader.read_array([&]() -> JsonResult<void> {
        profiles.push_back(TRY(read_connection_profile(reader)));
        return {};
    }));
    TRY(reader.finish());
    return profiles;
}

enum class FilePresence { Present, Absent };

// Only "no such file" means absent: any other failure to look at the file is reported.
Result<FilePresence> query_file(std::filesystem::path const& path)
{
    struct stat attributes {};
    if (::stat(path.c_str(), &attributes) == 0)
        return FilePresence::Present;
    // errno is read straight after the failed stat, before another call can overwrite it. A
    // permission error, for example, falls through to the error return.
    if (errno == ENOENT)
        return FilePresence::Absent;
    return AppError::io_from_errno(errno);
}

}

ConnectionStore::ConnectionStore(std::filesystem::path file_path, std::vector<ConnectionProfile> profiles)
    : m_file_path(std::move(file_path))
    , m_profiles(std::move(profiles))
{
}

std::vector<ConnectionProfile> ConnectionStore::list_profiles() const
{
    std::shared_lock lock(m_lock);
    return m_profiles;
}

Result<ConnectionProfile> ConnectionStore::get_profile(std::string_view id) const
{
    std::shared_lock lock(m_lock);
    auto const found = std::find_if(m_profiles.begin(), m_profiles.end(), [&](ConnectionProfile const& profile) { return profile.id == id; });
    if (found == m_profiles.end())
        return AppError::not_found(fmt::format("connection profile {}", id));
    return *found;
}

Result<ConnectionProfile> ConnectionStore::upsert_profile(ConnectionProfile profile)
{
    // The id is settled before the search and kept in this local copy, which the lambda reads by
    // reference, so the returned profile carries the same id as the saved one.
    if (profile.id.empty())
        profile.id = new_uuid_v4();
    TRY(update_profiles([&](std::vector<ConnectionProfile>& profiles) -> Result<void> {
        auto const found = std::find_if(profiles.begin(), profiles.end(), [&](ConnectionProfile const& saved) { return saved.id == profile.id; });
        if (found != profiles.end())
            *found = profile;
        else
            profiles.push_back(profile);
        return {};
    }));
    return profile;
}

Result<void> ConnectionStore::update_profiles(ProfileListChange const& change)
{
    std::unique_lock lock(m_lock);
    // The copy comes before the callback because the callback edits the live list and may fail
    // halfway. The lock isn't recursive, so the callback must not call this store's locking
    // methods, such as get_profile.
    auto previous = m_profiles;
    auto changed = change(m_profiles);
    if (!changed.is_error())
        changed = persist_profiles(m_file_path, m_profiles);
    if (changed.is_error())
        m_profiles = std::move(previous);
    return changed;
}

Result<std::unique_ptr<ConnectionStore>> load_connection_store(std::filesystem::path const& data_folder)
{
    std::error_code error;
    std::filesystem::create_directories(data_folder, error);
    if (error)
        return AppError::io_from_errno(error.value());

    auto file_path = data_folder / connection_store_file_name;
    if (TRY(query_file(file_path)) == FilePresence::Absent)
        return std::make_unique<ConnectionStore>(std::move(file_path), std::vector<ConnectionProfile> {});

    auto const text = TRY(read_file_text(file_path));
    auto profiles = parse_profile_list(text);
    if (profiles.is_error())
        return AppError::invalid_input(fmt::format("connections.json is corrupt: {}", profiles.error().to_string()));
    return std::make_unique<ConnectionStore>(std::move(file_path), profiles.release_value());
}

std::string connections_file_text(std::span<ConnectionProfile const> profiles)
{
    JsonArray array;
    array.reserve(profiles.size());
    for (auto const& profile : profiles)
        array.push_back(write_connection_profile(profile));
    return write_json(JsonValue(std::move(array)), JsonLayout::Pretty);
}

Result<void> persist_profiles(std::filesystem::path const& file_path, std::span<ConnectionProfile const> profiles)
{
    return replace_file_atomically(file_path, connections_file_text(profiles));
}

}
