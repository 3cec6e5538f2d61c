#pragma once
// Bytes from the operating system's random source, for ids and keys.

#include <span>
#include <string>

namespace velmora {

// Fills `bytes` from the system's random source; a source that fails ends the process (nothing sound
// can go on without it).
void fill_random(std::span<unsigned char> bytes);

// A version-4 UUID in lower-case hyphenated form (36 characters).
std::string new_uuid_v4();

}
