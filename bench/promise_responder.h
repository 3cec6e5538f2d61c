#pragma once
// Answers one dispatched command into a future, the way the page's bridge would receive it.

#include "commands/dispatch.h"
#include "foundation/json/writer.h"

#include <cstdio>
#include <future>
#include <string>
#include <utility>

namespace velmora::bench {

class PromiseResponder final : public Responder {
public:
    // `command` names the call in the failure line.
    explicit PromiseResponder(std::string command)
        : m_command(std::move(command))
    {
    }

    void resolve(JsonValue result) override { m_answer.set_value(std::move(result)); }
    void resolve_bytes(std::string) override { m_answer.set_value(JsonValue()); }
    // Says why on standard error; the answer is null.
    void reject(JsonValue error) override
    {
        std::fprintf(stderr, "%s failed: %s\n", m_command.c_str(), write_json(error).c_str());
        m_answer.set_value(JsonValue());
    }
    std::future<JsonValue> answer() { return m_answer.get_future(); }

private:
    std::string m_command;
    std::promise<JsonValue> m_answer;
};

}
