#pragma once
// Whole-file reads and crash-safe whole-file replacement for the program's own files. A path holding a NUL
// byte is refused with an Io error by every function here.

#include "result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

// The whole file as bytes; an Io error with the system's text on failure.
Result<std::string> read_file_bytes(std::filesystem::path const& path);

// The whole file as UTF-8 text; "stream did not contain valid UTF-8" when it is not.
Result<std::string> read_file_text(std::filesystem::path const& path);

// Replaces the file whole: the bytes go to a uniquely named temporary file in the same folder,
// are flushed to disk and the temporary file is renamed over the target. A reader sees the old or
// the new content, never a part, a crash mid-write leaves the old file intact, and concurrent
// writers cannot clash on the temporary file. On failure the temporary file is removed.
Result<void> replace_file_atomically(std::filesystem::path const& path, std::string_view bytes);

// Creates the folder and every missing parent; an Io error with the system's text on failure.
Result<void> create_data_folder(std::filesystem::path const& folder);

// Creates or truncates the file and writes the bytes in full (for files the user chose).
Result<void> write_file_in_place(std::filesystem::path const& path, std::string_view bytes);

}
