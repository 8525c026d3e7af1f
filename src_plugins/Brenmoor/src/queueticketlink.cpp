/*
 * Each function ignores any arguments and returns false, so nothing gets registered.
 */
#include "queueticketlink.h"

namespace QueueTicket {

bool IsLoaded() { return false; }

bool OnlyFirst() { return false; }

bool RegisterPatient(const QString &, bool, int) { return false; }

} // namespace QueueTicket
