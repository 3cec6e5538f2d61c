/*
 * Turns typed text into a ManagementUrl and builds the addresses needed to reach the server from
 * it. parse_management_url cleans the text and splits off the scheme; parse_special then cuts the
 * rest into host, port and path and gives each to its own parser, while user info, query and
 * fragment are dropped. A host is percent-decoded, brought to ASCII and checked for forbidden
 * characters before it is taken as an IPv4 address or a name. The accessors rely on what parsing
 * leaves behind: brackets around an IPv6 host, and no port when it is the scheme's default.
 */
#include "rmq/management/management_url.h"

#include "foundation/encoding/hex.h"
#include "foundation/encoding/utf8.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

// Our own parser rather than libcurl's: the management URL must come back in one exact normal form, with the
// WHATWG host rules (IPv4 in any of its old notations, compressed IPv6, lower-case names) and with a reason
// for each refusal that the page shows. It reads http and https URLs only; anything else is refused whole.
namespace velmora {

namespace {

using Failure = std::string_view;

// Failure is only a view, so a reason must live as long as the program. These literals do; a
// formatted string would dangle once its function returned.
constexpr Failure empty_host = "empty host";
constexpr Failure invalid_domain_name = "invalid international domain name";
constexpr Failure invalid_port = "invalid port number";
constexpr Failure invalid_ipv4 = "invalid IPv4 address";
constexpr Failure invalid_ipv6 = "invalid IPv6 address";
constexpr Failure invalid_domain_character = "invalid domain character";
constexpr Failure no_base = "relative URL without a base";
constexpr Failure too_long = "URLs more than 4 GB are not supported";

// Result of the inner parsers, which hand the bare reason upwards; parse_management_url puts it
// into the full message.
template<typename T>
using Parsed = Result<T, Failure>;

bool is_ascii_alpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}

char to_ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ascii_lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), to_ascii_lower);
    return lower;
}

// Leading and trailing C0 controls and spaces go; tabs and line breaks go wherever they stand.
std::string without_ignored_characters(std::string_view text)
{
    // The cast matters where char is signed: without it, bytes from 0x80 up would be negative and
    // count as controls, which would eat UTF-8 characters at the ends.
    auto const is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && is_c0_or_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_c0_or_space(text.back()))
        text.remove_suffix(1);
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        if (c != '\t' && c != '\n' && c != '\r')
            kept.push_back(c);
    }
    return kept;
}

// The scheme in lower case and what follows its ":", or nothing when the text does not start with one.
std::optional<std::pair<std::string, std::string_view>> split_scheme(std::string_view text)
{
    if (text.empty() || !is_ascii_alpha(text.front()))
        return std::nullopt;
    std::size_t end = 1;
    while (end < text.size() && (is_ascii_alpha(text[end]) || is_ascii_digit(text[end]) || text[end] == '+' || text[end] == '-' || text[end] == '.'))
        ++end;
    if (end == text.size() || text[end] != ':')
        return std::nullopt;
    // The second half is a view into text, so the caller must keep that string alive while using
    // it.
    return std::pair { ascii_lower(text.substr(0, end)), text.substr(end + 1) };
}

// Decodes each "%" followed by two hex digits to one byte; any other "%" stays as it is. In a host
// such a leftover is refused afterwards as a forbidden character.
std::string percent_decode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            auto const high = hex_digit_value(text[i + 1]);
            auto const low = hex_digit_value(text[i + 2]);
            if (high && low) {
                decoded.push_back(static_cast<char>(*high * 16 + *low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}

// ---- IPv6 ----

Parsed<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input)
{
    std::array<std::uint16_t, 8> address {};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t pointer = 0;
    // Reads past the end give -1, so the parser can look ahead without a bounds check at each
    // place.
    auto const at = [&](std::size_t index) -> int { return index < input.size() ? static_cast<unsigned char>(input[index]) : -1; };

    if (at(pointer) == ':') {
        if (at(pointer + 1) != ':')
            return invalid_ipv6;
        pointer += 2;
        // compress holds the index of the piece after the "::". The piece counted here stands for
        // one zero, so "::" always covers at least one.
        compress = ++piece_index;
    }
    while (at(pointer) != -1) {
        if (piece_index == 8)
            return invalid_ipv6;
        if (at(pointer) == ':') {
            if (compress)
                return invalid_ipv6;
            ++pointer;
            // Reached only at the second colon of a "::", since the first was consumed after the
            // piece before it. For "1::2" piece 0 is 1, compress becomes 2 and the 2 is stored at
            // index 2.
            compress = ++piece_index;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && hex_digit_value(at(pointer))) {
            value = value * 16 + static_cast<unsigned>(*hex_digit_value(at(pointer)));
            ++pointer;
            ++length;
        }
        if (at(pointer) == '.') {
            // An IPv4 address in the last 32 bits.
            if (length == 0)
                return invalid_ipv6;
            // The digits just read as hex were the first decimal number, so the pointer goes back
            // to read them again.
            pointer -= length;
            // The IPv4 part fills two pieces, so index 6 is the last at which it can start.
            if (piece_index > 6)
                return invalid_ipv6;
            std::size_t numbers_seen = 0;
            while (at(pointer) != -1) {
                std::optional<unsigned> ipv4_piece;
                if (numbers_seen > 0) {
                    if (at(pointer) != '.' || numbers_seen >= 4)
                        return invalid_ipv6;
                    ++pointer;
                }
                if (!is_ascii_digit(static_cast<char>(at(pointer))) || at(pointer) == -1)
                    return invalid_ipv6;
                while (at(pointer) != -1 && is_ascii_digit(static_cast<char>(at(pointer)))) {
                    unsigned const number = static_cast<unsigned>(at(pointer) - '0');
                    if (!ipv4_piece)
                        ipv4_piece = number;
                    else if (*ipv4_piece == 0)
                        return invalid_ipv6;
                    else
                        ipv4_piece = *ipv4_piece * 10 + number;
                    if (*ipv4_piece > 255)
                        return invalid_ipv6;
                    ++pointer;
                }
                // Two numbers share one 16-bit piece: 1 and 2 give 1 * 0x100 + 2 = 0x0102. The
                // index therefore moves on after the second and the fourth number only.
                address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4)
                    ++piece_index;
            }
            if (numbers_seen != 4)
                return invalid_ipv6;
            break;
        }
        if (at(pointer) == ':') {
            ++pointer;
            // A single colon must be followed by something, so "1:2:" is refused.
            if (at(pointer) == -1)
                return invalid_ipv6;
        } else if (at(pointer) != -1) {
            return invalid_ipv6;
        }
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    if (compress) {
        // Moves the pieces after the "::" to the end, last one first, and the zeros fill the gap.
        // For "1::2" piece_index is 3 and compress 2, so one swap exchanges pieces 7 and 2 and
        // gives 1:0:0:0:0:0:0:2.
        auto swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        // Without a "::" all eight pieces must have been written out.
        return invalid_ipv6;
    }
    return address;
}

// Lower-case hex pieces; the first longest run of two or more zero pieces becomes "::".
std::string serialize_ipv6(std::array<std::uint16_t, 8> const& address)
{
    std::optional<std::size_t> compress;
    // Starting at 1 means a single zero piece is never shortened, and the strict comparison below
    // keeps the first of two equally long runs.
    std::size_t longest = 1;
    for (std::size_t start = 0; start < 8;) {
        std::size_t end = start;
        while (end < 8 && address[end] == 0)
            ++end;
        if (end - start > longest) {
            longest = end - start;
            compress = start;
        }
        start = end == start ? start + 1 : end;
    }
    std::string text = "[";
    bool ignore_zero = false;
    for (std::size_t index = 0; index < 8; ++index) {
        if (ignore_zero && address[index] == 0)
            continue;
        ignore_zero = false;
        if (compress == index) {
            // After an earlier piece its ":" is already written, so one more completes the "::";
            // at index 0 both are needed.
            text += index == 0 ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        text += fmt::format("{:x}", address[index]);
        if (index != 7)
            text += ':';
    }
    text += ']';
    return text;
}

// ---- IPv4 ----

// One dotted part in decimal, octal (leading 0) or hexadecimal (0x); nothing when it is none of them.
// Values past 2^32 saturate: they are refused as out of range anyway.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part)
{
    if (part.empty())
        return std::nullopt;
    unsigned radix = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        part.remove_prefix(2);
        radix = 16;
    } else if (part.size() >= 2 && part[0] == '0') {
        part.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char c : part) {
        auto const digit = hex_digit_value(c);
        if (!digit || static_cast<unsigned>(*digit) >= radix)
            return std::nullopt;
        // The cap is far above the 32-bit address limit, so a capped value still fails the range
        // check, and it is low enough that the next multiplication by at most 16 cannot overflow.
        value = std::min<std::uint64_t>(value * radix + static_cast<unsigned>(*digit), std::uint64_t(1) << 40);
    }
    return value;
}

std::vector<std::string_view> split_dots(std::string_view text)
{
    std::vector<std::string_view> parts;
    while (true) {
        auto const dot = text.find('.');
        parts.push_back(text.substr(0, dot));
        if (dot == std::string_view::npos)
            return parts;
        text.remove_prefix(dot + 1);
    }
}

// A host whose last label is a number is read as an IPv4 address, and must then be a valid one.
bool ends_in_a_number(std::string_view host)
{
    auto parts = split_dots(host);
    if (parts.back().empty()) {
        if (parts.size() == 1)
            return false;
        // One trailing dot, as in "10.0.0.1.", doesn't hide the number before it; parse_ipv4 drops
        // the same dot.
        parts.pop_back();
    }
    auto const last = parts.back();
    // Catches labels such as "08", which is not a valid octal number. The host then fails as an
    // IPv4 address instead of passing as a name.
    if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit))
        return true;
    return parse_ipv4_number(last).has_value();
}

Parsed<std::string> parse_ipv4(std::string_view host)
{
    auto parts = split_dots(host);
    if (parts.back().empty() && parts.size() > 1)
        parts.pop_back();
    if (parts.size() > 4)
        return invalid_ipv4;
    std::vector<std::uint64_t> numbers;
    for (auto const part : parts) {
        auto const number = parse_ipv4_number(part);
        if (!number)
            return invalid_ipv4;
        numbers.push_back(*number);
    }
    for (std::size_t index = 0; index + 1 < numbers.size(); ++index) {
        if (numbers[index] > 255)
            return invalid_ipv4;
    }
    // The last number fills all the bytes the others leave, so its limit depends on the count:
    // 2^32 when it stands alone, 2^24 after one other number, 256 after three.
    if (numbers.back() >= (std::uint64_t(1) << (8 * (5 - numbers.size()))))
        return invalid_ipv4;
    std::uint64_t address = numbers.back();
    // Each number before the last sets one byte from the top. "127.1" gives 1 + (127 << 24), which
    // is 127.0.0.1.
    for (std::size_t index = 0; index + 1 < numbers.size(); ++index)
        address += numbers[index] << (8 * (3 - index));
    return fmt::format("{}.{}.{}.{}", (address >> 24) & 0xff, (address >> 16) & 0xff, (address >> 8) & 0xff, address & 0xff);
}

// ---- Domains ----

// RFC 3492 with the IDNA parameters.
std::string punycode(std::u32string_view input)
{
    constexpr std::uint32_t base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
    auto const digit = [](std::uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + d - 26); };
    // Sets the bias for the next number from the size of the last one, so that numbers of similar
    // size stay short. The first delta is usually far larger than the rest and is damped harder.
    auto const adapt = [&](std::uint32_t delta, std::uint32_t points, bool first) {
        delta = first ? delta / damp : delta / 2;
        delta += delta / points;
        std::uint32_t k = 0;
        while (delta > ((base - tmin) * tmax) / 2) {
            delta /= base - tmin;
            k += base;
        }
        return k + (base - tmin + 1) * delta / (delta + skew);
    };

    std::string output;
    for (char32_t c : input) {
        if (c < 0x80)
            output.push_back(static_cast<char>(c));
    }
    auto const basic = static_cast<std::uint32_t>(output.size());
    if (basic > 0)
        output.push_back('-');
    std::uint32_t n = 0x80, delta = 0, bias = 72, handled = basic;
    while (handled < input.size()) {
        // Finds the smallest code point not handled yet. Since handled is below the input length,
        // there is one.
        std::uint32_t next = std::numeric_limits<std::uint32_t>::max();
        for (char32_t c : input) {
            if (c >= n && c < next)
                next = c;
        }
        delta += (next - n) * (handled + 1);
        n = next;
        for (char32_t c : input) {
            // Delta counts every place where a character could have been inserted and was not;
            // each smaller character passed adds one.
            if (c < n)
                ++delta;
            if (c != n)
                continue;
            std::uint32_t q = delta;
            for (std::uint32_t k = base;; k += base) {
                // The threshold of this digit, kept between tmin and tmax; a rest below it is the
                // last digit.
                std::uint32_t const t = k <= bias ? tmin : k >= bias + tmax ? tmax : k - bias;
                if (q < t)
                    break;
                output.push_back(digit(t + (q - t) % (base - t)));
                q = (q - t) / (base - t);
            }
            output.push_back(digit(q));
            bias = adapt(delta, handled + 1, handled == basic);
            delta = 0;
            ++handled;
        }
        ++delta;
        ++n;
    }
    return output;
}

// ASCII letters in lower case; a label holding other characters in Punycode. No Unicode case mapping or
// normalisation is done, so a name should be typed as it is registered.
Parsed<std::string> domain_to_ascii(std::string_view domain)
{
    // A pure ASCII name needs no decoding, and a label already typed in its "xn--" form passes
    // through with only its case changed.
    if (std::all_of(domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return ascii_lower(domain);
    // Percent-decoding can produce any bytes, so this check must come before the decoding loop
    // below.
    if (!is_valid_utf8(domain))
        return invalid_domain_name;
    std::string ascii;
    bool first = true;
    for (auto const label : split_dots(domain)) {
        if (!first)
            ascii.push_back('.');
        first = false;
        std::u32string code_points;
        bool non_ascii = false;
        for (std::size_t index = 0; index < label.size();) {
            auto const step = decode_utf8_at(label, index);
            char32_t c = step.code_point;
            // Punycode copies ASCII characters as they are, so their case has to be settled before
            // encoding.
            if (c < 0x80)
                c = static_cast<char32_t>(to_ascii_lower(static_cast<char>(c)));
            else
                non_ascii = true;
            code_points.push_back(c);
            index += step.length;
        }
        if (!non_ascii) {
            ascii += ascii_lower(label);
            continue;
        }
        auto encoded = "xn--" + punycode(code_points);
        // A DNS label holds at most 63 bytes.
        if (encoded.size() > 63)
            return invalid_domain_name;
        ascii += encoded;
    }
    return ascii;
}

// "%" and the URL delimiters can get here through percent-decoding: "a%2Fb" becomes "a/b" and is
// refused rather than kept as a name.
bool is_forbidden_domain_character(char c)
{
    auto const byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f || std::string_view("#%/:<>?@[\\]^|").find(c) != std::string_view::npos;
}

Parsed<std::string> parse_host(std::string_view input)
{
    if (input.starts_with('[')) {
        // Only the bracketed form is read as IPv6, and the brackets come back in the result, since
        // serialize_ipv6 writes them.
        if (!input.ends_with(']') || input.size() < 2)
            return invalid_ipv6;
        auto const address = parse_ipv6(input.substr(1, input.size() - 2));
        if (address.is_error())
            return address.error();
        return serialize_ipv6(address.value());
    }
    auto const ascii = domain_to_ascii(percent_decode(input));
    if (ascii.is_error())
        return ascii.error();
    auto const& domain = ascii.value();
    if (domain.empty())
        return empty_host;
    if (std::any_of(domain.begin(), domain.end(), is_forbidden_domain_character))
        return invalid_domain_character;
    // Tested last, on the decoded and lower-case text, so an address written with percent escapes
    // is recognised too.
    if (ends_in_a_number(domain))
        return parse_ipv4(domain);
    return domain;
}

Parsed<std::optional<std::uint16_t>> parse_port(std::string_view text, std::uint16_t default_port)
{
    if (text.empty())
        return std::optional<std::uint16_t>();
    std::uint32_t port = 0;
    for (char c : text) {
        if (!is_ascii_digit(c))
            return invalid_port;
        port = port * 10 + static_cast<std::uint32_t>(c - '0');
        // Checking after each digit keeps the value small, so a long row of digits cannot wrap
        // around to a valid port.
        if (port > 65535)
            return invalid_port;
    }
    if (port == default_port)
        return std::optional<std::uint16_t>();
    return std::optional<std::uint16_t>(static_cast<std::uint16_t>(port));
}

// ---- Path ----

bool is_single_dot(std::string_view segment)
{
    return segment == "." || ascii_lower(segment) == "%2e";
}

// The escaped spellings count as dots as well, so "%2E%2e" climbs just as ".." does.
bool is_double_dot(std::string_view segment)
{
    auto const lower = ascii_lower(segment);
    return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

void append_path_byte(std::string& out, char c)
{
    auto const byte = static_cast<unsigned char>(c);
    // "%" is not in the list, so escapes already in the path are kept and not encoded twice. Bytes
    // of UTF-8 characters each become an escape with upper-case digits.
    bool const encode = byte < 0x20 || byte > 0x7e || std::string_view(" \"#<>?`{}").find(c) != std::string_view::npos;
    if (encode)
        out += fmt::format("%{:02X}", byte);
    else
        out.push_back(c);
}

// Splits at "/" and "\", drops "." segments and lets ".." remove the segment before it.
std::string normalize_path(std::string_view path)
{
    std::vector<std::string> segments;
    if (path.empty())
        return "/";
    path.remove_prefix(1);
    while (true) {
        auto const end = path.find_first_of("/\\");
        auto const segment = path.substr(0, end);
        bool const last = end == std::string_view::npos;
        if (is_double_dot(segment)) {
            // A ".." at the top has nothing to remove and is dropped, so the path never rises
            // above the root.
            if (!segments.empty())
                segments.pop_back();
            // A dot segment at the end leaves an empty one behind to keep the trailing slash:
            // "/a/b/.." becomes "/a/" and "/a/." does too.
            if (last)
                segments.emplace_back();
        } else if (is_single_dot(segment)) {
            if (last)
                segments.emplace_back();
        } else {
            std::string encoded;
            for (char c : segment)
                append_path_byte(encoded, c);
            segments.push_back(std::move(encoded));
        }
        if (last)
            break;
        path.remove_prefix(end + 1);
    }
    std::string normal;
    for (auto const& segment : segments)
        normal += "/" + segment;
    return normal.empty() ? "/" : normal;
}

Parsed<ManagementUrl> parse_special(std::string scheme, std::string_view rest)
{
    std::uint16_t const default_port = scheme == "https" ? 443 : 80;
    // Any number of slashes or backslashes may follow the scheme, even none. When nothing else
    // follows, the search gives npos and min limits the cut to the whole text.
    rest.remove_prefix(std::min(rest.find_first_not_of("/\\"), rest.size()));
    auto const authority_end = std::min(rest.find_first_of("/\\?#"), rest.size());
    auto authority = rest.substr(0, authority_end);
    auto remainder = rest.substr(authority_end);

    bool const has_user_info = authority.rfind('@') != std::string_view::npos;
    if (has_user_info)
        authority.remove_prefix(authority.rfind('@') + 1);
    if (authority.empty())
        return empty_host;

    // The port starts at the first ":" outside brackets.
    std::size_t colon = std::string_view::npos;
    // The colons inside "[::1]:15672" belong to the address; only the one after "]" starts the
    // port.
    bool in_brackets = false;
    for (std::size_t index = 0; index < authority.size(); ++index) {
        if (authority[index] == '[')
            in_brackets = true;
        else if (authority[index] == ']')
            in_brackets = false;
        else if (authority[index] == ':' && !in_brackets) {
            colon = index;
            break;
        }
    }
    auto const host_text = authority.substr(0, colon);
    if (host_text.empty())
        return empty_host;
    auto host = parse_host(host_text);
    if (host.is_error())
        return host.error();
    std::optional<std::uint16_t> port;
    if (colon != std::string_view::npos) {
        auto parsed_port = parse_port(authority.substr(colon + 1), default_port);
        if (parsed_port.is_error())
            return parsed_port.error();
        port = parsed_port.value();
    }

    // The authority ended at a separator, "?", "#" or the end of the text, so what is cut out here
    // is either empty or starts with a separator, as normalize_path needs.
    auto const path_end = std::min(remainder.find_first_of("?#"), remainder.size());
    return ManagementUrl { std::move(scheme), host.release_value(), port, normalize_path(remainder.substr(0, path_end)) };
}

}

std::string ManagementUrl::normal_form() const
{
    if (port)
        return fmt::format("{}://{}:{}{}", scheme, host, *port, path);
    return fmt::format("{}://{}{}", scheme, host, path);
}

std::string ManagementUrl::api_base_url() const
{
    auto base = normal_form();
    while (base.ends_with('/'))
        base.pop_back();
    return base + "/api";
}

std::string ManagementUrl::target_host() const
{
    // The brackets are URL syntax and not part of the address. The size test keeps the subtraction
    // from wrapping on a very short host.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

std::uint16_t ManagementUrl::target_port() const
{
    if (port)
        return *port;
    // Puts back the default that parse_port left out, so both must use the same numbers.
    return scheme == "https" ? 443 : 80;
}

Result<ManagementUrl> parse_management_url(std::string_view text)
{
    auto const invalid = [](Failure reason) { return AppError::invalid_input(fmt::format("invalid management URL: {}", reason)); };
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        return invalid(too_long);
    // Must stay a named local: the scheme split returns a view into it that parse_special still
    // reads.
    auto const cleaned = without_ignored_characters(text);
    auto scheme = split_scheme(cleaned);
    if (!scheme)
        return invalid(no_base);
    // Another scheme gets its own message, which tells the user what to type instead of a parser
    // reason.
    if (scheme->first != "http" && scheme->first != "https")
        return AppError::invalid_input("the management URL must start with http:// or https://");
    auto url = parse_special(std::move(scheme->first), scheme->second);
    if (url.is_error())
        return invalid(url.error());
    if (url.value().host.empty())
        return AppError::invalid_input("the management URL has no host");
    return url.release_value();
}

}
