// Each worker's login name and roles for the staff editor.
// Reads tables of the users module (_safe_password, _safe_subjectto,
// _safe_role); never writes them.
#pragma once

#include "bus.h"

#include <QList>
#include <QPair>
#include <QString>

namespace WorkerLogins {

// (UserID, LOGNAME) and (id_user, role name) pairs. False without a connection.
bool Read(PFN_BUS_SEND busSend, QList<QPair<QString, QString>> *logins, QList<QPair<QString, QString>> *roles);

} // namespace WorkerLogins
