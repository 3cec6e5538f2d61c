/*
 * Checks the JSON reader both on generic documents and on typed records. Small record readers,
 * built from read_struct, read_array, read_enum and read_tagged, pull values in document order
 * from one shared JsonReader and hand the first error up through TRY. outcome() runs such a reader
 * over the text or over the already parsed value, then calls finish(), and reduces the result to a
 * string that tables of inputs are compared with. The expected columns are part of the contract:
 * they show how far the reader had got when it gave up.
 */
#include "foundation/json/reader.h"

#include "foundation/json/writer.h"
#include "foundation/result.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Small records read through the primitives the way the program's record readers use them.
enum class Environment { Production, Staging, Development, Test };
// Must list the names in the order of the enumerators above: read_enum returns an index into this
// array, which read_endpoint casts straight to Environment.
constexpr std::array<std::string_view, 4> environment_names { "production", "staging", "development", "test" };

// The initializers are the values left in place when a Defaulted field is absent, so `{"max":1}`
// reads with strict false.
struct Limits {
    std::uint64_t max { 0 };
    bool strict { false };
};

// Covers each kind of field presence: required, optional, defaulted, and a nested record.
struct Endpoint {
    std::string name;
    std::string host;
    std::optional<std::uint16_t> port;
    Environment environment { Environment::Development };
    Limits limits;
};

// read_struct matches the keys and passes the callback the field's index in `fields`; the callback
// then reads that field's value from the same reader. An error inside the callback ends the whole
// read.
JsonResult<Limits> read_limits(JsonReader& reader)
{
    // A field without a presence is required: `{}` fails with "missing field `max`", while a
    // missing `strict` is accepted.
    static constexpr std::array fields { JsonField { "max" }, JsonField { "strict", JsonFieldPresence::Defaulted } };
    Limits limits;
    TRY(reader.read_struct("struct Limits", fields, [&](std::size_t field) -> JsonResult<void> {
        if (field == 0)
            limits.max = TRY(reader.read_u64());
        else
            limits.strict = TRY(reader.read_bool());
        return {};
    }));
    return limits;
}

// Accepts an object with its keys in any order, or an array whose elements follow the order of
// `fields`, since read_struct handles both forms. Unknown keys are skipped and key names are
// case-sensitive, so "Name" doesn't fill `name`.
JsonResult<Endpoint> read_endpoint(JsonReader& reader)
{
    // The order here fixes both the switch cases below and the array form, so the two must change
    // together. In an array, an Optional element may be null but not left out, whereas a Defaulted
    // one may be: `["a","h"]` stops at port with length 2, but `["a","h",null]` passes over
    // environment and stops at limits with length 4.
    static constexpr std::array fields {
        JsonField { "name" },
        JsonField { "host" },
        JsonField { "port", JsonFieldPresence::Optional },
        JsonField { "environment", JsonFieldPresence::Defaulted },
        JsonField { "limits" },
    };
    Endpoint endpoint;
    TRY(reader.read_struct("struct Endpoint", fields, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
        case 0:
            endpoint.name = TRY(reader.read_string());
            break;
        case 1:
            endpoint.host = TRY(reader.read_string());
            break;
        case 2:
            // read_optional takes the member function to use for a value that isn't null; null
            // gives an empty optional, the same result as leaving the key out of an object.
            endpoint.port = TRY(reader.read_optional(&JsonReader::read_u16));
            break;
        case 3:
            // The cast is valid only because read_enum refuses names outside environment_names, so
            // the index is 0 to 3.
            endpoint.environment = static_cast<Environment>(TRY(reader.read_enum(environment_names)));
            break;
        // Index 4, the only one left. The nested reader continues on the same JsonReader, so its
        // errors carry positions in the whole document.
        default:
            endpoint.limits = TRY(read_limits(reader));
        }
        return {};
    }));
    return endpoint;
}

// The callback runs once per element and reads one record. The first bad element fails the whole
// list, and the records read before it are dropped with the local vector.
JsonResult<std::vector<Endpoint>> read_endpoint_list(JsonReader& reader)
{
    std::vector<Endpoint> endpoints;
    TRY(reader.read_array([&]() -> JsonResult<void> {
        endpoints.push_back(TRY(read_endpoint(reader)));
        return {};
    }));
    return endpoints;
}

// Only the members belonging to `kind` are filled; the others keep their initial values, even if
// the document has keys for them.
struct Source {
    enum class Kind { Uri, Manual };
    Kind kind { Kind::Uri };
    std::string uri;
    std::string host;
    std::uint16_t port { 0 };
};

// Reads a record whose "kind" key decides which other fields it needs. That key may come after the
// others, as in `{"host":"h","port":1,"kind":"manual"}`, so read_tagged goes through the whole
// record first and returns the variant's index with a second reader over the remaining content.
JsonResult<Source> read_source(JsonReader& reader)
{
    static constexpr std::array<std::string_view, 2> kinds { "uri", "manual" };
    static constexpr std::array uri_fields { JsonField { "uri" } };
    static constexpr std::array manual_fields { JsonField { "host" }, JsonField { "port" } };
    auto tagged = TRY(reader.read_tagged("internally tagged enum ConnectionSource", "kind", kinds));
    // The fields below must be read from `content`, not from `reader`, which has already moved
    // past this record and would yield whatever follows it.
    auto& content = tagged.content;
    Source source;
    // Relies on `kinds` having the same order as Source::Kind.
    source.kind = static_cast<Source::Kind>(tagged.variant);
    if (source.kind == Source::Kind::Uri) {
        // The index is ignored because uri_fields has one entry, so it can only be 0.
        TRY(content.read_struct("struct variant ConnectionSource::Uri", uri_fields, [&](std::size_t) -> JsonResult<void> {
            source.uri = TRY(content.read_string());
            return {};
        }));
        return source;
    }
    TRY(content.read_struct("struct variant ConnectionSource::Manual", manual_fields, [&](std::size_t field) -> JsonResult<void> {
        if (field == 0)
            source.host = TRY(content.read_string());
        else
            source.port = TRY(content.read_u16());
        return {};
    }));
    return source;
}

// Puts a Source inside another record with more input after it, which makes it visible where
// errors from the tagged content are located.
struct Holder {
    Source source;
    std::string note;
};

JsonResult<Holder> read_holder(JsonReader& reader)
{
    static constexpr std::array fields { JsonField { "source" }, JsonField { "note", JsonFieldPresence::Defaulted } };
    Holder holder;
    TRY(reader.read_struct("struct Holder", fields, [&](std::size_t field) -> JsonResult<void> {
        if (field == 0)
            holder.source = TRY(read_source(reader));
        else
            holder.note = TRY(reader.read_string());
        return {};
    }));
    return holder;
}

// Selects what outcome() feeds the reader: the raw text, where errors have a position, or a parsed
// value, where they have none.
enum class ReadFrom {
    Text,
    Value,
};

// Reads a whole document with `read`, from the text or from its parsed value; "" stands for success.
template<typename Read>
std::string outcome(std::string_view text, Read read, ReadFrom from = ReadFrom::Text)
{
    // Shared by both sources, so they differ only in how the JsonReader was made. A read error is
    // returned before finish() is reached, so it isn't hidden by a complaint about the unread
    // rest.
    auto run = [&](JsonReader& reader) -> std::string {
        auto result = read(reader);
        if (result.is_error())
            return result.error().to_string();
        // A successful read stops right after its value. Only finish() notices what follows, such
        // as the x in `[] x`; whitespace there is accepted.
        auto finished = reader.finish();
        return finished.is_error() ? finished.error().to_string() : "";
    };
    if (from == ReadFrom::Text) {
        JsonReader reader(text);
        return run(reader);
    }
    // A value needs a complete, valid document first. The prefix keeps a syntax error in the test
    // input from passing as an error of the record reader.
    auto value = parse_json(text);
    if (value.is_error())
        return "unparsable: " + value.error().to_string();
    auto reader = JsonReader::from_value(value.value());
    return run(reader);
}

struct Row {
    std::string_view input;
    std::string_view expected;
};

// These go through parse_json, which expects no particular type, so only the syntax can fail.
TEST(JsonReaderTest, DocumentFaultsCarryTheirPosition)
{
    // Lines and columns count from 1, and at the end of input the column is the number of bytes
    // read on that line, hence column 0 for empty text. Bad UTF-8 is reported at the closing
    // quote: in the row with \xff the bad byte is at column 3 but the error is at 5. An exponent
    // that is too large stops the read before its end: in `[1e9999999999999]` column 13 is the
    // tenth nine.
    static constexpr Row rows[] = {
        { "", "EOF while parsing a value at line 1 column 0" },
        { "   \n  ", "EOF while parsing a value at line 2 column 2" },
        { "\xef\xbb\xbf{}", "expected value at line 1 column 1" },
        { "[1,2] x", "trailing characters at line 1 column 7" },
        { "[1,2]\n\n  }", "trailing characters at line 3 column 3" },
        { "\"abc\" \"def\"", "trailing characters at line 1 column 7" },
        { "nul", "EOF while parsing a value at line 1 column 3" },
        { "nulx", "expected ident at line 1 column 4" },
        { "tru", "EOF while parsing a value at line 1 column 3" },
        { "[", "EOF while parsing a list at line 1 column 1" },
        { "[1 2]", "expected `,` or `]` at line 1 column 4" },
        { "[1,]", "trailing comma at line 1 column 4" },
        { "{", "EOF while parsing an object at line 1 column 1" },
        { "{\"a\"", "EOF while parsing an object at line 1 column 4" },
        { "{\"a\" 1}", "expected `:` at line 1 column 6" },
        { "{\"a\":", "EOF while parsing a value at line 1 column 5" },
        { "{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8" },
        { "{\"a\":1,}", "trailing comma at line 1 column 8" },
        { "{1:2}", "key must be a string at line 1 column 2" },
        { "-", "EOF while parsing a value at line 1 column 1" },
        { "01", "invalid number at line 1 column 2" },
        { "1.", "EOF while parsing a value at line 1 column 2" },
        { "[1.]", "invalid number at line 1 column 4" },
        { "1e+", "EOF while parsing a value at line 1 column 3" },
        { "[1e]", "invalid number at line 1 column 4" },
        { "1e400", "number out of range at line 1 column 5" },
        { "[1e9999999999999]", "number out of range at line 1 column 13" },
        { "\"ab", "EOF while parsing a string at line 1 column 3" },
        { "\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3" },
        { "\"\\x\"", "invalid escape at line 1 column 3" },
        { "\"\\u12g4\"", "invalid escape at line 1 column 6" },
        { "\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7" },
        { "\"\\ud800\"", "unexpected end of hex escape at line 1 column 8" },
        { "\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13" },
        { "\"a\xff" "b\"", "invalid unicode code point at line 1 column 5" },
        { "{\"a\":\n  [1,\n   2 3]}", "expected `,` or `]` at line 3 column 6" },
    };
    for (auto const& row : rows) {
        auto result = parse_json(row.input);
        // Must stop the test on failure, since the next line asks for an error that wouldn't
        // exist.
        ASSERT_TRUE(result.is_error()) << row.input;
        EXPECT_EQ(result.error().to_string(), row.expected) << row.input;
    }
}

TEST(JsonReaderTest, CorruptRecordListFiles)
{
    // Missing fields are reported at the record's closing brace and duplicates at the colon after
    // the repeated key. When several fields are missing, the first in table order is named:
    // `{"name":"b"}` lacks both host and limits, and host is reported. A wrong number is reported
    // one byte past its end if anything follows, so the 5 at column 45 gives column 46.
    static constexpr Row rows[] = {
        { "", "EOF while parsing a value at line 1 column 0" },
        { "  \n ", "EOF while parsing a value at line 2 column 1" },
        { "\xef\xbb\xbf[]", "expected value at line 1 column 1" },
        { "{}", "invalid type: map, expected a sequence at line 1 column 1" },
        { "[] x", "trailing characters at line 1 column 4" },
        { "[]\n  ]", "trailing characters at line 2 column 3" },
        { "[\n  {\n    \"name\": \"a\",\n    \"host\": \"h\"\n  }\n]", "missing field `limits` at line 5 column 3" },
        { "[\n  {\n    \"name\": \"a\",\n    \"host\": \"h\",\n    \"limits\": {\"max\": 1},\n    \"host\": \"g\"\n  }\n]", "duplicate field `host` at line 6 column 11" },
        { "[{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1}},5]", "invalid type: integer `5`, expected struct Endpoint at line 1 column 46" },
        { "[{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1}},{\"name\":\"b\"}]", "missing field `host` at line 1 column 56" },
        { "[]", "" },
        { " \n [ \n\t ] \r\n ", "" },
    };
    for (auto const& row : rows)
        EXPECT_EQ(outcome(row.input, read_endpoint_list), row.expected) << row.input;
}

TEST(JsonReaderTest, StringMaps)
{
    // A repeated key is accepted here, unlike in read_struct. Values must be strings: neither
    // numbers nor null are converted.
    static constexpr Row rows[] = {
        { "{}", "" },
        { " \n\t ", "EOF while parsing a value at line 2 column 2" },
        { "{\"a\":\"b\"}\n   ", "" },
        { "{\"a\":\"b\"}{\"c\":\"d\"}", "trailing characters at line 1 column 10" },
        { "{\"a\":5}", "invalid type: integer `5`, expected a string at line 1 column 7" },
        { "[]", "invalid type: sequence, expected a map at line 1 column 1" },
        { "\"x\"", "invalid type: string \"x\", expected a map at line 1 column 3" },
        { "{\"a\":null}", "invalid type: null, expected a string at line 1 column 9" },
        { "{\"a\":\"1\",\"a\":\"2\"}", "" },
    };
    for (auto const& row : rows) {
        auto result = parse_string_map(row.input);
        EXPECT_EQ(result.is_error() ? result.error().to_string() : "", row.expected) << row.input;
    }
    auto map = parse_string_map(R"({"b":"2","a":"1","b":"3","c\u00e9":"\n"})");
    ASSERT_FALSE(map.is_error());
    EXPECT_EQ(map.value(), (StringMap { { "a", "1" }, { "b", "3" }, { "c\xc3\xa9", "\n" } }));
}

// Separates two failures: "invalid type" for a number of the wrong kind and "invalid value" for an
// integer outside the target's range.
TEST(JsonReaderTest, IntegerRangesAndNumberKinds)
{
    enum class Type { U16, U64, I64 };
    struct NumberRow {
        Type type;
        std::string_view input;
        std::string_view expected;
    };
    // A fraction or point makes a number a float, so even 5672.0 is refused as u16.
    // 18446744073709551616 is one more than u64 can hold and is kept as a float, which makes it a
    // wrong type rather than a value out of range. 9223372036854775808 still fits u64, so for i64
    // it remains an integer and is only out of range.
    static constexpr NumberRow rows[] = {
        { Type::U16, "5672", "" },
        { Type::U16, "5672.0", "invalid type: floating point `5672.0`, expected u16 at line 1 column 6" },
        { Type::U16, "5672.5", "invalid type: floating point `5672.5`, expected u16 at line 1 column 6" },
        { Type::U16, "-1", "invalid value: integer `-1`, expected u16 at line 1 column 2" },
        { Type::U16, "70000", "invalid value: integer `70000`, expected u16 at line 1 column 5" },
        { Type::U16, "65535", "" },
        { Type::U16, "\"5672\"", "invalid type: string \"5672\", expected u16 at line 1 column 6" },
        { Type::U16, "null", "invalid type: null, expected u16 at line 1 column 4" },
        { Type::U16, "70000}", "invalid value: integer `70000`, expected u16 at line 1 column 6" },
        { Type::U64, "18446744073709551615", "" },
        { Type::U64, "18446744073709551616", "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 20" },
        { Type::U64, "-1", "invalid value: integer `-1`, expected u64 at line 1 column 2" },
        { Type::U64, "1.5", "invalid type: floating point `1.5`, expected u64 at line 1 column 3" },
        { Type::I64, "9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19" },
        { Type::I64, "-9223372036854775808", "" },
    };
    for (auto const& row : rows) {
        for (auto from : { ReadFrom::Text, ReadFrom::Value }) {
            // A value has to be a whole document; 70000} is only read as text.
            if (from == ReadFrom::Value && parse_json(row.input).is_error())
                continue;
            std::string text_expected(row.expected);
            // Cuts the position off, as a parsed value has none. For a row that expects success,
            // find returns npos and substr keeps the empty string whole.
            auto expected = from == ReadFrom::Value ? text_expected.substr(0, text_expected.find(" at line ")) : text_expected;
            // The number itself is discarded; only the error counts here. NumberValues checks what
            // is actually read.
            auto result = outcome(row.input, [&](JsonReader& reader) -> JsonResult<void> {
                switch (row.type) {
                case Type::U16:
                    TRY(reader.read_u16());
                    break;
                case Type::U64:
                    TRY(reader.read_u64());
                    break;
                case Type::I64:
                    TRY(reader.read_i64());
                    break;
                }
                return {};
            }, from);
            EXPECT_EQ(result, expected) << row.input << (from == ReadFrom::Value ? " (value)" : " (text)");
        }
    }
}

TEST(JsonReaderTest, NumberValues)
{
    // Mixes types in one array, so a read that consumed too much or too little would upset the
    // elements after it.
    JsonReader reader(R"([5672, 18446744073709551615, -9223372036854775808, 1.5e3, 7, null, 9])");
    std::vector<std::string> seen;
    auto result = reader.read_array([&]() -> JsonResult<void> {
        // The count of results doubles as the element's index. Each branch must therefore push
        // exactly one entry, or the next element would be read as the wrong type.
        switch (seen.size()) {
        case 0:
            seen.push_back(std::to_string(TRY(reader.read_u16())));
            break;
        case 1:
            seen.push_back(std::to_string(TRY(reader.read_u64())));
            break;
        case 2:
            seen.push_back(std::to_string(TRY(reader.read_i64())));
            break;
        case 3:
            // std::to_string prints six decimals, hence "1500.000000" for 1.5e3.
            seen.push_back(std::to_string(TRY(reader.read_f64())));
            break;
        default: {
            // Handles 7, null and 9 in turn: null has to be consumed as well, or the 9 after it
            // would not be reached.
            auto value = TRY(reader.read_optional(&JsonReader::read_u32));
            seen.push_back(value ? std::to_string(*value) : "none");
        }
        }
        return {};
    });
    ASSERT_FALSE(result.is_error()) << result.error().to_string();
    EXPECT_EQ(seen, (std::vector<std::string> { "5672", "18446744073709551615", "-9223372036854775808", "1500.000000", "7", "none", "9" }));
}

// The same record read from its text and from its parsed value gives the same message; only the text
// gives a position.
TEST(JsonReaderTest, NestedRecordFromTextAndFromValue)
{
    // A wrong string is reported at its closing quote, a wrong number at the byte after it: at the
    // same place in the record, "5672" ends at column 55 and gives 55, while 65536 ends at 54 and
    // also gives 55. The expected number of elements counts all fields, Defaulted ones included,
    // although `[3]` is enough for limits.
    static constexpr Row text_rows[] = {
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":-1}}", "invalid value: integer `-1`, expected u64 at line 1 column 42" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1},\"port\":65536}", "invalid value: integer `65536`, expected u16 at line 1 column 55" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1},\"port\":5672.5}", "invalid type: floating point `5672.5`, expected u16 at line 1 column 56" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1},\"port\":\"5672\"}", "invalid type: string \"5672\", expected u16 at line 1 column 55" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{}}", "missing field `max` at line 1 column 34" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":null}", "invalid type: null, expected struct Limits at line 1 column 36" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":[]}", "invalid length 0, expected struct Limits with 2 elements at line 1 column 34" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1},\"environment\":\"Production\"}", "unknown variant `Production`, expected one of `production`, `staging`, `development`, `test` at line 1 column 68" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1},\"environment\":null}", "expected value at line 1 column 57" },
        { "{\"name\":\"a\",\"limits\":{\"max\":1},\"name\":\"b\"}", "duplicate field `name` at line 1 column 38" },
        { "{\"host\":\"h\"}", "missing field `name` at line 1 column 12" },
        { "{\"Name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1}}", "missing field `name` at line 1 column 42" },
        { "[]", "invalid length 0, expected struct Endpoint with 5 elements at line 1 column 2" },
        { "\"x\"", "invalid type: string \"x\", expected struct Endpoint at line 1 column 3" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1,\"strict\":1}}", "invalid type: integer `1`, expected a boolean at line 1 column 52" },
        { "[\"a\",\"h\",7,\"test\",[3,true]]", "" },
        { "[\"a\",\"h\",null,\"staging\",[3]]", "" },
        { "[\"a\"]", "invalid length 1, expected struct Endpoint with 5 elements at line 1 column 5" },
        { "[\"a\",\"h\"]", "invalid length 2, expected struct Endpoint with 5 elements at line 1 column 9" },
        { "[\"a\",\"h\",null]", "invalid length 4, expected struct Endpoint with 5 elements at line 1 column 14" },
        { "[\"a\",\"h\",null,\"test\",[1],5]", "trailing characters at line 1 column 26" },
    };
    // Two inputs are worded differently from a value. A null environment is named as null, where
    // the text reader only says "expected value". A sixth array element gives the length 6,
    // because a parsed array knows its size, while the text reader stops at the extra element.
    static constexpr Row value_rows[] = {
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":-1}}", "invalid value: integer `-1`, expected u64" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1},\"port\":65536}", "invalid value: integer `65536`, expected u16" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1},\"port\":5672.5}", "invalid type: floating point `5672.5`, expected u16" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1},\"port\":\"5672\"}", "invalid type: string \"5672\", expected u16" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{}}", "missing field `max`" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":null}", "invalid type: null, expected struct Limits" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":[]}", "invalid length 0, expected struct Limits with 2 elements" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1},\"environment\":\"Production\"}", "unknown variant `Production`, expected one of `production`, `staging`, `development`, `test`" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1},\"environment\":null}", "invalid type: null, expected string or map" },
        { "{\"host\":\"h\"}", "missing field `name`" },
        { "{\"Name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1}}", "missing field `name`" },
        { "[]", "invalid length 0, expected struct Endpoint with 5 elements" },
        { "\"x\"", "invalid type: string \"x\", expected struct Endpoint" },
        { "{\"name\":\"a\",\"host\":\"h\",\"limits\":{\"max\":1,\"strict\":1}}", "invalid type: integer `1`, expected a boolean" },
        { "[\"a\",\"h\",null,\"test\",[1],5]", "invalid length 6, expected fewer elements in array" },
        { "[\"a\",\"h\",null]", "invalid length 4, expected struct Endpoint with 5 elements" },
    };
    for (auto const& row : text_rows)
        EXPECT_EQ(outcome(row.input, read_endpoint), row.expected) << row.input;
    for (auto const& row : value_rows)
        EXPECT_EQ(outcome(row.input, read_endpoint, ReadFrom::Value), row.expected) << row.input;
}

TEST(JsonReaderTest, RecordDefaultsAndPositionalForm)
{
    auto read = [](std::string_view text) {
        JsonReader reader(text);
        auto endpoint = read_endpoint(reader);
        // EXPECT is used because an ASSERT macro returns without a value, which a lambda returning
        // an Endpoint doesn't allow.
        EXPECT_FALSE(endpoint.is_error()) << endpoint.error().to_string();
        return endpoint.release_value();
    };
    // The keys are out of order, "extra" is unknown and skipped with everything nested in it, and
    // an empty name counts as present. Port, environment and strict are absent and get their
    // defaults.
    auto from_object = read(R"({"limits":{"max":3},"extra":{"deep":[1,{"x":null}]},"host":"h","name":""})");
    EXPECT_EQ(from_object.name, "");
    EXPECT_EQ(from_object.host, "h");
    EXPECT_EQ(from_object.port, std::nullopt);
    EXPECT_EQ(from_object.environment, Environment::Development);
    EXPECT_EQ(from_object.limits.max, 3u);
    EXPECT_FALSE(from_object.limits.strict);

    // Elements are taken by position at both levels: 7 is the port, and `[3,true]` fills max and
    // strict.
    auto from_array = read(R"(["a","h",7,{"test":null},[3,true]])");
    EXPECT_EQ(from_array.port, std::optional<std::uint16_t>(7));
    EXPECT_EQ(from_array.environment, Environment::Test);
    EXPECT_TRUE(from_array.limits.strict);
}

TEST(JsonReaderTest, EnumerationForms)
{
    // A variant is written as its name or as an object with that name as the only key and null as
    // its value. From text, anything starting with neither a quote nor a brace is refused at its
    // first byte. With two keys the error is at column 13, the comma where the closing brace was
    // needed.
    static constexpr Row text_rows[] = {
        { "\"test\"", "" },
        { "{\"test\":null}", "" },
        { "\"Production\"", "unknown variant `Production`, expected one of `production`, `staging`, `development`, `test` at line 1 column 12" },
        { "5", "expected value at line 1 column 1" },
        { "null", "expected value at line 1 column 1" },
        { "{}", "expected value at line 1 column 2" },
        { "{\"test\":null,\"staging\":null}", "expected value at line 1 column 13" },
        { "{\"test\":5}", "invalid type: integer `5`, expected unit at line 1 column 10" },
        { "{\"Test\":null}", "unknown variant `Test`, expected one of `production`, `staging`, `development`, `test` at line 1 column 7" },
    };
    // The number of keys is checked before their names, so `{}` and a two-key object give the same
    // message. Other kinds of value are named instead of the plain "expected value".
    static constexpr Row value_rows[] = {
        { "\"test\"", "" },
        { "{\"test\":null}", "" },
        { "\"Production\"", "unknown variant `Production`, expected one of `production`, `staging`, `development`, `test`" },
        { "5", "invalid type: integer `5`, expected string or map" },
        { "null", "invalid type: null, expected string or map" },
        { "{}", "invalid value: map, expected map with a single key" },
        { "{\"test\":null,\"staging\":null}", "invalid value: map, expected map with a single key" },
        { "{\"test\":5}", "invalid type: integer `5`, expected unit" },
        { "{\"Test\":null}", "unknown variant `Test`, expected one of `production`, `staging`, `development`, `test`" },
    };
    // Returns the index without converting it to Environment; outcome() only looks at whether the
    // read failed.
    auto read_environment = [](JsonReader& reader) { return reader.read_enum(environment_names); };
    for (auto const& row : text_rows)
        EXPECT_EQ(outcome(row.input, read_environment), row.expected) << row.input;
    for (auto const& row : value_rows)
        EXPECT_EQ(outcome(row.input, read_environment, ReadFrom::Value), row.expected) << row.input;
}

TEST(JsonReaderTest, TaggedRecords)
{
    static constexpr Row text_rows[] = {
        { "{\"source\":{\"kind\":\"uri\",\"uri\":\"http://x\"}}", "" },
        { "{\"source\":{\"host\":\"h\",\"port\":1,\"kind\":\"manual\",\"uri\":\"x\"}}", "" },
        { "{\"source\":{\"kind\":\"uri\"},\"note\":\"x\"}", "missing field `uri` at line 1 column 25" },
        { "{\"source\":{\"kind\":\"uri\"}\n  }", "missing field `uri` at line 2 column 3" },
        { "{\"source\":{\"uri\":\"u\"}}", "missing field `kind` at line 1 column 21" },
        { "{\"source\":{\"kind\":\"ftp\"}}", "unknown variant `ftp`, expected `uri` or `manual` at line 1 column 23" },
        { "{\"source\":{\"kind\":5}}", "invalid type: integer `5`, expected variant identifier at line 1 column 20" },
        { "{\"source\":{\"kind\":\"uri\",\"kind\":\"uri\"}}", "duplicate field `kind` at line 1 column 31" },
        { "{\"source\":{\"kind\":\"manual\",\"host\":\"a\",\"host\":\"b\",\"port\":1}}", "duplicate field `host` at line 1 column 59" },
        { "{\"source\":{\"kind\":\"manual\",\"host\":\"h\",\"port\":70000},\"note\":\"x\"}", "invalid value: integer `70000`, expected u16 at line 1 column 52" },
        { "{\"source\":null}", "invalid type: null, expected internally tagged enum ConnectionSource at line 1 column 14" },
        { "{\"source\":\"uri\"}", "invalid type: string \"uri\", expected internally tagged enum ConnectionSource at line 1 column 15" },
        { "{\"source\":[\"manual\",\"h\",1]}", "" },
        { "{\"source\":[\"manual\",\"h\"]}", "invalid length 1, expected struct variant ConnectionSource::Manual with 2 elements at line 1 column 25" },
        { "{\"source\":[\"manual\",\"h\",1,2]}", "invalid length 3, expected 2 elements in sequence at line 1 column 29" },
        { "{\"source\":[]}", "missing field `kind` at line 1 column 12" },
    };
    // The same failures without a position, since neither the outer reader nor the content has one
    // to give.
    static constexpr Row value_rows[] = {
        { "{\"source\":{\"kind\":\"uri\"},\"note\":\"x\"}", "missing field `uri`" },
        { "{\"source\":{\"kind\":\"manual\",\"host\":\"h\",\"port\":70000},\"note\":\"x\"}", "invalid value: integer `70000`, expected u16" },
        { "{\"source\":[\"manual\",\"h\",1,2]}", "invalid length 3, expected 2 elements in sequence" },
        { "{\"source\":null}", "invalid type: null, expected internally tagged enum ConnectionSource" },
    };
    for (auto const& row : text_rows)
        EXPECT_EQ(outcome(row.input, read_holder), row.expected) << row.input;
    for (auto const& row : value_rows)
        EXPECT_EQ(outcome(row.input, read_holder, ReadFrom::Value), row.expected) << row.input;

    JsonReader reader(R"({"source":{"port":8080,"kind":"manual","uri":"ignored","host":"h\u0041"},"note":"n"})");
    auto holder = read_holder(reader);
    ASSERT_FALSE(holder.is_error()) << holder.error().to_string();
    EXPECT_EQ(holder.value().source.kind, Source::Kind::Manual);
    EXPECT_EQ(holder.value().source.host, "hA");
    EXPECT_EQ(holder.value().source.port, 8080);
    EXPECT_EQ(holder.value().note, "n");
}

// 127 levels of nesting read; the 128th is refused at its bracket. Skipped values may nest without
// limit, and no input can exhaust the stack.
TEST(JsonReaderTest, NestingDepth)
{
    // Builds arrays nested `depth` levels deep, correctly closed.
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_FALSE(parse_json(nested(127)).is_error());
    EXPECT_EQ(parse_json(nested(128)).error().to_string(), "recursion limit exceeded at line 1 column 128");
    // Fails at the same column as 128 levels do, so the reader gives up at the limit instead of
    // going through the rest.
    EXPECT_EQ(parse_json(nested(1'000'000)).error().to_string(), "recursion limit exceeded at line 1 column 128");
    // Never gets near the limit: the second brace stands where a key must be, so the syntax error
    // comes first.
    EXPECT_EQ(parse_json(std::string(1'000'000, '{')).error().to_string(), "key must be a string at line 1 column 2");

    // "extra" isn't a field of Endpoint, so its value is skipped, and the limit of 127 doesn't
    // apply to it.
    auto skipped = R"({"name":"a","host":"h","limits":{"max":1},"extra":)" + nested(100'000) + "}";
    EXPECT_EQ(outcome(skipped, read_endpoint), "");
    // The text before the brackets is 20 bytes long, so the input ends at column 20 + 100000 =
    // 100020.
    auto unclosed = R"({"name":"a","extra":)" + std::string(100'000, '[');
    EXPECT_EQ(outcome(unclosed, read_endpoint), "EOF while parsing a list at line 1 column 100020");

}

TEST(JsonReaderTest, GenericValuesKeepKindsAndOrder)
{
    // One document for several rules: a repeated key, each kind of number, integers just outside
    // the 64-bit ranges, negative zero and a surrogate pair.
    auto value = parse_json(R"({"b":1,"a":-2,"c":3.0,"b":4,"d":[18446744073709551616,-9223372036854775809,-0,"\ud83d\ude00"]})");
    ASSERT_FALSE(value.is_error()) << value.error().to_string();
    auto const& object = value.value().as_object();
    std::vector<std::string> keys;
    for (auto const& [key, member] : object)
        keys.push_back(key);
    // A repeated key keeps its first place but takes its last value: "b" is still in front, and
    // holds 4.
    EXPECT_EQ(keys, (std::vector<std::string> { "b", "a", "c", "d" }));
    EXPECT_EQ(*object.find("b"), JsonValue(4));
    EXPECT_EQ(object.find("a")->as_number().kind(), JsonNumber::Kind::NegativeInteger);
    EXPECT_EQ(object.find("c")->as_number().kind(), JsonNumber::Kind::Float);
    auto const& list = object.find("d")->as_array();
    // One above the u64 maximum and one below the i64 minimum: both become floats instead of
    // failing or wrapping round.
    EXPECT_EQ(list[0], JsonValue(18446744073709551616.0));
    EXPECT_EQ(list[1], JsonValue(-9223372036854775809.0));
    // An integer can't hold a negative zero, so -0 is kept as a float.
    EXPECT_EQ(list[2].as_number().kind(), JsonNumber::Kind::Float);
    EXPECT_EQ(list[3], JsonValue("\xf0\x9f\x98\x80"));
}

// Numbers are read with correct rounding, including the cases serde_json's fast path gets wrong.
TEST(JsonReaderTest, FloatsReadExactly)
{
    struct FloatRow {
        std::string_view input;
        double expected;
    };
    // Includes the largest finite double and the smallest normal one. A number too small for a
    // double quietly becomes 0, whereas one too large is an error. Zero stays zero whatever its
    // exponent, so `0e999999999999` is accepted although the same exponent on a 1 would be out of
    // range.
    static constexpr FloatRow rows[] = {
        { "-1.5E-30", -1.5e-30 },
        { "56e72", 56e72 },
        { "18446744073709551616.5", 18446744073709551616.5 },
        { "1.7976931348623157e308", 1.7976931348623157e308 },
        { "2.2250738585072014e-308", 2.2250738585072014e-308 },
        { "1e-400", 0.0 },
        { "0e999999999999", 0.0 },
    };
    for (auto const& row : rows) {
        auto value = parse_json(row.input);
        ASSERT_FALSE(value.is_error()) << row.input << ": " << value.error().to_string();
        // Compares exactly, without a tolerance, because being off in the last bit is the mistake
        // this test is there to catch.
        EXPECT_EQ(value.value().as_number().as_double(), row.expected) << row.input;
    }
    // Just above the largest double, about 1.797e308, and reported at the number's last byte.
    EXPECT_EQ(parse_json("1.8e308").error().to_string(), "number out of range at line 1 column 7");
    // The 20 digits end at column 21 and the point is at 22, so the bracket at 23 stands where a
    // digit is required. The integer part being too long for u64 doesn't relax that rule.
    EXPECT_EQ(parse_json("[18446744073709551616.]").error().to_string(), "invalid number at line 1 column 23");
}

}
}
