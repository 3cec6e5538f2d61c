#pragma once
// The fatal-error path: a panic writes one line to the log, flushes it and ends the process; plus thread names.

#include <source_location>
#include <string>
#include <string_view>

namespace velmora {

// Names the calling thread for the panic line (and, cut to 15 bytes, for debuggers and `ps`).
void set_current_thread_name(std::string_view name);

// The name given to this thread; else "main" on the process's main thread, else "unnamed".
std::string current_thread_name();

// Makes std::terminate write the panic line first. The handler that was installed before is kept and called
// after the line is flushed. Installing more than once has no further effect.
void install_panic_hook();

// Writes "panic in thread '<name>' at <file>:<line>:<column>: <message>" at Error under
// velmora_lib::logging (with a backtrace on the following lines when VELMORA_BACKTRACE is set and not "0"),
// flushes the log and aborts. Nothing is written while logging is not initialised, nor when the failure
// arose inside the logger itself (its lock is held by this very thread).
[[noreturn]] void panic(std::string_view message, std::source_location where = std::source_location::current());

}
