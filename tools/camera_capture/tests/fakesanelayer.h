// FakeSaneLayer: a scripted SANE device. Each image is a list of frames;
// Start begins the next frame, Read hands out its bytes, then EOF; an
// image read to its end leaves the list.
#pragma once

#include "sanelayer.h"
#include "saneimage.h"

class FakeSaneLayer : public ISaneLayer {
public:
    QList<QList<SaneFrame>> images;
    bool feeder = false;
    bool failRead = false;
    bool noDevices = false;
    QByteArrayList opened;
    int starts = 0;
    int cancels = 0;

    SANE_Status Init() override { return SANE_STATUS_GOOD; }
    void Exit() override {}
    QList<CaptureDevice> Devices() override;
    SANE_Status Open(const QByteArray &name, SANE_Handle *handle) override;
    void Close(SANE_Handle) override {}
    SANE_Status Start(SANE_Handle) override;
    SANE_Status GetParameters(SANE_Handle, SANE_Parameters *parameters) override;
    SANE_Status Read(SANE_Handle, SANE_Byte *data, SANE_Int maxLength, SANE_Int *length) override;
    void Cancel(SANE_Handle) override { ++cancels; }
    bool FeedsDocuments(SANE_Handle) override { return feeder; }

private:
    const SaneFrame &Current() const { return images.front()[m_frame]; }

    int m_frame = -1;
    qsizetype m_position = 0;
};

// One frame of the given format, depth and rows (each row bytes_per_line long).
SaneFrame MakeSaneFrame(SANE_Frame format, int depth, int pixelsPerLine, const QList<QByteArray> &rows,
                        bool lastFrame = true);
