// The commands of the charge history that change or hand on stored data of
// the receipts the user focused or ticked: refund request, void, deleting
// another branch's copy, printing, points, planning a revisit and checking
// the patient's charge data. Each reads what it needs of a receipt from the
// database and returns whether the view must reload its list.
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

#include <functional>

class CChargeModule;
class CRecordsetLease;
struct VoidRules;
class QWidget;

class CChargeHistoryCommands {
public:
    CChargeHistoryCommands(CChargeModule &module, QWidget *parent);

    bool RequestRefund(const QString &focusedId);
    bool Void(const QString &focusedId);
    bool DeleteRemote(const QString &focusedId);
    // "打 印" (second false) and "打印牙片费" (second true): the ticked receipts, then the focused one.
    bool Print(const QStringList &checkedIds, const QString &focusedId, bool second);
    bool Points(const QString &focusedId);
    bool Revisit(const QString &focusedId);
    // patientId "": the current patient, asked for with a message.
    bool CheckPatientCharges(const QString &patientId);

    // The refund reason dialog; false when cancelled (tests put their own in).
    std::function<bool(QString &reason)> askReason;

    // False, with the user told, when no receipt is focused.
    static bool HasFocus(const QString &focusedId);

private:
    static bool Leased(const CRecordsetLease &rs);
    QString CurrentPatient(bool prompt);
    bool HeadOffice();
    QString ReceiptNumber(const QString &receiptId);
    VoidRules Rules();
    bool VoidRefused(const QString &receiptId);

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    QWidget *m_parent;
};
