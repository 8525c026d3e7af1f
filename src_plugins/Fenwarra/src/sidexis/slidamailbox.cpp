// See slidamailbox.h.
#include "slidamailbox.h"

#include "trace.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Offers two operations on a mailbox file shared with another process: adding bytes at its end and
// taking its first record off. Both hold a CLockedFile for their whole length; its constructor
// opens and locks, its destructor closes, so no step runs outside the lock. Taking a record reads
// everything, judges the length field, writes the remainder back and only then decodes.
constexpr int kMailboxAttempts = 5;
constexpr int kMailboxRetryMs = 200;
constexpr int kMinimumRecord = 6;   // length, kind, zero, CR, LF and at least one byte more

// A descriptor of the file opened and locked exclusively, or -1.
class CLockedFile {
public:
    // Sleeps come only between attempts, so five failures cost four pauses, about 800 ms. The
    // caller must check fd() for -1 before using any other method.
    CLockedFile(const QString &path, int flags)
    {
        const QByteArray name = QFile::encodeName(path);
        for (int attempt = 0; attempt < kMailboxAttempts; ++attempt) {
            if (attempt > 0)
                QThread::msleep(kMailboxRetryMs);
            m_fd = ::open(name.constData(), flags | O_CLOEXEC);
            if (m_fd < 0)
                continue;
            // LOCK_NB makes a held lock fail at once instead of blocking, which keeps the total
            // wait bounded.
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return;
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~CLockedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);   // the lock goes with the descriptor
    }
    // A copy would close the same descriptor a second time.
    CLockedFile(const CLockedFile &) = delete;
    CLockedFile &operator=(const CLockedFile &) = delete;

    int fd() const { return m_fd; }

    QByteArray ReadAll() const
    {
        QByteArray all;
        char buffer[8192];
        ::lseek(m_fd, 0, SEEK_SET);
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            all.append(buffer, got);
        }
        return all;
    }

    bool WriteAll(const QByteArray &bytes) const
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            // write may accept only part of the bytes, so the next round continues from done.
            const ssize_t put = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += put;
        }
        return true;
    }

    bool Replace(const QByteArray &bytes) const
    {
        // ReadAll leaves the offset at the old end; without the seek back, the new bytes would
        // follow a gap of zeros.
        return ::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0 && WriteAll(bytes);
    }

private:
    int m_fd = -1;
};

void KeepBadMailbox(const QString &path, const QByteArray &bytes)
{
    QFile bad(path + QStringLiteral(".bad"));
    if (bad.open(QIODevice::WriteOnly | QIODevice::Append))
        bad.write(bytes);
}

} // namespace

namespace SlidaMailbox {

AppendResult Append(const QString &path, const QByteArray &bytes)
{
    CLockedFile file(path, O_WRONLY);
    if (file.fd() < 0)
        return AppendResult::NotOpened;
    // The file is opened without O_APPEND, so the end has to be found here, under the lock.
    if (::lseek(file.fd(), 0, SEEK_END) < 0 || !file.WriteAll(bytes))
        return AppendResult::WriteFailed;
    return AppendResult::Written;
}

PollResult TakeFirst(const QString &path, SLIDA_RECORD &record)
{
    CLockedFile file(path, O_RDWR);
    if (file.fd() < 0)
        return PollResult::Nothing;
    const QByteArray all = file.ReadAll();
    const int length = SlidaFormat::RecordLength(all);
    if (length < 0)
        return PollResult::Nothing;
    // A length above the maximum of 3590 counts as damage; treated as an unfinished record, it
    // would be waited for at every poll.
    const bool possible = length >= kMinimumRecord && length <= SlidaFormat::kMaximumRecord;
    if (possible && length > all.size()) {
        Trace("\n文件错误！\n");
        return PollResult::Waiting;
    }
    if (!possible || (all[length - 2] != '\r' && all[length - 1] != '\n')) {
        Trace("\nsdx文件格式有异常,该文件将被清空！\n");
        // The bytes are saved before the file is emptied.
        KeepBadMailbox(path, all);
        file.Replace(QByteArray());
        return PollResult::Emptied;
    }
    if (!file.Replace(all.mid(length))) {
        Trace("\n文件错误！\n");
        return PollResult::Nothing;
    }
    // record is filled only once the remainder is back in the file.
    record = SlidaFormat::Decode(all.left(length));
    return PollResult::Taken;
}

QString Folder(const QString &path)
{
    // lastIndexOf gives -1 for a missing separator, so the larger value is the last one of either
    // sort: "/mnt/in.sdx" gives "/mnt/".
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? QString() : path.left(cut + 1);
}

} // namespace SlidaMailbox
