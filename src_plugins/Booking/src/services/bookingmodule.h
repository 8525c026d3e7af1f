// The appointment module as the bus sees it, and the state its windows
// share: the options of this workstation and the item-type cache.
#pragma once

#include "bookingitemcache.h"
#include "bookingoptions.h"
#include "bookingstore.h"
#include "bus.h"
#include "cclocknotice.h"
#include "summaryrearm.h"

#include <QPointer>

#include <memory>

class CConfigPage;
class CGridCtrl;
class CKvBookingForm;
class QString;

class CBookingModule {
public:
    CBookingModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CBookingModule();
    CBookingModule(const CBookingModule &) = delete;
    CBookingModule &operator=(const CBookingModule &) = delete;

    void OnHostInit(uint8_t *proceed);
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnItemNames(const char *tags, QString *names);
    // The booking dialog for a caller's mobile (a temporary patient) or, with
    // none, for the current patient; name gets the saved appointment's name,
    // or is emptied on cancel.
    void OnBookingNew(const char *mobile, QString *name);
    void OnNetReceived(const NET_RECORD *record, bool echo);
    // The list form takes the new current patient into its entry panel.
    void OnPatientChanged();
    void OnPatientDeleting(const char *patientId, const char8_t *patientName);
    void OnSmsRunTask(const SMS_TASK *task);
    // The settings dialog of a task of this module's kinds; others are not ours.
    void OnSmsEditTask(SMS_TASK *task, int kind);
    void OnRemindFillTab(CGridCtrl *grid, const char *tabName);
    // One appointment, as the views delete it: ChangedElsewhere when it was already gone.
    BookingStore::Result DeleteBooking(const QString &id);
    void OnTableUpgrade(const char *table, int32_t *version);
    void OnStaffReplaced(int what, const STAFF_REPLACEMENT *replacement);
    void OnTableMaintain();

    // The one module object of this run, for the views the host creates by class.
    static CBookingModule *Instance() { return s_instance; }

    BookingOptions &Options() { return m_options; }
    bool SaveBookingOptions() const { return m_options.Save(); }
    CBookingItemCache &ItemCache() { return m_itemCache; }
    PFN_BUS_SEND BusSend() const { return m_busSend; }
    // The appointments' summary's rebuild a login started.
    CSummaryRearm &Summaries() { return m_summaries; }

    // The head office's chosen branch in the list view (a copy of its id); empty: none.
    const QString &SelectedBranch() const { return m_selectedBranch; }
    void SetSelectedBranch(const QString &branch) { m_selectedBranch = branch; }
    // On while the list view announces a change its chart already shows.
    bool OwnChartEdit() const { return m_ownChartEdit; }
    void SetOwnChartEdit(bool on) { m_ownChartEdit = on; }
    CClockNotice *ClockNotice() const { return m_clockNotice; }
    const QList<NOTICE_ITEM> &PendingNotices() const { return m_pendingNotices; }

private:
    static inline CBookingModule *s_instance = nullptr;

    bool LoadOptions();
    void RegisterRights();
    void RegisterServices();
    void RegisterTables();
    void CarryBranchFieldsAtHeadOffice();
    void AddClockNotice();
    void OpenBookingWindow();
    CKvBookingForm *FindBookingForm() const;

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    BookingOptions m_options;
    CBookingItemCache m_itemCache;
    QString m_selectedBranch;
    bool m_ownChartEdit = false;
    QList<NOTICE_ITEM> m_pendingNotices;   // read at start-up, handed to the pane
    QPointer<CClockNotice> m_clockNotice;  // shown in the host's menu bar, deleted here
    std::unique_ptr<CConfigPage> m_configPage;
    CSummaryRearm m_summaries{m_busSend, "Booking"};   // last: its rebuild stops before the rest goes
};
