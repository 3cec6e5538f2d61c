#pragma once
// A call from the page: a command name, its JSON arguments and the one-shot means to answer it.

#include "foundation/json/value.h"

#include <functional>
#include <memory>
#include <string>

namespace velmora {

// Answers one page call. Any thread may answer; only the first answer reaches the page.
class Responder {
public:
    virtual ~Responder() = default;
    virtual void resolve(JsonValue result) = 0;
    // Raw bytes reach the page as an ArrayBuffer, not as JSON.
    virtual void resolve_bytes(std::string bytes) = 0;
    virtual void reject(JsonValue error) = 0;
};

struct Invocation {
    std::string command;
    // Always an object; a call without arguments carries an empty one.
    JsonValue arguments;
    std::shared_ptr<Responder> responder;
};

// The program's command handler: true when it took the call (and answers it, now or from a task);
// false when the name is not one of its commands, and the shell answers with its not-found text.
using CommandHandler = std::function<bool(Invocation&)>;

inline std::string command_not_found_text(std::string_view command)
{
    return std::string("command ").append(command).append(" not found");
}

}
