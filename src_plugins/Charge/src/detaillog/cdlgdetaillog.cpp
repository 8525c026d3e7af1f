#include "cdlgdetaillog.h"

#include "chargedetailcolumns.h"
#include "chargedetailexport.h"
#include "chargeloglookup.h"
#include "chargemodule.h"

#include "checkright.h"
#include "gridcellteech.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "statisticscope.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

using namespace ChargeDetailQueries;

namespace {

constexpr int kDetailLogRightOwnOnly = 1863;
constexpr int kDetailLogRightPhones = 201;
const QColor kDetailLogRefundText(255, 0, 0);

QVariant DetailLogWorkerData(WORKER_ITEM *item)
{
    return QVariant::fromValue(static_cast<void *>(item));
}

} // namespace

const CDlgDetailLog::StaffKind CDlgDetailLog::kStaffKinds[4] = {{"医生", WORKER_SORT_DOCTOR, "Server"},
                                                                {"收款员", WORKER_SORT_CASHIER, "Receiver"},
                                                                {"护士", WORKER_SORT_NURSE, "Business"},
                                                                {"助理医生", WORKER_SORT_ASSISTANT_DOCTOR, "assist_server"}};

CDlgDetailLog::CDlgDetailLog(CChargeModule &module)
    : CChargeStatWindow(module, QStringLiteral("收费明细日志"))
{
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    m_headOffice = headOffice != 0;
    const QDate today = HostNow(m_busSend).date();
    AddDate(1185, QStringLiteral("从"))->setDate(today);
    AddDate(1186, QStringLiteral("到"))->setDate(today);
    if (m_headOffice)
        StatisticScope::FillBranchList(m_busSend, AddControl(2041, new QComboBox(this), QStringLiteral("门店")));
    auto *kinds = AddControl(1062, new QComboBox(this));
    for (const StaffKind &kind : kStaffKinds)
        kinds->addItem(QString::fromUtf8(kind.label), kind.bit);
    auto *staff = AddControl(2023, new QComboBox(this));
    staff->setMinimumContentsLength(8);
    auto *pick = AddButton(3057, QStringLiteral("选"));
    connect(pick, &QPushButton::clicked, this, &CDlgDetailLog::OnPickWorker);
    m_ownOnly = CheckRight(m_busSend, kDetailLogRightOwnOnly, false) != 0;
    if (m_ownOnly) {
        BusSend<PM_USER_GET_ID>(m_busSend, 0, &m_selfId);
        staff->addItem(GetWorkerName(m_busSend, m_selfId), DetailLogWorkerData(nullptr));
        staff->setCurrentIndex(0);
        pick->hide();
    }
    connect(AddButton(2025, QStringLiteral("查 询")), &QPushButton::clicked, this, &CDlgDetailLog::Query);
    connect(AddButton(1004, QStringLiteral("导出Excel")), &QPushButton::clicked, this, [this] { ExportExcel(); });
    EndFilterRow();
    BuildHeader();
    connect(m_grid, &CGridCtrl::notify, this, &CDlgDetailLog::OnGridNotify);
    connect(kinds, &QComboBox::currentIndexChanged, this, &CDlgDetailLog::OnStaffKindChanged);
    OnStaffKindChanged();
    resize(1200, 600);
}

void CDlgDetailLog::BuildHeader()
{
    using namespace ChargeDetailColumns;
    ListGrid::SetHeaderSize(m_grid, int(std::size(kColumns)) + (m_headOffice ? 1 : 0));
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        ListGrid::SetHeaderCell(m_grid, Column(i), kColumns[i].header, kColumns[i].width);
        m_grid->SetItemBkColour(0, Column(i), GroupColour(kColumns[i].group));
    }
    if (m_headOffice) {
        ListGrid::SetHeaderCell(m_grid, 1, "收费门店", 90);
        m_grid->SetItemBkColour(0, 1, GroupColour(A));
    }
    m_grid->Refresh();
}

const CDlgDetailLog::StaffKind *CDlgDetailLog::ChosenKind() const
{
    const int index = static_cast<QComboBox *>(Control(1062))->currentIndex();
    return index >= 0 && index < int(std::size(kStaffKinds)) ? &kStaffKinds[index] : nullptr;
}

void CDlgDetailLog::OnStaffKindChanged()
{
    const StaffKind *kind = ChosenKind();
    if (!kind)
        return;
    m_grid->SetCellName(0, 1, QString::fromLatin1(kind->column));
    if (m_ownOnly)
        return;
    auto *staff = static_cast<QComboBox *>(Control(2023));
    staff->clear();
    m_workers.clear();
    staff->addItem(QStringLiteral("全部"), DetailLogWorkerData(nullptr));
    int32_t mask = kind->bit;
    if (kind->bit == WORKER_SORT_DOCTOR && m_module.Parameters().quick != 0)
        mask |= WORKER_SORT_QUICK_CHARGE;
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, mask, &m_workers);
    for (WORKER_ITEM &worker : m_workers)
        staff->addItem(worker.name, DetailLogWorkerData(&worker));
    staff->setCurrentIndex(0);
    m_grid->Refresh();
}

void CDlgDetailLog::OnPickWorker()
{
    const StaffKind *kind = ChosenKind();
    if (!kind)
        return;
    int32_t flags = kind->bit;
    if (m_module.Parameters().quick != 0)
        flags |= WORKER_SORT_QUICK_CHARGE;
    BusSend<PM_STAFF_PICK_IN_COMBO>(m_busSend, flags, static_cast<QComboBox *>(Control(2023)));
}

std::optional<DetailFilter> CDlgDetailLog::Filter()
{
    DetailFilter filter;
    ReadDates(1185, 1186, filter.begin, filter.end);
    const StaffKind *kind = ChosenKind();
    auto *staff = static_cast<QComboBox *>(Control(2023));
    if (!kind || staff->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("请选择员工"), windowTitle());
        return std::nullopt;
    }
    StatisticScope::ApplyDateRule(m_busSend, filter.begin, filter.end);
    filter.staffColumn = QString::fromLatin1(kind->column);
    if (m_ownOnly) {
        filter.oneStaff = true;
        filter.staffId = m_selfId;
    } else if (const auto *worker = static_cast<const WORKER_ITEM *>(staff->currentData().value<void *>())) {
        filter.oneStaff = true;
        filter.staffId = worker->id;
    }
    filter.branchCondition = StatisticScope::BranchCondition(
        StatisticScope::Chosen(m_busSend, m_module.IsHeadOffice(), static_cast<QComboBox *>(Control(2041))),
        QStringLiteral("a.section"));
    return filter;
}

void CDlgDetailLog::AppendRow(int number, const DetailRow &row, const QStringList &texts)
{
    const int gridRow = m_grid->InsertRow(QString());
    m_grid->SetItemText(gridRow, 0, QString::number(number));
    for (int i = 1; i < texts.size(); ++i)
        m_grid->SetItemText(gridRow, Column(i), texts[i]);
    m_grid->SetCellName(gridRow, Column(ChargeDetailColumns::kPatientIdColumn), row.patientId);
    const int tooth = Column(ChargeDetailColumns::kToothColumn);
    m_grid->SetCellType<CGridCellTeech>(gridRow, tooth);
    m_grid->SetItemText(gridRow, tooth, QString());
    m_grid->SetCellName(gridRow, tooth, row.repayment ? QString() : row.description);
    for (int i = 0; i < int(std::size(ChargeDetailColumns::kColumns)); ++i)
        m_grid->SetItemBkColour(gridRow, Column(i), ChargeDetailColumns::GroupColour(ChargeDetailColumns::kColumns[i].group));
    if (m_headOffice)
        m_grid->SetItemBkColour(gridRow, 1, ChargeDetailColumns::GroupColour(ChargeDetailColumns::A));
    if (row.refund)
        for (int c = 0; c < m_grid->GetColumnCount(); ++c)
            m_grid->SetItemFgColour(gridRow, c, kDetailLogRefundText);
}

void CDlgDetailLog::Query()
{
    const std::optional<DetailFilter> filter = Filter();
    if (!filter)
        return;
    m_grid->DeleteNonFixedRows();
    m_grid->Refresh();
    QList<DetailRow> rows;
    {
        CRecordsetLease rs(m_busSend);
        if (!rs)
            return;
        ReadDetailLog(rs.Get(), *filter, CheckRight(m_busSend, kDetailLogRightPhones, false) != 0, rows);
    }
    CChargeLogLookup lookup(m_busSend);
    int number = 0;
    for (const DetailRow &row : rows) {
        const QStringList texts = ChargeDetailColumns::RowTexts(row, m_module.Cache(), lookup);
        AppendRow(++number, row, texts);
        if (m_headOffice)
            m_grid->SetItemText(m_grid->GetRowCount() - 1, 1, lookup.BranchName(row.section));
    }
    m_grid->Refresh();
}

void CDlgDetailLog::OnGridNotify(const NM_GRIDVIEW &nm)
{
    if (nm.code != GVN_SELCHANGED || nm.iRow < 1 || nm.iRow >= m_grid->GetRowCount())
        return;
    const QByteArray patient =
        m_grid->GetCellName(nm.iRow, Column(ChargeDetailColumns::kPatientIdColumn)).toUtf8();
    BusSend<PM_PATIENT_SELECT>(m_busSend, patient.constData(), 0);
}

bool CDlgDetailLog::ExportExcel()
{
    const std::optional<DetailFilter> filter = Filter();
    if (!filter)
        return false;
    return ChargeDetailExport::Export(m_busSend, this, *filter, m_module.IsHeadOffice(), m_module.Cache());
}
