// "收费追踪": the receipts of a day range for chosen price-list items,
// doctors, nurses and cashiers, one row per receipt with the patient's
// numbers. From the list the user makes a patient current, plans a
// follow-up call for a receipt, texts the ticked patients or exports it.
#pragma once

#include "ctracktab.h"

class CChargeLogLookup;
class CTickTree;
class Nettleby;
namespace TrackQueries {
struct TRACK_RECEIPT;
}

class CFormTrack : public CTrackTab {
    Q_OBJECT

public:
    enum Column { kCheck, kPatient, kMobile, kPhone, kNumber, kTime, kPaid, kDoctor, kCashier, kItems };

    Q_INVOKABLE explicit CFormTrack(QWidget *parent = nullptr);

    void OnQuery();
    void OnSetRevisit();
    void OnSendSms();

    CTickTree *ItemTree() const { return m_tree; }
    Nettleby *Picker(int id) const;

protected:
    void FillConditions() override;
    void RequestRevisit(int row) override;

private:
    void BuildControls();
    void SetReceiptRow(int row, const TrackQueries::TRACK_RECEIPT &receipt, CChargeLogLookup &lookup);

    Nettleby *m_doctors = nullptr;
    Nettleby *m_nurses = nullptr;
    Nettleby *m_cashiers = nullptr;
    WORKER_LIST m_doctorList, m_nurseList, m_cashierList;
    CTickTree *m_tree = nullptr;
};
