// The charge module as the bus sees it, and the state its windows share:
// the options of this workstation, the system parameters read at start-up,
// the price-list and charge caches and the receipt numbering.
#pragma once

#include "bus.h"
#include "chargecache.h"
#include "chargemenu.h"
#include "chargeoptions.h"
#include "chargeparameters.h"
#include "receiptnumbering.h"
#include "standardcache.h"
#include "summaryrearm.h"

#include <QPointer>

#include <functional>
#include <memory>

class CConfigPayment;
class CConfigSys;
class CDlg_Charge;
class QWidget;

class CChargeModule {
public:
    CChargeModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CChargeModule();   // the module's unload
    CChargeModule(const CChargeModule &) = delete;
    CChargeModule &operator=(const CChargeModule &) = delete;

    // The one instance while the module is loaded, else nullptr.
    static CChargeModule *Instance() { return s_instance; }

    void OnHostInit(uint8_t *proceed);   // the host's one-byte flag
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnTableUpgrade(const char *table, int32_t *version);
    void OpenNewCharge();
    void OpenChargeFor(const CHARGE_REQUEST *request, const CHARGE_REQUEST_LIST *items);
    // The settings of a message task of this module's kind; other kinds are not ours.
    void EditSmsTask(SMS_TASK *task, int kind);
    void OnChargeNetEvent(const NET_RECORD *record, intptr_t localEcho);
    // Frees the plan items the receipt charged through the shared wait; false,
    // with the user told, when nothing could be changed.
    bool ReleasePlanItems(const QString &receiptId);
    // The unpaid receipt of a prescription of this desk, the same way; false
    // also when there was nothing to bill.
    bool BillPrescription(const QString &prescriptionId);
    // After PM_PATIENT_CHANGED: the open charge windows follow the current patient.
    void RefreshChargeViews();
    // Prints the receipts with a print kind ("收费收据", "收费收据2", "挂号费").
    void PrintReceipt(const QStringList &receiptIds, const QString &kind);
    // The cash-out dialog after another user authorised it; his right decides
    // whether the takings may be handed out.
    void CashOutWithAuthoriser(QWidget *parent);

    // Answers to the other modules (chargeservices.cpp).
    void IsReceiptPaid(const char *receiptId, bool *paid);
    void ListStandards(const char *categoryId, ID_NAME_LIST *list);
    void ListStandardsFull(const char *categoryId, STANDARD_ITEM_LIST *list);
    void ListTopCategories(ID_NAME_LIST *list);
    void ListPriceLevels(PRICE_LEVEL_LIST *list);
    void GetPriceLevelName(const int32_t *level, QString *name);
    void IsMultiPriceOn(bool *on);
    void ListPaymentMethods(PAY_METHOD_LIST *list);
    void CheckCategoryUnder(const CATEGORY_PAIR *pair, bool *under);

    // The open charge dialog, nullptr when none; cleared when it goes.
    CDlg_Charge *ChargeDialog() const;
    void SetChargeDialog(CDlg_Charge *dialog);
    void ForgetChargeDialog(CDlg_Charge *dialog);

    PFN_BUS_SEND BusSend() const { return m_busSend; }
    // The receipts' summaries' rebuild a login started.
    CSummaryRearm &Summaries() { return m_summaries; }
    MODULE_HANDLE Self() const { return m_self; }
    ChargeOptions &Options() { return m_options; }
    bool SaveChargeOptions() { return m_options.Save(IsHeadOffice()); }
    const ChargeParameters &Parameters() const { return m_parameters; }
    ChargeParameters &Parameters() { return m_parameters; }   // the settings pages change them
    CChargeCache &Cache() { return m_cache; }
    CStandardCache &Standards() { return m_standards; }
    CReceiptNumbering &Numbering() { return m_numbering; }

    // The host answers 81 with 1.
    bool IsHeadOffice();
    // A system parameter's text, "" when absent.
    QString ParameterText(const char *name);

    // An operation-log entry with no object id and token 0, to be filled.
    static LOG_RECORD InitLogItem();

private:
    // write through the shared wait; false, with failedText and the cause
    // told, when it failed (again: the same asked after a save that waits).
    bool WriteAsked(const std::function<bool()> &write, const QString &failedText, std::function<void()> again);
    bool LoadOptions();
    void RegisterRights();
    void RegisterTermClasses();
    void RegisterServices();
    void RegisterTables();
    void RegisterSettingsPages();
    void AddNavigation();
    bool Offered(const ChargeMenu::Entry &entry, bool onlyHeld);
    bool ConditionHolds(ChargeMenu::Condition condition) const;
    QList<CStandardRecord *> StandardsUnder(const char *categoryId);
    void PassToViews(const NET_RECORD *record, intptr_t localEcho);
    void OpenView(int command);

    static CChargeModule *s_instance;

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    ChargeOptions m_options;
    ChargeParameters m_parameters;
    CChargeCache m_cache;
    CStandardCache m_standards;
    CReceiptNumbering m_numbering;
    QPointer<CDlg_Charge> m_chargeDialog;
    std::unique_ptr<CConfigSys> m_configSys;   // the settings pages live for the whole run
    std::unique_ptr<CConfigPayment> m_configPayment;
    CSummaryRearm m_summaries{m_busSend, "Charge"};   // last: its rebuild stops before the rest goes
};
