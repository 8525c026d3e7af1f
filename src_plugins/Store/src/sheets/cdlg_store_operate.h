// The one dialog in which a stock document is entered: a sheet of one
// operation type (stock-in, stock-out, return, loss, return to the vendor),
// possibly taken over from a purchase, requisition or prescription, or a
// prescription (type 14). Lines live in the sheet grid, each with its
// SHEET_LINE in a parallel list, until the save.
#pragma once

#include "cdlgstoredetail.h"
#include "storecache.h"
#include "storecontext.h"
#include "storenetwindow.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class CGridCtrl;
class CGridMgr;
class CPindlow;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

enum STOCK_OP : int {
    STOCK_OP_IN = 1,
    STOCK_OP_OUT = 2,
    STOCK_OP_RETURN = 3,
    STOCK_OP_LOSS = 4,
    STOCK_OP_CHECK = 5,
    STOCK_OP_RETURN_TO_VENDOR = 6,
    STOCK_OP_SPLIT = 7,
    STOCK_OP_PRESCRIPTION = 14,
};

// Where a line comes from: the public store, a charge standard, or the
// prescribing user's own small store.
enum PRESCRIPTION_LINE_KIND : int { LINE_PUBLIC_STORE = 0, LINE_CHARGE_STANDARD = 1, LINE_DOCTOR_STORE = 2 };

// What a sheet row holds besides its texts.
struct SHEET_LINE {
    int kind = LINE_PUBLIC_STORE;
    StockItem item;       // null for charge standards and vanished items
    QString lineId;       // prescription line id, empty for a new line
    QString itemId;       // item or standard id
    QString useId;
    QString available;    // as shown in the item grid when added
    QString card;         // barcode
    QString gift;
    QString quantity;     // as typed or loaded; the grid shows it rounded
};

class CDlg_Store_Operate : public QDialog, public CStoreNetWindow {
    Q_OBJECT

public:
    enum SheetColumn {
        kName, kBatch, kBrand, kSize, kUnit, kInPrice, kOutPrice, kQuantity, kAmount, kValid, kSrcBatch,
        kProducer, kRegist, kLicence, kUsage, kColumns
    };

    CDlg_Store_Operate(const StoreContext &context, int type, const char *prescriptionId, const char *requisitionId,
                       const char *purchaseId, QWidget *parent = nullptr);
    ~CDlg_Store_Operate() override;

    // The set-up and the modal loop; 0 when the set-up ended the dialog.
    int exec() override;
    // The set-up alone (exec runs it); false when the dialog ended.
    bool Setup();
    void OnNetRecord(const NET_RECORD &record, bool echo) override;

    // The line form of a double click; tests answer it instead of a user.
    using FormRunner = std::function<int(CDlgStoreDetail &form)>;
    static void SetFormRunner(FormRunner runner);

    // A sheet that goes to someone while nobody takes stock: where to make one.
    static constexpr char kNoRecipients[] = "还没有库存领用人：请在“员工信息”中为员工的业务分类勾选“库存领用人”并保存。";
    // Handlers, public for test drivers.
    void OnCategoryChanged();
    void OnItemDblClk(int row);
    void OnItemPicked(const QString &itemId);
    void OnScannedCode();
    void OnLineDblClk(int row, int col);
    void OnFillBatches();
    void OnCancelLine();
    // "新增供应商": the directory's editor over the sheet; the supplier added
    // there is chosen, the lines stay.
    void OnNewSupplier();
    void RecomputeTotal();
    // Prescription mode: a public-store item or a charge standard as a new
    // line, and the total after an in-place edit.
    void AddPrescriptionLine(const StockItem &item);
    void AddChargeLine(const QString &standardId);
    void OnLineEdited(int row, int col);
    // The save; the refusal shown, empty when saved, cancelled or not possible.
    QString OnOK();

    // For test drivers: the controls as the user reaches them.
    CGridCtrl *SheetGrid() const { return m_sheetGrid; }
    CGridCtrl *ItemGrid() const { return m_itemGrid; }
    QTreeWidget *Tree() const { return m_tree; }
    QTabBar *Tab() const { return m_tab; }
    QComboBox *Receiver() const { return m_receiver; }
    QComboBox *Supplier() const { return m_supplier; }
    QPushButton *NewSupplierButton() const { return m_newSupplier; }
    QLineEdit *Number() const { return m_number; }
    QLineEdit *Total() const { return m_total; }
    QLineEdit *Barcode() const { return m_barcode; }
    QLabel *PatientName() const { return m_patientName; }
    QLabel *ReceiverLabel() const { return m_receiverLabel; }
    QDateEdit *Date() const { return m_date; }
    const QList<SHEET_LINE> &Lines() const { return m_lines; }
    bool IsEditable() const { return m_editable; }

    // Closing: a sheet whose lines the user entered and did not save is
    // closed only when the user says so.
    void reject() override;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildLayout();
    void SuggestSheetNumber();
    bool FillReceivers();
    bool ReadPrescription();
    // The suppliers offered, the one of that id chosen (none when empty or gone).
    void FillSuppliers(const QString &chosenId = QString());
    void SetUpGrids();
    void LoadUsagePhrases();
    void TakeDocumentLines();
    void FillSearch();
    void FillCategoryTree(QTreeWidgetItem *parent, const QString &parentId);
    void FillChargeCategories(QTreeWidgetItem *parent);
    void ShowStockItems(const QString &categoryId);
    void ShowHoldings(const QString &categoryId);
    void ShowChargeItems(const QString &categoryId);
    void SetItemColumns(bool charge);
    int AddItemRow(int kind, const StockItem &item, const QString &id, const QString &name, const QString &second,
                   const QString &third);
    int AppendLine(const SHEET_LINE &line, const QString &name);
    void PutLine(const CDlgStoreDetail &form, const StockItem &item, int kind, int row);
    int RunForm(CDlgStoreDetail &form);
    // The form's preset texts of a sheet row.
    CDlgStoreDetail::Fields LineFields(int row) const;
    bool IsDispensing() const;
    // Read-only cells but quantity and usage; the usage a phrase drop-down.
    void LockPrescriptionRow(int row);
    QString SavePrescription();

    StoreContext m_context;
    int m_type;
    QString m_prescriptionId, m_requisitionId, m_purchaseId;
    bool m_chargeStandards = false;
    bool m_chargeOnSave = false;
    bool m_editable = true;
    int m_batchMode = 0;
    bool m_doctorStore = false;
    bool m_setUp = false;
    QString m_patientId;
    QStringList m_usagePhrases;
    QList<STANDARD_ITEM> m_standards;
    QStringList m_removedLineIds;
    WORKER_LIST m_staff;
    QList<SHEET_LINE> m_lines;
    QList<int> m_itemKinds;           // per item grid data row
    QList<StockItem> m_itemRecords;   // per item grid data row

    CPindlow *m_search = nullptr;
    CGridCtrl *m_sheetGrid = nullptr;
    CGridMgr *m_sheetMgr = nullptr;
    CGridCtrl *m_itemGrid = nullptr;
    CGridMgr *m_itemMgr = nullptr;
    QTreeWidget *m_tree = nullptr;
    QTabBar *m_tab = nullptr;
    QLineEdit *m_number, *m_note, *m_total, *m_barcode;
    QComboBox *m_receiver, *m_supplier;
    QLabel *m_receiverLabel, *m_patientName, *m_patientLabel, *m_operator, *m_categoryCaption;
    QDateEdit *m_date;
    QCheckBox *m_chargeNow;
    QPushButton *m_fillBatches, *m_save, *m_cancelLine, *m_addItem, *m_newSupplier;
};
