// Where this workstation's private database server lives: the database
// script the program carries and the server's folder beside the program, and
// the account that administers it. The database module starts the server
// there; the backup tool finds it there.
#pragma once

#include <QString>

struct LocalDbPlace {
    QString script;    // the database script
    QString dataDir;   // the server's folder: data, socket, port, log
};

// "MySQL", or "MySQL_3307" for port 3307: also the name of the data folder.
QString LocalDbServiceName(int port);

// <program folder>/tools/database.sh and <program folder>/database/<name>.
LocalDbPlace DefaultLocalDbPlace(int port);

// The user who runs the program: the private server's administrator, who
// logs in on its socket by unix-socket authentication, without password.
QString LocalDbAdminUser();
