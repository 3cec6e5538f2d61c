#include "setup.h"

namespace velmora {

Result<StateRegistry> setup_app(AppHandle&)
{
    return StateRegistry { std::make_shared<AppState>(), std::make_shared<SidebarLayoutStore>() };
}

}
