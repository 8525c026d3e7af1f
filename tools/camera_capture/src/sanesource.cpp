/*
 * Runs SANE through the layer it owns, from initialising in the constructor to closing and exiting
 * in the destructor. A transfer starts the device, gathers frames until one is marked as the last,
 * turns them into an image and passes that to the callback, all before the call returns. The
 * single handle kept here ties opening, transfer and closing together.
 */
#include "sanesource.h"

#include "trace.h"

namespace {

// A device that never ends its frame cannot fill the memory.
constexpr qint64 kSaneSourceMaxFrameBytes = qint64(512) * 1024 * 1024;

} // namespace

CSaneSource::CSaneSource(std::unique_ptr<ISaneLayer> layer)
    : m_layer(std::move(layer))
{
    const SANE_Status status = m_layer->Init();
    m_initialised = status == SANE_STATUS_GOOD;
    if (!m_initialised)
        Trace("Glenwick: sane_init failed, status %d\n", int(status));
}

CSaneSource::~CSaneSource()
{
    Close();
    if (m_initialised)
        m_layer->Exit();
}

QList<CaptureDevice> CSaneSource::Devices()
{
    return m_initialised ? m_layer->Devices() : QList<CaptureDevice>();
}

bool CSaneSource::Open(const QString &name)
{
    // With a device already open the answer is true whatever name is asked for; it has to be
    // closed before another can be opened.
    if (!m_initialised || IsOpen())
        return IsOpen();
    SANE_Handle handle = nullptr;
    const SANE_Status status = m_layer->Open(name.toLocal8Bit(), &handle);
    if (status != SANE_STATUS_GOOD) {
        Trace("Glenwick: sane_open failed, status %d\n", int(status));
        return false;
    }
    m_handle = handle;
    return true;
}

void CSaneSource::Close()
{
    if (!m_handle)
        return;
    m_layer->Close(m_handle);
    m_handle = nullptr;
}

void CSaneSource::Acquire(const ImageHandler &onImage)
{
    if (!IsOpen())
        return;
    for (;;) {
        const SANE_Status status = m_layer->Start(m_handle);
        if (status != SANE_STATUS_GOOD) {
            // Running out of sheets is the normal end of a feeder run: with three sheets loaded,
            // the fourth start reports it.
            if (status != SANE_STATUS_NO_DOCS)
                Trace("Glenwick: sane_start failed, status %d\n", int(status));
            break;
        }
        QList<SaneFrame> frames;
        if (!ReadImage(&frames))
            break;
        const QImage image = SaneFrameImage(frames);
        // A picture that cannot be converted is skipped, and a feeder still goes on to its next
        // sheet.
        if (!image.isNull())
            onImage(image);
        // A camera can deliver another picture at every start, so without a feeder the run has to
        // stop after one.
        if (!m_layer->FeedsDocuments(m_handle))
            break;
    }
    // Every break above leads here, because SANE wants the cancel after a finished run as well as
    // after a failed one.
    m_layer->Cancel(m_handle);
}

bool CSaneSource::ReadImage(QList<SaneFrame> *frames)
{
    for (;;) {
        SaneFrame frame;
        if (!ReadFrame(&frame))
            return false;
        frames->append(frame);
        if (frame.parameters.last_frame)
            return true;
        // SANE needs a new start for each further frame of the same image, as when a device sends
        // red, green and blue in separate passes.
        const SANE_Status status = m_layer->Start(m_handle);
        if (status != SANE_STATUS_GOOD) {
            Trace("Glenwick: sane_start failed, status %d\n", int(status));
            return false;
        }
    }
}

bool CSaneSource::ReadFrame(SaneFrame *frame)
{
    // Asked for after the start, since SANE gives only estimates before it.
    SANE_Status status = m_layer->GetParameters(m_handle, &frame->parameters);
    if (status != SANE_STATUS_GOOD) {
        Trace("Glenwick: sane_get_parameters failed, status %d\n", int(status));
        return false;
    }
    QByteArray chunk(64 * 1024, '\0');
    for (;;) {
        SANE_Int length = 0;
        status = m_layer->Read(m_handle, reinterpret_cast<SANE_Byte *>(chunk.data()), SANE_Int(chunk.size()), &length);
        if (status == SANE_STATUS_EOF)
            return true;
        // The limit is tested before the bytes are appended, so a frame does not grow beyond 512
        // MiB.
        if (status != SANE_STATUS_GOOD || frame->data.size() + length > kSaneSourceMaxFrameBytes) {
            Trace("Glenwick: sane_read failed, status %d\n", int(status));
            return false;
        }
        frame->data.append(chunk.constData(), length);
    }
}
