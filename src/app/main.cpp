// The executable's entry point: everything happens in `run`.
#include "app/lib.h"

int main(int argc, char** argv)
{
    velmora::run(argc, argv);
}
