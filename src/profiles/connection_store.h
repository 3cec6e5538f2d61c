#pragma once
// The saved connection profiles in memory and their file, connections.json, under one read-write lock.

#include "foundation/result.h"
#include "profiles/models/connection_profile.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr std::string_view connection_store_file_name = "connections.json";

class ConnectionStore {
public:
    // Runs under the write lock and may change the list in place; an error leaves the list as it was.
    using ProfileListChange = std::function<Result<void>(std::vector<ConnectionProfile>& profiles)>;

    ConnectionStore(std::filesystem::path file_path, std::vector<ConnectionProfile> profiles);

    std::filesystem::path const& file_path() const { return m_file_path; }

    // Copies of every profile in list order, taken under the read lock.
    std::vector<ConnectionProfile> list_profiles() const;

    // A copy of the first profile whose id is byte for byte the given one; NotFound "connection profile {}".
    Result<ConnectionProfile> get_profile(std::string_view id) const;

    // Replaces the first profile with the same id in place, or appends it; an empty id gets a new UUID first.
    // The whole list is then written. Answers the profile as stored.
    Result<ConnectionProfile> upsert_profile(ConnectionProfile profile);

    // Applies `change` and writes the whole list, all under the write lock, so no reader sees a list that
    // the file does not hold. When `change` or the write fails, the list is put back as it was: memory and
    // disk keep agreeing, and a later save cannot carry the failed change to disk unnoticed.
    Result<void> update_profiles(ProfileListChange const& change);

private:
    std::filesystem::path m_file_path;
    mutable std::shared_mutex m_lock;
    std::vector<ConnectionProfile> m_profiles;
};

// Creates the data folder and reads connections.json from it. Only a missing file means "no profiles yet";
// any other failure is an error, so a passing fault cannot start an empty store that the next save would
// write over every profile. A corrupt file fails with InvalidInput "connections.json is corrupt: {}" and is
// left untouched.
Result<std::unique_ptr<ConnectionStore>> load_connection_store(std::filesystem::path const& data_folder);

// The file's text: the profiles as a pretty JSON array (two spaces per level, "[]" when empty, no final line feed).
std::string connections_file_text(std::span<ConnectionProfile const> profiles);

// Replaces the file whole through a temporary file and a rename, so a crash mid-write leaves the old file.
// The caller holds the store's write lock.
Result<void> persist_profiles(std::filesystem::path const& file_path, std::span<ConnectionProfile const> profiles);

}
