// The answer to an X-ray request (PM_XRAY_ACQUIRE): the requester is kept,
// the current patient checked, and the request dispatched on the configured
// device kind. The kinds that hand the patient over by a settings file or a
// command line and return at once (Apixia, SmartV, Meyer) are served here;
// Kodak, VixWin, CLINIVIEW, Planmeca, SIDEXIS and unlisted kinds go to the
// device receiver.
#pragma once

#include "bus.h"

#include <QHash>
#include <QString>

#include <functional>

class CDeviceReceiverWnd;
struct DeviceSettings;

class CDeviceAcquire {
public:
    // The vendor links that need libraries or automation (kinds 5, 7, 10).
    using VendorKind = std::function<void(const PATIENT_ID_NAME &patient)>;

    // requester: the module's slot for the last requester, kept for the
    // images that arrive later.
    CDeviceAcquire(PFN_BUS_SEND busSend, const DeviceSettings &settings, CDeviceReceiverWnd &receiver,
                   MODULE_HANDLE &requester);

    // b: the source; only 1 (an X-ray device) is served.
    void Request(MODULE_HANDLE requester, intptr_t source);

    void SetVendorKind(int kind, VendorKind serve) { m_vendorKinds.insert(kind, std::move(serve)); }

private:
    void Dispatch(const PATIENT_ID_NAME &patient);
    void StartApixia(const PATIENT_ID_NAME &patient);
    void StartSmartV(const PATIENT_ID_NAME &patient);
    void StartMeyer(const PATIENT_ID_NAME &patient);

    PFN_BUS_SEND m_busSend;
    const DeviceSettings &m_settings;
    CDeviceReceiverWnd &m_receiver;
    MODULE_HANDLE &m_requester;
    QHash<int, VendorKind> m_vendorKinds;
};
