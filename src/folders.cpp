#include "folders.h"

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
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    auto const& bytes = path.native();
    std::string text;
    text.reserve(bytes.size());
    std::size_t index = 0;
    while (index < bytes.size()) {
        auto const lead = static_cast<unsigned char>(bytes[index]);
        if (lead < 0x80) {
            text += static_cast<char>(lead);
            ++index;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : low; // no overlong forms
            high = lead == 0xED ? 0x9F : high; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : low;
            high = lead == 0xF4 ? 0x8F : high; // nothing above U+10FFFF
        } else {
            text += replacement;
            ++index;
            continue;
        }
        std::size_t taken = 1;
        for (; taken < length && index + taken < bytes.size(); ++taken) {
            auto const next = static_cast<unsigned char>(bytes[index + taken]);
            bool const fits = taken == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
            if (!fits)
                break;
        }
        if (taken == length)
            text.append(bytes, index, length);
        else
            text += replacement;
        index += taken;
    }
    return text;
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
