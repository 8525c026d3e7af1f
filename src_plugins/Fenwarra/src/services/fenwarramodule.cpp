// See fenwarramodule.h.
#include "fenwarramodule.h"

#include "camerareceiver.h"
#include "cconfigpage.h"
#include "cdlgplanmeca.h"
#include "cdrlink.h"
#include "dbswinlink.h"
#include "deviceacquire.h"
#include "devicereceiverwnd.h"
#include "ezbridgelink.h"
#include "sidexisexchange.h"

#include "trace.h"
#include "xmldomopt.h"

#include <QCoreApplication>

// Turns the module's bus calls into work for the device links. OnHostStart loads the settings,
// then builds the receiver, the camera, the vendor links and the settings page; OnHostExit stops
// the two that take in images. The request handlers test the object they need first, so a call
// before start-up, or after a refused one, does nothing. The page edits the same m_settings that
// the receiver refers to, so a saved change needs no reload, only the watcher's restart.
CFenwarraModule::CFenwarraModule(PFN_BUS_SEND busSend, MODULE_HANDLE self, const QString &programFolder)
    : m_busSend(busSend)
    , m_self(self)
    , m_programFolder(programFolder)
{
    Trace("FENWARRA.DLL Initializing!\n");
}

CFenwarraModule::~CFenwarraModule()
{
    // Covers an unload without an announced exit: the watcher must be joined while the members it
    // uses still exist. After an announced exit this stops them a second time.
    OnHostExit();
    Trace("FENWARRA.DLL Terminating!\n");
}

void CFenwarraModule::OnHostStart(int32_t *proceed)
{
    CXmlDomOpt document;   // the settings are read through it: no document, no program
    // A refusal leaves m_receiver, m_acquire and the others null, which is what the handlers below
    // test for.
    if (!CXmlDomOpt::IsInitialComSuccess()) {
        if (proceed)
            *proceed = 0;
        return;
    }
    m_settings.Load();
    const QString folder = m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
    m_receiver = std::make_unique<CDeviceReceiverWnd>(m_busSend, m_settings, folder, &m_requester);
    // The inner folder is the patient's receive folder and hides the program folder outside.
    // Dimaxis is read at each call, so a folder changed on the page counts for the next dialog.
    m_receiver->SetPlanmecaDialog([this](const QHash<QString, QString> &row, const QString &folder) {
        CDlgPlanmeca dialog(row, folder, m_settings.Dimaxis, m_busSend);
        if (m_planmecaRun)
            m_planmecaRun(dialog);
        else
            dialog.exec();
    });
    m_camera = std::make_unique<CCameraReceiver>(m_busSend, folder, [this](const QString &path, const QString &owner, MODULE_HANDLE requester) {
        m_receiver->ImportReceived(path, owner, requester);
    });
    m_acquire = std::make_unique<CDeviceAcquire>(m_busSend, m_settings, *m_receiver, m_requester);
    m_cdr = std::make_unique<CCdrLink>(m_busSend);
    m_acquire->SetVendorKind(DeviceKind::kSchick, [this](const PATIENT_ID_NAME &patient) { m_cdr->Acquire(patient); });
    m_ezBridge = std::make_unique<CEzBridgeLink>(m_busSend, m_requester);
    m_acquire->SetVendorKind(DeviceKind::kEzBridge, [this](const PATIENT_ID_NAME &patient) { m_ezBridge->Acquire(patient); });
    m_dbswin = std::make_unique<CDbswinLink>(m_busSend, m_settings, folder, m_requester);
    m_acquire->SetVendorKind(DeviceKind::kDbswin, [this](const PATIENT_ID_NAME &patient) { m_dbswin->Acquire(patient); });
    m_sidexis = std::make_unique<CSidexisExchange>(m_busSend, m_settings, *m_receiver, m_requester);
    // Set before CreateReceiver, since the watcher calls the second function from its own thread
    // and m_sidexis has to exist by then.
    m_receiver->SetMailbox([this] { m_sidexis->RequestSidexisImage(); }, [this] { m_sidexis->PollMailbox(); });
    m_configPage = std::make_unique<CConfigPage>(m_settings);
    // A new kind or mailbox takes effect at once, not at the next start.
    m_configPage->SetOnSaved([this] { m_receiver->Restart(); });
    // The bus gets a plain pointer; m_configPage remains the owner.
    BusSend<PM_SETTING_ADD_PAGE>(m_busSend, m_configPage.get(), 0);
    // Last, so that the thread starts only when everything its work can reach has been built.
    m_receiver->CreateReceiver();
}

void CFenwarraModule::OnHostExit()
{
    // The watcher ends before the window system does.
    if (m_camera)
        m_camera->Stop();
    // Follows the camera's stop because camera pictures are imported through m_receiver.
    if (m_receiver)
        m_receiver->Stop();
}

void CFenwarraModule::OnXrayAcquire(MODULE_HANDLE requester, intptr_t source)
{
    // The camera is chosen by the source alone, whatever device kind is configured, and never
    // falls through to m_acquire.
    if (source == CCameraReceiver::kCameraSource) {
        if (m_camera)
            m_camera->Request(requester);
        return;
    }
    if (m_acquire)
        m_acquire->Request(requester, source);
}

void CFenwarraModule::OnImportDeviceImages(const char *patientId, const char *chartNumber)
{
    if (m_ezBridge)
        m_ezBridge->ImportVendorImages(patientId, chartNumber);
}

void CFenwarraModule::OnOpenDevicePatient(const char *imageFileName)
{
    if (m_ezBridge)
        m_ezBridge->OpenVendorImage(imageFileName);
}

void CFenwarraModule::OnGetDeviceType(int32_t *kind)
{
    // Until start-up has read the settings the answer is 0.
    if (kind)
        *kind = m_acquire ? m_settings.Device_Type : 0;
}
