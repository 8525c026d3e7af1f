// What the compound files of this system share, written through libgsf: a
// member storage holds a stream of its own name and the 32-byte stream
// "Length" (the stream's byte count as decimal text, NUL, filler). Format
// packages (".sgp") and database backups (".dzp") are laid out so.
#pragma once

// libgsf's headers come in before any Qt keyword macro can reach them (the
// build joins files into batches).
#pragma push_macro("signals")
#undef signals
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#pragma pop_macro("signals")

#include <QByteArray>

#include <memory>

namespace CompoundFile {

struct Unref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
// A libgsf object released with its owner.
template <class T> using Ptr = std::unique_ptr<T, Unref>;

inline constexpr char kLengthName[] = "Length";
inline constexpr int kLengthBytes = 32;

// The 32 bytes of a "Length" stream.
QByteArray LengthText(qint64 size);
// A whole stream of the given bytes under parent; false when not written.
bool WriteStream(GsfOutfile *parent, const QByteArray &name, const QByteArray &bytes);
// The "Length" stream of a stream of size bytes under parent.
bool WriteLength(GsfOutfile *parent, qint64 size);
// Up to limit bytes from where input stands; empty on failure.
QByteArray ReadSmall(GsfInput *input, qint64 limit);
// The number at the start of the storage's "Length" stream (0 when it holds
// none); -1 when the stream is missing.
qint64 ReadLength(GsfInfile *storage);

} // namespace CompoundFile
