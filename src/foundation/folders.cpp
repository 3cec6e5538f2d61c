#include "foundation/folders.h"

#include "foundation/encoding/utf8.h"

#include <cstdlib>

#include <fmt/format.h>

namespace velmora {

namespace {

// The value of an environment variable that names a folder; relative or empty values name none.
std::optional<std::filesystem::path> folder_from_environment(char const* name)
{
    auto const* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    std::filesystem::path folder(value);
    if (!folder.is_absolute())
        return std::nullopt;
    return folder;
}

// The display form of a path: bytes that are not UTF-8 become U+FFFD, one for each maximal bad sequence.
std::string display_text(std::filesystem::path const& path)
{
    return to_valid_utf8(path.native());
}

// The XDG base folder named by `variable`, else `fallback` below the home folder.
Result<std::filesystem::path> base_dir(char const* variable, std::filesystem::path const& fallback)
{
    if (auto folder = folder_from_environment(variable))
        return *folder;
    if (auto home = folder_from_environment("HOME"))
        return *home / fallback;
    return AppError::io("unknown path");
}

}

Result<std::filesystem::path> data_dir()
{
    auto base = TRY(base_dir("XDG_DATA_HOME", ".local/share"));
    return base / application_identifier;
}

Result<std::filesystem::path> application_log_dir()
{
    auto base = TRY(base_dir("XDG_STATE_HOME", ".local/state"));
    return base / application_identifier / "logs";
}

std::optional<std::filesystem::path> package_local_state_dir()
{
    // Packaged installs with a state folder of their own do not exist on this platform.
    return std::nullopt;
}

Result<std::filesystem::path> log_dir()
{
    if (auto package_folder = package_local_state_dir())
        return *package_folder / "logs";
    return application_log_dir();
}

std::string log_dir_for_display()
{
    auto folder = application_log_dir();
    if (folder.is_error())
        return fmt::format("unknown ({})", folder.error().text());
    if (auto package_folder = package_local_state_dir())
        return display_text(*package_folder / "logs");
    return display_text(folder.value());
}

}
