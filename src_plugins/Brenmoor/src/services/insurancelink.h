// The medical-insurance interface library: loaded and initialised once at
// start-up when the clinic has installed it; nothing else of the system
// calls it, and a missing or refusing library only leaves a debug line.
#pragma once

namespace InsuranceLink {

// Loads HZSiInterface.so from the folder in Config.xml Libraries/HZSiInterface
// (an absolute path; used only when that folder exists), else from the
// program's folder, and calls its INIT. The library is never unloaded.
void Start();

} // namespace InsuranceLink
