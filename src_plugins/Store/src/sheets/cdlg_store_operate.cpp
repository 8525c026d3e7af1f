// Set-up, layout and life cycle of the stock operation dialog; its line
// entry is in cdlg_store_lines.cpp.
#include "cdlg_store_operate.h"

#include "cdlg_store_code.h"
#include "checkright.h"
#include "columnlimits.h"
#include "gridcellcombo.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "pindlow.h"
#include "selectedpatient.h"
#include "sheetsources.h"
#include "storeformat.h"
#include "storeitemsearch.h"
#include "trace.h"
#include "workername.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

// Class number LoadUsagePhrases passes to PM_TERM_LIST to fetch the usage phrases.
constexpr int kOperateUsageTermClass = 23;
constexpr int kRightItemMaster = 420;
constexpr int kDoctors = WORKER_SORT_DOCTOR;
constexpr int kStockRecipients = WORKER_SORT_STOCK_RECIPIENT;
// Compared with the upper 16 bits of a domain's kind in FillSuppliers.
constexpr int kSupplierClass = 3;
// Stored under Qt::UserRole on the charge root node, the same role that holds category ids, so it
// must differ from the id of every stock category.
const char kChargeRootId[] = "cate-1";

// The position of an entry is its grid column, so the order has to agree with column constants
// such as kInPrice and kUsage. A width of 0 leaves a column out of sight for that kind of sheet:
// the usage column is 0 wide on a stock sheet and 160 on a prescription.
const struct {
    const char *title;
    const char *prescriptionTitle;   // null: as the title
    int width;
    int prescriptionWidth;
} kSheetColumns[] = {
    {"物品名称", "药品/治疗项目名称", 110, 140}, {"批次", nullptr, 80, 0}, {"品牌", nullptr, 70, 70},
    {"规格", nullptr, 70, 70}, {"单位", nullptr, 40, 40}, {"入库单价", nullptr, 65, 0},
    {"出库单价", "单价", 65, 65}, {"数量", nullptr, 55, 55}, {"金额", nullptr, 60, 0},
    {"有效期至", nullptr, 60, 0}, {"厂商批号", nullptr, 70, 0}, {"生产厂商", nullptr, 70, 0},
    {"注册证", nullptr, 70, 0}, {"许可证", nullptr, 70, 0}, {"用法用量", nullptr, 0, 160},
};

// When the setting is not answered the value stays empty, and toInt() on it gives 0, so the
// numeric switches read in Setup() then count as off.
QString Parameter(PFN_BUS_SEND busSend, const char *name)
{
    QString value;
    BusSend<PM_SETTING_GET>(busSend, name, &value);
    return value;
}

// A null id becomes an empty string, which the rest of the dialog reads as "no such document".
QString FromId(const char *id)
{
    return id ? QString::fromUtf8(id) : QString();
}

} // namespace

// Builds the widgets but loads no sheet data; that waits for Setup(), which can fail and so needs
// a return value. The three ids name the document the sheet serves, and each may be null.
CDlg_Store_Operate::CDlg_Store_Operate(const StoreContext &context, int type, const char *prescriptionId,
                                       const char *requisitionId, const char *purchaseId, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_type(type)
    , m_prescriptionId(FromId(prescriptionId))
    , m_requisitionId(FromId(requisitionId))
    , m_purchaseId(FromId(purchaseId))
{
    BuildLayout();
}

CDlg_Store_Operate::~CDlg_Store_Operate()
{
    // The pointer is shared with the rest of the module and may name another dialog by now, so it
    // is cleared only while it still points here.
    if (m_context.openDialog && *m_context.openDialog == this)
        *m_context.openDialog = nullptr;
    // SetUpGrids makes both managers with plain new and the dialog owns them. The grids are child
    // widgets and are destroyed by Qt.
    delete m_sheetMgr;
    delete m_itemMgr;
}

// Accepting and rejecting both end here, so the shared pointer is cleared as soon as the dialog
// closes, even if the object itself lives on for a while.
void CDlg_Store_Operate::done(int result)
{
    if (m_context.openDialog && *m_context.openDialog == this)
        *m_context.openDialog = nullptr;
    QDialog::done(result);
}

// Lines taken from a prescription or document come back when it is opened
// again; only the lines typed here would be lost.
void CDlg_Store_Operate::reject()
{
    // Escape and the window's close button reach reject() through QDialog as well, so the question
    // covers them too. Returning without calling the base class keeps the dialog open.
    const bool ownLines = m_type != STOCK_OP_PRESCRIPTION && m_prescriptionId.isEmpty() && m_requisitionId.isEmpty()
                          && m_purchaseId.isEmpty();
    if (ownLines && !m_lines.isEmpty()
        && !AskYesNo(QStringLiteral("物品明细尚未保存，关闭后将丢失。确定要关闭吗？"), windowTitle()))
        return;
    QDialog::reject();
}

// Creates the widgets, their layout and their connections for every kind of sheet alike. Parts
// that depend on the type or on settings start hidden, and Setup() shows them once it knows the
// values.
void CDlg_Store_Operate::BuildLayout()
{
    resize(1000, 640);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("number"));
    m_receiver = new QComboBox(this);
    m_receiver->setObjectName(QStringLiteral("receiver"));
    m_supplier = new QComboBox(this);
    m_supplier->setObjectName(QStringLiteral("supplier"));
    m_patientName = new QLabel(this);
    m_patientName->setEnabled(false);
    m_patientLabel = new QLabel(QStringLiteral("患  者"), this);
    m_receiverLabel = new QLabel(QStringLiteral("领用人"), this);
    m_date = new QDateEdit(this);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_note = new QLineEdit(this);
    CColumnLimits::Apply(m_context.busSend, QStringLiteral("store_sheet"), {std::pair{m_number, "serial"}});
    m_total = new QLineEdit(this);
    m_total->setObjectName(QStringLiteral("total"));
    m_total->setReadOnly(true);
    m_operator = new QLabel(this);
    m_categoryCaption = new QLabel(this);
    m_barcode = new QLineEdit(this);
    m_barcode->setObjectName(QStringLiteral("barcode"));
    m_barcode->setPlaceholderText(QStringLiteral("(扫描条码前，请将光标置于该文本框上)"));
    // Key presses in the barcode field pass through the dialog's eventFilter() before the field
    // sees them.
    m_barcode->installEventFilter(this);
    m_chargeNow = new QCheckBox(QStringLiteral("同时生成划价收费单"), this);
    m_chargeNow->hide();
    m_fillBatches = new QPushButton(QStringLiteral("批量选择物品批次"), this);
    m_fillBatches->hide();
    m_save = new QPushButton(QStringLiteral("保  存"), this);
    m_cancelLine = new QPushButton(QStringLiteral("取消一项物品"), this);
    m_addItem = new QPushButton(QStringLiteral("<-- 添加物品"), this);
    m_newSupplier = new QPushButton(QStringLiteral("新增供应商"), this);
    m_newSupplier->setObjectName(QStringLiteral("newSupplier"));
    auto *close = new QPushButton(QStringLiteral("关  闭"), this);
    // Push buttons in a QDialog are auto-default, so Enter in a text field, such as after a
    // barcode, would press one of them. Turning this off for each button prevents an accidental
    // save or close.
    for (QPushButton *button : {m_fillBatches, m_save, m_cancelLine, m_addItem, m_newSupplier, close})
        button->setAutoDefault(false);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tab = new QTabBar(this);
    m_tab->hide();
    m_search = new CPindlow(this);

    auto *header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("单号"), this), 0, 0);
    header->addWidget(m_number, 0, 1);
    header->addWidget(m_receiverLabel, 0, 2);
    header->addWidget(m_receiver, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("供应商"), this), 0, 4);
    auto *supplierRow = new QHBoxLayout;
    supplierRow->addWidget(m_supplier, 1);
    supplierRow->addWidget(m_newSupplier);
    header->addLayout(supplierRow, 0, 5);
    header->addWidget(m_patientLabel, 0, 6);
    header->addWidget(m_patientName, 0, 7);
    header->addWidget(new QLabel(QStringLiteral("日期"), this), 1, 0);
    header->addWidget(m_date, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("备注"), this), 1, 2);
    header->addWidget(m_note, 1, 3, 1, 3);
    header->addWidget(new QLabel(QStringLiteral("操作员："), this), 1, 6);
    header->addWidget(m_operator, 1, 7);
    m_patientLabel->hide();
    m_patientName->hide();

    auto *left = new QVBoxLayout;
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("快捷查询"), this));
    searchRow->addWidget(m_search);
    left->addLayout(searchRow);
    left->addWidget(m_tree);
    auto *items = new QVBoxLayout;
    items->addWidget(m_categoryCaption);
    items->addWidget(m_tab);
    // The constructor is given no parent, so setParent() is what makes the dialog own the grid.
    m_itemGrid = new CGridCtrl(1, 3, 1, 0);
    m_itemGrid->setParent(this);
    items->addWidget(m_itemGrid, 1);
    auto *itemButtons = new QHBoxLayout;
    itemButtons->addWidget(m_addItem);
    itemButtons->addWidget(m_fillBatches);
    itemButtons->addStretch();
    items->addLayout(itemButtons);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(items, 2);

    m_sheetGrid = new CGridCtrl(1, kColumns, 1, 0);
    m_sheetGrid->setParent(this);
    // A prescription's quantity is typed in place: its cells refuse junk as typed.
    for (const int col : {kInPrice, kOutPrice, kQuantity, kAmount})
        m_sheetGrid->SetColumnAmountRule(col, StoreFormat::NumberRule());
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("条码"), this));
    bottom->addWidget(m_barcode);
    bottom->addWidget(new QLabel(QStringLiteral("总额"), this));
    bottom->addWidget(m_total);
    bottom->addWidget(m_chargeNow);
    bottom->addStretch();
    bottom->addWidget(m_cancelLine);
    bottom->addWidget(m_save);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(top, 1);
    layout->addWidget(new QLabel(QStringLiteral("提示： 双击上面一条物品明细，可以再次进行修改"), this));
    layout->addWidget(m_sheetGrid, 1);
    layout->addLayout(bottom);

    // Goes through reject() and not straight to done(), so that unsaved lines are asked about.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_addItem, &QPushButton::clicked, this, [this] {
        if (!CheckRight(m_context.busSend, kRightItemMaster, true))
            return;
        // The item master runs as a modal child on the stack. OnNewItem() is called only after its
        // Setup() succeeded, and before exec() blocks.
        CDlg_Store_Code master(m_context, this);
        if (master.Setup())
            master.OnNewItem();
        master.exec();
    });
    connect(m_save, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_newSupplier, &QPushButton::clicked, this, &CDlg_Store_Operate::OnNewSupplier);
    connect(m_cancelLine, &QPushButton::clicked, this, &CDlg_Store_Operate::OnCancelLine);
    connect(m_fillBatches, &QPushButton::clicked, this, &CDlg_Store_Operate::OnFillBatches);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnCategoryChanged(); });
    connect(m_tab, &QTabBar::currentChanged, this, [this] { OnCategoryChanged(); });
    connect(m_search, &CPindlow::pindlowSelect, this, [this](int, const QString &id) { OnItemPicked(id); });
    connect(m_itemGrid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_DBLCLK)
            OnItemDblClk(nm.iRow);
    });
    // A double click hands the line back for changing, while the end of an in-place edit reports
    // the changed cell. The second happens on a prescription, as SetUpGrids makes the grid
    // editable for that type alone.
    connect(m_sheetGrid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_DBLCLK)
            OnLineDblClk(nm.iRow, nm.iColumn);
        else if (nm.code == GVN_ENDLABELEDIT)
            OnLineEdited(nm.iRow, nm.iColumn);
    });
}

// Runs Setup() if the caller has not, and returns 0, the value of QDialog::Rejected, without
// showing anything when it fails. A caller that runs Setup() itself must check its result, because
// m_setUp is set even on failure and exec() would then open the dialog.
int CDlg_Store_Operate::exec()
{
    if (!m_setUp && !Setup())
        return 0;
    return QDialog::exec();
}

// True for a stock-out sheet made from a prescription. Editing that same prescription has the id
// too but a different type, so both tests are needed.
bool CDlg_Store_Operate::IsDispensing() const
{
    return !m_prescriptionId.isEmpty() && m_type == STOCK_OP_OUT;
}

// Fills the dialog in an order the steps depend on: receivers before ReadPrescription(), which
// selects the doctor among them, and grid columns before TakeDocumentLines(), which writes into
// them. Returns false when no patient is obtained or the requisition or prescription is not found.
bool CDlg_Store_Operate::Setup()
{
    m_setUp = true;
    const PFN_BUS_SEND busSend = m_context.busSend;
    // Wider than the type test used further down: it also covers a stock sheet that serves a
    // prescription, which needs the patient and the prescription header as well.
    const bool prescription = !m_prescriptionId.isEmpty() || m_type == STOCK_OP_PRESCRIPTION;
    if (prescription) {
        PATIENT_ID_NAME patient;
        if (!GetSelectedPatient(busSend, &patient, true))
            return false;
        m_patientId = patient.id;
        m_patientName->setText(patient.name);
        m_patientName->show();
        m_patientLabel->show();
        m_receiverLabel->setText(QStringLiteral("医 生"));
    }
    m_batchMode = Parameter(busSend, "StoreBatchMode").toInt();
    m_chargeStandards = Parameter(busSend, "StoreStandard").toInt() != 0;
    m_chargeOnSave = Parameter(busSend, "StoreCharge").toInt() != 0;
    if (m_type == STOCK_OP_PRESCRIPTION) {
        // Compared as text, so just "1" turns the doctor's store on, whereas the settings above
        // accept any non-zero number.
        m_doctorStore = Parameter(busSend, "UseSmallInPres") == QLatin1String("1");
        if (m_doctorStore) {
            // The tab signal is already connected, and QTabBar makes its first tab current, so
            // OnCategoryChanged() runs here while the category tree is still empty.
            m_tab->addTab(m_chargeOnSave ? QStringLiteral("公共库房/治疗收费") : QStringLiteral("公共库房"));
            m_tab->addTab(QStringLiteral("医生小库房"));
            m_tab->show();
        }
    }
    // Choosing batches for many lines at once needs lines taken from a document, a stock-in or
    // stock-out sheet, and a non-zero batch mode.
    const bool document = !m_prescriptionId.isEmpty() || !m_requisitionId.isEmpty() || !m_purchaseId.isEmpty();
    if (document && (m_type == STOCK_OP_IN || m_type == STOCK_OP_OUT) && m_batchMode)
        m_fillBatches->show();

    QString userId;
    BusSend<PM_USER_GET_ID>(busSend, 0, &userId);
    m_operator->setText(GetWorkerName(busSend, userId));
    // The time comes from the host and not from this machine's clock. The date is set before
    // ReadPrescription(), which replaces it with the prescription's own date when that one is
    // valid.
    const QDateTime now = HostNow(busSend);
    m_date->setDate(now.date());

    // The title has to be in place before the steps below, since their message boxes use
    // windowTitle() as caption.
    if (m_type == STOCK_OP_PRESCRIPTION) {
        setWindowTitle(QStringLiteral("处方操作"));
    } else {
        setWindowTitle(QStringLiteral("库存管理 >> ") + StoreFormat::StockOpName(m_type));
        SuggestSheetNumber();
    }
    if (!FillReceivers())
        return false;
    if (prescription && !ReadPrescription())
        return false;
    // Must follow ReadPrescription(), which clears m_editable for a prescription that already has
    // a receipt.
    if (m_type == STOCK_OP_PRESCRIPTION && m_editable && m_chargeOnSave)
        m_chargeNow->show();
    FillSuppliers();
    SetUpGrids();
    if (m_type == STOCK_OP_PRESCRIPTION)
        LoadUsagePhrases();
    TakeDocumentLines();
    FillSearch();
    auto *root = new QTreeWidgetItem(m_tree, QStringList{QStringLiteral("所有类别")});
    FillCategoryTree(root, QString());
    if (m_type == STOCK_OP_PRESCRIPTION && m_chargeStandards) {
        auto *charge = new QTreeWidgetItem(root, QStringList{QStringLiteral("治疗收费")});
        // The marker id keeps this node apart from the root above, which carries no id at all.
        charge->setData(0, Qt::UserRole, QString::fromUtf8(kChargeRootId));
        FillChargeCategories(charge);
        charge->setExpanded(true);
    }
    root->setExpanded(true);
    // Registered last, so a Setup() that fails leaves the shared pointer as it was.
    if (m_context.openDialog)
        *m_context.openDialog = this;
    return true;
}

void CDlg_Store_Operate::SuggestSheetNumber()
{
    // Pads with zeros to six digits: 42 becomes 000042, and a longer number is kept whole. The
    // field stays editable, so this is a proposal.
    m_number->setText(QStringLiteral("%1").arg(SheetSources::NextSheetNumber(m_context.busSend), 6, 10, QLatin1Char('0')));
}

// Receivers of a sheet, or the doctor of a prescription; only the claimant
// of a requisition when it names one.
bool CDlg_Store_Operate::FillReceivers()
{
    // Other types have no receiver; the empty, disabled box counts as success.
    if (m_type != STOCK_OP_OUT && m_type != STOCK_OP_RETURN && m_type != STOCK_OP_PRESCRIPTION) {
        m_receiver->setEnabled(false);
        return true;
    }
    QString claimant;
    if (!m_requisitionId.isEmpty()) {
        const SheetSources::Lookup found = SheetSources::RequisitionClaimant(m_context.busSend, m_requisitionId, &claimant);
        // Without a connection the dialog still opens, with an empty receiver list. A requisition
        // that is really missing stops Setup() instead.
        if (found == SheetSources::Lookup::NoConnection)
            return true;
        if (found == SheetSources::Lookup::NotFound) {
            ShowMessageBox(QStringLiteral("意外：无法找到该申领单！"), windowTitle());
            return false;
        }
    }
    BusSend<PM_STAFF_LIST_ACTIVE>(m_context.busSend, m_type == STOCK_OP_PRESCRIPTION ? kDoctors : kStockRecipients, &m_staff);
    // The box stores pointers to the elements of m_staff, so that list must not be changed or
    // refilled while these entries exist.
    for (WORKER_ITEM &worker : m_staff) {
        if (!claimant.isEmpty() && worker.id != claimant)
            continue;
        m_receiver->addItem(worker.name, QVariant::fromValue(static_cast<void *>(&worker)));
        // Matters when a claimant is named: the one entry that passes the filter ends up selected.
        // Otherwise the selection is undone below.
        m_receiver->setCurrentIndex(m_receiver->count() - 1);
    }
    // No receiver is preselected, so the user has to make a deliberate choice.
    if (claimant.isEmpty())
        m_receiver->setCurrentIndex(-1);
    // Also reached when the claimant is not among the active stock recipients, because the filter
    // then lets nobody through.
    if (m_receiver->count() == 0 && m_type != STOCK_OP_PRESCRIPTION) {
        m_receiver->setPlaceholderText(QStringLiteral("请在员工信息中添加"));
        m_receiver->setToolTip(QString::fromUtf8(kNoRecipients));
    }
    return true;
}

// Takes the header of an existing prescription, or for a new one the patient's last doctor, then
// loads the charge standards. Needs the receiver box filled. A lost connection returns true early,
// before the doctor is chosen or the standards are read.
bool CDlg_Store_Operate::ReadPrescription()
{
    QString doctor;
    if (!m_prescriptionId.isEmpty()) {
        SheetSources::PrescriptionHeader header;
        const SheetSources::Lookup found = SheetSources::FindPrescription(m_context.busSend, m_prescriptionId, &header);
        if (found == SheetSources::Lookup::NoConnection)
            return true;
        if (found == SheetSources::Lookup::NotFound) {
            ShowMessageBox(QStringLiteral("意外：无法找到该处方！"), windowTitle());
            return false;
        }
        // A prescription can be changed only as long as it has no receipt.
        m_editable = header.receipt.isEmpty();
        m_note->setText(header.note);
        QString date = header.date;
        // Eight characters mean a date without separators: 20240315 is cut into 2024, 03 and 15
        // and becomes 2024-03-15. Text that still does not parse leaves the host's date in place.
        if (date.size() == 8)
            date = date.left(4) + QLatin1Char('-') + date.mid(4, 2) + QLatin1Char('-') + date.mid(6);
        const QDate parsed = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
        if (parsed.isValid())
            m_date->setDate(parsed);
        doctor = header.doctor;
    } else {
        doctor = SelectedPatientLastDoctor(m_context.busSend);
    }
    if (!doctor.isEmpty()) {
        // If the doctor is not in the list, nothing is selected here and the box keeps its state
        // from FillReceivers().
        for (int i = 0; i < m_receiver->count(); ++i) {
            if (static_cast<WORKER_ITEM *>(m_receiver->itemData(i).value<void *>())->id == doctor) {
                m_receiver->setCurrentIndex(i);
                break;
            }
        }
    }
    STANDARD_ITEM_LIST standards;
    BusSend<PM_CHARGE_LIST_STANDARD_DETAILS>(m_context.busSend, 0, &standards);
    m_standards = QList<STANDARD_ITEM>(standards.begin(), standards.end());
    return true;
}

// Visible stock suppliers of the directory.
void CDlg_Store_Operate::FillSuppliers(const QString &chosenId)
{
    // Suppliers matter just for goods coming in or going back to the vendor; elsewhere both the
    // box and its button are switched off.
    if (m_type != STOCK_OP_IN && m_type != STOCK_OP_RETURN_TO_VENDOR) {
        m_supplier->setEnabled(false);
        m_newSupplier->setEnabled(false);
        return;
    }
    // OnNewSupplier() calls this again, so the old entries have to go first.
    m_supplier->clear();
    // The bus hands out a pointer to the directory's list and the box keeps pointers to its items,
    // so the box must be refilled after the directory changes. If the pointer stays null the box
    // is left empty.
    DOMAIN_LIST *domains = nullptr;
    BusSend<PM_ORG_GET_DOMAINS>(m_context.busSend, 0, &domains);
    int chosen = -1;
    if (domains) {
        for (DOMAIN_ITEM *domain : *domains) {
            // The class sits in the upper 16 bits of kind: 0x00030002 shifted right by 16 gives 3,
            // a supplier. A set lowest attribute bit hides the entry.
            if ((domain->kind >> 16) != kSupplierClass || (domain->attribute & 1))
                continue;
            // The count before addItem() is the index the new entry is about to get.
            if (!chosenId.isEmpty() && domain->id == chosenId)
                chosen = m_supplier->count();
            m_supplier->addItem(domain->name, QVariant::fromValue(static_cast<void *>(domain)));
        }
    }
    // Still -1, meaning no selection, when no id was given or the wanted supplier is no longer
    // listed.
    m_supplier->setCurrentIndex(chosen);
}

// The list is made again: the editor may have renamed, hidden or deleted
// others too, so the choice is kept by id, read before.
void CDlg_Store_Operate::OnNewSupplier()
{
    QString chosen;
    if (m_supplier->currentIndex() >= 0)
        chosen = static_cast<DOMAIN_ITEM *>(m_supplier->currentData().value<void *>())->id;
    QString added;
    BusSend<PM_ORG_NEW_SUPPLIER>(m_context.busSend, this, &added);
    // An empty id means no supplier was added, so the earlier choice is restored; otherwise the
    // new supplier is selected.
    FillSuppliers(added.isEmpty() ? chosen : added);
}

// Builds the sheet columns from kSheetColumns for the current mode and gives each grid its
// manager. The other columns of the item grid are not decided here.
void CDlg_Store_Operate::SetUpGrids()
{
    const bool prescription = m_type == STOCK_OP_PRESCRIPTION;
    m_itemMgr = new CGridMgr;
    ListGrid::SetLook(m_itemGrid, m_itemMgr);
    m_itemGrid->SetHeaderSort(true);
    std::vector<ListGridColumn> sheetColumns;
    for (const auto &column : kSheetColumns) {
        // On a prescription the outgoing price column takes its second title, while the batch
        // column has none and keeps the first, with a width of 0.
        const char *title = prescription && column.prescriptionTitle ? column.prescriptionTitle : column.title;
        sheetColumns.push_back({title, prescription ? column.prescriptionWidth : column.width});
    }
    m_sheetMgr = new CGridMgr;
    ListGrid::Setup(m_sheetGrid, m_sheetMgr, sheetColumns);
    m_sheetGrid->SetDefCellHeight(21);
    m_sheetGrid->SetEditable(prescription);
}

void CDlg_Store_Operate::LoadUsagePhrases()
{
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(m_context.busSend, kOperateUsageTermClass, &terms);
    for (const TERM_ITEM *term : terms)
        m_usagePhrases << term->name;
}

// The lines of the purchase, requisition or prescription the sheet serves.
void CDlg_Store_Operate::TakeDocumentLines()
{
    // One source is used even if several ids are set: the prescription goes first, then the
    // requisition, then the purchase.
    const bool prescription = !m_prescriptionId.isEmpty();
    const bool purchase = !prescription && m_requisitionId.isEmpty() && !m_purchaseId.isEmpty();
    QList<SheetSources::SourceLine> lines;
    if (prescription)
        SheetSources::PrescriptionLines(m_context.busSend, m_prescriptionId, m_type != STOCK_OP_PRESCRIPTION, &lines);
    else if (!m_requisitionId.isEmpty())
        SheetSources::RequisitionLines(m_context.busSend, m_requisitionId, &lines);
    else if (purchase)
        SheetSources::PurchaseLines(m_context.busSend, m_purchaseId, &lines);
    if (lines.isEmpty())
        return;
    for (const SheetSources::SourceLine &source : lines) {
        const StockItem item = m_context.cache.FindItem(source.itemId);
        // A line whose item is not in the cache is dropped, except on a prescription, where the
        // row can be filled from the texts and price stored with the line. Its item is then null.
        if (!item && !prescription)
            continue;
        SHEET_LINE line;
        line.item = item;
        line.itemId = source.itemId;
        // The line keeps the exact quantity, while the cell below shows a formatted one, so later
        // work should take it from the line and not from the cell.
        line.quantity = StoreFormat::ExactNumber(source.quantity);
        if (prescription) {
            line.kind = source.kind;
            line.lineId = source.lineId;
            line.useId = source.useId;
        }
        const int row = AppendLine(line, source.name);
        if (prescription) {
            const std::pair<int, QString> texts[] = {{kBatch, source.batch},       {kBrand, source.brand},
                                                     {kValid, source.validdate},   {kSrcBatch, source.srcBatch},
                                                     {kProducer, source.producer}, {kRegist, source.regist},
                                                     {kLicence, source.licence},   {kUsage, source.usage}};
            for (const auto &[col, text] : texts)
                m_sheetGrid->SetItemText(row, col, text);
        }
        m_sheetGrid->SetItemText(row, kSize, source.size);
        m_sheetGrid->SetItemText(row, kUnit, source.unit);
        // Of the three sources, the purchase is the one whose price is an incoming price.
        if (purchase)
            m_sheetGrid->SetItemText(row, kInPrice, StoreFormat::FormatMoney(source.price));
        // A prescription keeps the price stored with it, while other documents take the item's
        // current outgoing price. The amount uses the unformatted values: a price of 2.5 and a
        // quantity of 4 give 10.
        const double price = prescription ? source.price : (item ? item->GetPrice_out() : 0);
        m_sheetGrid->SetItemText(row, kOutPrice, StoreFormat::FormatMoney(price));
        m_sheetGrid->SetItemText(row, kQuantity, StoreFormat::FormatQuantity(m_context.busSend, source.quantity));
        m_sheetGrid->SetItemText(row, kAmount, StoreFormat::FormatMoney(price * source.quantity));
        // Comes after the cells are filled, so that locking works on a complete row.
        if (m_type == STOCK_OP_PRESCRIPTION)
            LockPrescriptionRow(row);
    }
    m_sheetGrid->Refresh();
    // Done once after the loop, as the total covers all rows.
    RecomputeTotal();
}

// Initials, then name, then size find an item; picking gives its id.
void CDlg_Store_Operate::FillSearch()
{
    m_search->setFixedWidth(132);
    FillItemSearch(m_search, m_context);
}

// Adds the categories directly below parentId and calls itself for each of them; Setup() starts it
// with an empty id for the top level. A skipped category takes its whole subtree with it, because
// the recursion never reaches its children.
void CDlg_Store_Operate::FillCategoryTree(QTreeWidgetItem *parent, const QString &parentId)
{
    for (const StockCategory &category : m_context.cache.GetCategoryCache(true)) {
        // Bit 1 of the state hides a category and bit 2 admits it to prescriptions. State 2 shows
        // on both kinds of sheet, 0 on stock sheets alone, and 3 on neither.
        if (category->GetParent() != parentId || (category->GetState() & 1)
            || (m_type == STOCK_OP_PRESCRIPTION && !(category->GetState() & 2)))
            continue;
        auto *node = new QTreeWidgetItem(parent, QStringList{category->GetName()});
        node->setData(0, Qt::UserRole, category->GetId());
        // A category that is its own parent would match again at each level and the recursion
        // would not end. Stopping here keeps the nodes added so far but leaves out the remaining
        // siblings of this level.
        if (category->GetId() == parentId) {
            ShowMessageBox(QStringLiteral("物品类别数据有异常，不能完全加载!"), windowTitle());
            return;
        }
        FillCategoryTree(node, category->GetId());
        node->setExpanded(true);
    }
}

// Charge categories form a single level. Their ids go under the same role as stock category ids,
// so the parent node tells the two kinds apart.
void CDlg_Store_Operate::FillChargeCategories(QTreeWidgetItem *parent)
{
    ID_NAME_LIST categories;
    BusSend<PM_CHARGE_LIST_CATEGORIES>(m_context.busSend, 0, &categories);
    for (const ID_NAME_REF &category : categories) {
        auto *node = new QTreeWidgetItem(parent, QStringList{category.name});
        node->setData(0, Qt::UserRole, category.id);
    }
}
