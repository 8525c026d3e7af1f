// The list of requisitions of a period, optionally of one state: where they
// are created, changed and deleted while new, reviewed (double click) and
// issued from stock once approved. Rows follow the workstation records,
// never a reload of their own.
#pragma once

#include "bus.h"
#include "requisitiondata.h"
#include "storecontext.h"

#include <QWidget>

class CGridCtrl;
class QComboBox;
class QDateEdit;
class QLabel;

class CFormRequisition : public QWidget {
    Q_OBJECT

public:
    enum Column { kNumber, kDate, kClaimant, kChecker, kCheckTime, kState, kNote, kBranch };   // kBranch at the head office

    // The host's way: the module's bus and caches.
    Q_INVOKABLE explicit CFormRequisition(QWidget *parent = nullptr);
    CFormRequisition(const StoreContext &context, QWidget *parent = nullptr);

    void OnQuery();
    void OnNew();
    void OnChange();
    void OnDelete();
    void OnIssue();
    void OnOpen(int row);
    void OnNetRecord(const NET_RECORD &record, bool echo);

    // For test drivers: the controls as the user reaches them.
    CGridCtrl *List() const { return m_list; }
    QDateEdit *From() const { return m_from; }
    QDateEdit *To() const { return m_to; }
    QComboBox *StateBox() const { return m_stateBox; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The period's days as "yyyy-MM-dd"; false when a date is invalid. With
    // the today-only right, today whatever the pickers say.
    bool ReadPeriod(QString *from, QString *to);
    int WriteRow(int row, const RequisitionData::Requisition &requisition);
    void SetState(int row, int state, int type);
    int FindRow(const QString &id) const;

    StoreContext m_context;
    CGridCtrl *m_list = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QComboBox *m_stateBox = nullptr;
    QLabel *m_listCaption = nullptr;
    bool m_headOffice = false;
};
