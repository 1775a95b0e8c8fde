/*
 * Keeps the one shared data-window host; graphics debugging counts as off while its entry is
 * empty.
 */
#include "datawindow/KV6DataWindowHost.h"

namespace kvw {

TKV6DataWindowHost& DataWindowHost()
{
    static TKV6DataWindowHost host;
    return host;
}

bool HostGraphicsDebug()
{
    const auto& debug = DataWindowHost().GraphicsDebug;
    return debug && debug();
}

}  // namespace kvw
