#pragma once
// Whole-file text reads and writes at paths the user chose in a native dialog.

#include "foundation/result.h"

#include <string>

namespace velmora {

// The file's whole text; a failure, including bytes that are not UTF-8, is an Io error and is logged.
Result<std::string> read_text_file(std::string const& path);

// Creates or truncates the file and writes the text in full; a failure is an Io error and is logged.
Result<void> write_text_file(std::string const& path, std::string const& contents);

}
