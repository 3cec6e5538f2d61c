#include "lib.h"

#include <cstdlib>

namespace velmora {

void run()
{
    std::exit(0);
}

}
