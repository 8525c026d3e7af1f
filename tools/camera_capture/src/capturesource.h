// ICaptureSource: what the capture dialog needs of a picture device
// library: list the devices, open one, and run one transfer that hands
// each picture over as an image.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

struct CaptureDevice {
    QString name;          // what Open takes
    QString description;   // vendor, model and kind, for the chooser
};

class ICaptureSource {
public:
    using ImageHandler = std::function<void(const QImage &image)>;

    virtual ~ICaptureSource() = default;
    virtual QList<CaptureDevice> Devices() = 0;
    virtual bool Open(const QString &name) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // One transfer run: every picture the device has ready, in order.
    virtual void Acquire(const ImageHandler &onImage) = 0;
};
