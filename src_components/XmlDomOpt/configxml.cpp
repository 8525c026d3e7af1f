// Reading and writing Config.xml through CXmlDomOpt, in the order every
// module follows.
#include "configxml.h"

#include "trace.h"
#include "xmldomopt.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// Finds Config.xml, reads single options from it and writes groups of options back through a
// CXmlDomOpt document. A writer goes through OpenConfigForWrite, which loads the file or begins a
// new document, then changes the tree and hands it to SaveConfig. The path is worked out anew at
// each use, and no state is kept here between calls. A file that cannot be opened is refused and
// left alone, while one that opens but does not parse is first copied aside.
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString programFolder()
{
    // applicationDirPath() needs the application object; before there is one, the folder comes
    // from the link to the running program.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

QString badCopyPath(const QString &path)
{
    return path + QStringLiteral(".bad");
}

// A file that exists but does not parse is about to be replaced by a new
// document; keep the old bytes so that a hand-edited file is not lost.
void keepUnreadableFile(const QString &path)
{
    // size() is 0 for an empty and for a missing file: there are no bytes to keep, and an earlier
    // copy stays.
    if (QFileInfo(path).size() <= 0)
        return;
    const QString copy = badCopyPath(path);
    // QFile::copy refuses an existing target, so the older copy has to go first; one copy at most
    // is kept.
    QFile::remove(copy);
    if (QFile::copy(path, copy))
        QFile::setPermissions(copy, kOwnerOnly);
    Trace("Config.xml could not be read; kept as %s\n", copy.toUtf8().constData());
}

// A file that is there but cannot be opened (another user's 0600 file, a
// folder that cannot be entered) is whole: it is told as such, never copied
// nor replaced. Empty when the file opens or is not there.
QString openProblem(const QString &path)
{
    QFile file(path);
    if (!QFileInfo::exists(path) || file.open(QIODevice::ReadOnly))
        return QString();
    return file.errorString();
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
    // Read into a local, so that out still holds the caller's default when the key is not found.
    QString value;
    const bool found = xml.GetValue(value, group + u'/' + key);
    if (found)
        out = value;
    xml.Close();
    return found;
}

bool OpenConfigForWrite(CXmlDomOpt &xml)
{
    if (!CXmlDomOpt::IsInitialComSuccess()) {
        Trace("xmlopt.IsInitialComSuccess() not success!\n");
        return false;
    }
    const QString path = ConfigXmlPath();
    // Has to come before the load: a failed load alone does not tell a locked file from a damaged
    // one, and the branch below replaces the document.
    if (const QString problem = openProblem(path); !problem.isEmpty()) {
        LogNotice("Config.xml cannot be read, so nothing is written to it: %s: %s", qUtf8Printable(path),
                  qUtf8Printable(problem));
        return false;
    }
    if (!xml.LoadFile(path) || xml.GetRoot().isNull()) {
        // A missing file is the ordinary first write and leaves nothing to copy.
        if (QFileInfo::exists(path))
            keepUnreadableFile(path);
        xml.CreateDocument(path);
        xml.CreateRoot(QStringLiteral("Root"));
    }
    return true;
}

bool SaveConfig(CXmlDomOpt &xml)
{
    // Set before SaveFile, so that a file that was 0644 comes out as 0600.
    xml.SetSavePermissions(kOwnerOnly);
    if (xml.SaveFile(ConfigXmlPath()))
        return true;
    LogNotice("Config.xml cannot be written: %s (the file and its folder must be writable by this user)",
              qUtf8Printable(ConfigXmlPath()));
    return false;
}

QString ConfigNotSavedText()
{
    return QStringLiteral("设置没有保存：无法写入配置文件 %1。请确认当前用户可以写入该文件及其所在的目录。")
        .arg(ConfigXmlPath());
}

QString CheckConfigXmlAtStart()
{
    const QString path = ConfigXmlPath();
    CXmlDomOpt xml;
    if (!QFileInfo::exists(path) || !CXmlDomOpt::IsInitialComSuccess())
        return QString();
    if (const QString problem = openProblem(path); !problem.isEmpty())
        return QStringLiteral("无法打开配置文件 %1（%2）：当前用户没有读取它的权限，其中的设置（包括数据库连接）"
                              "不能使用，设置也无法保存。文件本身没有改动。请让管理员给当前用户读写该文件的权限，"
                              "或用环境变量 Q8_CONFIG_XML 指定当前用户自己的配置文件。")
            .arg(path, problem);
    const bool readable = xml.LoadFile(path) && !xml.GetRoot().isNull();
    xml.Close();
    if (readable)
        return QString();
    keepUnreadableFile(path);
    return QStringLiteral("配置文件 %1 已损坏（不完整或不是有效的XML），无法读取其中的设置（包括数据库连接）。"
                          "原文件已另存为 %2，程序将使用新的配置文件。")
        .arg(path, badCopyPath(path));
}

bool WriteConfigValues(const QString &group, const QList<QPair<QString, QString>> &values)
{
    CXmlDomOpt xml;
    if (!OpenConfigForWrite(xml))
        return false;
    // A group may sit below another ("Ralliste/HeadOffice"): each level is made.
    QString level;
    // For "Ralliste/HeadOffice" the first pass has no parent and adds "Ralliste" under the root;
    // the second has parent "Ralliste" and adds "HeadOffice" to it.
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
        // SetValue stands left of && so that it runs for each pair, even after an earlier one has
        // failed.
        allSet = xml.SetValue(value, keyPath) && allSet;
    }
    const bool saved = SaveConfig(xml);
    xml.Close();
    return saved && allSet;
}

void ApplyTraceLevel(const QString &program)
{
    const QString fromEnvironment = qEnvironmentVariable("Q8_TRACE");
    // The environment wins over the file; text that is not a number gives level 0.
    if (!fromEnvironment.isEmpty()) {
        SetTraceLevel(fromEnvironment.toInt());
        return;
    }
    QString level;
    ReadConfigValue(QStringLiteral("Log"), QStringLiteral("Level"), level);
    // Without a Log/Level option the text stays empty and toInt() gives 0, so no trace file is
    // asked for.
    const int value = level.toInt();
    SetTraceLevel(value, value > 0 ? TraceFilePath(program) : QString());
}
