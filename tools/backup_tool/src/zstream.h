// One zlib stream, compressing or expanding piece by piece: the dump goes
// through it on its way into or out of a backup file.
#pragma once

#include <QByteArray>

#include <memory>

class CZStream {
public:
    enum class Mode { Compress, Expand };

    explicit CZStream(Mode mode);
    ~CZStream();
    CZStream(const CZStream &) = delete;
    CZStream &operator=(const CZStream &) = delete;

    // The output for this input; false on a damaged stream.
    bool Feed(const char *bytes, qint64 size, QByteArray &out);
    // Compress: the rest of the stream. Expand: false unless the stream ended.
    bool Finish(QByteArray &out);
    bool Ended() const { return m_ended; }

private:
    bool Run(const char *bytes, qint64 size, int flush, QByteArray &out);

    struct State;
    std::unique_ptr<State> m_state;
    Mode m_mode;
    bool m_ended = false;
    bool m_failed = false;
};
