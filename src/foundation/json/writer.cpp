/*
 * Turns a JSON value into text by walking it recursively and appending every piece to one output
 * string. write_json starts the walk at depth 0, and append_value picks the form for each type and
 * calls itself for elements and members. Keys and string values share append_json_string, which
 * copies unchanged bytes in runs and breaks a run just for escapes and invalid UTF-8. Floats are
 * split into digits and a decimal exponent first, then laid out as plain or exponent notation.
 */
#include "foundation/json/writer.h"

#include "foundation/encoding/utf8.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velmora {

namespace {

void append_unsigned(std::string& out, std::uint64_t value)
{
    // The longest 64-bit results, 18446744073709551615 and -9223372036854775808, take 20
    // characters, so to_chars cannot run out of room in 24. It writes no terminator; `end` marks
    // the length.
    std::array<char, 24> buffer {};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)error;
    out.append(buffer.data(), end);
}

void append_signed(std::string& out, std::int64_t value)
{
    std::array<char, 24> buffer {};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)error;
    out.append(buffer.data(), end);
}

// The layout rules of the Ryu formatter that serde_json uses; to_chars supplies the same shortest digits.
void append_float(std::string& out, double value)
{
    // Must come before the sign, or negative infinity would be written as "-null".
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The sign is written before the zero test so that negative zero becomes "-0.0". From here on
    // the code works on the absolute value.
    if (std::signbit(value))
        out += '-';
    if (value == 0) {
        out += "0.0";
        return;
    }
    std::array<char, 64> buffer {};
    // Scientific form always has an 'e' and one digit before the point, which the parsing below
    // relies on: 5672 gives "5.672e+03".
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value), std::chars_format::scientific);
    (void)error;
    std::string_view text(buffer.data(), end - buffer.data());
    auto exponent_at = text.find('e');
    std::string digits;
    for (char c : text.substr(0, exponent_at)) {
        if (c != '.')
            digits += c;
    }
    // Leaves significant digits alone, as `length` decides the layout, but keeps at least one.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    auto exponent_text = text.substr(exponent_at + 1);
    // from_chars does not accept a leading plus sign.
    if (exponent_text.front() == '+')
        exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    // The value is 0.d1d2d3... times 10^point.
    int length = static_cast<int>(digits.size());
    // For 5672 the digits are "5672" and the exponent 3, so point is 4: 0.5672 times 10^4.
    int point = exponent + 1;
    // Whole numbers, padded with zeros up to the point: 1e15 has point 16 and gets 15 zeros, while
    // 1e16 has point 17 and falls through to exponent form.
    if (point >= length && point <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(point - length), '0');
        out += ".0";
    } else if (point > 0 && point <= 16) {
        // The point falls inside the digits: 12.5 has digits "125" and point 2, giving "12", ".",
        // "5".
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point));
    } else if (point > -5 && point <= 0) {
        // Small fractions: 0.00012 has digits "12" and point -3, so three zeros follow "0.". The
        // smallest point accepted is -4, so 0.000012 stays plain and 0.0000012 becomes "1.2e-6".
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else {
        // One digit goes before the decimal point, so the exponent is point - 1. A single digit
        // gets no fraction, as in "1e300", and a positive exponent no plus sign.
        out += digits.front();
        if (length > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        append_signed(out, point - 1);
    }
}

void append_number(std::string& out, JsonNumber const& number)
{
    switch (number.kind()) {
    case JsonNumber::Kind::PositiveInteger:
        // The dereference relies on the kind: as_unsigned holds a value for PositiveInteger, as
        // does as_signed for NegativeInteger below.
        append_unsigned(out, *number.as_unsigned());
        return;
    case JsonNumber::Kind::NegativeInteger:
        append_signed(out, *number.as_signed());
        return;
    case JsonNumber::Kind::Float:
        append_float(out, number.as_double());
        return;
    }
}

// Whether any of the eight bytes at `bytes` is one append_json_string must handle itself: a control character,
// '"', '\\' or a byte that is not ASCII. (x - 0x01..01 * n) & ~x & 0x80..80 is non-zero exactly when some byte
// of x is below n (n <= 0x80); applied to x ^ (0x01..01 * c) with n = 1 it finds a byte equal to c.
bool has_byte_to_look_at(char const* bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t high_bits = ones * 0x80;
    std::uint64_t word = 0;
    // The caller must have eight readable bytes here; memcpy allows any alignment. Byte order is
    // irrelevant because the result only says whether some byte matched.
    std::memcpy(&word, bytes, sizeof word);
    auto const below = [&](std::uint64_t x, std::uint64_t n) { return (x - ones * n) & ~x & high_bits; };
    auto const quote = word ^ (ones * '"');
    auto const backslash = word ^ (ones * '\\');
    // For byte 0x1F, 0x1F - 0x20 wraps to 0xFF and the high bit survives the masks; for 'A' (0x41)
    // the difference is 0x21 and nothing remains.
    return ((word & high_bits) | below(word, 0x20) | below(quote, 1) | below(backslash, 1)) != 0;
}

void append_indent(std::string& out, std::size_t depth)
{
    // The line feed comes before an item rather than after it, so the document does not end with
    // one.
    out += '\n';
    out.append(depth * 2, ' ');
}

void append_value(std::string& out, JsonValue const& value, JsonLayout layout, std::size_t depth)
{
    bool pretty = layout == JsonLayout::Pretty;
    switch (value.type()) {
    case JsonValue::Type::Null:
        out += "null";
        return;
    case JsonValue::Type::Bool:
        out += value.as_bool() ? "true" : "false";
        return;
    case JsonValue::Type::Number:
        append_number(out, value.as_number());
        return;
    case JsonValue::Type::String:
        append_json_string(out, value.as_string());
        return;
    case JsonValue::Type::Array: {
        auto const& array = value.as_array();
        out += '[';
        bool first = true;
        for (auto const& element : array) {
            if (!first)
                out += ',';
            first = false;
            if (pretty)
                append_indent(out, depth + 1);
            append_value(out, element, layout, depth + 1);
        }
        // Puts the closing bracket on its own line at the parent's depth; an empty array skips
        // this and stays "[]".
        if (pretty && !array.empty())
            append_indent(out, depth);
        out += ']';
        return;
    }
    case JsonValue::Type::Object: {
        auto const& object = value.as_object();
        out += '{';
        bool first = true;
        for (auto const& [key, member] : object) {
            if (!first)
                out += ',';
            first = false;
            if (pretty)
                append_indent(out, depth + 1);
            append_json_string(out, key);
            out += pretty ? ": " : ":";
            append_value(out, member, layout, depth + 1);
        }
        if (pretty && !object.empty())
            append_indent(out, depth);
        out += '}';
        return;
    }
    }
}

}

// `text` must not view into `out`, because appending may reallocate it.
void append_json_string(std::string& out, std::string_view text)
{
    static constexpr char hex_digits[] = "0123456789abcdef";
    out += '"';
    // Bytes that go out unchanged are appended in runs: `run` is where the current one started.
    std::size_t run = 0;
    std::size_t index = 0;
    auto end_run = [&] { out.append(text, run, index - run); };
    while (index < text.size()) {
        // Skips eight plain bytes at a time. Shorter tails and blocks with a special byte go
        // through the single-byte path below.
        if (index + 8 <= text.size() && !has_byte_to_look_at(text.data() + index)) {
            index += 8;
            continue;
        }
        char const c = text[index];
        auto const byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            auto const step = decode_utf8_at(text, index);
            if (!step.valid) {
                // Our strings are bytes: a sequence that is not UTF-8 would make the document unreadable,
                // so it is written as U+FFFD.
                end_run();
                append_utf8(out, replacement_character);
                // The next run starts after the bad bytes, which are thereby left out. A valid
                // sequence leaves `run` alone and is copied with its neighbours.
                run = index + step.length;
            }
            index += step.length;
            continue;
        }
        if (byte >= 0x20 && c != '"' && c != '\\') {
            ++index;
            continue;
        }
        // The pending run must be written before the escape to keep the order: for a"b, first a,
        // then \", and b with the final end_run.
        end_run();
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += hex_digits[byte >> 4];
            out += hex_digits[byte & 0xF];
        }
        run = ++index;
    }
    end_run();
    out += '"';
}

std::string write_json(JsonValue const& value, JsonLayout layout)
{
    std::string out;
    append_value(out, value, layout, 0);
    return out;
}

}
