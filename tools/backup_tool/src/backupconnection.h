// How the backup jobs reach the database: the server, the account and the
// database, and the option file through which the client programs get them.
// A password never appears on a command line: it goes into a file only the
// tool's user can read, removed when the job ends.
#pragma once

#include "dbsettings.h"
#include "localdbplace.h"

#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <memory>

struct BackupConnection {
    QString host;
    int port = 3306;
    QString socket;     // non-empty: the unix socket instead of TCP
    QString user;
    QString password;   // empty: none given (socket authentication)
    QString database;

    // The configured connection; at the private server of this workstation
    // (its socket in place) its administrator on the socket instead.
    static BackupConnection FromSettings(const DbSettings &settings, const LocalDbPlace &place);
};

class COptionFile {
public:
    // Writes the [client] section of the connection into a 0600 file, and
    // for the command-line client a session mode with backslash escapes on.
    bool Write(const BackupConnection &connection);
    // The first argument of every client program run with it.
    QString Argument() const;

private:
    std::unique_ptr<QTemporaryFile> m_file;
};
