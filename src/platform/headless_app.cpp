/*
 * Stands in for the desktop application without a window: it runs on an owned or borrowed runtime,
 * forwards events to an optional sink and refuses to open paths.
 */
#include "platform/headless_app.h"

#include <fmt/format.h>

namespace velmora {

HeadlessApp::HeadlessApp(unsigned threads, EventSink sink)
    : m_sink(std::move(sink))
    , m_owned_runtime(std::make_unique<AsyncRuntime>(threads))
    , m_runtime(m_owned_runtime.get())
{
}

// m_owned_runtime stays null, so the destructor leaves the borrowed runtime running.
HeadlessApp::HeadlessApp(AsyncRuntime& runtime, EventSink sink)
    : m_sink(std::move(sink))
    , m_runtime(&runtime)
{
}

HeadlessApp::~HeadlessApp()
{
    // Join the workers while every member they may touch is still alive.
    m_owned_runtime.reset();
}

void HeadlessApp::emit(std::string const& event, JsonValue const& payload)
{
    if (m_sink)
        m_sink(event, payload);
}

Result<void> HeadlessApp::open_path(std::string const& path)
{
    return AppError::io(fmt::format("there is no desktop session to open {} with", path));
}

}
