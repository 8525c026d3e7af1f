// The appointment module as the bus sees it, and the state its windows
// share: the options of this workstation and the item-type cache.
#pragma once

#include "bookingitemcache.h"
#include "bookingoptions.h"
#include "bus.h"

class CGridCtrl;
class CKvBookingForm;
class QString;

class CBookingModule {
public:
    CBookingModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CBookingModule();
    CBookingModule(const CBookingModule &) = delete;
    CBookingModule &operator=(const CBookingModule &) = delete;

    void OnHostInit(int32_t *proceed);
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
    void OnPatientDeleting(const char *patientId);
    void OnSmsRunTask(const SMS_TASK *task);
    void OnRemindFillTab(CGridCtrl *grid, const char *tabName);
    // The one routine by which appointments are deleted; true when one was.
    bool DeleteBookings(const char *patientId, const char *id);
    void OnTableUpgrade(const char *table, int32_t *version);
    void OnStaffReplaced(int what, const STAFF_REPLACEMENT *replacement);
    void OnTableMaintain();

    // The one module object of this run, for the views the host creates by class.
    static CBookingModule *Instance() { return s_instance; }

    BookingOptions &Options() { return m_options; }
    bool SaveBookingOptions() const { return m_options.Save(); }
    CBookingItemCache &ItemCache() { return m_itemCache; }
    PFN_BUS_SEND BusSend() const { return m_busSend; }

private:
    static inline CBookingModule *s_instance = nullptr;

    bool LoadOptions();
    void RegisterRights();
    void RegisterServices();
    void RegisterTables();
    void CarryBranchFieldsAtHeadOffice();
    CKvBookingForm *FindBookingForm() const;

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    BookingOptions m_options;
    CBookingItemCache m_itemCache;
};
