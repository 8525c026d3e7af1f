// Reading and writing Config.xml through CXmlDomOpt, in the order every
// module follows.
#include "configxml.h"

#include "trace.h"
#include "xmldomopt.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

// A file that exists but does not parse is about to be replaced by a new
// document; keep the old bytes so that a hand-edited file is not lost.
void keepUnreadableFile(const QString &path)
{
    if (QFileInfo(path).size() <= 0)
        return;
    const QString copy = path + QStringLiteral(".bad");
    QFile::remove(copy);
    if (QFile::copy(path, copy))
        QFile::setPermissions(copy, kOwnerOnly);
}

} // namespace

QString ConfigXmlPath()
{
    const QString overridden = qEnvironmentVariable("Q8_CONFIG_XML");
    if (!overridden.isEmpty())
        return overridden;
    return programFolder() + QStringLiteral("/Config.xml");
}

bool ReadConfigValue(const QString &group, const QString &key, QString &out)
{
    CXmlDomOpt xml;
    if (!CXmlDomOpt::IsInitialComSuccess())
        return false;
    xml.LoadFile(ConfigXmlPath());
    QString value;
    const bool found = xml.GetValue(value, group + u'/' + key);
    if (found)
        out = value;
    xml.Close();
    return found;
}

bool WriteConfigValues(const QString &group, const QList<QPair<QString, QString>> &values)
{
    CXmlDomOpt xml;
    if (!CXmlDomOpt::IsInitialComSuccess()) {
        Trace("xmlopt.IsInitialComSuccess() not success!\n");
        return false;
    }
    const QString path = ConfigXmlPath();
    if (!xml.LoadFile(path)) {
        keepUnreadableFile(path);
        xml.CreateDocument(path);
        xml.CreateRoot(QStringLiteral("Root"));
    }
    // A group may sit below another ("Ralliste/HeadOffice"): each level is made.
    QString level;
    for (const QString &part : group.split(u'/')) {
        const QString parent = level;
        level = level.isEmpty() ? part : level + u'/' + part;
        if (xml.NodeExists(level))
            continue;
        if (parent.isEmpty())
            xml.AddRootChild(part);
        else
            xml.AddElement(parent, part);
    }
    bool allSet = true;
    for (const auto &[key, value] : values) {
        const QString keyPath = group + u'/' + key;
        if (!xml.NodeExists(keyPath))
            xml.AddElement(group, key);
        allSet = xml.SetValue(value, keyPath) && allSet;
    }
    xml.SetSavePermissions(kOwnerOnly);
    const bool saved = xml.SaveFile();
    xml.Close();
    return saved && allSet;
}
