// The host's own bus handlers, registered with owner 0 after the modules.
#pragma once

void RegisterHostHandlers(int selfMode);
