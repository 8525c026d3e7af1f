/*
 * Loads the picture options from the configuration, writes the editable ones back, and keeps one
 * copy for the whole module behind a mutex. Read and Write deal with the configuration alone:
 * values that were read reach Current only through SetCurrent.
 */
#include "picturesettings.h"

#include "configxml.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

const QString kPictureGroup = QStringLiteral("Picture");

struct SharedPictureSettings {
    QMutex lock;
    PictureSettings settings;
};

// On the heap: the watcher may still read it while the module's statics go.
SharedPictureSettings &Shared()
{
    static auto *shared = new SharedPictureSettings;
    return *shared;
}

// The caller's value is the default and stays when ReadConfigValue returns false. A text such as
// "True" or "1" turns the flag off, even where the default is on.
void ReadPictureFlag(const char *key, bool &flag)
{
    QString text;
    if (ReadConfigValue(kPictureGroup, QString::fromLatin1(key), text))
        flag = text == QLatin1String("true");
}

void ReadPictureText(const char *key, QString &text)
{
    ReadConfigValue(kPictureGroup, QString::fromLatin1(key), text);
}

QString PictureFlagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

PictureSettings PictureSettings::Read(bool headOffice)
{
    PictureSettings settings;
    ReadPictureFlag("AutoJPG", settings.autoJpg);
    ReadPictureFlag("AddInfo", settings.addInfo);
    ReadPictureText("AutoPath", settings.autoPath);
    ReadPictureText("PrintTitle", settings.printTitle);
    ReadPictureText("PrintEnd", settings.printEnd);
    // The stored value is not looked at for the head office, and Write leaves this key out, so the
    // forced true does not reach the file.
    if (headOffice)
        settings.bShowOuter = true;
    else
        ReadPictureFlag("bShowOuter", settings.bShowOuter);
    return settings;
}

bool PictureSettings::Write() const
{
    return WriteConfigValues(kPictureGroup, {
                                                {QStringLiteral("AutoJPG"), PictureFlagText(autoJpg)},
                                                {QStringLiteral("AutoPath"), autoPath},
                                                {QStringLiteral("PrintTitle"), printTitle},
                                                {QStringLiteral("PrintEnd"), printEnd},
                                                {QStringLiteral("AddInfo"), PictureFlagText(addInfo)},
                                            });
}

PictureSettings PictureSettings::Current()
{
    // The returned copy is made before locker releases the mutex, so a reader cannot get a
    // half-assigned set of strings.
    QMutexLocker locker(&Shared().lock);
    return Shared().settings;
}

void PictureSettings::SetCurrent(const PictureSettings &settings)
{
    QMutexLocker locker(&Shared().lock);
    Shared().settings = settings;
}
