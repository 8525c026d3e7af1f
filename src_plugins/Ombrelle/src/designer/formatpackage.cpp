/*
 * Packs files into a compound file and reads them back with checks on each one. Write nests its
 * outputs as file, root storage and one sub-storage per member, closes them from the inside out,
 * and removes the file if a step fails after it was created. Reading starts with Open, which keeps
 * the input and its root in m_handle; Names and Read work on that root and report nothing usable
 * without it. Read checks the structure first, then the length, and only then fetches the bytes.
 */
#include "formatpackage.h"

#include "compoundfile.h"

#include <QFile>

namespace {

template <class T> using GsfPtr = CompoundFile::Ptr<T>;

bool WriteMember(GsfOutfile *root, const CFormatPackage::Member &member)
{
    // The limit counts UTF-16 units, so it is tested on the QString; the UTF-8 form below can be
    // longer for the same name.
    if (member.name.isEmpty() || member.name.size() > CFormatPackage::kMaxName)
        return false;
    const QByteArray name = member.name.toUtf8();
    GsfPtr<GsfOutput> storage(gsf_outfile_new_child(root, name.constData(), TRUE));
    if (!storage)
        return false;
    const bool written = CompoundFile::WriteStream(GSF_OUTFILE(storage.get()), name, member.data)
                         && CompoundFile::WriteLength(GSF_OUTFILE(storage.get()), member.data.size());
    // The close comes first in the expression so the storage is closed even when a stream failed;
    // swapping the operands would skip it.
    return gsf_output_close(storage.get()) && written;
}

// The number of a "Length" stream: decimal digits up to the first NUL,
// blanks around them allowed; -1 when it holds anything else.
qint64 StrictLength(GsfInfile *storage)
{
    GsfPtr<GsfInput> length(gsf_infile_child_by_name(storage, CompoundFile::kLengthName));
    if (!length)
        return -1;
    const QByteArray bytes = CompoundFile::ReadSmall(length.get(), CompoundFile::kLengthBytes);
    const QByteArray text = bytes.left(bytes.indexOf('\0')).trimmed();
    // Testing each character rejects signs and inner blanks that a number parser might accept: "
    // 1024 " gives 1024, while "+5", "12a" and an empty text give -1.
    bool number = !text.isEmpty();
    for (char c : text)
        number = number && c >= '0' && c <= '9';
    return number ? text.toLongLong(&number) : -1;
}

} // namespace

struct CFormatPackage::Handle {
    // Members are destroyed in reverse order, so the root storage is released before the file it
    // reads from.
    GsfPtr<GsfInput> file;
    GsfPtr<GsfInfile> root;
};

// Constructor and destructor are defined here, where Handle is complete; unique_ptr can't delete
// an incomplete type.
CFormatPackage::CFormatPackage() = default;
CFormatPackage::~CFormatPackage() = default;

bool CFormatPackage::Write(const QString &path, const QList<Member> &members, QString *failedName)
{
    GError *error = nullptr;
    GsfPtr<GsfOutput> file(gsf_output_stdio_new(QFile::encodeName(path).constData(), &error));
    if (error)
        g_error_free(error);
    if (!file) {
        // An empty name tells the caller that the file, not a member, was the problem.
        if (failedName)
            failedName->clear();
        return false;
    }
    GsfPtr<GsfOutfile> root(gsf_outfile_msole_new(file.get()));
    bool written = static_cast<bool>(root);
    for (const Member &member : members) {
        if (!written)
            break;
        if (!WriteMember(root.get(), member)) {
            written = false;
            if (failedName)
                *failedName = member.name;
        }
    }
    if (root)
        written = gsf_output_close(GSF_OUTPUT(root.get())) && written;
    root.reset();
    // Closing the root may already have closed the file beneath it, so the state is asked first to
    // avoid a second close.
    written = (gsf_output_is_closed(file.get()) || gsf_output_close(file.get())) && written;
    file.reset();
    if (!written)
        QFile::remove(path);
    return written;
}

bool CFormatPackage::Open(const QString &path)
{
    // The old package is dropped before anything is tried, so a failed Open doesn't leave the
    // previous one readable.
    m_handle.reset();
    GError *error = nullptr;
    GsfPtr<GsfInput> file(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error));
    if (error) {
        g_error_free(error);
        // GLib expects a null error pointer on entry, and this variable is used again below.
        error = nullptr;
    }
    if (!file)
        return false;
    GsfPtr<GsfInfile> root(gsf_infile_msole_new(file.get(), &error));
    if (error)
        g_error_free(error);
    if (!root)
        return false;
    m_handle = std::make_unique<Handle>();
    m_handle->file = std::move(file);
    m_handle->root = std::move(root);
    return true;
}

QStringList CFormatPackage::Names() const
{
    QStringList names;
    if (!m_handle)
        return names;
    const int count = gsf_infile_num_children(m_handle->root.get());
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(gsf_infile_name_by_index(m_handle->root.get(), i));
    return names;
}

CFormatPackage::ReadResult CFormatPackage::Read(const QString &name, QByteArray &data) const
{
    data.clear();
    if (!m_handle)
        return ReadResult::NotStorage;
    const QByteArray utf8 = name.toUtf8();
    GsfPtr<GsfInput> child(gsf_infile_child_by_name(m_handle->root.get(), utf8.constData()));
    // The type test alone isn't enough, since libgsf can present a plain stream as an infile too;
    // a negative child count marks an element that can't have children.
    if (!child || !GSF_IS_INFILE(child.get()) || gsf_infile_num_children(GSF_INFILE(child.get())) < 0)
        return ReadResult::NotStorage;
    GsfInfile *storage = GSF_INFILE(child.get());
    const qint64 size = CompoundFile::ReadLength(storage);
    if (size < 0)
        return ReadResult::NoLength;
    GsfPtr<GsfInput> stream(gsf_infile_child_by_name(storage, utf8.constData()));
    if (!stream)
        return ReadResult::NoData;
    // A length that is no number or differs from the stream would cut or
    // empty the file it carries.
    if (StrictLength(storage) != size || gsf_input_size(stream.get()) != size)
        return ReadResult::BadLength;
    // Reached only when both readings of "Length" and the stream's size agree; the check after it
    // catches a read that comes back short.
    data = CompoundFile::ReadSmall(stream.get(), size);
    if (data.size() != size)
        return ReadResult::BadLength;
    return ReadResult::Done;
}
