// The charge dialog "收费": prices and charges one receipt of a patient. It
// opens for a new receipt of a type, for a request of another module with
// its items, or for a stored receipt; it loads the items, the patient's
// earlier balance and debts, staff and payment rows, and decides from the
// user's rights whether he prices or charges. Totals follow every edit.
//
// cdlg_charge.cpp builds and loads, cdlg_chargetotals.cpp holds the sums
// and the payment entry, cdlg_chargemodes.cpp the modes and rights,
// cdlg_chargesave.cpp the save button.
#pragma once

#include "bus.h"
#include "detailrecord.h"
#include "paymentcontrols.h"
#include "receiptqueries.h"
#include "receiptrecord.h"
#include "recordcache.h"

#include <QDateTime>
#include <QDialog>
#include <QMap>
#include <QStringList>

#include <list>

class CChargeModule;
class CGridCtrl;
class CGridMgr;
class CPindlow;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class CCategoryRecord;
class CStandardRecord;
struct ChargeSaveInput;
struct NM_GRIDVIEW;

class CDlg_Charge : public QDialog
{
    Q_OBJECT
public:
    // Item grid columns.
    enum Column { kName, kUnit, kPrice, kQuantity, kAmount, kRatio, kDiscount, kAfter, kLock, kTooth, kFact, kMark };
    // Line flags of detail.bBlock.
    enum Flag { kLocked = 1, kFixed = 2, kPriceFixed = 4, kMarked = 8, kNoDiscount = 16, kNoDebt = 32, kByTeeth = 64 };

    CDlg_Charge(CChargeModule &module, int type, QWidget *parent = nullptr);
    CDlg_Charge(CChargeModule &module, const CHARGE_REQUEST *request, const CHARGE_REQUEST_LIST *items,
                QWidget *parent = nullptr);
    CDlg_Charge(CChargeModule &module, const QString &receiptId, QWidget *parent = nullptr);
    ~CDlg_Charge() override;

    // 0 when initialising refused, else QDialog::Accepted or Rejected.
    int DoModal();
    // Everything before the dialog is shown; false when it must not open.
    bool Initialise();

    // An amount typed or shown, in the C locale; not a number reads 0.
    static double ParseAmount(const QString &text);
    // True for a tooth-token text ("*11...") or an empty one.
    static bool IsToothText(const QString &text);

    // Totals, discounts and payment entry.
    void RecalcTotals();
    void ApplyCardDiscounts();
    void ApplyCardDiscountToRow(int row);
    void OnPaymentChanged(int controlId);
    void OnItemEndEdit(int row, int column);
    void OnDebtEndEdit(int row, int column);
    void OnSearchPicked(int controlId, const QString &value);
    void OnCancelItem();

    // Modes, rights and payment rows.
    void SetPricingMode();
    void FitHeaderName();
    // The typed figures of the lines and debts refused as they are typed;
    // signs stay as the lines may hold them (refunds, discounts).
    void SetItemColumnRules();
    void SetChargingMode();
    void ApplyRights();
    void OnTabChanged();
    void OnDebtsGridClick(int row, int column);
    void SumLinePayments();
    void SumRepayments();
    void DistributePaid();
    void OnPayMethodChanged(int row);
    void OnNetRecord(const NET_RECORD *record, intptr_t localEcho);

    // What is charged: tree, standards and packages, lines, card and promotion.
    void OnCategoryChanged();
    void FillStandardsGrid(CCategoryRecord *category);
    void FillPackagesGrid();
    void AddStandardToGrid(CStandardRecord *standard);
    void OnStandardSelected(int row);
    void OnStandardDblClk(int row);
    void OnShowDetails();
    void AddStandardLine(CStandardRecord *standard, const QString &quantity);
    void UpdateLineDiscount(int row);
    void OnItemsGridClick(int row, int column);
    void OnReadCard();
    void OnPromotionChanged();
    void OnShowDiscounts();
    void OnCancelDiscount();
    // Button "折": a percentage (ratioText) or an amount spread over the lines
    // that may be discounted; false when refused or nothing changed.
    void OnWholeDiscount();
    bool ApplyWholeDiscount(const QString &ratioText, const QString &amountText);
    void ApplyDiscountContext();
    // A package's detail "A,2;B;C,1" as (standard id, quantity) pairs: A 2, B 1.
    static QList<QPair<QString, QString>> PackageEntries(const QString &detail);

    // The save button: checks, one transaction, then the announcements;
    // the dialog closes after a save.
    void OnSave();

    // For the module and its tests.
    QWidget *Control(int id) const { return m_controls.value(id); }
    QString Text(int id) const;
    void SetText(int id, const QString &text);
    CGridCtrl *Items() const { return m_gridItems; }
    CGridCtrl *Standards() const { return m_gridStandards; }
    QTreeWidget *Tree() const { return m_tree; }
    CGridCtrl *Debts() const { return m_gridDebts; }
    CGridCtrl *Repaid() const { return m_gridRepaid; }
    QTabBar *Tabs() const { return m_tab; }
    int ChargeMode() const { return m_nChargeMode; }
    bool CanEditDetails() const { return m_bCanEditDetails != 0; }
    CReceiptRecord &Receipt() { return m_receipt; }
    CARD_CONTEXT &Card() { return m_card; }
    const QStringList &DeletedDetails() const { return m_deletedDetails; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildControls();
    void BuildItemControls();
    void OnStandardsNotify(const NM_GRIDVIEW &nm);
    bool CategoryOffered(CCategoryRecord *category) const;
    // False when a category is its own parent (the walk stops there).
    bool LoadCategoryTree(QTreeWidgetItem *parent, const QString &parentId);
    void ClearDiscountContext();
    QLineEdit *AddEdit(int id, bool readOnly = false);
    QComboBox *AddCombo(int id, bool editable = false);
    // A command button filed under its id; its place is set by the caller or a layout.
    QPushButton *ChargeButton(int id, const char *caption, void (CDlg_Charge::*handler)());
    void Place(QWidget *widget, int id, const QRect &rect);
    static QDateTime StoredChargeTime(CReceiptRecord &receipt, bool isNew, const QDateTime &now);
    bool ReadStored(const QDateTime &now);
    void LoadReceipt();
    void FillStaff();
    void FillStaffCombo(int id, WORKER_LIST &list, const QString &selectedId, bool withNone,
                        const QString &alsoName = QString());
    void FillCashiers();
    void FillPaymentRows();
    void FillTerms(QComboBox *combo, int termClass, bool emptyFirst);
    void CreateItemsGrid();
    void AddDetailRow(CDetailRecord &line);
    void AddRequestRow(const CHARGE_REQUEST_ITEM &item);
    void SetCellEditable(CGridCtrl *grid, int row, int column, bool editable);
    void CreateDebtGrids();
    void LoadCard();
    void FillSearchBox();
    void ShowLoadedAmounts(double loadedTotal);
    void SelectNote(QComboBox *combo, const QString &note);
    PaymentControls::PaymentRow PaymentRow(int k) const;
    int Flags(int row) const;
    void SetFlags(int row, int flags);
    double Cell(CGridCtrl *grid, int row, int column) const;
    double Amount(int id) const;
    void SetAmount(int id, double amount);
    void OnItemsNotify(const NM_GRIDVIEW &nm);
    void OnDebtsNotify(const NM_GRIDVIEW &nm);
    bool Right(int right) const;
    QString UserId() const;
    QDateTime Now() const;
    void Refuse(const QString &text);
    void SetLineFactEditable(bool editable);
    bool CheckBeforeSave();
    void AttachAmountRules();
    bool TypedAmountsValid();
    void ReadReceipt();
    void AfterCommit(ChargeSaveInput &input);
    void KeepStoredAsLoaded(const ChargeSaveInput &input);

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    bool m_strict;

    bool m_bNew = false;
    // Remembers its load: a save refuses when another desk changed the row.
    CReceiptRecord m_receipt;
    PATIENT_ID_NAME m_patient;
    double m_dPriorBalance = 0;
    CPindlow *m_search = nullptr;
    CGridCtrl *m_gridItems = nullptr;
    CGridMgr *m_itemsMgr = nullptr;
    WORKER_LIST m_doctors, m_assistants, m_nurses, m_cashiers;
    const CHARGE_REQUEST_LIST *m_pRequestItems = nullptr;
    const CHARGE_REQUEST *m_pRequest = nullptr;
    QStringList m_deletedDetails;
    int m_nChargeMode = 0;
    int m_bCanEditDetails = 1;
    CARD_CONTEXT m_card;
    double m_dFactCardAtLoad = 0;
    QTabBar *m_tab = nullptr;
    CGridCtrl *m_gridStandards = nullptr;
    CGridCtrl *m_gridDebts = nullptr;
    CGridCtrl *m_gridRepaid = nullptr;
    int m_nPriceLevel = 0;
    int m_nType = 0;
    int m_bInitialising = 0;
    QStringList m_deletedRepayments;
    CARD_CONTEXT_LIST m_promotions;
    CRecordCache<CDetailRecord> m_lines;
    QTreeWidget *m_tree = nullptr;
    // A pending refund or void names the receipt: shown, never saved.
    bool m_reversed = false;
    // Read before the dialog opened: the open debts up to the day charged and
    // the repayments the receipt made.
    QList<ReceiptQueries::DebtLine> m_debtsAtLoad;
    QList<ReceiptQueries::RepaidLine> m_repaidAtLoad;
    QMap<int, QWidget *> m_controls;
};
