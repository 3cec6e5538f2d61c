#include "lib.h"

#include "folders.h"
#include "logging.h"
#include "panic.h"

#include <cstdlib>

namespace velmora {

void run()
{
    // Fixed once, before any other thread exists, so every line of this run uses the same offset.
    determine_local_utc_offset();
    install_panic_hook();

    auto folder = log_dir();
    if (folder.is_error())
        panic(fmt::format("error while running the application: {}", folder.error().display()));
    if (auto started = init_logging(default_log_settings(folder.value())); started.is_error())
        panic(fmt::format("error while running the application: {}", started.error().display()));

    // The window and the command bridge are not built yet: the process ends once its log is ready.
    log_info(log_target::app, "Velmora exiting");
    flush_log();
    std::exit(0);
}

}
