#pragma once
// Reading a JSON text a test expects to be well formed: a failed parse fails the test and gives null.

#include "foundation/json/reader.h"

#include <gtest/gtest.h>

#include <string_view>

namespace velmora::test_support {

inline JsonValue parse(std::string_view text)
{
    auto parsed = parse_json(text);
    EXPECT_FALSE(parsed.is_error()) << text;
    return parsed.is_error() ? JsonValue() : parsed.release_value();
}

}
