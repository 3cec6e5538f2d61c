#include "commands/dispatch.h"

namespace velmora {

bool dispatch_command(AppHandle&, StateRegistry const&, Invocation&)
{
    return false;
}

}
