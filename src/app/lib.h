#pragma once
// Process start-up: `run` is the one function the entry point calls.

namespace velmora {

// Reads the command line (only "--automation"; anything else ends the process with code 2), opens the
// log, builds the application context, runs the window until it closes and ends the process.
[[noreturn]] void run(int argc, char** argv);

}
