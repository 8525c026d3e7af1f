/*
 * Shows the visit log in a grid and lets the user choose range, doctor and optional columns. Query
 * turns the pickers into date texts and a doctor id, has TreatLogData deliver finished rows of
 * cells, and copies them into the grid with a total row at the end. The column mask in the shared
 * settings ties the parts together: the check boxes change it, SetupColumns builds the header from
 * it and Query asks for rows with it. Header and rows therefore have to be made with the same
 * mask, which is why a change of columns empties the grid.
 */
#include "cdlg_treatlog.h"

#include "treatlogdata.h"
#include "treatmentbus.h"
#include "treatmenthelpers.h"
#include "treatmentsettings.h"

#include "checkright.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "hostnow.h"
#include "messagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kRightTodayOnly = 1880;   // statistics limited to the current day

} // namespace

CDlg_TreatLog::CDlg_TreatLog(TreatmentSettings &settings, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_settings(settings)
    , m_from(new QDateEdit(this))
    , m_to(new QDateEdit(this))
    , m_doctors(new QComboBox(this))
    , m_title(new QLabel(this))
    , m_gridMgr(std::make_unique<CGridMgr>())
    , m_grid(new CGridCtrl)
{
    setWindowTitle(QStringLiteral("门诊日志"));
    const QDate today = QDate::currentDate();
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setDate(today);
    }
    // This entry carries no data, so Query reads a null pointer from it and takes that as all
    // doctors.
    m_doctors->addItem(QStringLiteral("全部"));
    BusSend<PM_STAFF_LIST_ACTIVE>(TreatmentBus(), WORKER_SORT_DOCTOR, &m_doctorList);
    // The combo box keeps pointers to the elements of m_doctorList, so the list must not be
    // changed or refilled while these entries exist.
    for (WORKER_ITEM &doctor : m_doctorList)
        m_doctors->addItem(doctor.name, QVariant::fromValue(static_cast<void *>(&doctor)));
    m_doctors->setCurrentIndex(0);

    auto *query = new QPushButton(QStringLiteral("查询"), this);
    auto *excel = new QPushButton(QStringLiteral("导出到Excel"), this);
    auto *print = new QPushButton(QStringLiteral("打印"), this);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查询日期从"), this));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("到"), this));
    top->addWidget(m_to);
    top->addWidget(new QLabel(QStringLiteral("医生"), this));
    top->addWidget(m_doctors);
    top->addWidget(query);
    top->addWidget(excel);
    top->addWidget(print);
    top->addStretch();
    layout->addLayout(top);
    auto *boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("可选显示列："), this), 0, 0);
    int index = 0;
    for (const TreatLogData::OptionalColumn &column : TreatLogData::OptionalColumns()) {
        auto *box = new QCheckBox(QString::fromUtf8(column.caption), this);
        // Set before the signal is connected; otherwise showing the stored state would already run
        // OnColumnToggled and save the settings.
        box->setChecked((m_settings.bTreatLog & column.bit) != 0);
        const int bit = column.bit;
        connect(box, &QCheckBox::toggled, this, [this, bit](bool checked) { OnColumnToggled(bit, checked); });
        m_columnBoxes.append({bit, box});
        boxes->addWidget(box, index / 7, 1 + index % 7);
        ++index;
    }
    layout->addLayout(boxes);
    // The rule above the caption, not through it.
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    layout->addWidget(m_title);
    layout->addWidget(m_grid, 1);
    resize(1000, 640);

    ListGrid::SetLook(m_grid, m_gridMgr.get());
    m_grid->SetHeaderSort(true);
    SetupColumns();
    connect(query, &QPushButton::clicked, this, &CDlg_TreatLog::Query);
    connect(excel, &QPushButton::clicked, this, &CDlg_TreatLog::ExportToExcel);
    // The lambda drops the bool that clicked sends, so Print runs with its default null printer.
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
}

// Defined here, where gridmgr.h is included, because the unique_ptr needs the complete CGridMgr to
// delete it; the header only declares that class.
CDlg_TreatLog::~CDlg_TreatLog() = default;

// Finds the check box by its mask bit; null when no optional column has that bit.
QCheckBox *CDlg_TreatLog::columnBox(int bit) const
{
    for (const auto &box : m_columnBoxes) {
        if (box.first == bit)
            return box.second;
    }
    return nullptr;
}

void CDlg_TreatLog::SetupColumns()
{
    ListGrid::SetHeader(m_grid, TreatLogData::Columns(m_settings.bTreatLog));
}

void CDlg_TreatLog::Query()
{
    // Index -1 means that nothing is selected, which differs from the first entry for all doctors.
    if (m_doctors->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("请选择一个医生"), QString());
        return;
    }
    QDate from = m_from->date();
    QDate to = m_to->date();
    // The pickers keep what the user chose.
    if (CheckRight(TreatmentBus(), kRightTodayOnly, false)) {
        const QDateTime now = HostNow(TreatmentBus());
        // With this right the range shrinks to the one day that HostNow reports, whatever the
        // pickers show.
        from = to = now.date();
    }
    const auto *doctor = static_cast<WORKER_ITEM *>(m_doctors->currentData().value<void *>());
    if (doctor)
        m_title->setText(QStringLiteral("查询%1到%2%3的门诊日志").arg(TitleDate(from), TitleDate(to), doctor->name));
    else
        m_title->setText(QStringLiteral("查询%1到%2全部医生门诊日志").arg(TitleDate(from), TitleDate(to)));
    QList<QStringList> rows;
    // Dates go in as yyyyMMdd, and an empty id stands for all doctors. The grid is cleared only
    // after the rows have arrived.
    if (!TreatLogData::Rows(from.toString(QStringLiteral("yyyyMMdd")), to.toString(QStringLiteral("yyyyMMdd")),
                            doctor ? doctor->id : QString(), m_settings.bTreatLog, QDate::currentDate().year(), rows))
        return;
    m_grid->DeleteNonFixedRows();
    for (const QStringList &cells : std::as_const(rows)) {
        // The first cell creates the row and the others fill it from column 1; value(0) gives an
        // empty text if a row has no cells.
        const int row = m_grid->InsertRow(cells.value(0));
        for (int col = 1; col < cells.size(); ++col)
            m_grid->SetItemText(row, col, cells[col]);
    }
    // Counted before the total row goes in, and less one for the header row: 12 records make 13
    // rows and show as 12.
    const int total = m_grid->GetRowCount() - 1;
    const int last = m_grid->InsertRow(QStringLiteral("合 计"));
    m_grid->SetItemText(last, 1, QStringLiteral("%1位").arg(total));
    m_grid->Refresh();
}

void CDlg_TreatLog::OnColumnToggled(int bit, bool checked)
{
    // With mask 5, unticking bit 4 leaves 1 and ticking it again gives 5; the other columns keep
    // their state.
    if (checked)
        m_settings.bTreatLog |= bit;
    else
        m_settings.bTreatLog &= ~bit;
    m_settings.Save();
    // Rows already shown were cut for the old set of columns, so they go together with the header.
    // The grid stays empty until the next query.
    m_grid->DeleteAllItems();
    SetupColumns();
    m_grid->Refresh();
}

void CDlg_TreatLog::ExportToExcel()
{
    // The manager was given to ListGrid::SetLook together with the grid in the constructor.
    m_gridMgr->ExportToExcel();
}

bool CDlg_TreatLog::Print(QPrinter *printer)
{
    return m_grid->Print(printer);
}
