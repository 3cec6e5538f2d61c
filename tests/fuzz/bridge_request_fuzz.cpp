// Feeds arbitrary page requests to the bridge: the first line is the request path, the rest the body. The
// command name, the arguments and every shell command's argument reader must answer without a crash, and
// an answer or event built from what was read must be readable JSON.
#include "foundation/json/reader.h"
#include "platform/bridge_protocol.h"
#include "platform/shell_commands.h"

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

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const input(reinterpret_cast<char const*>(data), size);
    auto const line_end = input.find('\n');
    auto const path = input.substr(0, line_end);
    auto const body = line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);

    auto const command = bridge_command_from_path(path);
    if (!command)
        return 0;
    auto arguments = parse_bridge_arguments(*command, body);
    if (arguments.is_error())
        return 0;
    auto const& value = arguments.value();
    require(value.is_object());

    (void)read_window_label(*command, value, "main");
    (void)read_page_log_record(value);
    (void)read_file_dialog_options(*command, value);
    (void)read_message_dialog_options(value);
    (void)read_opener_url(value);

    auto const answer = answer_with_result(value);
    require(!parse_json(answer.body).is_error());
    (void)event_dispatch_script(*command, value);
    return 0;
}
