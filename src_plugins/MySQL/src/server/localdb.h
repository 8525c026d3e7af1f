// Starting the database server of this workstation: a private MariaDB on a
// data folder beside the program, run by the database script the program
// carries (tools/database.sh), on the configured port. On first use the
// server is initialised and the configured database, user and password are
// created, so a workstation without any database server gets one. The
// server is private to the user who runs it (see tools/database.sh).
#pragma once

#include "dbsettings.h"
#include "localdbplace.h"

#include <QString>

enum class LocalDbStart {
    Started,        // answering, started now or already running
    NotInstalled,   // no script or no server program
    Failed,         // the server did not come up in time, or the script failed
};

// Starts the server unless something already answers on the port, with the
// buffer pool of BufferPool::Megabytes, waits up to timeoutMs for it, then
// makes sure the configured account exists.
LocalDbStart StartLocalDbService(const DbSettings &settings, const LocalDbPlace &place,
                                 int timeoutMs = 120000);

// The configured database and user (localhost and 127.0.0.1) with the
// configured password, created or brought up to date by the administrator on
// the server's socket. False when the server cannot be reached that way.
bool EnsureLocalDbAccount(const DbSettings &settings, const QString &socketPath);

// True when something accepts TCP connections on 127.0.0.1:port.
bool LocalPortAnswers(int port);
