// Reads the "Networking" group of Config.xml once at start-up; the settings
// page writes it.
#include "netsettings.h"

#include "configxml.h"
#include "xmldomopt.h"

// Moves the messaging options between the configuration file and a NetSettings. Loading overwrites
// a field only when its key is found, so the caller passes in a struct that already holds the
// defaults. Saving writes all four options in one call, under the same key names that loading
// reads.
bool LoadNetSettings(NetSettings &settings)
{
    CXmlDomOpt document;
    if (!CXmlDomOpt::IsInitialComSuccess())
        return false;
    document.LoadFile(ConfigXmlPath());
    QString value;
    // Numbers are taken into 16 bits as the options are stored.
    if (document.GetValue(value, QStringLiteral("Networking/Mode")))
        settings.mode = static_cast<uint16_t>(value.toInt());
    if (document.GetValue(value, QStringLiteral("Networking/multiIP")))
        settings.groupAddress = value;
    // Text that is not a number becomes 0, and larger numbers keep their low 16 bits: 74538 is
    // stored as 9002.
    if (document.GetValue(value, QStringLiteral("Networking/multiPort")))
        settings.port = static_cast<uint16_t>(value.toInt());
    if (document.GetValue(value, QStringLiteral("Networking/localIP")))
        settings.localAddress = value;
    document.Close();
    return true;
}

bool SaveNetSettings(const NetSettings &settings)
{
    return WriteConfigValues(QStringLiteral("Networking"),
                             {{QStringLiteral("Mode"), QString::number(settings.mode)},
                              {QStringLiteral("multiIP"), settings.groupAddress},
                              {QStringLiteral("multiPort"), QString::number(settings.port)},
                              {QStringLiteral("localIP"), settings.localAddress}});
}
