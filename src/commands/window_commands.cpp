#include "commands/window_commands.h"

#include "file_io.h"
#include "folders.h"
#include "state.h"
#include "window_size.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace velmora {

std::string shortest_decimal(double value)
{
    if (std::isnan(value))
        return "NaN";
    // Fixed notation without a precision is the shortest text that reads back exactly; the largest double
    // needs 309 digits.
    char buffer[400];
    auto const end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    return std::string(buffer, end);
}

Result<void> remember_window_size(double width, double height)
{
    window_size::Saved const size { width, height };
    if (!window_size::is_usable(size))
        return AppError::invalid_input(fmt::format("window size {}x{}", shortest_decimal(width), shortest_decimal(height)));
    auto folder = data_dir();
    if (folder.is_error())
        return AppError::invalid_input(folder.error().text());
    TRY(create_data_folder(folder.value()));
    // A unique temporary file per call: two overlapping requests must not write into the same one.
    return replace_file_atomically(folder.value() / window_size::file_name, window_size::write_saved(size));
}

}
