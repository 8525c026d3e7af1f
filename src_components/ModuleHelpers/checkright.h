// The right check every module makes before it offers or runs something:
// asks the users module over the bus and, when asked to, tells the user
// about a refusal with the one refusal message of the system.
#pragma once

#include "bus.h"

// 1 when the logged-in user's role holds the right, else 0. A bus on which
// nobody answers refuses. showMessage: the user asked for an action (not
// just deciding what to show), so a refusal is explained in a message box.
int CheckRight(PFN_BUS_SEND busSend, int right, bool showMessage);
