#include "backupconnection.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool IsLocalAddress(const QString &host)
{
    return host.isEmpty() || host.startsWith(QLatin1String("127.")) || host == QLatin1String("localhost");
}

// A value of an option file in double quotes, so that "#" and blanks stay
// part of it; a line break cannot be written at all.
bool QuoteOptionValue(const QString &value, QByteArray &out)
{
    if (value.contains(u'\n') || value.contains(u'\r'))
        return false;
    QByteArray text = value.toUtf8();
    text.replace("\\", "\\\\").replace("\"", "\\\"");
    out = '"' + text + '"';
    return true;
}

} // namespace

BackupConnection BackupConnection::FromSettings(const DbSettings &settings, const LocalDbPlace &place)
{
    BackupConnection connection;
    connection.host = settings.serverIP;
    connection.port = settings.port;
    connection.user = settings.userName;
    connection.password = settings.password;
    connection.database = settings.dbName;
    const QString socket = place.dataDir + QStringLiteral("/mysqld.sock");
    if (IsLocalAddress(settings.serverIP) && QFileInfo::exists(socket)) {
        connection.socket = socket;
        connection.user = LocalDbAdminUser();
        connection.password.clear();
    }
    return connection;
}

bool COptionFile::Write(const BackupConnection &connection)
{
    m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/sorvandt-XXXXXX.cnf"));
    if (!m_file->open())   // QTemporaryFile creates its file 0600
        return false;
    QByteArray text = "[client]\n";
    const QList<QPair<const char *, QString>> values{
        {"user", connection.user},
        {"password", connection.password},
        {"host", connection.socket.isEmpty() ? connection.host : QStringLiteral("localhost")},
        {"port", QString::number(connection.port)},
        {"socket", connection.socket},
    };
    for (const auto &[key, value] : values) {
        if (value.isEmpty())
            continue;
        QByteArray quoted;
        if (!QuoteOptionValue(value, quoted))
            return false;
        text += QByteArray(key) + '=' + quoted + '\n';
    }
    if (!connection.socket.isEmpty())
        text += "protocol=socket\n";
    // The command-line client's sessions read a backslash in quoted text as
    // an escape, as SqlQuote and the dump screen do, whatever the server's
    // own mode says (the group only that client reads).
    text += "[mysql]\ninit-command=\"SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', "
            "@@SESSION.sql_mode, ','), ',NO_BACKSLASH_ESCAPES,', ','))\"\n";
    return m_file->write(text) == text.size() && m_file->flush();
}

QString COptionFile::Argument() const
{
    return QStringLiteral("--defaults-file=") + (m_file ? m_file->fileName() : QString());
}
