/*
 * Builds the messages of JSON failures and the wording for the values named in them. The factory
 * functions return errors with no position, since they are raised where a value is matched to a
 * record; the reader adds the place later through locate, and to_string appends it when there is
 * one. The describe functions produce the fragments that callers pass in as the found or expected
 * part. Those for floats and strings lay out their text by hand so that it reads as Rust would
 * print it.
 */
#include "foundation/json/error.h"

#include "foundation/encoding/utf8.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace velmora {

JsonError::JsonError(std::string description, std::optional<JsonPosition> position)
    : m_description(std::move(description))
    , m_position(position)
{
}

JsonError JsonError::missing_field(std::string_view field)
{
    return JsonError(fmt::format("missing field `{}`", field));
}

JsonError JsonError::duplicate_field(std::string_view field)
{
    return JsonError(fmt::format("duplicate field `{}`", field));
}

JsonError JsonError::invalid_type(std::string_view found, std::string_view expected)
{
    return JsonError(fmt::format("invalid type: {}, expected {}", found, expected));
}

JsonError JsonError::invalid_value(std::string_view found, std::string_view expected)
{
    return JsonError(fmt::format("invalid value: {}, expected {}", found, expected));
}

JsonError JsonError::invalid_length(std::size_t length, std::string_view expected)
{
    return JsonError(fmt::format("invalid length {}, expected {}", length, expected));
}

JsonError JsonError::unknown_variant(std::string_view variant, std::span<std::string_view const> expected)
{
    // With no names the list text would be "there are no variants", which does not fit after
    // "expected", so this case has a sentence of its own.
    if (expected.empty())
        return JsonError(fmt::format("unknown variant `{}`, there are no variants", variant));
    return JsonError(fmt::format("unknown variant `{}`, expected {}", variant, describe_variants(expected)));
}

// The first place set is kept, so a caller further out can locate an error again on its way up
// without moving it from the inner fault.
void JsonError::locate(JsonPosition position)
{
    if (!m_position)
        m_position = position;
}

std::string JsonError::to_string() const
{
    if (!m_position)
        return m_description;
    return fmt::format("{} at line {} column {}", m_description, m_position->line, m_position->column);
}

std::string describe_unsigned(std::uint64_t value) { return fmt::format("integer `{}`", value); }

std::string describe_signed(std::int64_t value) { return fmt::format("integer `{}`", value); }

std::string describe_bool(bool value) { return fmt::format("boolean `{}`", value); }

namespace {

// Rust prints a float with its shortest round-trip digits in plain notation (1e300 is a 1 and 300 zeros);
// to_chars gives those digits, and the notation is laid out here.
std::string plain_float_digits(double value)
{
    // NaN and the infinities have no digits or exponent to lay out, so they leave before the
    // parsing below.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // The longest scientific form of a double has 24 characters: a sign, 17 digits, the point,
    // "e", the exponent's sign and three exponent digits. The error branch is therefore a mere
    // fallback.
    std::array<char, 64> buffer {};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    if (error != std::errc())
        return "NaN";
    std::string_view text(buffer.data(), end - buffer.data());
    std::string result;
    // The sign goes to the result first, so the text below starts with a digit; negative zero
    // keeps its sign and becomes "-0".
    if (text.front() == '-') {
        result += '-';
        text.remove_prefix(1);
    }
    auto exponent_at = text.find('e');
    std::string digits;
    // Drops the point and keeps the digits: "5.672e+03" gives "5672", with exponent 3 read below.
    for (char c : text.substr(0, exponent_at)) {
        if (c != '.')
            digits += c;
    }
    int exponent = 0;
    // to_chars writes "e+03" but from_chars refuses a leading plus, so the plus is cut. A minus is
    // left for from_chars to read.
    auto exponent_text = text.substr(exponent_at + 1);
    if (!exponent_text.empty() && exponent_text.front() == '+')
        exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // The value is 0.d1d2d3... times 10^(exponent + 1).
    int point = exponent + 1;
    // The point falls before, after or within the digits. 0.00123 has digits 123 and point -2, so
    // two zeros follow "0."; 1e300 has one digit and point 301, so 300 zeros are appended; 12.5
    // has digits 125 and point 2, so it is split after "12".
    if (point <= 0) {
        result += "0.";
        result.append(static_cast<std::size_t>(-point), '0');
        result += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        result += digits;
        result.append(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        result += digits.substr(0, point);
        result += '.';
        result += digits.substr(point);
    }
    return result;
}

// Approximates Rust's test for characters that Debug writes as \u{..}: controls, format characters,
// separators other than the space, combining marks, private use and noncharacters.
bool shown_escaped(char32_t code_point)
{
    struct Range {
        char32_t first;
        char32_t last;
    };
    // Both ends of each range are included. U+FFFD lies in none of them, so the replacement
    // character is shown as itself.
    static constexpr std::array ranges {
        Range { 0x00, 0x1F }, Range { 0x7F, 0xA0 }, Range { 0xAD, 0xAD }, Range { 0x300, 0x36F },
        Range { 0x600, 0x605 }, Range { 0x61C, 0x61C }, Range { 0x6DD, 0x6DD }, Range { 0x70F, 0x70F },
        Range { 0x1680, 0x1680 }, Range { 0x180E, 0x180E }, Range { 0x1AB0, 0x1AFF }, Range { 0x1DC0, 0x1DFF },
        Range { 0x2000, 0x200F }, Range { 0x2028, 0x202F }, Range { 0x205F, 0x206F }, Range { 0x20D0, 0x20FF },
        Range { 0x3000, 0x3000 }, Range { 0xD800, 0xF8FF }, Range { 0xFE00, 0xFE0F }, Range { 0xFE20, 0xFE2F },
        Range { 0xFEFF, 0xFEFF }, Range { 0xFFF0, 0xFFFB }, Range { 0xFFFE, 0xFFFF }, Range { 0xE0000, 0x10FFFF },
    };
    for (auto const& range : ranges) {
        if (code_point >= range.first && code_point <= range.last)
            return true;
    }
    return false;
}

}

std::string describe_float(double value)
{
    auto text = plain_float_digits(value);
    // Whole numbers come back without a point, so ".0" marks them as floats: 5672 becomes
    // "5672.0". "NaN" and "inf" stay as they are.
    if (std::isfinite(value) && text.find('.') == std::string::npos)
        text += ".0";
    return fmt::format("floating point `{}`", text);
}

std::string describe_string(std::string_view value)
{
    std::string result = "string \"";
    // The index moves on by the decoded length at the end of the body, so the loop needs
    // decode_utf8_at to report at least one byte.
    for (std::size_t index = 0; index < value.size();) {
        auto const [code_point, length, valid] = decode_utf8_at(value, index);
        switch (code_point) {
        case 0:
            result += "\\0";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\n':
            result += "\\n";
            break;
        case '"':
            result += "\\\"";
            break;
        case '\\':
            result += "\\\\";
            break;
        default:
            if (shown_escaped(code_point))
                result += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(code_point));
            else if (!valid)
                result += "\xEF\xBF\xBD";
            else
                result += value.substr(index, length);
        }
        index += length;
    }
    result += '"';
    return result;
}

std::string describe_variants(std::span<std::string_view const> names)
{
    switch (names.size()) {
    case 0:
        return "there are no variants";
    case 1:
        return fmt::format("`{}`", names[0]);
    case 2:
        return fmt::format("`{}` or `{}`", names[0], names[1]);
    default:
        break;
    }
    std::string result = "one of ";
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (index > 0)
            result += ", ";
        result += fmt::format("`{}`", names[index]);
    }
    return result;
}

}
