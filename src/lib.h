#pragma once
// Process start-up: `run` is the one function the entry point calls.

namespace velmora {

[[noreturn]] void run();

}
