// The unpaid receipts picker: its list, the patient switch on a click and
// charging the focused receipt.
#include "cdlg_nopay.h"

#include "cdlg_charge.h"
#include "chargemodule.h"
#include "historyqueries.h"
#include "receiptqueries.h"

#include "checkright.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "workername.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Used both as the grid's default and for each inserted row in LoadList.
constexpr int kNoPayRowHeight = 25;
constexpr int kNoPayRightNewCharge = 210;

// The order must match the texts array in LoadList, which fills the columns by position. The
// number of entries also sets the grid's column count.
const ListGridColumn kNoPayColumns[] = {{"患者", 80}, {"划价日期", 80}, {"应付金额", 100},
                           {"实收金额", 90}, {"医生", 80}, {"备注", 85}};

} // namespace

// Builds the grid, then the controls, and reads the list last because LoadList fills the finished
// grid. The controls are found by their number as object name, so each name must be set before the
// connects that look it up.
CDlg_NoPay::CDlg_NoPay(CChargeModule &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
{
    setWindowTitle(QStringLiteral("收费登记表"));
    resize(570, 420);
    auto *title = new QLabel(QStringLiteral("所有未收费记录"), this);
    title->setGeometry(13, 2, 200, 18);
    m_grid = new CGridCtrl(2, static_cast<int>(std::size(kNoPayColumns)), 1, 0);
    m_gridMgr = new CGridMgr;
    m_grid->Create(QRect(QPoint(13, 20), QPoint(555, 364)), this, 2121);
    m_grid->setObjectName(QStringLiteral("2121"));
    ListGrid::Setup(m_grid, m_gridMgr, kNoPayColumns);
    m_grid->SetSingleRowSelection(true);
    m_grid->SetDefCellHeight(kNoPayRowHeight);
    connect(m_grid, &CGridCtrl::notify, this, &CDlg_NoPay::OnGridNotify);
    auto *order = new QCheckBox(QStringLiteral("按时间顺序排列(否则逆序排列)"), this);
    order->setObjectName(QStringLiteral("2038"));
    order->setGeometry(13, 378, 230, 24);
    order->setChecked(m_module.Options().bSequence_Nopay);
    // The clicked signal answers the user but not setChecked, so setting the box from code neither
    // reloads the list nor saves the options.
    connect(order, &QCheckBox::clicked, this, &CDlg_NoPay::OnOrderChanged);
    struct ButtonDef {
        int id;
        const char *caption;
        int x;
    };
    for (const ButtonDef &def : {ButtonDef{2008, "刷新", 290}, ButtonDef{1004, "收费", 380}, ButtonDef{2, "退出", 470}}) {
        auto *button = new QPushButton(QString::fromUtf8(def.caption), this);
        button->setObjectName(QString::number(def.id));
        button->setGeometry(def.x, 376, 80, 28);
        // Push buttons in a dialog are auto-default unless told otherwise. Switching that off
        // leaves Enter to the exit button, even while the charge button has the focus.
        button->setAutoDefault(def.id == 2);
        if (def.id == 2)
            button->setDefault(true);
    }
    connect(static_cast<QPushButton *>(Control(2008)), &QPushButton::clicked, this, &CDlg_NoPay::LoadList);
    connect(static_cast<QPushButton *>(Control(1004)), &QPushButton::clicked, this, &CDlg_NoPay::OnCharge);
    connect(static_cast<QPushButton *>(Control(2)), &QPushButton::clicked, this, &QDialog::reject);
    LoadList();
}

CDlg_NoPay::~CDlg_NoPay()
{
    // The manager has no Qt parent, so it is deleted by hand. This happens before the base
    // destructor removes the child widgets.
    delete m_gridMgr;
}

// Gives null if no child bears the number as its object name.
QWidget *CDlg_NoPay::Control(int id) const { return findChild<QWidget *>(QString::number(id)); }

int CDlg_NoPay::DoModal() { return exec(); }

// Reads the receipts first and clears the grid only afterwards. Without a recordset it returns
// early and the rows shown before remain.
void CDlg_NoPay::LoadList()
{
    PFN_BUS_SEND busSend = m_module.BusSend();
    CRecordsetLease rs(busSend);
    if (!rs)
        return;
    CRecordCache<CReceiptRecord> receipts;
    HistoryQueries::UnpaidReceipts(rs.Get(), m_module.Options().bSequence_Nopay, receipts);
    // The names in one read; asked of the patients' module only where not found.
    const QHash<QString, QString> names = ReceiptQueries::ClientNames(rs.Get(), {&receipts.List()});
    m_grid->DeleteNonFixedRows();
    for (CReceiptRecord *receipt : receipts.List()) {
        const int row = m_grid->InsertRow(QString());
        m_grid->SetRowHeight(row, kNoPayRowHeight);
        QString name = names.value(receipt->GetClient());
        const QByteArray client = receipt->GetClient().toUtf8();
        // Tests for the key rather than for an empty name, so a patient found with an empty name
        // is not asked for again.
        if (!names.contains(receipt->GetClient()))
            BusSend<PM_PATIENT_GET_NAME>(busSend, client.constData(), &name);
        const QString texts[] = {name, receipt->GetDate(), FormatAmount(receipt->GetFeeNeed()),
                                 FormatAmount(receipt->GetFeeFact()), GetWorkerName(busSend, receipt->GetServer()),
                                 receipt->GetNote()};
        for (int col = 0; col < static_cast<int>(std::size(texts)); ++col)
            m_grid->SetItemText(row, col, texts[col]);
        // The cell names carry the keys behind the shown texts: the receipt id in column 0 for
        // OnCharge, the patient id in column 1 for OnGridNotify. Moving either means changing its
        // reader as well.
        m_grid->SetCellName(row, 0, receipt->GetId());
        m_grid->SetCellName(row, 1, receipt->GetClient());
    }
    m_grid->Refresh();
}

// Only a changed selection on a data row switches the current patient; row 0 is the header.
void CDlg_NoPay::OnGridNotify(const NM_GRIDVIEW &nm)
{
    if (nm.code != GVN_SELCHANGED || nm.iRow < 1)
        return;
    const QByteArray patient = m_grid->GetCellName(nm.iRow, 1).toUtf8();
    BusSend<PM_PATIENT_SELECT>(m_module.BusSend(), patient.constData(), 0);
}

void CDlg_NoPay::OnCharge()
{
    if (!CheckRight(m_module.BusSend(), kNoPayRightNewCharge, true))
        return;
    const int row = m_grid->FocusRow();
    // No focused row and a row without an id both end as an empty id, so one test covers them.
    const QString id = row >= 1 ? m_grid->GetCellName(row, 0) : QString();
    if (id.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择一条未收费记录！"), QString());
        return;
    }
    CDlg_Charge dialog(m_module, id, this);
    // The list is read again only after an accepted charge; a cancelled one leaves rows and focus
    // as they were.
    if (dialog.DoModal() == QDialog::Accepted)
        LoadList();
}

void CDlg_NoPay::OnOrderChanged(bool ascending)
{
    // The option must be set before LoadList, which takes the order from the options and not from
    // the check box. Saving comes last, after the list already shows the new order.
    m_module.Options().bSequence_Nopay = ascending;
    LoadList();
    m_module.SaveChargeOptions();
}
