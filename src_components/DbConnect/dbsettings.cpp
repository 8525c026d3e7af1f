// Config.xml access goes through the shared configuration helpers; this file
// only knows the keys, their defaults and the password's stored form.
#include "dbsettings.h"

#include "dbpassword.h"

#include "configxml.h"

namespace {

const char *const kGroup = "DBConnect";

// Reads into a local text first, so that value keeps its default when the key cannot be read.
void ReadText(const QString &group, const char *key, QString &value)
{
    QString text;
    if (ReadConfigValue(group, QString::fromLatin1(key), text))
        value = text;
}

// Seconds or megabytes; anything but a positive number keeps the default.
void ReadPositive(const QString &group, const char *key, int &value)
{
    QString text;
    if (!ReadConfigValue(group, QString::fromLatin1(key), text))
        return;
    // toInt gives 0 for text that is no whole number: " 30 " sets 30, while "10s", "0" and "-5"
    // leave the default.
    const int number = text.trimmed().toInt();
    if (number > 0)
        value = number;
}

// Only the exact text "false" switches a flag off; "False" or "0" read as true. A key that cannot
// be read leaves the flag alone.
void ReadFlag(const QString &group, const char *key, bool &value)
{
    QString text;
    if (ReadConfigValue(group, QString::fromLatin1(key), text))
        value = text != QLatin1String("false");
}

// Gives the two words that ReadFlag tells apart; change both together.
QString FlagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

DbSettings ReadDbSettings()
{
    return ReadDbSettings(QString::fromLatin1(kGroup));
}

// Starts from the defaults of DbSettings and overwrites a field only when its key is read, so an
// incomplete group still gives usable settings.
DbSettings ReadDbSettings(const QString &group)
{
    DbSettings settings;
    ReadText(group, "serverIP", settings.serverIP);
    ReadText(group, "dbname", settings.dbName);
    ReadText(group, "username", settings.userName);
    ReadText(group, "password", settings.password);
    QString port;
    if (ReadConfigValue(group, QStringLiteral("port"), port))
        settings.port = port.trimmed().toInt();
    ReadFlag(group, "bAutoStart", settings.autoStart);
    ReadFlag(group, "bKeepAlive", settings.keepAlive);
    ReadPositive(group, "connectTimeout", settings.connectTimeout);
    ReadPositive(group, "readTimeout", settings.readTimeout);
    ReadPositive(group, "writeTimeout", settings.writeTimeout);
    ReadPositive(group, "bufferPoolMB", settings.bufferPoolMb);
    // The default password stands unscrambled in the file, and it is also what remains when the
    // key is missing. Unscrambling it would garble it, so it is left out here just as
    // SaveDbConnect leaves it out when writing.
    if (settings.password != QLatin1String(kDefaultDbPassword))
        settings.password = UnscrambleDbPassword(settings.password);
    return settings;
}

bool SaveDbConnect(const DbSettings &settings)
{
    // Mirrors the test in ReadDbSettings: both sides must treat the same text as the default, or a
    // saved password does not come back as typed.
    const QString password = settings.password == QLatin1String(kDefaultDbPassword)
                                 ? settings.password
                                 : ScrambleDbPassword(settings.password);
    // The group is fixed, so settings read from another group would be saved under DBConnect as
    // well.
    return WriteConfigValues(QString::fromLatin1(kGroup),
                             {{QStringLiteral("serverIP"), settings.serverIP},
                              {QStringLiteral("dbname"), settings.dbName},
                              {QStringLiteral("username"), settings.userName},
                              {QStringLiteral("password"), password},
                              {QStringLiteral("port"), QString::number(settings.port)},
                              {QStringLiteral("bAutoStart"), FlagText(settings.autoStart)},
                              {QStringLiteral("bKeepAlive"), FlagText(settings.keepAlive)}});
}
