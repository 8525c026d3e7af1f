/*
 * Keeps attachments as regular files in year, month and day folders, working on descriptors rather
 * than whole paths. A name is first split by CStorageName::Parts, then OpenDayFolder walks to the
 * day folder, and the file is opened, renamed or deleted relative to that descriptor. Bytes arrive
 * either whole through Store, or through OpenIncoming, WriteIncoming and Adopt, in that order.
 * Both ways sync the data before the final rename. The object holds just the root path, and its
 * methods are const.
 */
#include "cattachmentstore.h"

#include "cstoragename.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kFolderMode = 0750;
constexpr mode_t kFileMode = 0640;
// With O_NOFOLLOW a link in place of a folder fails to open instead of being followed.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Closes the descriptor when it goes out of scope.
class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdCloser(const FdCloser &) = delete;
    FdCloser &operator=(const FdCloser &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// write may take fewer bytes than offered: if 4 of 10 are taken, the loop goes on at data + 4 with
// 6 left. A size of 0 succeeds without writing.
bool WriteAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

// The size is taken once, from the open file. If the file shrinks meanwhile, read returns 0 before
// the buffer is full and the result is false, with the buffer partly filled.
bool ReadAll(int fd, QByteArray *bytes)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    bytes->resize(qsizetype(info.st_size));
    qsizetype done = 0;
    while (done < bytes->size()) {
        const ssize_t got = ::read(fd, bytes->data() + done, size_t(bytes->size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

} // namespace

CAttachmentStore::CAttachmentStore(const QString &root) : m_root(root)
{
}

bool CAttachmentStore::Store(const QString &name, const char *data, size_t size) const
{
    const QStringList parts = CStorageName::Parts(name);
    int dayFolder = -1;
    if (parts.isEmpty() || OpenDayFolder(parts, true, &dayFolder) != Folder::Open)
        return false;
    FdCloser closer(dayFolder);
    return WriteFile(dayFolder, parts.last(), data, size);
}

// Written to a temporary, synced, then renamed: a reader never sees half a file.
bool CAttachmentStore::WriteFile(int dayFolder, const QString &file, const char *data, size_t size) const
{
    const QByteArray final = file.toLatin1();
    const QByteArray temporary = ".part-" + final;
    // O_EXCL makes this fail when the temporary already exists, so two writers of one name cannot
    // mix their bytes.
    const int fd = ::openat(dayFolder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            kFileMode);
    if (fd < 0)
        return false;
    // The sync comes before the rename, so that after a crash the final name does not stand for
    // data that never reached the disk.
    bool written = WriteAll(fd, data, size) && ::fsync(fd) == 0;
    // close stands left of && so that it runs even after a failed write; its own failure counts as
    // well.
    written = ::close(fd) == 0 && written;
    written = written && ::renameat(dayFolder, temporary.constData(), dayFolder, final.constData()) == 0;
    if (!written)
        ::unlinkat(dayFolder, temporary.constData(), 0);
    return written;
}

QString CAttachmentStore::WriteProblem() const
{
    if (!QDir().mkpath(m_root))
        return QStringLiteral("the folder cannot be made");
    // Making an unnamed file tests the real right to write and leaves nothing behind once it is
    // closed.
    const int probe = OpenIncoming();
    if (probe < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::close(probe);
    return QString();
}

int CAttachmentStore::OpenIncoming() const
{
    if (!QDir().mkpath(m_root))
        return -1;
    // O_TMPFILE makes the file on the root's file system, which matters because Adopt hard-links
    // it and a link cannot cross file systems.
    return ::open(QFile::encodeName(m_root).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kFileMode);
}

bool CAttachmentStore::WriteIncoming(int fd, const char *data, size_t size) const
{
    return WriteAll(fd, data, size);
}

bool CAttachmentStore::Adopt(const QString &name, int fd) const
{
    const QStringList parts = CStorageName::Parts(name);
    int dayFolder = -1;
    if (parts.isEmpty() || ::fsync(fd) != 0 || OpenDayFolder(parts, true, &dayFolder) != Folder::Open)
        return false;
    FdCloser closer(dayFolder);
    const QByteArray final = parts.last().toLatin1();
    const QByteArray temporary = ".part-" + final;
    // The open file has no path of its own, so linkat reaches it through its /proc entry,
    // "/proc/self/fd/7" for descriptor 7, and has to follow that link.
    const QByteArray unnamed = "/proc/self/fd/" + QByteArray::number(fd);
    // linkat cannot replace an existing name but renameat can, hence the step through a temporary
    // name.
    if (::linkat(AT_FDCWD, unnamed.constData(), dayFolder, temporary.constData(), AT_SYMLINK_FOLLOW) != 0)
        return false;
    if (::renameat(dayFolder, temporary.constData(), dayFolder, final.constData()) == 0)
        return true;
    ::unlinkat(dayFolder, temporary.constData(), 0);
    return false;
}

bool CAttachmentStore::Fetch(const QString &name, QByteArray *bytes) const
{
    qint64 size = 0;
    const int fd = Open(name, &size);
    if (fd < 0)
        return false;
    FdCloser fileCloser(fd);
    return ReadAll(fd, bytes);
}

int CAttachmentStore::Open(const QString &name, qint64 *size) const
{
    const QStringList parts = CStorageName::Parts(name);
    int dayFolder = -1;
    if (parts.isEmpty() || OpenDayFolder(parts, false, &dayFolder) != Folder::Open)
        return -1;
    FdCloser folderCloser(dayFolder);
    const int fd = ::openat(dayFolder, parts.last().toLatin1().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    // The check is made on the descriptor, so it concerns the very file that was opened. A folder
    // under the name is refused here.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    *size = qint64(info.st_size);
    return fd;
}

bool CAttachmentStore::Delete(const QString &name) const
{
    const QStringList parts = CStorageName::Parts(name);
    if (parts.isEmpty())
        return false;
    int dayFolder = -1;
    const Folder folder = OpenDayFolder(parts, false, &dayFolder);
    // A missing folder means the file is gone already, which is success; a refused one is a
    // failure.
    if (folder != Folder::Open)
        return folder == Folder::Missing;
    FdCloser closer(dayFolder);
    const QByteArray file = parts.last().toLatin1();
    struct stat info {};
    // The entry itself is examined, not what a link points to, so a link fails the regular-file
    // test below.
    if (::fstatat(dayFolder, file.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISREG(info.st_mode))
        return false;
    // ENOENT here means that somebody else deleted the file after the check.
    return ::unlinkat(dayFolder, file.constData(), 0) == 0 || errno == ENOENT;
}

CAttachmentStore::Folder CAttachmentStore::OpenDayFolder(const QStringList &parts, bool create, int *fd) const
{
    if (create && !QDir().mkpath(m_root))
        return Folder::Refused;
    // The root is opened without O_NOFOLLOW, so it may itself be a link; the folders below it may
    // not.
    int current = ::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0)
        return errno == ENOENT ? Folder::Missing : Folder::Refused;
    // Parts 0 to 2 are year, month and day; part 3 is the file and is left to the caller. One
    // descriptor is held at a time, the parent being closed once the child is open.
    for (int i = 0; i < 3; ++i) {
        const QByteArray part = parts.at(i).toLatin1();
        // EEXIST is no error: the folder may be there from before or have just been made by
        // another thread.
        if (create && ::mkdirat(current, part.constData(), kFolderMode) != 0 && errno != EEXIST) {
            ::close(current);
            return Folder::Refused;
        }
        const int next = ::openat(current, part.constData(), kFolderFlags);
        // Saved at once, because close may overwrite errno.
        const int error = errno;
        ::close(current);
        if (next < 0)
            return error == ENOENT ? Folder::Missing : Folder::Refused;
        current = next;
    }
    *fd = current;
    return Folder::Open;
}
