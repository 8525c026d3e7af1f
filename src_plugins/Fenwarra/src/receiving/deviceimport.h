// An image handed to the picture archive, and the new picture announced to
// the module whose X-ray request it answers.
#pragma once

#include "bus.h"

#include <QString>

namespace DeviceImport {

// The new picture's id, "" when the archive took none (nothing announced then).
QString ImportFile(PFN_BUS_SEND busSend, MODULE_HANDLE requester, IMAGE_IMPORT &import);
QString ImportClipboard(PFN_BUS_SEND busSend, MODULE_HANDLE requester, IMAGE_IMPORT &import);

} // namespace DeviceImport
