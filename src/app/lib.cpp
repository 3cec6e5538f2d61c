#include "app/lib.h"

#include "app/setup.h"
#include "commands/dispatch.h"
#include "foundation/folders.h"
#include "foundation/logging.h"
#include "foundation/panic.h"
#include "platform/app_context.h"
#include "platform/gtk/desktop_app.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pthread.h>
#include <span>

namespace velmora {

namespace {

constexpr std::size_t context_thread_stack_size = 8 * 1024 * 1024;

// Builds the application context on a thread of its own with an 8 MiB stack and waits for it.
AppContext build_context_on_own_thread()
{
    struct Job {
        std::optional<AppContext> context;
    } job;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, context_thread_stack_size);
    pthread_t thread;
    int const created = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
            set_current_thread_name("app-context");
            static_cast<Job*>(data)->context.emplace(build_app_context(AssetTable::embedded()));
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    if (created != 0)
        panic(fmt::format("unable to create thread with 8MiB stack: {} (os error {})", std::strerror(created), created));
    pthread_join(thread, nullptr);
    return std::move(*job.context);
}

// Only Exit needs anything of the program: the last line of the log. An exit is never prevented.
void on_run_event(RunEvent event)
{
    if (event == RunEvent::Exit)
        log_info(log_target::app, "Velmora exiting");
}

}

void run(int argc, char** argv)
{
    // Fixed once, before any other thread exists, so every line of this run uses the same offset.
    determine_local_utc_offset();
    install_panic_hook();

    auto options = parse_launch_options(std::span<char const* const>(argv + (argc > 0 ? 1 : 0), argc > 0 ? static_cast<std::size_t>(argc - 1) : 0));
    if (options.is_error()) {
        std::fprintf(stderr, "velmora: %s\n", options.error().message.c_str());
        std::exit(2);
    }

    auto folder = log_dir();
    auto context = build_context_on_own_thread();

    // The log opens as the first part of building the application: nothing before this point, not even a
    // panic of the context thread, reaches the log file.
    if (folder.is_error())
        panic(fmt::format("error while running the application: {}", folder.error().display()));
    if (auto started = init_logging(default_log_settings(folder.value())); started.is_error())
        panic(fmt::format("error while running the application: {}", started.error().display()));
    auto created = DesktopApp::create(std::move(context), options.value());
    if (created.is_error())
        panic(fmt::format("error while running the application: {}", created.error().message));
    auto app = created.release_value();

    // Filled by the setup hook on the main thread; commands reach the dispatcher only after it.
    auto registry = std::make_shared<std::optional<StateRegistry>>();
    AppHandle& handle = *app;
    app->set_command_handler([&handle, registry](Invocation& invocation) {
        if (!*registry) {
            invocation.responder->reject(JsonValue("the application is still starting"));
            return true;
        }
        return dispatch_command(handle, **registry, invocation);
    });
    app->set_setup_hook([registry](AppHandle& app_handle) -> Result<void, SetupHookError> {
        auto started = setup_app(app_handle);
        if (started.is_error())
            return SetupHookError { started.error().text };
        *registry = started.release_value();
        return {};
    });

    int const exit_code = app->run(on_run_event);
    flush_log();
    std::exit(exit_code);
}

}
