// The clinic's queue-number system, reached through an optional client library
// loaded at start-up; registrations put the patient into the queue through it.
#pragma once

#include <QString>

namespace QueueTicket {

// True when the client library is loaded.
bool IsLoaded();
// True when by default only first visits go to the queue.
bool OnlyFirst();
// Asks for a ticket for the patient (up to three tries); true when one was issued.
// business: the position of the chosen business plus 1 (1 when none).
bool RegisterPatient(const QString &name, bool male, int business);

// Start-up: when Config.xml has a QJZ node, loads the client library (the
// path in Libraries/QQSExport, else QQSExport.so beside the program),
// connects with the node's text and reads its OnlyFirst attribute.
void Start();
// Exit: disconnects and unloads the library.
void Stop();

} // namespace QueueTicket
