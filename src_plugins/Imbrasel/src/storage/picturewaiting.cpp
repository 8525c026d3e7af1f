/*
 * Keeps the state of waiting pictures entirely in folder and file names, so it needs no memory
 * between calls. Hold and MoveAside both go through MoveInto, which creates the folder and picks a
 * free name. List reads the owner back from the folder name that OwnerFolderName built and leaves
 * out what MarkImported marked, so the name format must change in writer and reader together.
 */
#include "picturewaiting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace WaitingPictures {

namespace {

bool IsPatientId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return pattern.match(id).hasMatch();
}

QString ImportedMark(const QString &path)
{
    return path + QLatin1String(kImportedSuffix);
}

// Neither a file nor a mark left by an imported one of that name.
bool NameTaken(const QDir &folder, const QString &name)
{
    // A leftover a.jpg.imported blocks the name too: List would take a new a.jpg beside it for
    // imported and skip it.
    return folder.exists(name) || folder.exists(ImportedMark(name));
}

// A name not yet taken in folder: "a.jpg", else "a (2).jpg", "a (3).jpg"...
QString FreeName(const QDir &folder, const QString &name)
{
    if (!NameTaken(folder, name))
        return folder.filePath(name);
    // completeBaseName keeps inner dots: a.b.jpg becomes a.b (2).jpg.
    const QFileInfo info(name);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(info.completeBaseName()).arg(n).arg(suffix);
        if (!NameTaken(folder, candidate))
            return folder.filePath(candidate);
    }
}

QString MoveInto(const QString &target, const QString &path)
{
    QDir folder(target);
    if (!folder.mkpath(QStringLiteral(".")))
        return QString();
    const QString moved = FreeName(folder, QFileInfo(path).fileName());
    return QFile::rename(path, moved) ? moved : QString();
}

} // namespace

QString OwnerFolderName(const PATIENT_ID_NAME &owner)
{
    QString name = owner.name.trimmed();
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f_]"));
    // The underscore is replaced as well, since OwnerIdOf takes what follows the last one: the
    // name Li_Ming gives a folder Li Ming, one underscore, then the id.
    name.replace(unsafe, QStringLiteral(" "));
    // Trimmed again because the cut at 40 characters can leave a space at the end.
    name = name.left(40).trimmed();
    return name.isEmpty() ? owner.id : name + QLatin1Char('_') + owner.id;
}

QString OwnerIdOf(const QString &folderName)
{
    const QString id = folderName.section(QLatin1Char('_'), -1);
    return IsPatientId(id) ? id : QString();
}

QString Hold(const QString &watchedFolder, const QString &path, const PATIENT_ID_NAME &owner)
{
    // Checked before the move, since List passes over a folder without a valid id and would not
    // find the file again.
    if (!IsPatientId(owner.id))
        return QString();
    return MoveInto(QDir(watchedFolder).filePath(QString::fromUtf8(kWaitingFolder) + QLatin1Char('/') + OwnerFolderName(owner)),
                    path);
}

QString MoveAside(const QString &watchedFolder, const QString &path)
{
    return MoveInto(QDir(watchedFolder).filePath(QString::fromUtf8(kAsideFolder)), path);
}

QList<Waiting> List(const QString &watchedFolder)
{
    QList<Waiting> waiting;
    const QDir root(QDir(watchedFolder).filePath(QString::fromUtf8(kWaitingFolder)));
    for (const QFileInfo &owner : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString id = OwnerIdOf(owner.fileName());
        if (id.isEmpty())
            continue;
        const QString name = owner.fileName().section(QLatin1Char('_'), 0, -2);
        for (const QFileInfo &file : QDir(owner.absoluteFilePath()).entryInfoList(QDir::Files, QDir::Name)) {
            const QString path = file.absoluteFilePath();
            // Leaves out both the marks themselves and the pictures that have one.
            if (!path.endsWith(QLatin1String(kImportedSuffix)) && !QFileInfo::exists(ImportedMark(path)))
                waiting.append({path, id, name});
        }
    }
    return waiting;
}

bool MarkImported(const QString &path, const QString &pictureId)
{
    QFile mark(ImportedMark(path));
    // True only when the whole id was written and flushed.
    return mark.open(QIODevice::WriteOnly | QIODevice::Truncate) && mark.write(pictureId.toUtf8()) == pictureId.toUtf8().size()
           && mark.flush();
}

} // namespace WaitingPictures
