/*
 * Reads JSON byte by byte, either into a tree of values or as typed values that the caller asks
 * for in turn. A typed read skips white space, chooses by the first byte and hands over to the
 * string, number or container code, or to peek_invalid_type on a mismatch. All of them share the
 * read index and the furthest byte examined, from which error positions are computed. Containers
 * go through enter, the items, leave and a closing check, in that order. Tagged records yield a
 * variant and a second reader over copied text. Callers end with finish to refuse leftover text.
 */
#include "foundation/json/reader.h"

#include "foundation/encoding/hex.h"
#include "foundation/encoding/utf8.h"

#include "foundation/json/writer.h"
#include "foundation/result.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>
#include <limits>

// The reader follows serde_json's deserializer step by step (which bytes it peeks at, which it consumes,
// and when a fault takes its position), because the program's files and messages were made with it and
// its messages and positions are part of what users see.

namespace velmora {

namespace {

constexpr std::string_view eof_in_value = "EOF while parsing a value";
constexpr std::string_view eof_in_list = "EOF while parsing a list";
constexpr std::string_view eof_in_object = "EOF while parsing an object";
constexpr std::string_view eof_in_string = "EOF while parsing a string";
constexpr std::string_view expected_colon = "expected `:`";
constexpr std::string_view expected_list_comma = "expected `,` or `]`";
constexpr std::string_view expected_object_comma = "expected `,` or `}`";
constexpr std::string_view expected_ident = "expected ident";
constexpr std::string_view expected_value = "expected value";
constexpr std::string_view invalid_escape = "invalid escape";
constexpr std::string_view invalid_number = "invalid number";
constexpr std::string_view number_out_of_range = "number out of range";
constexpr std::string_view invalid_code_point = "invalid unicode code point";
constexpr std::string_view control_character = "control character (\\u0000-\\u001F) found while parsing a string";
constexpr std::string_view key_not_string = "key must be a string";
constexpr std::string_view lone_surrogate = "lone leading surrogate in hex escape";
constexpr std::string_view trailing_comma = "trailing comma";
constexpr std::string_view trailing_characters = "trailing characters";
constexpr std::string_view hex_escape_end = "unexpected end of hex escape";
constexpr std::string_view recursion_limit = "recursion limit exceeded";

// Takes an int so that the -1 which peek returns at the end of the text is simply not a digit.
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Whether value * 10 + digit leaves the type, checked before it is computed.
template<typename T>
bool grows_past(T value, T digit)
{
    // For 64 unsigned bits the maximum is 18446744073709551615, so 1844674407370955161 may still
    // take a digit up to 5, while 6 is too much. Testing after the multiplication would come too
    // late, as the value would have wrapped.
    constexpr T maximum = std::numeric_limits<T>::max();
    return value >= maximum / 10 && (value > maximum / 10 || digit > maximum % 10);
}

// Whether a decimal text that from_chars found out of range is too large (rather than too small).
bool exceeds_double(std::string_view text)
{
    // from_chars reports overflow and underflow with the same code, so the decimal magnitude tells
    // them apart. An out-of-range value is far from 1, hence its sign is enough: "1e400" gives 1 +
    // 400, which is above 0 and too large, and "1e-400" gives 1 - 400, which is too small.
    auto exponent_at = text.find_first_of("eE");
    auto mantissa = text.substr(0, exponent_at);
    long long exponent = 0;
    if (exponent_at != std::string_view::npos) {
        auto exponent_text = text.substr(exponent_at + 1);
        bool negative = !exponent_text.empty() && exponent_text.front() == '-';
        if (!exponent_text.empty() && (exponent_text.front() == '-' || exponent_text.front() == '+'))
            exponent_text.remove_prefix(1);
        // The exponent fits, because parse_exponent passes on no text whose exponent exceeds 32
        // bits.
        std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
        if (negative)
            exponent = -exponent;
    }
    auto point = mantissa.find('.');
    auto integer = mantissa.substr(0, point);
    auto first_significant = integer.find_first_not_of('0');
    if (first_significant != std::string_view::npos)
        return static_cast<long long>(integer.size() - first_significant) + exponent > 0;
    // With no significant digit before the point, the zeros after it lower the magnitude:
    // "0.001e-400" gives -400 - 2. A mantissa of zeros alone counts as not too large.
    auto fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    auto leading_zeros = fraction.find_first_not_of('0');
    if (leading_zeros == std::string_view::npos)
        return false;
    return exponent - static_cast<long long>(leading_zeros) > 0;
}

std::string describe_number(JsonNumber const& number)
{
    switch (number.kind()) {
    case JsonNumber::Kind::PositiveInteger:
        return describe_unsigned(*number.as_unsigned());
    case JsonNumber::Kind::NegativeInteger:
        return describe_signed(*number.as_signed());
    case JsonNumber::Kind::Float:
        break;
    }
    return describe_float(number.as_double());
}

// Scalars are described with their content, arrays and objects by the bare words serde uses for
// them.
std::string describe_value(JsonValue const& value)
{
    switch (value.type()) {
    case JsonValue::Type::Null:
        return "null";
    case JsonValue::Type::Bool:
        return describe_bool(value.as_bool());
    case JsonValue::Type::Number:
        return describe_number(value.as_number());
    case JsonValue::Type::String:
        return describe_string(value.as_string());
    case JsonValue::Type::Array:
        return "sequence";
    case JsonValue::Type::Object:
        break;
    }
    return "map";
}

// Answers the index of the first match, and callers hand that index on as the variant's identity;
// the order of the names therefore matters to them.
std::optional<std::size_t> find_name(std::span<std::string_view const> names, std::string_view name)
{
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - names.begin());
}

// The first fault wins; the second step ran only for its effect on the position.
JsonResult<void> first_fault(JsonResult<void> first, JsonResult<void> second)
{
    if (first.is_error())
        return first;
    return second;
}

}

JsonReader::JsonReader(std::string_view text)
    : m_text(text)
{
}

JsonReader::JsonReader(std::string text, Source source)
    : m_text(std::move(text))
    , m_source(source)
{
}

// Writes the value out as JSON and reads that text back, so one parser serves both inputs. The
// Value source turns positions off and selects the rules for enums and surplus array elements.
JsonReader JsonReader::from_value(JsonValue const& value)
{
    return JsonReader(write_json(value), Source::Value);
}

// Bytes are returned as 0 to 255 and the end as -1, so a byte above 0x7F can't be taken for the
// end. Even a peek raises m_examined, which never goes back: an error counts a byte that was
// looked at but not consumed.
int JsonReader::peek()
{
    if (m_index >= m_text.size())
        return -1;
    m_examined = std::max(m_examined, m_index + 1);
    return static_cast<unsigned char>(m_text[m_index]);
}

// At the end of the text the index stays put, so repeated calls keep answering -1.
int JsonReader::next()
{
    int c = peek();
    if (c >= 0)
        ++m_index;
    return c;
}

// Text built from a value or copied out of a tagged record is not what the user wrote, so a place
// in it would mislead and none is given.
std::optional<JsonPosition> JsonReader::position() const
{
    if (m_source != Source::Text)
        return std::nullopt;
    std::string_view seen(m_text.data(), m_examined);
    auto last_line_feed = seen.rfind('\n');
    JsonPosition position;
    position.line = 1 + static_cast<std::size_t>(std::count(seen.begin(), seen.end(), '\n'));
    position.column = last_line_feed == std::string_view::npos ? seen.size() : seen.size() - last_line_feed - 1;
    return position;
}

// The position is taken at the time of the call, so any peek made before it, even in the call's
// own argument, can move the reported place.
JsonError JsonReader::error(std::string_view description) const
{
    return JsonError(std::string(description), position());
}

// For errors made without a place, such as type mismatches. One that already has a place keeps it,
// and a reader that gives no positions passes the error through unchanged.
JsonError JsonReader::located(JsonError error) const
{
    if (auto here = position())
        error.locate(*here);
    return error;
}

// Answers the first byte that is not white space without consuming it, or -1 at the end. Callers
// keep that answer, since the cursor moves on afterwards.
int JsonReader::skip_white_space()
{
    while (true) {
        int c = peek();
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r')
            return c;
        eat();
    }
}

// The caller has consumed the first letter, so `rest` is "ull" for null. What follows the word is
// not checked here: in "nullx" the "x" is left for the next step to refuse.
JsonResult<void> JsonReader::parse_ident(std::string_view rest)
{
    for (char expected : rest) {
        int c = next();
        if (c < 0)
            return error(eof_in_value);
        if (c != static_cast<unsigned char>(expected))
            return error(expected_ident);
    }
    return {};
}

// Numbers: the digits decide the path as in serde_json; the value of a float is then read from the
// digits with correct rounding (serde_json's default path rounds some long numbers wrongly and refuses
// a few valid ones, such as 18446744073709551616.5 and the largest double).
JsonResult<JsonNumber> JsonReader::parse_integer(Sign sign)
{
    // The caller has already eaten a minus, so the number's text starts at its first digit. The
    // later steps read the text again from here and apply the sign themselves.
    std::size_t start = m_index;
    int c = next();
    if (c < 0)
        return error(eof_in_value);
    // A leading zero must be the whole integer part: 0, 0.5 and 0e1 pass, 01 is refused at the 1.
    if (c == '0') {
        if (is_digit(peek()))
            return error(invalid_number);
        return parse_number_tail(sign, 0, start);
    }
    if (!is_digit(c))
        return error(invalid_number);
    std::uint64_t significand = static_cast<std::uint64_t>(c - '0');
    while (true) {
        int p = peek();
        if (!is_digit(p))
            return parse_number_tail(sign, significand, start);
        auto digit = static_cast<std::uint64_t>(p - '0');
        // An integer too large for 64 bits becomes a float instead of failing. The digit that
        // would overflow is not yet eaten; parse_long_integer walks over it and the rest, and the
        // value is read from the text.
        if (grows_past(significand, digit)) {
            double value = TRY(parse_long_integer(sign, start));
            return JsonNumber::from_double(value);
        }
        eat();
        significand = significand * 10 + digit;
    }
}

// The byte after the integer digits picks the kind of number. The significand is used for integers
// alone, as floats are converted from their text.
JsonResult<JsonNumber> JsonReader::parse_number_tail(Sign sign, std::uint64_t significand, std::size_t start)
{
    int c = peek();
    if (c == '.')
        return JsonNumber::from_double(TRY(parse_decimal(sign, start)));
    if (c == 'e' || c == 'E')
        return JsonNumber::from_double(TRY(parse_exponent(sign, start)));
    if (sign == Sign::Positive)
        return JsonNumber::from_unsigned(significand);
    // -0 and negatives beyond i64 become floats, as in serde_json.
    auto negated = static_cast<std::int64_t>(std::uint64_t { 0 } - significand);
    // The subtraction wraps in unsigned arithmetic: 5 becomes -5 and 2^63 becomes the lowest
    // 64-bit integer. Zero stays 0 and 2^63 + 1 turns positive, so a result that is not negative
    // marks the two cases that need a float.
    if (negated >= 0)
        return JsonNumber::from_double(-static_cast<double>(significand));
    return JsonNumber::from_signed(negated);
}

// Moves past the digits without adding them up, since the value comes from the text at the end.
JsonResult<double> JsonReader::parse_long_integer(Sign sign, std::size_t start)
{
    while (true) {
        int c = peek();
        if (is_digit(c)) {
            eat();
            continue;
        }
        if (c == '.')
            return parse_decimal(sign, start);
        if (c == 'e' || c == 'E')
            return parse_exponent(sign, start);
        return float_from_text(sign, start);
    }
}

// Entered with the cursor on the point, which is why the first byte is eaten unchecked.
JsonResult<double> JsonReader::parse_decimal(Sign sign, std::size_t start)
{
    eat();
    std::size_t digits = 0;
    while (is_digit(peek())) {
        eat();
        ++digits;
    }
    // A digit must follow the point: "1." at the end of the text is an EOF error, "1.x" an invalid
    // number.
    if (digits == 0)
        return error(peek() >= 0 ? invalid_number : eof_in_value);
    int c = peek();
    if (c == 'e' || c == 'E')
        return parse_exponent(sign, start);
    return float_from_text(sign, start);
}

JsonResult<double> JsonReader::parse_exponent(Sign sign, std::size_t start)
{
    // Marks the end of the mantissa, which the overflow case below searches for a nonzero digit.
    std::size_t exponent_at = m_index;
    eat();
    auto exponent_sign = Sign::Positive;
    int sign_character = peek();
    if (sign_character == '+' || sign_character == '-') {
        exponent_sign = sign_character == '+' ? Sign::Positive : Sign::Negative;
        eat();
    }
    int c = next();
    if (c < 0)
        return error(eof_in_value);
    if (!is_digit(c))
        return error(invalid_number);
    std::int32_t exponent = c - '0';
    while (is_digit(peek())) {
        int digit = peek() - '0';
        eat();
        // An exponent beyond 32 bits decides the result without a conversion. 1e99999999999 is out
        // of range, while 0e99999999999 and 1e-99999999999 are zero with the number's sign. The
        // remaining digits are eaten first, so that the cursor ends after the whole number.
        if (grows_past<std::int32_t>(exponent, digit)) {
            std::string_view mantissa(m_text.data() + start, exponent_at - start);
            bool zero = mantissa.find_first_of("123456789") == std::string_view::npos;
            if (!zero && exponent_sign == Sign::Positive)
                return error(number_out_of_range);
            while (is_digit(peek()))
                eat();
            return sign == Sign::Positive ? 0.0 : -0.0;
        }
        exponent = exponent * 10 + digit;
    }
    return float_from_text(sign, start);
}

// Converts the span from `start` to the cursor. The callers have checked it against the JSON
// grammar, which matters because from_chars alone would also take forms that JSON forbids, such as
// "1.".
JsonResult<double> JsonReader::float_from_text(Sign sign, std::size_t start)
{
    std::string_view text(m_text.data() + start, m_index - start);
    double value = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    (void)end;
    // from_chars leaves the value untouched when out of range, so a number too small for a double
    // is set to 0 here; 1e-400 reads as 0.
    if (status == std::errc::result_out_of_range) {
        if (exceeds_double(text))
            return error(number_out_of_range);
        value = 0;
    } else if (status != std::errc()) {
        return error(invalid_number);
    }
    // The sign is applied last, which gives -0.0 for a negative zero.
    return sign == Sign::Positive ? value : -value;
}

// Entered after the opening quote and left after the closing one. The bytes are gathered as they
// come and checked for UTF-8 once at the closing quote, so a bad byte is reported there and not
// where it stands.
JsonResult<std::string> JsonReader::parse_string()
{
    std::string out;
    while (true) {
        int c = next();
        if (c < 0)
            return error(eof_in_string);
        if (c == '"') {
            if (!is_valid_utf8(out))
                return error(invalid_code_point);
            return out;
        }
        if (c == '\\') {
            TRY(parse_escape(out));
            continue;
        }
        // Bytes above 0x7F are greater than 0x20 as well and pass on to the UTF-8 check.
        if (c < 0x20)
            return error(control_character);
        out += static_cast<char>(c);
    }
}

JsonResult<std::uint16_t> JsonReader::parse_hex_escape()
{
    std::uint16_t value = 0;
    for (int count = 0; count < 4; ++count) {
        int c = next();
        if (c < 0)
            return error(eof_in_string);
        auto const digit = hex_digit_value(c);
        if (!digit)
            return error(invalid_escape);
        value = static_cast<std::uint16_t>((value << 4) + *digit);
    }
    return value;
}

// Entered after the backslash; appends what the escape stands for to `out`.
JsonResult<void> JsonReader::parse_escape(std::string& out)
{
    int c = next();
    if (c < 0)
        return error(eof_in_string);
    switch (c) {
    case '"':
    case '\\':
    case '/':
        out += static_cast<char>(c);
        return {};
    case 'b':
        out += '\b';
        return {};
    case 'f':
        out += '\f';
        return {};
    case 'n':
        out += '\n';
        return {};
    case 'r':
        out += '\r';
        return {};
    case 't':
        out += '\t';
        return {};
    case 'u':
        break;
    default:
        return error(invalid_escape);
    }
    char32_t first = TRY(parse_hex_escape());
    // A trailing surrogate can't come first, so it is refused before the search for a pair.
    if (first >= 0xDC00 && first <= 0xDFFF)
        return error(lone_surrogate);
    if (first < 0xD800 || first > 0xDBFF) {
        append_utf8(out, first);
        return {};
    }
    for (char expected : std::string_view("\\u")) {
        int p = peek();
        if (p < 0)
            return error(eof_in_string);
        eat();
        if (p != expected)
            return error(hex_escape_end);
    }
    char32_t second = TRY(parse_hex_escape());
    if (second < 0xDC00 || second > 0xDFFF)
        return error(lone_surrogate);
    append_utf8(out, (((first - 0xD800) << 10) | (second - 0xDC00)) + 0x10000);
    return {};
}

// Skipping checks the syntax only, as serde_json does for ignored values: strings are not checked for
// UTF-8 or paired surrogates, and numbers not for range.
JsonResult<void> JsonReader::skip_string()
{
    while (true) {
        int c = next();
        if (c < 0)
            return error(eof_in_string);
        if (c == '"')
            return {};
        if (c == '\\') {
            TRY(skip_escape());
            continue;
        }
        if (c < 0x20)
            return error(control_character);
    }
}

JsonResult<void> JsonReader::skip_escape()
{
    int c = next();
    if (c < 0)
        return error(eof_in_string);
    switch (c) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
        return {};
    case 'u':
        TRY(parse_hex_escape());
        return {};
    default:
        return error(invalid_escape);
    }
}

// Accepts the same number forms as parse_integer, yet reports an early end differently: a lone "-"
// at the end of the text is an invalid number here and an EOF error there.
JsonResult<void> JsonReader::skip_integer()
{
    int c = next();
    if (c == '0') {
        if (is_digit(peek()))
            return error(invalid_number);
    } else if (c >= '1' && c <= '9') {
        while (is_digit(peek()))
            eat();
    } else {
        return error(invalid_number);
    }
    int p = peek();
    if (p == '.')
        return skip_decimal();
    if (p == 'e' || p == 'E')
        return skip_exponent();
    return {};
}

JsonResult<void> JsonReader::skip_decimal()
{
    eat();
    bool any_digit = false;
    while (is_digit(peek())) {
        eat();
        any_digit = true;
    }
    if (!any_digit)
        return error(invalid_number);
    int p = peek();
    if (p == 'e' || p == 'E')
        return skip_exponent();
    return {};
}

JsonResult<void> JsonReader::skip_exponent()
{
    eat();
    int sign = peek();
    if (sign == '+' || sign == '-')
        eat();
    if (!is_digit(next()))
        return error(invalid_number);
    while (is_digit(peek()))
        eat();
    return {};
}

// Iterative, with the open brackets kept on a heap stack, so no depth of nesting can exhaust the call
// stack; like serde_json it sets no depth limit on skipped values.
JsonResult<void> JsonReader::skip_value()
{
    // `enclosing` is the innermost open bracket while its item is read, and open_frames holds
    // those around it. In [1,{"a":2}] the "[" is pushed when "{" opens and popped when "}" closes,
    // after which the loop goes on in the array.
    std::string open_frames;
    char enclosing = 0;
    while (true) {
        int c = skip_white_space();
        if (c < 0)
            return error(eof_in_value);
        char opened = 0;
        switch (c) {
        case 'n':
            eat();
            TRY(parse_ident("ull"));
            break;
        case 't':
            eat();
            TRY(parse_ident("rue"));
            break;
        case 'f':
            eat();
            TRY(parse_ident("alse"));
            break;
        case '-':
            eat();
            TRY(skip_integer());
            break;
        case '"':
            eat();
            TRY(skip_string());
            break;
        case '[':
        case '{':
            if (enclosing != 0)
                open_frames += enclosing;
            enclosing = 0;
            eat();
            opened = static_cast<char>(c);
            break;
        default:
            if (!is_digit(c))
                return error(expected_value);
            TRY(skip_integer());
        }

        bool accept_comma = true;
        char frame = 0;
        // Right after an opening bracket a comma is refused, but a closing bracket is fine, which
        // admits empty containers. After a finished item, both are allowed.
        if (opened != 0) {
            accept_comma = false;
            frame = opened;
        } else if (enclosing != 0) {
            frame = enclosing;
            enclosing = 0;
        } else if (!open_frames.empty()) {
            frame = open_frames.back();
            open_frames.pop_back();
        } else {
            return {};
        }

        // Several containers can end in a row, as in "]]}", so each closing bracket brings back
        // the one around it and the search goes on. The loop is left when another item must
        // follow.
        while (true) {
            int p = skip_white_space();
            if (p == ',' && accept_comma) {
                eat();
                break;
            }
            bool closes = (p == ']' && frame == '[') || (p == '}' && frame == '{');
            if (!closes) {
                if (p < 0)
                    return error(frame == '[' ? eof_in_list : eof_in_object);
                if (accept_comma)
                    return error(frame == '[' ? expected_list_comma : expected_object_comma);
                break;
            }
            eat();
            // Nothing is open any more, so the value that was to be skipped is complete.
            if (open_frames.empty())
                return {};
            frame = open_frames.back();
            open_frames.pop_back();
            accept_comma = true;
        }

        // Takes the key and the colon here, so that the outer loop meets nothing but values. A
        // closing brace after a comma is reported as a key that is not a string, and the same slip
        // in an array as "expected value", unlike next_key and next_element.
        if (frame == '{') {
            int p = skip_white_space();
            if (p < 0)
                return error(eof_in_object);
            if (p != '"')
                return error(key_not_string);
            eat();
            TRY(skip_string());
            p = skip_white_space();
            if (p < 0)
                return error(eof_in_object);
            if (p != ':')
                return error(expected_colon);
            eat();
        }
        enclosing = frame;
    }
}

JsonResult<void> JsonReader::enter()
{
    // The bracket is refused when the count reaches 0, so with 3 left two containers may open and
    // the third fails. This bounds the recursion of parse_value; every successful enter must be
    // matched by leave.
    if (--m_remaining_depth == 0)
        return error(recursion_limit);
    eat();
    return {};
}

// Moves to the next element and answers true with the cursor on its first byte, or false with the
// closing bracket still unread. The caller starts `first` as true; it is cleared at the first
// element, and from then on a comma is required.
JsonResult<bool> JsonReader::next_element(bool& first)
{
    int c = skip_white_space();
    if (c == ']')
        return false;
    // In "[,1]" the comma comes while `first` is still true, so it is taken for the start of an
    // element and the element's reader reports it.
    if (c == ',' && !first) {
        eat();
        c = skip_white_space();
    } else if (c >= 0) {
        if (!first)
            return error(expected_list_comma);
        first = false;
    } else {
        return error(eof_in_list);
    }
    // A bracket here follows a comma, because an empty or finished array has returned above.
    if (c == ']')
        return error(trailing_comma);
    if (c < 0)
        return error(eof_in_value);
    return true;
}

// The counterpart of next_element for objects. It answers true only with the cursor on a quote, so
// read_key may eat that byte unchecked.
JsonResult<bool> JsonReader::next_key(bool& first)
{
    int c = skip_white_space();
    if (c == '}')
        return false;
    if (c == ',' && !first) {
        eat();
        c = skip_white_space();
    } else if (c >= 0) {
        if (!first)
            return error(expected_object_comma);
        first = false;
    } else {
        return error(eof_in_object);
    }
    if (c == '"')
        return true;
    if (c == '}')
        return error(trailing_comma);
    if (c >= 0)
        return error(key_not_string);
    return error(eof_in_value);
}

JsonResult<std::string> JsonReader::read_key()
{
    eat();
    return parse_string();
}

// Stands between read_key and the read of the value; the value's own reader skips the white space
// after the colon.
JsonResult<void> JsonReader::parse_colon()
{
    int c = skip_white_space();
    if (c == ':') {
        eat();
        return {};
    }
    return error(c >= 0 ? expected_colon : eof_in_object);
}

// Usually finds the bracket that next_element left. It meets a comma when the caller stopped
// early, as for a record with fewer fields than the array has elements.
JsonResult<void> JsonReader::end_array()
{
    int c = skip_white_space();
    if (c == ']') {
        eat();
        return {};
    }
    if (c == ',') {
        eat();
        // Looks one byte past the comma to choose the wording, which also moves the reported
        // place: "[1,2,]" read as two fields is a trailing comma, "[1,2,3]" has trailing
        // characters.
        return error(skip_white_space() == ']' ? trailing_comma : trailing_characters);
    }
    return error(c >= 0 ? trailing_characters : eof_in_list);
}

// A comma is reported without looking at what follows it, unlike in end_array.
JsonResult<void> JsonReader::end_object()
{
    int c = skip_white_space();
    if (c == '}') {
        eat();
        return {};
    }
    if (c == ',')
        return error(trailing_comma);
    return error(c >= 0 ? trailing_characters : eof_in_object);
}

// Calls itself for nested items, with enter limiting the depth. Scalars use up none of it.
JsonResult<JsonValue> JsonReader::parse_value()
{
    int c = skip_white_space();
    if (c < 0)
        return error(eof_in_value);
    switch (c) {
    case 'n':
        eat();
        TRY(parse_ident("ull"));
        return JsonValue();
    case 't':
        eat();
        TRY(parse_ident("rue"));
        return JsonValue(true);
    case 'f':
        eat();
        TRY(parse_ident("alse"));
        return JsonValue(false);
    case '-':
        eat();
        return JsonValue(TRY(parse_integer(Sign::Negative)));
    case '"':
        eat();
        return JsonValue(TRY(parse_string()));
    case '[': {
        TRY(enter());
        JsonArray array;
        bool first = true;
        while (TRY(next_element(first)))
            array.push_back(TRY(parse_value()));
        leave();
        TRY(end_array());
        return JsonValue(std::move(array));
    }
    case '{': {
        TRY(enter());
        JsonObject object;
        bool first = true;
        while (TRY(next_key(first))) {
            auto key = TRY(read_key());
            TRY(parse_colon());
            object.set(std::move(key), TRY(parse_value()));
        }
        leave();
        TRY(end_object());
        return JsonValue(std::move(object));
    }
    default:
        if (!is_digit(c))
            return error(expected_value);
        return JsonValue(TRY(parse_integer(Sign::Positive)));
    }
}

// What serde_json reports when the next value is not of the wanted type: scalars are read whole (their
// own faults win), brackets are only peeked at.
JsonError JsonReader::peek_invalid_type(std::string_view expected)
{
    // Callers have skipped the white space and ruled out the end of the text, so this byte is the
    // first of the offending value.
    int c = peek();
    std::string found;
    switch (c) {
    case 'n':
    case 't':
    case 'f':
    case '-':
    case '"': {
        // Reading the scalar lets the message name it, and an unfinished string is reported as
        // such rather than as a wrong type. It also moves the place to the end of the scalar.
        auto value = parse_value();
        if (value.is_error())
            return value.release_error();
        found = describe_value(value.value());
        break;
    }
    case '[':
        found = "sequence";
        break;
    case '{':
        found = "map";
        break;
    default:
        if (!is_digit(c))
            return error(expected_value);
        auto value = parse_value();
        if (value.is_error())
            return value.release_error();
        found = describe_value(value.value());
    }
    return located(JsonError::invalid_type(found, expected));
}

JsonResult<JsonValue> JsonReader::read_value()
{
    return parse_value();
}

JsonResult<bool> JsonReader::read_bool()
{
    int c = skip_white_space();
    if (c < 0)
        return error(eof_in_value);
    if (c == 't' || c == 'f') {
        eat();
        TRY(parse_ident(c == 't' ? "rue" : "alse"));
        return c == 't';
    }
    return peek_invalid_type("a boolean");
}

JsonResult<std::string> JsonReader::read_string()
{
    int c = skip_white_space();
    if (c < 0)
        return error(eof_in_value);
    if (c == '"') {
        eat();
        return parse_string();
    }
    return peek_invalid_type("a string");
}

// Lets a caller try for null first. On false nothing but white space has been consumed, so the
// value can still be read; an "n" that does not start null is an error.
JsonResult<bool> JsonReader::read_null()
{
    if (skip_white_space() != 'n')
        return false;
    eat();
    TRY(parse_ident("ull"));
    return true;
}

JsonResult<std::uint64_t> JsonReader::read_integer(std::uint64_t maximum, std::string_view expected)
{
    int c = skip_white_space();
    if (c < 0)
        return error(eof_in_value);
    if (c != '-' && !is_digit(c))
        return peek_invalid_type(expected);
    // parse_integer expects the cursor on the first digit and takes the sign as an argument.
    if (c == '-')
        eat();
    auto number = TRY(parse_integer(c == '-' ? Sign::Negative : Sign::Positive));
    // An integer outside the range is an invalid value, while a float is an invalid type even when
    // whole: for u16, 70000 gives the first and 5.0 the second. -0 counts as a float and is
    // refused too.
    switch (number.kind()) {
    case JsonNumber::Kind::PositiveInteger:
        if (*number.as_unsigned() <= maximum)
            return *number.as_unsigned();
        return located(JsonError::invalid_value(describe_number(number), expected));
    case JsonNumber::Kind::NegativeInteger:
        return located(JsonError::invalid_value(describe_number(number), expected));
    case JsonNumber::Kind::Float:
        break;
    }
    return located(JsonError::invalid_type(describe_number(number), expected));
}

// The maximum passed here keeps the narrowing cast from losing bits.
JsonResult<std::uint16_t> JsonReader::read_u16()
{
    return static_cast<std::uint16_t>(TRY(read_integer(std::numeric_limits<std::uint16_t>::max(), "u16")));
}

JsonResult<std::uint32_t> JsonReader::read_u32()
{
    return static_cast<std::uint32_t>(TRY(read_integer(std::numeric_limits<std::uint32_t>::max(), "u32")));
}

JsonResult<std::uint64_t> JsonReader::read_u64()
{
    return read_integer(std::numeric_limits<std::uint64_t>::max(), "u64");
}

JsonResult<std::int64_t> JsonReader::read_i64()
{
    int c = skip_white_space();
    if (c < 0)
        return error(eof_in_value);
    if (c != '-' && !is_digit(c))
        return peek_invalid_type("i64");
    if (c == '-')
        eat();
    auto number = TRY(parse_integer(c == '-' ? Sign::Negative : Sign::Positive));
    // Empty for a positive integer above the signed maximum and for floats; the two are then told
    // apart by kind.
    if (auto value = number.as_signed())
        return *value;
    if (number.kind() == JsonNumber::Kind::PositiveInteger)
        return located(JsonError::invalid_value(describe_number(number), "i64"));
    return located(JsonError::invalid_type(describe_number(number), "i64"));
}

// Accepts integers as well and converts them, so 5 reads as 5.0.
JsonResult<double> JsonReader::read_f64()
{
    int c = skip_white_space();
    if (c < 0)
        return error(eof_in_value);
    if (c != '-' && !is_digit(c))
        return peek_invalid_type("f64");
    if (c == '-')
        eat();
    return TRY(parse_integer(c == '-' ? Sign::Negative : Sign::Positive)).as_double();
}

// Answers the position of the name in `variants`. It also serves for the key of an enum object and
// for the tag of a tagged record.
JsonResult<std::size_t> JsonReader::read_variant_name(std::span<std::string_view const> variants)
{
    int c = skip_white_space();
    if (c < 0)
        return error(eof_in_value);
    if (c != '"')
        return peek_invalid_type("variant identifier");
    eat();
    auto name = TRY(parse_string());
    if (auto index = find_name(variants, name))
        return *index;
    return located(JsonError::unknown_variant(name, variants));
}

// serde_json's Value (and serde's buffered content) take a name, or an object of exactly one key.
JsonResult<std::size_t> JsonReader::read_enum_from_value(std::span<std::string_view const> variants)
{
    // Parses the value whole before judging it. The errors below carry no place, as neither source
    // that leads here has positions.
    auto value = TRY(parse_value());
    std::string_view name;
    JsonValue const* unit = nullptr;
    if (value.is_string()) {
        name = value.as_string();
    } else if (value.is_object()) {
        auto const& object = value.as_object();
        if (object.size() != 1)
            return JsonError::invalid_value("map", "map with a single key");
        // Views into `value`, which outlives their use in this function.
        name = object.begin()->first;
        unit = &object.begin()->second;
    } else {
        return JsonError::invalid_type(describe_value(value), "string or map");
    }
    auto index = find_name(variants, name);
    if (!index)
        return JsonError::unknown_variant(name, variants);
    // The one member's value must be null, since these variants carry no data: {"a":null} is the
    // same as "a".
    if (unit && !unit->is_null())
        return JsonError::invalid_type(describe_value(*unit), "unit");
    return *index;
}

JsonResult<std::size_t> JsonReader::read_enum(std::span<std::string_view const> variants)
{
    // The two routes accept the same forms but word their faults differently, so the source
    // decides.
    if (m_source != Source::Text)
        return read_enum_from_value(variants);
    int c = skip_white_space();
    if (c == '"')
        return read_variant_name(variants);
    if (c != '{')
        return error(c >= 0 ? expected_value : eof_in_value);
    TRY(enter());
    auto index = TRY(read_variant_name(variants));
    TRY(parse_colon());
    int p = skip_white_space();
    if (p < 0)
        return error(eof_in_value);
    if (p == 'n') {
        eat();
        TRY(parse_ident("ull"));
    } else {
        return peek_invalid_type("unit");
    }
    leave();
    // The object must close after its one member; a comma and a second key are reported as
    // "expected value".
    p = skip_white_space();
    if (p == '}') {
        eat();
        return index;
    }
    return error(p >= 0 ? expected_value : eof_in_object);
}

JsonResult<void> JsonReader::read_struct_elements(std::string_view expected, std::span<JsonField const> fields, FieldReader const& read_field)
{
    // Reads a record written as an array, matching elements to fields by their order. Once the
    // array ends, next_element keeps answering false, as it leaves the bracket unread, so the
    // remaining fields are passed over if they may be absent. The first required one fails with
    // its index as the length.
    bool first = true;
    for (std::size_t index = 0; index < fields.size(); ++index) {
        if (TRY(next_element(first))) {
            TRY(read_field(index));
            continue;
        }
        if (fields[index].presence == JsonFieldPresence::Defaulted)
            continue;
        if (fields.size() == 1)
            return JsonError::invalid_length(index, fmt::format("{} with 1 element", expected));
        return JsonError::invalid_length(index, fmt::format("{} with {} elements", expected, fields.size()));
    }
    return {};
}

// Matches members by name in any order. Errors raised here without a place get one in read_struct,
// after the closing check.
JsonResult<void> JsonReader::read_struct_members(std::span<JsonField const> fields, FieldReader const& read_field)
{
    std::vector<bool> seen(fields.size(), false);
    bool first = true;
    while (TRY(next_key(first))) {
        auto key = TRY(read_key());
        auto it = std::find_if(fields.begin(), fields.end(), [&](JsonField const& field) { return field.name == key; });
        if (it == fields.end()) {
            // Unknown members are skipped and not refused, so a file with additional fields can
            // still be read.
            TRY(parse_colon());
            TRY(skip_value());
            continue;
        }
        auto index = static_cast<std::size_t>(it - fields.begin());
        // Tested before the colon and the value are read, so a repeated field fails before
        // read_field could overwrite the first value.
        if (seen[index])
            return JsonError::duplicate_field(it->name);
        TRY(parse_colon());
        TRY(read_field(index));
        seen[index] = true;
    }
    // Reports the first missing required field in the order of `fields`, whatever the order in the
    // text.
    for (std::size_t index = 0; index < fields.size(); ++index) {
        if (!seen[index] && fields[index].presence == JsonFieldPresence::Required)
            return JsonError::missing_field(fields[index].name);
    }
    return {};
}

// Text leaves extra elements to the closing check ("trailing characters"); a Value or buffered content
// counts them.
JsonResult<void> JsonReader::end_struct_array(std::size_t consumed)
{
    if (m_source == Source::Text)
        return end_array();
    std::size_t remaining = 0;
    // After at least one field a comma must come before any surplus element, so `first` starts as
    // false.
    bool first = consumed == 0;
    while (TRY(next_element(first))) {
        TRY(skip_value());
        ++remaining;
    }
    TRY(end_array());
    if (remaining == 0)
        return {};
    // With two fields and four elements, buffered content reports "invalid length 4, expected 2
    // elements in sequence", while a Value has one fixed wording.
    if (m_source == Source::Value)
        return JsonError::invalid_length(consumed + remaining, "fewer elements in array");
    if (consumed == 1)
        return JsonError::invalid_length(consumed + remaining, "1 element in sequence");
    return JsonError::invalid_length(consumed + remaining, fmt::format("{} elements in sequence", consumed));
}

JsonResult<void> JsonReader::read_struct(std::string_view expected, std::span<JsonField const> fields, FieldReader const& read_field)
{
    int c = skip_white_space();
    if (c < 0)
        return error(eof_in_value);
    JsonResult<void> result;
    if (c == '[') {
        TRY(enter());
        auto visited = read_struct_elements(expected, fields, read_field);
        leave();
        // Without positions the closing check could add nothing to the error, so it is skipped.
        if (visited.is_error() && m_source != Source::Text)
            return visited;
        result = first_fault(std::move(visited), end_struct_array(fields.size()));
    } else if (c == '{') {
        TRY(enter());
        auto visited = read_struct_members(fields, read_field);
        leave();
        result = first_fault(std::move(visited), end_object());
    } else {
        return peek_invalid_type(expected);
    }
    // Faults without a place get it now, after the closing check has moved the cursor. If {"a":1}
    // lacks a required field, the error points at the closing brace, column 7.
    if (result.is_error())
        return located(result.release_error());
    return {};
}

JsonResult<void> JsonReader::read_array(ElementReader const& read_element)
{
    int c = skip_white_space();
    if (c < 0)
        return error(eof_in_value);
    if (c != '[')
        return peek_invalid_type("a sequence");
    TRY(enter());
    // The lambda confines the early return of TRY to the loop, so that leave and the closing check
    // still run after a failed element. Each call of read_element must consume exactly one value.
    auto visited = [&]() -> JsonResult<void> {
        bool first = true;
        while (TRY(next_element(first)))
            TRY(read_element());
        return {};
    }();
    leave();
    auto result = first_fault(std::move(visited), end_array());
    if (result.is_error())
        return located(result.release_error());
    return {};
}

JsonResult<void> JsonReader::read_map(EntryReader const& read_entry)
{
    int c = skip_white_space();
    if (c < 0)
        return error(eof_in_value);
    if (c != '{')
        return peek_invalid_type("a map");
    TRY(enter());
    // Wrapped for the same reason as in read_array. A repeated key reaches the callback each time,
    // which decides what to do with it; the callback must read the value.
    auto visited = [&]() -> JsonResult<void> {
        bool first = true;
        while (TRY(next_key(first))) {
            auto key = TRY(read_key());
            TRY(parse_colon());
            TRY(read_entry(std::move(key)));
        }
        return {};
    }();
    leave();
    auto result = first_fault(std::move(visited), end_object());
    if (result.is_error())
        return located(result.release_error());
    return {};
}

// The held members are copied as they stand in the text (after a full parse, as serde buffers them)
// and read again by a reader of their own.
JsonResult<JsonTagged> JsonReader::read_tagged_elements(std::string_view tag, std::span<std::string_view const> variants)
{
    bool first = true;
    // The tag has to be the first element, so an empty array lacks it.
    if (!TRY(next_element(first)))
        return JsonError::missing_field(tag);
    auto variant = TRY(read_variant_name(variants));
    std::string content = "[";
    while (TRY(next_element(first))) {
        // next_element stopped on the element's first byte, so the copy holds the value without
        // the commas and space around it: ["b", 1, [2]] leaves "[1,[2]]".
        std::size_t begin = m_index;
        // The result is dropped; the parse finds the end of the value and reports its faults with
        // their place in this text, which the second reader could not give.
        TRY(parse_value());
        if (content.size() > 1)
            content += ',';
        content.append(m_text, begin, m_index - begin);
    }
    content += ']';
    return JsonTagged { variant, JsonReader(std::move(content), Source::Content) };
}

JsonResult<JsonTagged> JsonReader::read_tagged_members(std::string_view tag, std::span<std::string_view const> variants)
{
    // The tag may stand anywhere among the members, so the others are held until the end:
    // {"x":1,"t":"b","y":2} with the tag "t" leaves {"x":1,"y":2}.
    std::optional<std::size_t> variant;
    std::string content = "{";
    bool first = true;
    while (TRY(next_key(first))) {
        std::size_t key_begin = m_index;
        auto key = TRY(read_key());
        std::size_t key_end = m_index;
        if (key == tag) {
            if (variant)
                return JsonError::duplicate_field(tag);
            TRY(parse_colon());
            variant = TRY(read_variant_name(variants));
            continue;
        }
        TRY(parse_colon());
        // Keeps the white space after the colon out of the copy. The key is copied with its quotes
        // and escapes, so it needs no new escaping.
        skip_white_space();
        std::size_t value_begin = m_index;
        TRY(parse_value());
        if (content.size() > 1)
            content += ',';
        content.append(m_text, key_begin, key_end - key_begin);
        content += ':';
        content.append(m_text, value_begin, m_index - value_begin);
    }
    if (!variant)
        return JsonError::missing_field(tag);
    content += '}';
    return JsonTagged { *variant, JsonReader(std::move(content), Source::Content) };
}

JsonResult<JsonTagged> JsonReader::read_tagged(std::string_view expected, std::string_view tag, std::span<std::string_view const> variants)
{
    int c = skip_white_space();
    if (c < 0)
        return error(eof_in_value);
    if (c != '[' && c != '{') {
        // Reads the whole value to describe it, so a syntax fault inside it is reported in place
        // of the type.
        auto value = TRY(parse_value());
        return located(JsonError::invalid_type(describe_value(value), expected));
    }
    TRY(enter());
    auto visited = c == '[' ? read_tagged_elements(tag, variants) : read_tagged_members(tag, variants);
    leave();
    // Runs even when the members failed, because it moves the place that an error without one is
    // given below.
    auto ended = c == '[' ? end_array() : end_object();
    if (visited.is_error())
        return located(visited.release_error());
    if (ended.is_error())
        return located(ended.release_error());
    return visited;
}

// Belongs after the last read: without it, "1 2" would pass as 1.
JsonResult<void> JsonReader::finish()
{
    if (skip_white_space() >= 0)
        return error(trailing_characters);
    return {};
}

JsonResult<JsonValue> parse_json(std::string_view text)
{
    JsonReader reader(text);
    auto value = TRY(reader.read_value());
    TRY(reader.finish());
    return value;
}

JsonResult<StringMap> parse_string_map(std::string_view text)
{
    JsonReader reader(text);
    StringMap map;
    TRY(reader.read_map([&](std::string key) -> JsonResult<void> {
        // A repeated key replaces the earlier value: {"a":"x","a":"y"} gives "y". A value that is
        // not a string ends the read with an error.
        map.insert_or_assign(std::move(key), TRY(reader.read_string()));
        return {};
    }));
    TRY(reader.finish());
    return map;
}

}
