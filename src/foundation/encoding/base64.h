#pragma once
// Base64 with the standard alphabet (RFC 4648), as the encrypted secret file stores its entries.
//
// Our own, not a library's: the decoder must be strict (canonical "=" padding, no line breaks, no stray
// bits in the last symbol) and must describe each fault with a fixed text that reaches the user.

#include "foundation/result.h"

#include <string>
#include <string_view>

namespace velmora {

// A decoder fault: "Invalid symbol {}, offset {}.", "Invalid input length: {}", "Invalid padding" or
// "Invalid last symbol {}, offset {}.". Symbols are named by their byte value, offsets count bytes.
struct Base64Error {
    std::string text;
};

// Standard alphabet, "=" padding to a multiple of four characters, no line breaks.
std::string base64_encode(std::string_view bytes);

// Accepts exactly what base64_encode writes: every other text is refused, so each byte string has one form.
Result<std::string, Base64Error> base64_decode(std::string_view text);

}
