// Paths of the print folders and the start-up copy of the delivered formats.
#include "printfolders.h"

#include "xmldomopt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace PrintFolders {

// Derives the print folders from one home folder and keeps the working copies usable. The path
// functions compute their result afresh on each call and create nothing; Prepare makes the folders
// and must run before files are written there. The two checks at the end guard file names before
// they are joined to a folder and paths before a file is deleted.
QString Home()
{
    // The environment variable wins, then the application's folder. Before an application object
    // exists, the running program's own link is used with its last part cut off: /opt/app/main
    // gives /opt/app.
    QString home = qEnvironmentVariable("Q8_PRINT_ROOT");
    if (home.isEmpty())
        home = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                            : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(QLatin1Char('/'), 0, -2);
    // The other paths are appended directly, so the slash must be there exactly once.
    if (!home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');
    return home;
}

QString DefaultStyles() { return Home() + QStringLiteral("print/default/style_files/"); }
QString DefaultControls() { return Home() + QStringLiteral("print/default/control_files/"); }
QString Custom() { return Home() + QStringLiteral("print/custom/"); }
QString CustomStyles() { return Custom() + QStringLiteral("style_files/"); }
QString CustomControls() { return Custom() + QStringLiteral("control_files/"); }
QString DataFiles() { return Custom() + QStringLiteral("data_files/"); }

QString MemoryFile()
{
    return CustomControls() + QStringLiteral("口腔管理收费收据-Style.xml");
}

namespace {

// Never replaces a file already there: the user's edited copy wins.
void CopyMissing(const QString &from, const QString &to)
{
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::Files);
    for (const QFileInfo &entry : entries) {
        const QString target = to + entry.fileName();
        if (!QFileInfo::exists(target))
            QFile::copy(entry.filePath(), target);
    }
}

} // namespace

void Prepare()
{
    // The folders come first because QFile::copy does not create the target's folder. mkpath also
    // makes the missing parents and accepts a folder that already exists.
    QDir().mkpath(CustomControls());
    QDir().mkpath(CustomStyles());
    QDir().mkpath(DataFiles());
    CopyMissing(DefaultStyles(), CustomStyles());
    CopyMissing(DefaultControls(), CustomControls());
    // Tested after the copying, so a memory file just delivered is emptied as well.
    if (!QFileInfo::exists(MemoryFile()))
        return;
    CXmlDomOpt memory;
    if (!memory.LoadFile(MemoryFile()))
        return;
    pugi::xml_node root = memory.GetRoot().node();
    // Takes the first child afresh each round, since a removed node can no longer lead to its
    // sibling.
    while (pugi::xml_node child = root.first_child())
        root.remove_child(child);
    memory.SaveFile();
}

QString NewDataFilePath()
{
    const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return DataFiles() + QStringLiteral("Data_") + guid + QStringLiteral(".xml");
}

bool IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // The backslash is refused on every system, though it separates folders only on Windows.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QChar(0)) && !QDir::isAbsolutePath(name);
}

bool IsDataFile(const QString &path)
{
    // Links and ".." are resolved on both sides before comparing. The result is empty when the
    // data folder does not exist, and then no path qualifies.
    const QString folder = QFileInfo(DataFiles()).canonicalFilePath();
    const QFileInfo file(path);
    if (folder.isEmpty() || !file.exists())
        return false;
    // Compares the file's direct parent, so a file in a subfolder does not count, nor does a link
    // whose target lies elsewhere.
    return file.canonicalPath() == folder;
}

} // namespace PrintFolders
