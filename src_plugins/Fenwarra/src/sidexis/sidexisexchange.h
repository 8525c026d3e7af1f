// The exchange with SIDEXIS through its two mailbox files: an X-ray request
// (N, A and X records appended to the command file after the user confirms
// it), and the records SIDEXIS leaves in the local mailbox: M for an image
// ready to import, N for a patient to create and answer.
#pragma once

#include "bus.h"
#include "slidarecord.h"

#include <functional>

class CDeviceReceiverWnd;
class CDlgSLIDA;
struct DeviceSettings;

class CSidexisExchange {
public:
    // How the request dialog is run: by default modally; tests answer it.
    using Confirm = std::function<bool(CDlgSLIDA &dialog)>;

    CSidexisExchange(PFN_BUS_SEND busSend, const DeviceSettings &settings, CDeviceReceiverWnd &receiver,
                     const MODULE_HANDLE &requester);

    void SetConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // For the current patient; on the user-interface thread.
    void RequestSidexisImage();
    // One poll of the local mailbox, on the watcher thread: a record taken
    // out is handled on the user-interface thread while the watcher waits.
    void PollMailbox();
    // One record of the local mailbox, on the user-interface thread.
    void HandleSlidaRecord(const SLIDA_RECORD &record);

private:
    void ImportImage(const SLIDA_RECORD &record);
    void CreateAnnouncedPatient(SLIDA_RECORD record);
    // The new patient's id; empty when he is there already or the insert failed.
    QString InsertAnnouncedPatient(const SLIDA_RECORD &record);
    void AnnounceNewPatient(const QString &id);

    PFN_BUS_SEND m_busSend;
    const DeviceSettings &m_settings;
    CDeviceReceiverWnd &m_receiver;
    const MODULE_HANDLE &m_requester;
    Confirm m_confirm;
    int m_requestCounter = 1;
};
