// The executable's entry point: everything happens in `run`.
#include "lib.h"

int main()
{
    velmora::run();
}
