#include "commands/window_commands.h"

#include "app/state.h"
#include "app/window_size.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace velmora {

std::string shortest_decimal(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    std::string text = std::signbit(value) ? "-" : "";
    if (value == 0)
        return text + "0";
    // Fixed notation would give every exact digit of a large whole number ("1e23" as 99999999999999991611392);
    // the shortest digits that read back, laid out without an exponent, are wanted instead: 100000000000000000000000.
    char buffer[32];
    auto const end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
    std::string_view const scientific(buffer, static_cast<std::size_t>(end - buffer));
    auto const exponent_at = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, exponent_at)) {
        if (c != '.')
            digits.push_back(c);
    }
    int exponent = 0;
    auto exponent_text = scientific.substr(exponent_at + 1);
    if (exponent_text.starts_with('+'))
        exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    // The value is 0.<digits> times ten to the power `point`.
    int const length = static_cast<int>(digits.size());
    int const point = exponent + 1;
    if (point <= 0)
        return text.append("0.").append(static_cast<std::size_t>(-point), '0').append(digits);
    if (point >= length)
        return text.append(digits).append(static_cast<std::size_t>(point - length), '0');
    return text.append(digits, 0, static_cast<std::size_t>(point)).append(".").append(digits, static_cast<std::size_t>(point));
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
