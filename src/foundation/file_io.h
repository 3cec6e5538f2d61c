#pragma once
// Whole-file reads and crash-safe whole-file replacement for the program's own files. A path holding a NUL
// byte is refused with an Io error by every function here.

#include "foundation/result.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The whole file as bytes; an Io error with the system's text on failure.
Result<std::string> read_file_bytes(std::filesystem::path const& path);

// The whole file as UTF-8 text; "stream did not contain valid UTF-8" when it is not.
Result<std::string> read_file_text(std::filesystem::path const& path);

// Replaces the file whole: the bytes go to a uniquely named temporary file in the same folder
// ("<name>.XXXXXX.tmp", owner-only), are flushed to disk and the temporary file is renamed over the
// target. A reader sees the old or the new content, never a part, a crash mid-write leaves the old file
// intact (and the temporary file, see remove_stale_temporaries), and concurrent writers cannot clash on
// the temporary file. On failure the temporary file is removed.
Result<void> replace_file_atomically(std::filesystem::path const& path, std::string_view bytes);

// Puts the bytes in a new file at `path`, whole or not at all, and never over an existing one: they go to a
// temporary file as above, which is synced and then hard-linked under the final name. False when `path`
// already exists (it is left as it is); an Io error with the system's text on failure.
Result<bool> create_file_exclusively(std::filesystem::path const& path, std::span<unsigned char const> bytes);

// Removes the temporary files that the two writers above left in `folder` for the files named when their
// process died mid-write. A temporary file is locked while its writer lives, so one that another running
// process is still writing stays. Answers the names removed; one that can't be removed is skipped.
std::vector<std::string> remove_stale_temporaries(std::filesystem::path const& folder, std::span<std::string_view const> file_names);

// Creates the folder and every missing parent; an Io error with the system's text on failure.
Result<void> create_data_folder(std::filesystem::path const& folder);

// Creates or truncates the file and writes the bytes in full (for files the user chose).
Result<void> write_file_in_place(std::filesystem::path const& path, std::string_view bytes);

}
