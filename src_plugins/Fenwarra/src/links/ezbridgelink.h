// Kind 7: the patient handed to the vendor's imaging software through its
// bridge (created from the module's patient row when the vendor does not know
// him), the vendor's images the archive does not hold yet downloaded and
// imported, and one vendor image opened on request. The bridge object is
// made on first use and kept while it works; a failed connection or a call
// that fails outright drops it, so the next request starts from the factory.
#pragma once

#include "bus.h"
#include "ezbridgeapi.h"

#include <QString>

#include <memory>

class CEzBridgeLink {
public:
    // requester: the module's slot for the last X-ray requester.
    CEzBridgeLink(PFN_BUS_SEND busSend, const MODULE_HANDLE &requester);
    ~CEzBridgeLink();

    void SetFactory(EzBridgeFactory factory) { m_factory = std::move(factory); }

    void Acquire(const PATIENT_ID_NAME &patient);
    void ImportVendorImages(const char *patientId, const char *chartNumber);
    void OpenVendorImage(const char *imageFileName);

private:
    bool EnsureVendorBridge();
    void HandOverPatient(const PATIENT_ID_NAME &patient, const QString &chartNumber);
    bool FillNewPatient(const PATIENT_ID_NAME &patient, PATIENTINFOTYPE &record);
    void ImportImages(const QString &patientId, const QString &chartNumber);
    void ImportOne(const IMAGEINFOTYPE &image, const QString &folder, IMAGE_IMPORT &import);
    // Runs one request's bridge calls; a call that throws ends it and drops the object.
    template <typename Work>
    void Guarded(Work work);

    PFN_BUS_SEND m_busSend;
    const MODULE_HANDLE &m_requester;
    EzBridgeFactory m_factory;
    std::unique_ptr<IEzBridgeManager> m_bridge;
};
