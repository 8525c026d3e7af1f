// See devicesettings.h.
#include "devicesettings.h"

#include "configxml.h"

#include <QFileInfo>

#include <cstdlib>

namespace {

// Carries the device settings to and from one group of the configuration, where numbers and flags
// are kept as text. Load takes each key with its fallback, and Save hands over the page's keys in
// a single call. WinDir is read but not written, so a value for it has to come from outside the
// page.
const QString kXRayGroup = QStringLiteral("XRayDevice");

// The fallback is put into text before the read, so it is the result whenever the read leaves text
// alone.
QString ReadXRayKey(const char *key, const QString &fallback = QString())
{
    QString text = fallback;
    ReadConfigValue(kXRayGroup, QString::fromLatin1(key), text);
    return text;
}

} // namespace

void DeviceSettings::Load()
{
    // Read apart from the other keys because two cases differ: a missing key gives -1, no device,
    // while a present value without leading digits gives 0. The text 12abc gives 12.
    QString kind;
    // atoi: leading digits, 0 without any.
    Device_Type = ReadConfigValue(kXRayGroup, QStringLiteral("Device_Type"), kind)
                      ? std::atoi(kind.toLatin1().constData())
                      : -1;
    MailBoxFile_SIDEXIS = ReadXRayKey("MailBoxFile_SIDEXIS", QStringLiteral("c:\\PDATA\\siomin.sdx"));
    MailBoxFile_PM = ReadXRayKey("MailBoxFile_PM", QStringLiteral("c:\\PDATA\\Partner.sdx"));
    // The comparison is exact: True, 1 or a missing key all count as false. Save writes the same
    // lower-case word.
    Receive_New = ReadXRayKey("Receive_New") == QStringLiteral("true");
    Kodak = ReadXRayKey("Kodak");
    Sirona = ReadXRayKey("Sirona");
    VixWin = ReadXRayKey("VixWin");
    CLINIVIEW = ReadXRayKey("CLINIVIEW");
    DBSWIN = ReadXRayKey("DBSWIN");
    APIXIA = ReadXRayKey("APIXIA");
    SMARTV = ReadXRayKey("SMARTV");
    MEYER = ReadXRayKey("MEYER");
    WinDir = ReadXRayKey("WinDir");
    Dimaxis = ReadXRayKey("Dimaxis");
}

bool DeviceSettings::Save() const
{
    return WriteConfigValues(kXRayGroup, {
        {QStringLiteral("Device_Type"), QString::number(Device_Type)},
        {QStringLiteral("MailBoxFile_SIDEXIS"), MailBoxFile_SIDEXIS},
        {QStringLiteral("MailBoxFile_PM"), MailBoxFile_PM},
        {QStringLiteral("Sirona"), Sirona},
        {QStringLiteral("Receive_New"), Receive_New ? QStringLiteral("true") : QStringLiteral("false")},
        {QStringLiteral("Kodak"), Kodak},
        {QStringLiteral("VixWin"), VixWin},
        {QStringLiteral("CLINIVIEW"), CLINIVIEW},
        {QStringLiteral("DBSWIN"), DBSWIN},
        {QStringLiteral("APIXIA"), APIXIA},
        {QStringLiteral("SMARTV"), SMARTV},
        {QStringLiteral("MEYER"), MEYER},
        {QStringLiteral("Dimaxis"), Dimaxis},
    });
}

QString DeviceSettings::CliniviewFolder() const
{
    // A set WinDir wins. Otherwise the file name is cut off the program's path: one ending in
    // bin/view.exe gives the bin folder.
    if (!WinDir.isEmpty())
        return WinDir;
    return QFileInfo(CLINIVIEW).absolutePath();
}
