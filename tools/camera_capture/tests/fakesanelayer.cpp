/*
 * Plays back the scripted images through the SANE calls. A start moves on to the next frame, reads
 * drain that frame in pieces of up to seven bytes, and the end of an image's last frame takes the
 * image off the list and resets the frame index. Parameters and reads work on the current frame,
 * so a successful start has to come first.
 */
#include "fakesanelayer.h"

QList<CaptureDevice> FakeSaneLayer::Devices()
{
    if (noDevices)
        return {};
    return {{QStringLiteral("fake:0"), QStringLiteral("Fake camera")},
            {QStringLiteral("fake:1"), QStringLiteral("Fake endoscope")}};
}

SANE_Status FakeSaneLayer::Open(const QByteArray &name, SANE_Handle *handle)
{
    // Only the address counts: it gives a handle that is not null, set even when the name is
    // refused.
    static int device;
    *handle = &device;
    opened.append(name);
    return name.startsWith("fake:") ? SANE_STATUS_GOOD : SANE_STATUS_INVAL;
}

SANE_Status FakeSaneLayer::Start(SANE_Handle)
{
    ++starts;
    if (images.isEmpty())
        return SANE_STATUS_NO_DOCS;
    // The index rests at -1 between images, so an image's first start lands on frame 0.
    ++m_frame;
    m_position = 0;
    return SANE_STATUS_GOOD;
}

SANE_Status FakeSaneLayer::GetParameters(SANE_Handle, SANE_Parameters *parameters)
{
    *parameters = Current().parameters;
    return SANE_STATUS_GOOD;
}

SANE_Status FakeSaneLayer::Read(SANE_Handle, SANE_Byte *data, SANE_Int maxLength, SANE_Int *length)
{
    *length = 0;
    if (failRead)
        return SANE_STATUS_IO_ERROR;
    const QByteArray &bytes = Current().data;
    if (m_position >= bytes.size()) {
        // After any earlier frame the image stays, and the next start moves on within it.
        if (Current().parameters.last_frame) {
            images.removeFirst();
            m_frame = -1;
        }
        return SANE_STATUS_EOF;
    }
    // Small pieces, as a device hands them out.
    const qsizetype piece = qMin<qsizetype>(qMin<qsizetype>(maxLength, 7), bytes.size() - m_position);
    std::copy(bytes.constData() + m_position, bytes.constData() + m_position + piece, data);
    m_position += piece;
    *length = SANE_Int(piece);
    return SANE_STATUS_GOOD;
}

SaneFrame MakeSaneFrame(SANE_Frame format, int depth, int pixelsPerLine, const QList<QByteArray> &rows,
                        bool lastFrame)
{
    SaneFrame frame;
    frame.parameters.format = format;
    frame.parameters.last_frame = lastFrame ? SANE_TRUE : SANE_FALSE;
    frame.parameters.depth = depth;
    frame.parameters.pixels_per_line = pixelsPerLine;
    frame.parameters.lines = SANE_Int(rows.size());
    frame.parameters.bytes_per_line = rows.isEmpty() ? 0 : SANE_Int(rows.front().size());
    for (const QByteArray &row : rows)
        frame.data.append(row);
    return frame;
}
