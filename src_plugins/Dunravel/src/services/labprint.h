// A print of the lab module: a new print data file from the print service,
// its Project filled by the caller, saved and handed back to be printed.
#pragma once

#include "bus.h"

#include <functional>

class CXmlDomOpt;
class XmlNode;

namespace LabPrint {

// engine: 0 the grid engine, 1 the form printer. False when no data file
// could be made or written (the file is removed then).
bool PrintDataFile(PFN_BUS_SEND busSend, const char *kind, intptr_t engine,
                   const std::function<void(CXmlDomOpt &doc, const XmlNode &project)> &fill);

} // namespace LabPrint
