#pragma once
// Percent-encoding byte by byte, as management API paths, AMQP URIs and form bodies need it: the unreserved
// characters of RFC 3986 (A-Z, a-z, 0-9, "-", ".", "_", "~") stay, every other byte becomes "%" and two
// upper-case hexadecimal digits, so "/" is "%2F" and a name in any encoding survives unchanged.

#include <string>
#include <string_view>

namespace velmora {

void append_percent_encoded(std::string& out, std::string_view bytes);
std::string percent_encode(std::string_view bytes);

}
