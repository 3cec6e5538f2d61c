// Feeds arbitrary bytes to the profile readers (a stored profile, the page's profile input) and to the
// address display form, and checks that a profile that reads is written and read back unchanged, and that
// its summary and description can always be made.
#include "foundation/json/reader.h"
#include "foundation/json/writer.h"
#include "profiles/connection_summary.h"
#include "profiles/display_uri.h"
#include "profiles/models/connection_profile.h"
#include "profiles/models/connection_profile_input.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace velmora;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void check_stored_profile(std::string_view text)
{
    JsonReader reader(text);
    auto profile = read_connection_profile(reader);
    if (profile.is_error() || reader.finish().is_error())
        return;
    auto const written = write_json(write_connection_profile(profile.value()), JsonLayout::Pretty);
    JsonReader again(written);
    auto reread = read_connection_profile(again);
    require(!reread.is_error());
    require(!again.finish().is_error());
    require(reread.value() == profile.value());
    require(write_json(write_connection_profile(reread.value()), JsonLayout::Pretty) == written);

    auto const summary = summarize_profile(profile.value());
    (void)write_json(write_connection_summary(summary));
    (void)describe_connection(profile.value());
}

void check_profile_input(std::string_view text)
{
    JsonReader reader(text);
    auto from_text = read_connection_profile_input(reader);
    bool const text_reads = !from_text.is_error() && !reader.finish().is_error();

    // The same document given as a value (the way command arguments arrive) reads too. Not the other way
    // round: a parsed value has already kept only the last of a repeated key, which the text reader refuses.
    auto document = parse_json(text);
    if (document.is_error())
        return;
    auto value_reader = JsonReader::from_value(document.value());
    auto from_value = read_connection_profile_input(value_reader);
    require(!text_reads || !from_value.is_error());
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    check_stored_profile(text);
    check_profile_input(text);
    (void)display_uri(text);
    return 0;
}
