// One purchase order shown with every decision on it: while new its lines
// may still be corrected, a reviewer approves or rejects it, an approved
// order is stocked in, and in a chain an order is reported to the head
// office. Which buttons show follows the order's state and the user's rights.
#pragma once

#include "purchasedata.h"
#include "purchaselines.h"
#include "purchaserecord.h"
#include "storecontext.h"

#include "setupdialog.h"

class CGridCtrl;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

class CDlgPurchaseView : public CSetupDialog {
    Q_OBJECT

public:
    enum Column { kRowNumber, kName, kSize, kUnit, kPrice, kQuantity, kAmount, kNote };
    static constexpr PurchaseLines::Columns kLines{kRowNumber, kName, kName, kName, kSize, kUnit, kPrice, kQuantity, kAmount, kNote};
    // The buttons by control id.
    enum Button { kApprove = 1196, kReject = 1198, kApproveAndStockIn = 2105, kApproveAndReport = 2123, kStockIn = 2107,
                  kReport = 2122, kSave = 1181, kExport = 2121 };

    CDlgPurchaseView(const StoreContext &context, const QString &purchaseId, QWidget *parent = nullptr);

    // exec(): Accepted only through OK; every decision ends it with 0.
    CPurchaseRecord &Order() { return m_order; }

    // Handlers, public for test drivers; true when the decision was stored.
    bool OnApprove();
    bool OnReject();
    void OnApproveAndStockIn();
    bool OnReport(int button);
    void OnStockIn();
    void OnCellEdited(int row, int col);
    bool AskSave();
    bool Save();

    // For test drivers: the controls as the user reaches them.
    CGridCtrl *Grid() const { return m_grid; }
    QLineEdit *Field(int id) const;   // 1100, 1101, 1204, 1103, 1104, 2010
    QTextEdit *Note() const { return m_note; }
    QLabel *StateName() const { return m_state; }
    QPushButton *ButtonOf(Button id) const;

public slots:
    void accept() override;

protected:
    bool SetupOnce() override;

private:
    void BuildLayout();
    void ShowButtons();
    void AppendTotalRow();
    void RecomputeTotals();
    int TotalRow() const;
    PurchaseData::Saved Decide(int to, const char *question, const char *caption, const char *description);
    PurchaseData::Saved WaitForDecision(int from, int to, const QString &user, const QString &now, bool stampApproval);
    QString ClaimantName();

    StoreContext m_context;
    CPurchaseRecord m_order;
    bool m_editable = false;
    bool m_chainMode = false;
    CGridCtrl *m_grid = nullptr;
    QTextEdit *m_note = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_lastdate = nullptr;
    QList<QPushButton *> m_buttons;
};
