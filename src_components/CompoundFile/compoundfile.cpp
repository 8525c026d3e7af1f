/*
 * Writes and reads whole small streams of a compound file through libgsf. On the way out
 * WriteLength turns a byte count into text with LengthText and passes it to WriteStream; on the
 * way back ReadLength opens the stream of the same name, takes its bytes through ReadSmall and
 * parses the number.
 */
#include "compoundfile.h"

#include <algorithm>

namespace {

constexpr int kLengthReadLimit = 256;

} // namespace

// A size of 1234 gives four digits and 28 NULs. Even the longest qint64 takes 20 characters, so
// the filler length stays positive.
QByteArray CompoundFile::LengthText(qint64 size)
{
    QByteArray text = QByteArray::number(size);
    text.append('\0');
    text.append(QByteArray(kLengthBytes - text.size(), '\0'));
    return text;
}

bool CompoundFile::WriteStream(GsfOutfile *parent, const QByteArray &name, const QByteArray &bytes)
{
    Ptr<GsfOutput> stream(gsf_outfile_new_child(parent, name.constData(), FALSE));
    if (!stream)
        return false;
    // An empty stream skips the write but is still created and closed. The close below stands
    // before the && so that it also runs after a failed write.
    const bool written = bytes.isEmpty()
                         || gsf_output_write(stream.get(), static_cast<size_t>(bytes.size()),
                                             reinterpret_cast<const guint8 *>(bytes.constData()));
    return gsf_output_close(stream.get()) && written;
}

bool CompoundFile::WriteLength(GsfOutfile *parent, qint64 size)
{
    return WriteStream(parent, kLengthName, LengthText(size));
}

QByteArray CompoundFile::ReadSmall(GsfInput *input, qint64 limit)
{
    const qint64 size = std::min<qint64>(limit, gsf_input_remaining(input));
    if (size <= 0)
        return {};
    QByteArray bytes(size, '\0');
    if (!gsf_input_read(input, static_cast<size_t>(size), reinterpret_cast<guint8 *>(bytes.data())))
        return {};
    return bytes;
}

qint64 CompoundFile::ReadLength(GsfInfile *storage)
{
    Ptr<GsfInput> length(gsf_infile_child_by_name(storage, kLengthName));
    if (!length)
        return -1;
    // Passing through constData() cuts the text at its first NUL and so drops the filler. Text
    // that is no number gives 0 and negative numbers are raised to 0, which keeps -1 for a missing
    // stream.
    return std::max<qint64>(0, QByteArray(ReadSmall(length.get(), kLengthReadLimit).constData()).trimmed().toLongLong());
}
