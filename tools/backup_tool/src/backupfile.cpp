/*
 * Writes and reads compound files through libgsf, with one handle holding the open objects of
 * either direction. Writing goes through a stdio file that this code opens itself, so that it can
 * set the mode and sync the data; each member is finished before the next begins. A path is
 * remembered only while a written file is not committed, and that is what marks it for removal.
 * Reading first lists the root's members to classify the file, then hands out the dump's stored
 * bytes piece by piece.
 */
#include "backupfile.h"

#include "compoundfile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <class T> using BackupGsfPtr = CompoundFile::Ptr<T>;

// libgsf reports an error when an output is closed a second time, so one already closed counts as
// success.
bool BackupCloseOutput(GsfOutput *output)
{
    return gsf_output_is_closed(output) || gsf_output_close(output);
}

// The member storage's stream of its own name and its length.
GsfInput *BackupOpenMemberStream(GsfInfile *root, const QByteArray &name, qint64 &length)
{
    BackupGsfPtr<GsfInput> child(gsf_infile_child_by_name(root, name.constData()));
    if (!child || !GSF_IS_INFILE(child.get()))
        return nullptr;
    GsfInfile *storage = GSF_INFILE(child.get());
    // A negative length means that it could not be read, and the member is then treated as absent.
    length = CompoundFile::ReadLength(storage);
    if (length < 0)
        return nullptr;
    GsfInput *stream = gsf_infile_child_by_name(storage, name.constData());
    // A stream shorter than its recorded length is cut off and refused here; a longer one passes,
    // and ReadData stops at the recorded length.
    if (stream && gsf_input_size(stream) < length) {
        g_object_unref(stream);
        return nullptr;
    }
    return stream;
}

} // namespace

struct CBackupFile::Handle {
    // writing
    FILE *file = nullptr;
    BackupGsfPtr<GsfOutput> output;
    BackupGsfPtr<GsfOutfile> root;
    BackupGsfPtr<GsfOutput> member;
    BackupGsfPtr<GsfOutput> data;
    // reading
    BackupGsfPtr<GsfInput> input;
    BackupGsfPtr<GsfInfile> inRoot;
    BackupGsfPtr<GsfInput> inData;

    // Goes from the innermost object outwards: the root still writes into the output when it
    // closes, and the output into the FILE, so the FILE must go last.
    ~Handle()
    {
        data.reset();
        member.reset();
        if (root)
            BackupCloseOutput(GSF_OUTPUT(root.get()));
        root.reset();
        if (output)
            BackupCloseOutput(output.get());
        output.reset();
        if (file)
            fclose(file);
    }
};

CBackupFile::CBackupFile() = default;

CBackupFile::~CBackupFile()
{
    Discard();
}

// Closes whatever is open and removes an unfinished written file. Open never sets m_path, so a
// file opened for reading is never deleted here.
void CBackupFile::Discard()
{
    m_handle.reset();
    if (!m_path.isEmpty() && !m_committed)
        QFile::remove(m_path);
    m_path.clear();
}

bool CBackupFile::Create(const QString &path)
{
    Discard();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    fchmod(fd, 0600);   // a leftover file of another mode
    // Set only once the open has succeeded: a path that could not be opened is not removed, while
    // any later failure leaves the file to Discard.
    m_path = path;
    m_committed = false;
    m_handle = std::make_unique<Handle>();
    m_handle->file = fdopen(fd, "wb");
    if (!m_handle->file) {
        ::close(fd);
        return false;
    }
    // TRUE keeps the FILE open when the output closes; Commit still has to flush and sync it.
    m_handle->output.reset(gsf_output_stdio_new_FILE(QFile::encodeName(path).constData(), m_handle->file, TRUE));
    if (m_handle->output)
        m_handle->root.reset(gsf_outfile_msole_new(m_handle->output.get()));
    return static_cast<bool>(m_handle->root);
}

// One member at a time: a second call is refused until EndData has released the first. The outer
// child is a storage (TRUE), the inner one a stream (FALSE) of the same name.
bool CBackupFile::BeginData(const QString &memberName)
{
    if (!m_handle || !m_handle->root || m_handle->member)
        return false;
    const QByteArray name = memberName.toUtf8();
    m_handle->member.reset(gsf_outfile_new_child(m_handle->root.get(), name.constData(), TRUE));
    if (!m_handle->member)
        return false;
    m_handle->data.reset(gsf_outfile_new_child(GSF_OUTFILE(m_handle->member.get()), name.constData(), FALSE));
    m_dataWritten = 0;
    return static_cast<bool>(m_handle->data);
}

bool CBackupFile::WriteData(const char *bytes, qint64 size)
{
    if (!m_handle || !m_handle->data)
        return false;
    // An empty piece is no failure; a compressor may have nothing to give yet.
    if (size <= 0)
        return true;
    if (!gsf_output_write(m_handle->data.get(), static_cast<size_t>(size), reinterpret_cast<const guint8 *>(bytes)))
        return false;
    m_dataWritten += size;
    return true;
}

bool CBackupFile::EndData()
{
    if (!m_handle || !m_handle->data)
        return false;
    bool ok = BackupCloseOutput(m_handle->data.get());
    m_handle->data.reset();
    // The length is known only now, and goes into the storage before that is closed. With the call
    // on the left of "&& ok", each step runs even after an earlier one failed.
    ok = CompoundFile::WriteLength(GSF_OUTFILE(m_handle->member.get()), m_dataWritten) && ok;
    ok = BackupCloseOutput(m_handle->member.get()) && ok;
    m_handle->member.reset();
    return ok;
}

bool CBackupFile::AddManifest(const QByteArray &text)
{
    return BeginData(QString::fromLatin1(kManifestName)) && WriteData(text.constData(), text.size()) && EndData();
}

bool CBackupFile::Commit()
{
    // Refuses while a member is still open, as its length would be missing.
    if (!m_handle || !m_handle->root || m_handle->member)
        return false;
    // Closing the root writes the compound file's own directory, so it comes before the output
    // closes and before the sync.
    bool ok = BackupCloseOutput(GSF_OUTPUT(m_handle->root.get()));
    m_handle->root.reset();
    ok = BackupCloseOutput(m_handle->output.get()) && ok;
    m_handle->output.reset();
    ok = fflush(m_handle->file) == 0 && fsync(fileno(m_handle->file)) == 0 && ok;
    ok = fclose(m_handle->file) == 0 && ok;
    m_handle->file = nullptr;
    m_handle.reset();
    // m_path is still set here, so the next Discard removes the file.
    if (!ok)
        return false;
    m_committed = true;
    m_path.clear();
    return true;
}

CBackupFile::OpenResult CBackupFile::Open(const QString &path)
{
    Discard();
    m_dumpName.clear();
    m_manifest.clear();
    m_dataLength = m_dataRead = 0;
    m_handle = std::make_unique<Handle>();
    GError *error = nullptr;
    m_handle->input.reset(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error));
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
    if (m_handle->input)
        m_handle->inRoot.reset(gsf_infile_msole_new(m_handle->input.get(), &error));
    if (error)
        g_error_free(error);
    // A file that cannot be opened ends here too, just as one of another format.
    if (!m_handle->inRoot) {
        m_handle.reset();
        return OpenResult::NotCompound;
    }
    GsfInfile *root = m_handle->inRoot.get();
    const int count = gsf_infile_num_children(root);
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(gsf_infile_name_by_index(root, i));
        const QString extension = name.section(u'.', -1).toLower();
        // The dot is tested as well because section returns a name without one whole: a member
        // named "frm" is not a table file, "orders.MYD" is. One such member refuses the file, even
        // beside a dump.
        if (name.contains(u'.') && (extension == u"frm" || extension == u"myd" || extension == u"myi"))
            return OpenResult::OldPlatform;
        if (name.endsWith(QLatin1String(".sql")) && m_dumpName.isEmpty())
            m_dumpName = name;
    }
    qint64 manifestLength = 0;
    BackupGsfPtr<GsfInput> manifest(BackupOpenMemberStream(root, kManifestName, manifestLength));
    // Ok says only that the manifest is there; its text is left for the caller to parse.
    if (m_dumpName.isEmpty() || !manifest)
        return OpenResult::NoDump;
    m_manifest = CompoundFile::ReadSmall(manifest.get(), manifestLength);
    m_handle->inData.reset(BackupOpenMemberStream(root, m_dumpName.toUtf8(), m_dataLength));
    return m_handle->inData ? OpenResult::Ok : OpenResult::NoDump;
}

qint64 CBackupFile::ReadData(char *bytes, qint64 size)
{
    if (!m_handle || !m_handle->inData)
        return -1;
    // Never reads past the recorded length: 600000 bytes in pieces of 262144 come as 262144,
    // 262144 and 75712, then 0.
    const qint64 count = std::min(size, m_dataLength - m_dataRead);
    if (count <= 0)
        return 0;
    if (!gsf_input_read(m_handle->inData.get(), static_cast<size_t>(count), reinterpret_cast<guint8 *>(bytes)))
        return -1;
    m_dataRead += count;
    return count;
}
