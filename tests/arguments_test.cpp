/*
 * Checks how ArgumentReader takes typed values out of a command's JSON arguments and which message
 * each refusal gives. The main test reduces every outcome to one string, so successes and failures
 * of different types fit in a single table. The later tests cover raw JSON values, records read by
 * a caller's own function, and arguments that are not an object. The messages are compared word
 * for word, so rewording one in the reader means changing it here as well.
 */
#include "commands/arguments.h"

#include "foundation/json/reader.h"

#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>
#include <fmt/ranges.h>

using namespace velmora;

namespace {

// On text that does not parse, the failure is recorded and a null value is returned, because the
// result then has no value to release. The calling test carries on and reports its own mismatch
// too.
JsonValue arguments_from(std::string_view text)
{
    auto parsed = parse_json(text);
    EXPECT_FALSE(parsed.is_error()) << text;
    return parsed.is_error() ? JsonValue() : parsed.release_value();
}

// Reads one argument, answering its JSON text on success or the shell's message on failure.
using Read = std::function<std::string(ArgumentReader const&)>;

// T cannot be deduced from a lambda passed as the std::function, so each caller names it. The
// "error: " prefix keeps a refusal distinct from a successful read of the same text.
template<typename T>
std::string outcome(ArgumentResult<T> const& result, std::function<std::string(T const&)> const& show)
{
    return result.is_error() ? "error: " + result.error().message : show(result.value());
}

// Whole numbers print without a fraction, so 1280 and 1.5e3 appear as "1280" and "1500" in the
// table.
std::string number(double value) { return fmt::format("{}", value); }

TEST(ArgumentReader, ReadsEachTypeAndRefusesWithTheShellsTexts)
{
    struct Row {
        char const* arguments;
        Read read;
        std::string expected;
    };
    // Each lambda fixes both the key and the type it reads, so a row's JSON must use that lambda's
    // key, such as "path" for text or "count" for u16 and u32.
    auto text = [](ArgumentReader const& reader) { return outcome<std::string>(reader.text("path"), [](auto const& value) { return value; }); };
    auto boolean = [](ArgumentReader const& reader) { return outcome<bool>(reader.boolean("flag"), [](bool value) { return value ? "true" : "false"; }); };
    auto u16 = [](ArgumentReader const& reader) { return outcome<std::uint16_t>(reader.u16("count"), [](auto value) { return std::to_string(value); }); };
    auto u32 = [](ArgumentReader const& reader) { return outcome<std::uint32_t>(reader.u32("count"), [](auto value) { return std::to_string(value); }); };
    auto f64 = [](ArgumentReader const& reader) { return outcome<double>(reader.f64("width"), number); };
    auto list = [](ArgumentReader const& reader) {
        return outcome<std::vector<std::uint64_t>>(reader.index_list("selected"), [](auto const& values) { return fmt::format("{}", fmt::join(values, ",")); });
    };
    // The member pointer names the reader to apply when a value is present, so optional needs no
    // variant of its own for each type.
    auto optional_u32 = [](ArgumentReader const& reader) {
        return outcome<std::optional<std::uint32_t>>(reader.optional("truncate", &ArgumentReader::u32), [](auto const& value) { return value ? std::to_string(*value) : "none"; });
    };
    // A wrong kind of JSON value is an "invalid type", while an integer outside the range is an
    // "invalid value": for u16, 65535 passes and 65536 is refused. A number written with a
    // fraction or an exponent counts as floating point even when it is whole, so 1e3 is refused
    // for u32 and shown as 1000.0. The f64 reader accepts integers as well. For an optional
    // argument, null and a missing key both mean none, but a value of the wrong type or range is
    // still refused.
    Row const rows[] = {
        { R"({"path":"/tmp/a b.json"})", text, "/tmp/a b.json" },
        { R"({})", text, "error: command cmd missing required key path" },
        { R"({"Path":"x"})", text, "error: command cmd missing required key path" },
        { R"({"path":null})", text, "error: invalid args `path` for command `cmd`: invalid type: null, expected a string" },
        { R"({"path":5})", text, "error: invalid args `path` for command `cmd`: invalid type: integer `5`, expected a string" },
        { R"({"flag":true})", boolean, "true" },
        { R"({"flag":"true"})", boolean, "error: invalid args `flag` for command `cmd`: invalid type: string \"true\", expected a boolean" },
        { R"({"count":0})", u16, "0" },
        { R"({"count":65535})", u16, "65535" },
        { R"({"count":65536})", u16, "error: invalid args `count` for command `cmd`: invalid value: integer `65536`, expected u16" },
        { R"({"count":70000})", u16, "error: invalid args `count` for command `cmd`: invalid value: integer `70000`, expected u16" },
        { R"({"count":-1})", u16, "error: invalid args `count` for command `cmd`: invalid value: integer `-1`, expected u16" },
        { R"({"count":1.5})", u16, "error: invalid args `count` for command `cmd`: invalid type: floating point `1.5`, expected u16" },
        { R"({"count":4294967295})", u32, "4294967295" },
        { R"({"count":4294967296})", u32, "error: invalid args `count` for command `cmd`: invalid value: integer `4294967296`, expected u32" },
        { R"({"count":-1})", u32, "error: invalid args `count` for command `cmd`: invalid value: integer `-1`, expected u32" },
        { R"({"count":1.5})", u32, "error: invalid args `count` for command `cmd`: invalid type: floating point `1.5`, expected u32" },
        { R"({"count":1e3})", u32, "error: invalid args `count` for command `cmd`: invalid type: floating point `1000.0`, expected u32" },
        { R"({"count":10.0})", u32, "error: invalid args `count` for command `cmd`: invalid type: floating point `10.0`, expected u32" },
        { R"({"width":1280})", f64, "1280" },
        { R"({"width":-899.5})", f64, "-899.5" },
        { R"({"width":1.5e3})", f64, "1500" },
        { R"({"width":"1280"})", f64, "error: invalid args `width` for command `cmd`: invalid type: string \"1280\", expected f64" },
        { R"({"selected":[0,2,7]})", list, "0,2,7" },
        { R"({"selected":[]})", list, "" },
        { R"({"selected":[1,-1]})", list, "error: invalid args `selected` for command `cmd`: invalid value: integer `-1`, expected u64" },
        { R"({"selected":{}})", list, "error: invalid args `selected` for command `cmd`: invalid type: map, expected a sequence" },
        { R"({})", optional_u32, "none" },
        { R"({"truncate":null})", optional_u32, "none" },
        { R"({"truncate":4096})", optional_u32, "4096" },
        { R"({"truncate":"4096"})", optional_u32, "error: invalid args `truncate` for command `cmd`: invalid type: string \"4096\", expected u32" },
        { R"({"truncate":-1})", optional_u32, "error: invalid args `truncate` for command `cmd`: invalid value: integer `-1`, expected u32" },
    };
    for (auto const& row : rows) {
        auto const arguments = arguments_from(row.arguments);
        EXPECT_EQ(row.read(ArgumentReader("cmd", arguments)), row.expected) << row.arguments;
    }
}

TEST(ArgumentReader, KeepsAnyJsonValueUnchanged)
{
    auto const arguments = arguments_from(R"({"layout":{"b":[1,2.5,null],"a":"x"},"none":null})");
    ArgumentReader const reader("save_sidebar_layout", arguments);
    // Unlike the typed readers, value() hands back whatever stands under the key. A key holding
    // null therefore succeeds with null, while an absent key is still an error.
    auto layout = reader.value("layout");
    ASSERT_FALSE(layout.is_error());
    EXPECT_EQ(layout.value(), arguments.as_object().find("layout")[0]);
    auto none = reader.value("none");
    ASSERT_FALSE(none.is_error());
    EXPECT_TRUE(none.value().is_null());
    auto missing = reader.value("other");
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().message, "command save_sidebar_layout missing required key other");
}

TEST(ArgumentReader, ReadsRecordsWithTheirOwnReaders)
{
    // The unary plus turns the captureless lambda into a plain function pointer, giving record()
    // one concrete type to work with.
    auto read_pair = +[](JsonReader& reader) -> JsonResult<std::pair<std::uint16_t, std::uint16_t>> {
        static constexpr JsonField fields[] = { { "host" }, { "port" } };
        std::pair<std::uint16_t, std::uint16_t> pair;
        // The callback receives the field's position in the fields array, not its place in the
        // text. The "good" object lists port before host, yet host still lands in first and port
        // in second.
        TRY(reader.read_struct("struct Pair", fields, [&](std::size_t field) -> JsonResult<void> {
            (field == 0 ? pair.first : pair.second) = TRY(reader.read_u16());
            return {};
        }));
        return pair;
    };
    auto const arguments = arguments_from(R"({"good":{"port":2,"host":1},"bad":{"host":1}})");
    ArgumentReader const reader("cmd", arguments);
    auto good = reader.record("good", read_pair);
    ASSERT_FALSE(good.is_error());
    EXPECT_EQ(good.value(), std::make_pair(std::uint16_t(1), std::uint16_t(2)));
    auto bad = reader.record("bad", read_pair);
    ASSERT_TRUE(bad.is_error());
    // The record reader's own message comes last, after the same lead-in that a badly typed
    // argument gets.
    EXPECT_EQ(bad.error().message, "invalid args `bad` for command `cmd`: missing field `port`");
}

TEST(ArgumentReader, ArgumentsThatAreNotAnObjectHaveNoKeys)
{
    // A null, a list and a string have no keys to search, so the reader reports the key as missing
    // instead of complaining about the shape of the arguments.
    for (auto const* text : { "null", "[]", "\"path\"" }) {
        auto const arguments = arguments_from(text);
        auto path = ArgumentReader("read_text_file", arguments).text("path");
        ASSERT_TRUE(path.is_error()) << text;
        EXPECT_EQ(path.error().message, "command read_text_file missing required key path");
    }
}

}
