#pragma once
// An application without a window, for tests and the headless command runner.

#include "foundation/runtime/async_runtime.h"
#include "platform/app_handle.h"

#include <functional>
#include <memory>
#include <string>

namespace velmora {

class HeadlessApp final : public AppHandle {
public:
    // Receives every event sent to the page; any thread.
    using EventSink = std::function<void(std::string const& event, JsonValue const& payload)>;

    // Runs its own runtime with `threads` workers (zero: one per logical processor).
    explicit HeadlessApp(unsigned threads = 0, EventSink sink = {});
    // Borrows `runtime`, which must outlive this object.
    HeadlessApp(AsyncRuntime& runtime, EventSink sink = {});
    ~HeadlessApp() override;

    HeadlessApp(HeadlessApp const&) = delete;
    HeadlessApp& operator=(HeadlessApp const&) = delete;

    std::shared_ptr<MainWindow> main_window() override { return nullptr; }
    void emit(std::string const& event, JsonValue const& payload) override;
    // There is no desktop session to open anything with: always an Io error.
    Result<void> open_path(std::string const& path) override;
    // No windows, no place to keep: always succeeds.
    Result<void> save_window_state() override { return {}; }
    AsyncRuntime& runtime() override { return *m_runtime; }

private:
    EventSink m_sink;
    // Declared last so that an owned runtime joins its workers, which may still use the sink, first.
    std::unique_ptr<AsyncRuntime> m_owned_runtime;
    AsyncRuntime* m_runtime { nullptr };
};

}
