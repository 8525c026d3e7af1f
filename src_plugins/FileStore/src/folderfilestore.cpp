/*
 * Keeps files under one root folder, addressed by keys that are relative paths. Store makes a
 * dated key and Keep takes one given elsewhere; both hand the absolute target to WriteNew, which
 * publishes a complete read-only file or nothing. Fetch and Delete go through Resolve, which
 * checks the key's text first and its real location on disk second. The root path is fixed at
 * construction, so concurrent calls share no changing memory and meet only in the file system.
 */
#include "folderfilestore.h"

#include "trace.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The class admits dots, so "." and ".." match as well; IsWellFormedKey turns those two away
// itself.
const QRegularExpression kKeyPartPattern(QStringLiteral("^[A-Za-z0-9._-]+$"));
const QRegularExpression kExtensionPattern(QStringLiteral("^[A-Za-z0-9]{1,5}$"));

QStringList KeyParts(const QString &key)
{
    // Empty parts are kept on purpose: "/etc/x" gives "", "etc", "x", and the empty first part is
    // what gets an absolute path refused.
    return key.split(QRegularExpression(QStringLiteral("[\\\\/]")));
}

// A length of 0 succeeds without a write, so an empty file can be stored.
bool WriteAll(int fd, const char *bytes, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, static_cast<size_t>(length));
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (written <= 0)
            return false;
        // A write may take fewer bytes than asked; the next round goes on from there.
        bytes += written;
        length -= written;
    }
    return true;
}

} // namespace

// Made absolute once, so a later change of working directory does not move the store. The folder
// itself is made by the first Store.
CFolderFileStore::CFolderFileStore(const QString &folder)
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath()))
{
}

bool CFolderFileStore::IsWellFormedKey(const QString &key)
{
    if (key.isEmpty())
        return false;
    for (const QString &part : KeyParts(key)) {
        if (part == QLatin1String(".") || part == QLatin1String("..") || !kKeyPartPattern.match(part).hasMatch())
            return false;
    }
    return true;
}

// For 7 March 2024 and "jpg" the file goes to 2024/03/07 under the root, and the key is
// "2024\03\07\", 32 hex digits and ".jpg".
QString CFolderFileStore::Store(const void *data, qint64 length, const QString &extension, const QDate &day) const
{
    if (!data || length < 0 || !kExtensionPattern.match(extension).hasMatch()) {
        Trace("FileStore: refused to store a file with extension \"%s\"", qPrintable(extension));
        return QString();
    }
    const QString dayFolder = day.toString(QStringLiteral("yyyy/MM/dd"));
    if (!QDir(m_folder).mkpath(dayFolder)) {
        Trace("FileStore: cannot make folder %s in %s", qPrintable(dayFolder), qPrintable(m_folder));
        return QString();
    }
    const QString name = QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('.') + extension;
    const QString relative = dayFolder + QLatin1Char('/') + name;
    if (!WriteNew(m_folder + QLatin1Char('/') + relative, data, length))
        return QString();
    // Keys carry backslashes while the disk path needs slashes; KeyParts accepts both, so the key
    // resolves back to this file.
    return QString(relative).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

bool CFolderFileStore::Keep(const QString &key, const void *data, qint64 length) const
{
    if (!IsWellFormedKey(key) || !data || length < 0)
        return false;
    // "2024\03\07\a.jpg" splits into folder "2024/03/07" and file "a.jpg"; a key of one part
    // leaves the folder empty.
    QStringList parts = KeyParts(key);
    const QString file = parts.takeLast();
    const QString folder = parts.join(QLatin1Char('/'));
    if (!folder.isEmpty() && !QDir(m_folder).mkpath(folder))
        return false;
    return WriteNew(m_folder + QLatin1Char('/') + (folder.isEmpty() ? file : folder + QLatin1Char('/') + file), data,
                    length);
}

// Written under a hidden temporary name, flushed, made read-only, then linked
// under its name: a reader never sees half a file and no file is replaced.
bool CFolderFileStore::WriteNew(const QString &target, const void *data, qint64 length) const
{
    const QByteArray finalName = QFile::encodeName(target);
    const QFileInfo info(target);
    const QByteArray tempName = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                                  + QStringLiteral(".part"));
    // O_EXCL makes a second writer of the same target fail here instead of mixing its bytes into
    // the first one's temporary file.
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        Trace("FileStore: cannot write %s (errno %d)", tempName.constData(), errno);
        return false;
    }
    bool ok = WriteAll(fd, static_cast<const char *>(data), length) && ::fsync(fd) == 0;
    // close stands first in the expression so the descriptor is released even when the write
    // failed.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::chmod(tempName.constData(), 0444) == 0;
    // link fails with EEXIST on a taken name, where rename would silently replace the file.
    if (ok && ::link(tempName.constData(), finalName.constData()) != 0) {
        // Folders without hard links (some network mounts): a fresh uuid name
        // is not there yet, so a rename replaces nothing.
        ok = errno != EEXIST && ::access(finalName.constData(), F_OK) != 0
             && ::rename(tempName.constData(), finalName.constData()) == 0;
    }
    if (!ok)
        Trace("FileStore: cannot write %s (errno %d)", finalName.constData(), errno);
    ::unlink(tempName.constData());
    return ok;
}

QString CFolderFileStore::Resolve(const QString &key) const
{
    if (!IsWellFormedKey(key)) {
        Trace("FileStore: refused the key \"%s\"", qPrintable(key));
        return QString();
    }
    // The root is canonical too: if it is itself reached through a link, its plain path would
    // match no resolved file.
    const QString root = QFileInfo(m_folder).canonicalFilePath();
    const QString candidate = m_folder + QLatin1Char('/') + KeyParts(key).join(QLatin1Char('/'));
    const QFileInfo info(candidate);
    const QString real = info.canonicalFilePath();   // links followed; "" when missing
    if (root.isEmpty() || real.isEmpty())
        return QString();
    // The added slash keeps siblings out: root "/data/store" must not admit "/data/store2/x.jpg".
    // isFile refuses a key that names a day folder.
    if (!real.startsWith(root + QLatin1Char('/')) || !QFileInfo(real).isFile()) {
        Trace("FileStore: refused the key \"%s\": it leaves the store", qPrintable(key));
        return QString();
    }
    return real;
}

QString CFolderFileStore::Fetch(const QString &key) const
{
    return Resolve(key);
}

bool CFolderFileStore::Delete(const QString &key) const
{
    // What goes is the file the key resolves to, which lies inside the folder.
    const QString path = Resolve(key);
    if (path.isEmpty())
        return false;
    // Removing a name needs write permission on its folder, not on the file, so the read-only mode
    // does not stop this.
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        Trace("FileStore: cannot delete %s (errno %d)", qPrintable(path), errno);
        return false;
    }
    return true;
}
