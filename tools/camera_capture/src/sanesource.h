// CSaneSource: the capture source on SANE. A transfer run starts the
// device and reads each image to its end; a document feeder goes on to the
// next image until it has none, any other device gives one image per run.
#pragma once

#include "capturesource.h"
#include "saneimage.h"
#include "sanelayer.h"

#include <memory>

class CSaneSource : public ICaptureSource {
public:
    explicit CSaneSource(std::unique_ptr<ISaneLayer> layer);
    ~CSaneSource() override;

    QList<CaptureDevice> Devices() override;
    bool Open(const QString &name) override;
    bool IsOpen() const override { return m_handle != nullptr; }
    void Close() override;
    void Acquire(const ImageHandler &onImage) override;

private:
    bool ReadImage(QList<SaneFrame> *frames);
    bool ReadFrame(SaneFrame *frame);

    std::unique_ptr<ISaneLayer> m_layer;
    bool m_initialised = false;
    SANE_Handle m_handle = nullptr;
};
