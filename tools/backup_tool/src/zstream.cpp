/*
 * Drives one zlib stream through Run, which Feed calls for each piece and Finish calls to flush a
 * compressed stream's end. The complete output is what the Feed calls gave, in order, followed by
 * what Finish gave. A failure stays in m_failed and makes later calls return false.
 */
#include "zstream.h"

#include <zlib.h>

struct CZStream::State {
    z_stream stream{};
};

CZStream::CZStream(Mode mode)
    : m_state(std::make_unique<State>()), m_mode(mode)
{
    const int result = mode == Mode::Compress ? deflateInit(&m_state->stream, Z_DEFAULT_COMPRESSION)
                                              : inflateInit(&m_state->stream);
    m_failed = result != Z_OK;
}

CZStream::~CZStream()
{
    if (m_mode == Mode::Compress)
        deflateEnd(&m_state->stream);
    else
        inflateEnd(&m_state->stream);
}

bool CZStream::Run(const char *bytes, qint64 size, int flush, QByteArray &out)
{
    out.clear();
    if (m_failed)
        return false;
    constexpr int kChunk = 64 * 1024;
    z_stream &stream = m_state->stream;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes));
    stream.avail_in = static_cast<uInt>(size);
    for (;;) {
        const qsizetype before = out.size();
        out.resize(before + kChunk);
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + before);
        stream.avail_out = kChunk;
        const int result = m_mode == Mode::Compress ? deflate(&stream, flush) : inflate(&stream, Z_NO_FLUSH);
        // Cuts the block to what zlib wrote: with 65536 offered and 60000 left over, 5536 bytes
        // stay.
        out.resize(before + kChunk - stream.avail_out);
        if (result == Z_STREAM_END) {
            m_ended = true;
            // Bytes behind the end of the stream do not belong to it.
            m_failed = m_mode == Mode::Expand && stream.avail_in > 0;
            return !m_failed;
        }
        // Z_BUF_ERROR only means that no progress was possible, as when the input ran out just as
        // a block filled.
        if (result != Z_OK && result != Z_BUF_ERROR) {
            m_failed = true;
            return false;
        }
        // A full block may hide more output, so the loop ends only with room left over.
        if (stream.avail_out != 0 && stream.avail_in == 0)
            return true;
    }
}

bool CZStream::Feed(const char *bytes, qint64 size, QByteArray &out)
{
    if (m_ended) {
        out.clear();
        m_failed = m_failed || size > 0;
        return !m_failed;
    }
    return Run(bytes, size, Z_NO_FLUSH, out);
}

bool CZStream::Finish(QByteArray &out)
{
    if (m_mode == Mode::Expand) {
        // Nothing is left to flush; a stream cut short shows here because its end was never
        // reached.
        out.clear();
        return m_ended && !m_failed;
    }
    return Run(nullptr, 0, Z_FINISH, out);
}
