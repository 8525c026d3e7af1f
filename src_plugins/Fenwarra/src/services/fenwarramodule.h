// The imaging bridge as the bus sees it: the workstation's device settings
// and their page, the X-ray request, the device kind for the image archive,
// the vendor bridge's image import and image opening,
// and the receiver with its watcher from start-up to exit.
#pragma once

#include "bus.h"
#include "devicesettings.h"

#include <QString>

#include <functional>
#include <memory>

class CCameraReceiver;
class CConfigPage;
class CDlgPlanmeca;
class CCdrLink;
class CDbswinLink;
class CDeviceAcquire;
class CDeviceReceiverWnd;
class CEzBridgeLink;
class CSidexisExchange;

class CFenwarraModule {
public:
    // programFolder: where the receive folders are made (the host program's
    // folder; empty: the running program's).
    CFenwarraModule(PFN_BUS_SEND busSend, MODULE_HANDLE self, const QString &programFolder = QString());
    ~CFenwarraModule();   // the module's unload
    CFenwarraModule(const CFenwarraModule &) = delete;
    CFenwarraModule &operator=(const CFenwarraModule &) = delete;

    void OnHostStart(int32_t *proceed);
    void OnHostExit();
    void OnXrayAcquire(MODULE_HANDLE requester, intptr_t source);
    void OnGetDeviceType(int32_t *kind);
    void OnImportDeviceImages(const char *patientId, const char *chartNumber);
    void OnOpenDevicePatient(const char *imageFileName);

    DeviceSettings &Settings() { return m_settings; }
    MODULE_HANDLE Requester() const { return m_requester; }
    CDeviceReceiverWnd *Receiver() { return m_receiver.get(); }
    CCameraReceiver *Camera() { return m_camera.get(); }
    CConfigPage *Page() { return m_configPage.get(); }
    CSidexisExchange *Sidexis() { return m_sidexis.get(); }
    CCdrLink *Cdr() { return m_cdr.get(); }
    CEzBridgeLink *EzBridge() { return m_ezBridge.get(); }
    // How the Planmeca dialog runs (modal by default); tests drive it instead.
    void SetPlanmecaRun(std::function<void(CDlgPlanmeca &)> run) { m_planmecaRun = std::move(run); }

private:
    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    QString m_programFolder;
    DeviceSettings m_settings;
    MODULE_HANDLE m_requester = nullptr;   // the last X-ray request's module
    std::unique_ptr<CDeviceReceiverWnd> m_receiver;
    std::unique_ptr<CCameraReceiver> m_camera;
    std::unique_ptr<CDeviceAcquire> m_acquire;
    std::unique_ptr<CSidexisExchange> m_sidexis;
    std::unique_ptr<CDbswinLink> m_dbswin;
    std::unique_ptr<CCdrLink> m_cdr;
    std::unique_ptr<CEzBridgeLink> m_ezBridge;
    std::unique_ptr<CConfigPage> m_configPage;
    std::function<void(CDlgPlanmeca &)> m_planmecaRun;
};
