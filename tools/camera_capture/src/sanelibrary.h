// CSaneLibrary: ISaneLayer on the installed SANE library.
#pragma once

#include "sanelayer.h"

// Holds no state: the caller keeps the handle and has to pair Init with Exit and Open with Close.
class CSaneLibrary : public ISaneLayer {
public:
    SANE_Status Init() override;
    void Exit() override;
    // Empty both when no device is attached and when the query fails; the two look the same to the
    // caller.
    QList<CaptureDevice> Devices() override;
    SANE_Status Open(const QByteArray &name, SANE_Handle *handle) override;
    void Close(SANE_Handle handle) override;
    SANE_Status Start(SANE_Handle handle) override;
    SANE_Status GetParameters(SANE_Handle handle, SANE_Parameters *parameters) override;
    SANE_Status Read(SANE_Handle handle, SANE_Byte *data, SANE_Int maxLength, SANE_Int *length) override;
    void Cancel(SANE_Handle handle) override;
    bool FeedsDocuments(SANE_Handle handle) override;
};
