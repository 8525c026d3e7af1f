// Config.xml access goes through the shared configuration helpers; this file
// only knows the keys, their defaults and the password's stored form.
#include "dbsettings.h"

#include "dbpassword.h"

#include "configxml.h"

namespace {

const char *const kGroup = "DBConnect";

// A key that cannot be read leaves value untouched, so the default already in the settings stands.
void ReadText(const char *key, QString &value)
{
    QString text;
    if (ReadConfigValue(QString::fromLatin1(kGroup), QString::fromLatin1(key), text))
        value = text;
}

// Seconds; anything but a positive number keeps the default.
void ReadSeconds(const char *key, int &value)
{
    QString text;
    if (!ReadConfigValue(QString::fromLatin1(kGroup), QString::fromLatin1(key), text))
        return;
    // toInt gives 0 for text that is no number: " 15 " sets 15, while "abc", "0" and "-5" change
    // nothing.
    const int seconds = text.trimmed().toInt();
    if (seconds > 0)
        value = seconds;
}

// Only the exact text "false" switches a flag off; other text that was read, such as "0" or
// "False", switches it on.
void ReadFlag(const char *key, bool &value)
{
    QString text;
    if (ReadConfigValue(QString::fromLatin1(kGroup), QString::fromLatin1(key), text))
        value = text != QLatin1String("false");
}

// Must write the very word ReadFlag compares with, or a flag saved as off would read back as on.
QString FlagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

DbSettings ReadDbSettings()
{
    DbSettings settings;
    ReadText("serverIP", settings.serverIP);
    ReadText("dbname", settings.dbName);
    ReadText("username", settings.userName);
    ReadText("password", settings.password);
    QString port;
    if (ReadConfigValue(QString::fromLatin1(kGroup), QStringLiteral("port"), port))
        settings.port = port.trimmed().toInt();
    ReadFlag("bAutoStart", settings.autoStart);
    ReadFlag("bKeepAlive", settings.keepAlive);
    ReadSeconds("connectTimeout", settings.connectTimeout);
    ReadSeconds("readTimeout", settings.readTimeout);
    ReadSeconds("writeTimeout", settings.writeTimeout);
    // The default password is stored as plain text, so it is told apart before unscrambling; other
    // text is taken as scrambled.
    if (settings.password != QLatin1String(kDefaultDbPassword))
        settings.password = UnscrambleDbPassword(settings.password);
    return settings;
}

void SaveDbConnect(const DbSettings &settings)
{
    // The mirror of the test in ReadDbSettings: both must treat the default alike, or a saved
    // password would not read back the same.
    const QString password = settings.password == QLatin1String(kDefaultDbPassword)
                                 ? settings.password
                                 : ScrambleDbPassword(settings.password);
    // The three timeouts are read from this group but are not among the keys written here.
    WriteConfigValues(QString::fromLatin1(kGroup),
                      {{QStringLiteral("serverIP"), settings.serverIP},
                       {QStringLiteral("dbname"), settings.dbName},
                       {QStringLiteral("username"), settings.userName},
                       {QStringLiteral("password"), password},
                       {QStringLiteral("port"), QString::number(settings.port)},
                       {QStringLiteral("bAutoStart"), FlagText(settings.autoStart)},
                       {QStringLiteral("bKeepAlive"), FlagText(settings.keepAlive)}});
}
