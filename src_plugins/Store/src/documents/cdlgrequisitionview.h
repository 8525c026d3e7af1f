// One requisition shown read-only, with its review: a new requisition is
// approved or rejected by a user with the review right, and with the issue
// right also approved and issued from stock in one step.
#pragma once

#include "requisitiondata.h"
#include "requisitionrecord.h"
#include "storecontext.h"

#include "setupdialog.h"

class CGridCtrl;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgRequisitionView : public CSetupDialog {
    Q_OBJECT

public:
    CDlgRequisitionView(const StoreContext &context, const QString &requisitionId, QWidget *parent = nullptr);

    // exec(): Accepted after a review, Rejected when simply closed.

    // Handlers, public for test drivers; true when the review was stored.
    bool OnApprove();
    bool OnReject();
    void OnApproveAndIssue();

    // For test drivers: the controls as the user reaches them.
    CGridCtrl *LineGrid() const { return m_lineGrid; }
    QLineEdit *Field(int id) const;   // 1100, 1101, 1204, 1103, 1104, 2010, 1003
    QLabel *StateName() const { return m_state; }
    QPushButton *ApproveButton() const { return m_approve; }
    QPushButton *ApproveAndIssueButton() const { return m_approveAndIssue; }
    QPushButton *RejectButton() const { return m_reject; }

protected:
    bool SetupOnce() override;

private:
    void BuildLayout();
    RequisitionData::Saved Review(int state, const char *question, const char *caption, const char *description);
    RequisitionData::Saved Approve();
    bool Finish(RequisitionData::Saved result);

    StoreContext m_context;
    CGridCtrl *m_lineGrid = nullptr;
    CRequisitionRecord m_record;
    QLabel *m_state = nullptr;
    QPushButton *m_approve = nullptr;
    QPushButton *m_approveAndIssue = nullptr;
    QPushButton *m_reject = nullptr;
};
