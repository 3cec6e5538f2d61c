#pragma once
// The command through which the page remembers the main window's size for the next start.

#include "foundation/result.h"

#include <string>

namespace velmora {

// Checks the size, then replaces "window-size.json" in the data folder. Writes no log line, ever: the page
// sends this after every resize and ignores the answer.
Result<void> remember_window_size(double width, double height);

// The shortest decimal text that reads back as `value`, never with an exponent: "1024", "899.5", and
// "inf" or "NaN" for the values that have no digits.
std::string shortest_decimal(double value);

}
