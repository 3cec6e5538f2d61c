#include "commands/sidebar_layout_commands.h"

#include "foundation/failure_report.h"
#include "foundation/file_io.h"
#include "foundation/json/reader.h"
#include "foundation/json/writer.h"

#include <sys/stat.h>

namespace velmora {

namespace {

Result<JsonValue> read_layout(SidebarLayoutStore const& store)
{
    struct stat metadata {};
    if (::stat(store.path.c_str(), &metadata) != 0)
        return JsonValue();
    auto text = TRY(read_file_text(store.path));
    // A damaged document is simply replaced by the next save.
    auto layout = parse_json(text);
    if (layout.is_error())
        return JsonValue();
    return layout.release_value();
}

}

Result<JsonValue> get_sidebar_layout(SidebarLayoutStore const& store)
{
    return log_command_failure("get_sidebar_layout", read_layout(store));
}

Result<void> save_sidebar_layout(SidebarLayoutStore const& store, JsonValue const& layout)
{
    // Each save has a temporary file of its own, so overlapping saves can't mix their bytes.
    return log_command_failure("save_sidebar_layout", replace_file_atomically(store.path, write_json(layout, JsonLayout::Pretty)));
}

}
