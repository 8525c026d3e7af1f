// ISaneLayer: the SANE calls the capture source makes, one method each, so
// that tests can stand a scripted device in for the library.
#pragma once

#include "capturesource.h"

#include <sane/sane.h>

class ISaneLayer {
public:
    virtual ~ISaneLayer() = default;
    virtual SANE_Status Init() = 0;
    virtual void Exit() = 0;
    virtual QList<CaptureDevice> Devices() = 0;
    virtual SANE_Status Open(const QByteArray &name, SANE_Handle *handle) = 0;
    virtual void Close(SANE_Handle handle) = 0;
    virtual SANE_Status Start(SANE_Handle handle) = 0;
    virtual SANE_Status GetParameters(SANE_Handle handle, SANE_Parameters *parameters) = 0;
    virtual SANE_Status Read(SANE_Handle handle, SANE_Byte *data, SANE_Int maxLength, SANE_Int *length) = 0;
    virtual void Cancel(SANE_Handle handle) = 0;
    // The device's scan source is a document feeder: more than one picture
    // may be waiting after each one.
    virtual bool FeedsDocuments(SANE_Handle handle) = 0;
};
