// Feeds arbitrary bytes to the JSON reader: documents, string maps and a small record, and checks that
// whatever reads is written and read back unchanged.
#include "foundation/json/reader.h"
#include "foundation/json/writer.h"
#include "foundation/result.h"

#include <array>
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

struct Record {
    std::string name;
    std::optional<std::uint16_t> port;
    std::size_t mode { 0 };
    std::vector<std::int64_t> offsets;
    double ratio { 0 };
    std::size_t kind { 0 };
};

JsonResult<void> read_target(JsonReader& reader, Record& record)
{
    static constexpr std::array<std::string_view, 2> kinds { "queue", "exchange" };
    static constexpr std::array fields { JsonField { "name" }, JsonField { "durable", JsonFieldPresence::Defaulted } };
    auto tagged = TRY(reader.read_tagged("internally tagged enum Target", "kind", kinds));
    record.kind = tagged.variant;
    auto& content = tagged.content;
    return content.read_struct("struct variant Target", fields, [&](std::size_t field) -> JsonResult<void> {
        if (field == 0)
            TRY(content.read_string());
        else
            TRY(content.read_bool());
        return {};
    });
}

JsonResult<Record> read_record(JsonReader& reader)
{
    static constexpr std::array<std::string_view, 3> modes { "fast", "safe", "off" };
    static constexpr std::array fields {
        JsonField { "name" },
        JsonField { "port", JsonFieldPresence::Optional },
        JsonField { "mode", JsonFieldPresence::Defaulted },
        JsonField { "offsets", JsonFieldPresence::Defaulted },
        JsonField { "ratio", JsonFieldPresence::Defaulted },
        JsonField { "target", JsonFieldPresence::Defaulted },
        JsonField { "size", JsonFieldPresence::Defaulted },
    };
    Record record;
    TRY(reader.read_struct("struct Record", fields, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
        case 0:
            record.name = TRY(reader.read_string());
            break;
        case 1:
            record.port = TRY(reader.read_optional(&JsonReader::read_u16));
            break;
        case 2:
            record.mode = TRY(reader.read_enum(modes));
            break;
        case 3:
            TRY(reader.read_array([&]() -> JsonResult<void> {
                record.offsets.push_back(TRY(reader.read_i64()));
                return {};
            }));
            break;
        case 4:
            record.ratio = TRY(reader.read_f64());
            break;
        case 5:
            TRY(read_target(reader, record));
            break;
        default:
            TRY(reader.read_u64());
        }
        return {};
    }));
    return record;
}

void check_record(std::string_view text)
{
    JsonReader reader(text);
    auto record = read_record(reader);
    // Read from text, every fault has a place in the document.
    if (record.is_error())
        require(record.error().position().has_value());
    else if (auto finished = reader.finish(); finished.is_error())
        require(finished.error().position().has_value());
    auto value = parse_json(text);
    if (value.is_error())
        return;
    auto from_value = JsonReader::from_value(value.value());
    auto again = read_record(from_value);
    if (again.is_error())
        require(!again.error().position().has_value());
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);

    auto value = parse_json(text);
    if (!value.is_error()) {
        auto compact = write_json(value.value());
        auto reread = parse_json(compact);
        require(!reread.is_error() && reread.value() == value.value());
        require(write_json(reread.value()) == compact);
        auto pretty = write_json(reread.value(), JsonLayout::Pretty);
        auto from_pretty = parse_json(pretty);
        require(!from_pretty.is_error() && from_pretty.value() == value.value());

        // Skipping is at least as lenient as reading.
        JsonReader skipper(text);
        require(!skipper.skip_value().is_error() && !skipper.finish().is_error());
    } else {
        require(value.error().position().has_value());
    }

    auto map = parse_string_map(text);
    if (!map.is_error()) {
        JsonObject object;
        for (auto const& [key, entry] : map.value())
            object.set(key, JsonValue(entry));
        auto written = write_json(JsonValue(std::move(object)), JsonLayout::Pretty);
        auto reread = parse_string_map(written);
        require(!reread.is_error() && reread.value() == map.value());
    }

    check_record(text);
    return 0;
}
