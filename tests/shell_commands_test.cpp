#include "platform/shell_commands.h"

#include "foundation/json/reader.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

JsonValue json(std::string_view text)
{
    auto parsed = parse_json(text);
    EXPECT_FALSE(parsed.is_error()) << text;
    return parsed.is_error() ? JsonValue() : parsed.release_value();
}

TEST(ShellCommands, WindowLabel)
{
    std::pair<char const*, char const*> const cases[] = {
        { R"({"label":"main"})", "" },
        { R"({"label":"other"})", "window not found: other" },
        { R"({})", "command plugin:window|show missing required key label" },
        { R"({"label":null})", "command plugin:window|show missing required key label" },
        { R"({"label":1})", "invalid args `label` for command `plugin:window|show`: expected a string" },
    };
    for (auto const& [arguments, error] : cases) {
        auto const label = read_window_label(shell_command::window_show, json(arguments), "main");
        EXPECT_EQ(label.is_error() ? label.error().text : "", error) << arguments;
    }
}

struct LogCase {
    char const* arguments;
    LogLevel level;
    char const* target;
    char const* message;
    char const* error;
};

TEST(ShellCommands, PageLogRecords)
{
    LogCase const cases[] = {
        { R"({"level":1,"message":"t"})", LogLevel::Trace, "webview", "t", "" },
        { R"({"level":2,"message":"d"})", LogLevel::Debug, "webview", "d", "" },
        { R"({"level":3,"message":"i"})", LogLevel::Info, "webview", "i", "" },
        { R"({"level":4,"message":"w"})", LogLevel::Warn, "webview", "w", "" },
        { R"({"level":5,"message":"e","location":"app.tsx:3"})", LogLevel::Error, "webview::app.tsx:3", "e", "" },
        { R"({"level":5,"message":"e","location":"","file":"x","line":3,"keyValues":{"a":"b"}})", LogLevel::Error, "webview", "e", "" },
        { R"({"level":5,"message":"Uncaught error: GET amqp://guest:s3cret@broker:5672/ failed"})", LogLevel::Error, "webview", "Uncaught error: GET amqp://***@broker:5672/ failed", "" },
        { R"({"level":3,"message":"a http://u:p@one/x and https://v@two:443 b"})", LogLevel::Info, "webview", "a http://***@one/x and https://***@two:443 b", "" },
        { R"({"level":0,"message":"x"})", {}, "", "", "invalid args `level` for command `plugin:log|log`: expected a level from 1 (trace) to 5 (error)" },
        { R"({"level":6,"message":"x"})", {}, "", "", "invalid args `level` for command `plugin:log|log`: expected a level from 1 (trace) to 5 (error)" },
        { R"({"level":2.5,"message":"x"})", {}, "", "", "invalid args `level` for command `plugin:log|log`: expected a level from 1 (trace) to 5 (error)" },
        { R"({"level":"3","message":"x"})", {}, "", "", "invalid args `level` for command `plugin:log|log`: expected a level from 1 (trace) to 5 (error)" },
        { R"({"message":"x"})", {}, "", "", "command plugin:log|log missing required key level" },
        { R"({"level":3})", {}, "", "", "command plugin:log|log missing required key message" },
        { R"({"level":3,"message":"x","location":7})", {}, "", "", "invalid args `location` for command `plugin:log|log`: expected a string" },
    };
    for (auto const& test : cases) {
        auto const record = read_page_log_record(json(test.arguments));
        if (*test.error) {
            ASSERT_TRUE(record.is_error()) << test.arguments;
            EXPECT_EQ(record.error().text, test.error) << test.arguments;
            continue;
        }
        ASSERT_FALSE(record.is_error()) << test.arguments;
        EXPECT_EQ(record.value().level, test.level) << test.arguments;
        EXPECT_EQ(record.value().target, test.target) << test.arguments;
        EXPECT_EQ(record.value().message, test.message) << test.arguments;
    }
}

TEST(ShellCommands, FileDialogOptions)
{
    auto const open = read_file_dialog_options(shell_command::dialog_open, json(R"({
        "title": "Import connections",
        "filters": [{"name": "JSON", "extensions": ["json"]}, {"name": "All", "extensions": ["*"]}],
        "multiple": true, "directory": false, "defaultPath": "/tmp/x.json"})"));
    ASSERT_FALSE(open.is_error());
    EXPECT_EQ(open.value().title, "Import connections");
    EXPECT_EQ(open.value().filters, (std::vector<FileDialogFilter> { { "JSON", { "json" } }, { "All", { "*" } } }));
    EXPECT_TRUE(open.value().multiple);
    EXPECT_FALSE(open.value().directory);
    EXPECT_EQ(open.value().default_path, "/tmp/x.json");

    auto const empty = read_file_dialog_options(shell_command::dialog_open, json("{}"));
    ASSERT_FALSE(empty.is_error());
    EXPECT_EQ(empty.value().title, std::nullopt);
    EXPECT_TRUE(empty.value().filters.empty());
    EXPECT_FALSE(empty.value().multiple);

    // The save dialog chooses one file: the open-only switches are not read.
    auto const save = read_file_dialog_options(shell_command::dialog_save, json(R"({"multiple": "x", "defaultPath": "export.json"})"));
    ASSERT_FALSE(save.is_error());
    EXPECT_EQ(save.value().default_path, "export.json");

    std::pair<char const*, char const*> const refused[] = {
        { R"({"title": 1})", "invalid args `title` for command `plugin:dialog|open`: expected a string" },
        { R"({"filters": {}})", "invalid args `filters` for command `plugin:dialog|open`: expected an array of {name, extensions}" },
        { R"({"filters": [{"name": "x"}]})", "invalid args `filters` for command `plugin:dialog|open`: expected an array of {name, extensions}" },
        { R"({"filters": [{"name": "x", "extensions": [1]}]})", "invalid args `filters` for command `plugin:dialog|open`: expected an array of {name, extensions}" },
        { R"({"multiple": "yes"})", "invalid args `multiple` for command `plugin:dialog|open`: expected a boolean" },
    };
    for (auto const& [arguments, error] : refused) {
        auto const options = read_file_dialog_options(shell_command::dialog_open, json(arguments));
        ASSERT_TRUE(options.is_error()) << arguments;
        EXPECT_EQ(options.error().text, error);
    }
}

TEST(ShellCommands, MessageDialogOptions)
{
    auto const full = read_message_dialog_options(json(R"({"message": "Delete?", "title": "Velmora", "kind": "warning", "buttons": "YesNo"})"));
    ASSERT_FALSE(full.is_error());
    EXPECT_EQ(full.value().message, "Delete?");
    EXPECT_EQ(full.value().title, "Velmora");
    EXPECT_EQ(full.value().kind, MessageKind::Warning);
    EXPECT_EQ(full.value().buttons, MessageButtons::YesNo);

    auto const plain = read_message_dialog_options(json(R"({"message": "Done"})"));
    ASSERT_FALSE(plain.is_error());
    EXPECT_EQ(plain.value().kind, MessageKind::Info);
    EXPECT_EQ(plain.value().buttons, MessageButtons::Ok);

    std::pair<char const*, char const*> const refused[] = {
        { R"({})", "command plugin:dialog|message missing required key message" },
        { R"({"message": "x", "kind": "fatal"})", "invalid args `kind` for command `plugin:dialog|message`: expected \"info\", \"warning\" or \"error\"" },
        { R"({"message": "x", "buttons": "Maybe"})", "invalid args `buttons` for command `plugin:dialog|message`: expected \"Ok\", \"OkCancel\", \"YesNo\" or \"YesNoCancel\"" },
    };
    for (auto const& [arguments, error] : refused) {
        auto const options = read_message_dialog_options(json(arguments));
        ASSERT_TRUE(options.is_error()) << arguments;
        EXPECT_EQ(options.error().text, error);
    }
}

TEST(ShellCommands, OpenerUrl)
{
    auto const url = read_opener_url(json(R"({"url": "https://example.com"})"));
    ASSERT_FALSE(url.is_error());
    EXPECT_EQ(url.value(), "https://example.com");
    EXPECT_EQ(read_opener_url(json("{}")).error().text, "command plugin:opener|open_url missing required key url");
}

}
}
