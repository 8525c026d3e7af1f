/*
 * The common window of the statistics: date, branch and doctor filters above a grid, with buttons
 * to run, export and, if wanted, print. The run button calls the derived class's Run, which gets
 * the filters through QueryRange and Branches and adds rows with AddRow. The boxes start out
 * empty, so a derived constructor has to fill or hide them. A selected row is turned into a
 * patient's id by PatientOfRow and announced on the bus. The doctor items hold bare pointers into
 * m_workers, so box and list must change together.
 */
#include "statisticframe.h"
#include "hostwindow.h"
#include "hostnow.h"

#include "patientbus.h"

#include "checkright.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"
#include "workername.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kStatisticRowHeight = 27;
constexpr int kStatisticHeaderHeight = 25;
constexpr int kStatisticBranchKind = 4;
// One fixed mask for every number, even an empty one, so it tells neither the length nor whether
// there is a number at all.
constexpr char kStatisticMasked[] = "******";

QDateEdit *NewStatisticDateEdit(QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

} // namespace

CStatisticFrame::CStatisticFrame(const QString &title, const QString &dateCaption, const QString &note,
                                 const char *printCaption, const QString &doctorCaption, const QString &runCaption)
    : QDialog(HostWindow::Main(), Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_from(NewStatisticDateEdit(this))
    , m_to(NewStatisticDateEdit(this))
    , m_branchLabel(new QLabel(QStringLiteral("门店"), this))
    , m_branches(new QComboBox(this))
    , m_doctorLabel(new QLabel(doctorCaption, this))
    , m_doctors(new QComboBox(this))
    , m_pick(new QPushButton(QStringLiteral("选"), this))
    , m_export(new QPushButton(QStringLiteral("导出到Excel"), this))
    , m_top(new QHBoxLayout)
    , m_gridMgr(std::make_unique<CGridMgr>())
    , m_grid(new CGridCtrl)
{
    setWindowTitle(title);
    // The head office and the phone right are asked once and kept, while the other rights are
    // asked again at each use.
    m_headOffice = IsHeadOfficeAsked();
    m_phones = CheckRight(PatientBus(), kRightPhoneNumbers, false);
    auto *run = new QPushButton(runCaption, this);
    m_pick->setMaximumWidth(30);
    m_doctors->setMinimumWidth(100);
    m_branches->setMinimumWidth(120);

    QHBoxLayout *top = m_top;
    top->addWidget(new QLabel(dateCaption, this));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("到"), this));
    top->addWidget(m_to);
    top->addWidget(m_branchLabel);
    top->addWidget(m_branches);
    top->addWidget(m_doctorLabel);
    top->addWidget(m_doctors);
    top->addWidget(m_pick);
    // Remembers the place behind the doctor's controls, where AddFilter puts further fields ahead
    // of the run button.
    m_filterAt = top->count();
    top->addWidget(run);
    top->addWidget(m_export);
    // A null caption means a window without a print button.
    if (printCaption) {
        auto *print = new QPushButton(QString::fromUtf8(printCaption), this);
        top->addWidget(print);
        connect(print, &QPushButton::clicked, this, [this] { Print(); });
    }
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    if (!note.isEmpty())
        layout->addWidget(new QLabel(note, this));
    resize(1010, 520);

    ListGrid::SetLook(m_grid, m_gridMgr.get());
    m_grid->SetHeaderSort(true);
    m_grid->SetWidenCutColumns();   // cut texts widen into the room at the right
    m_grid->SetDefCellHeight(kStatisticRowHeight);
    m_branchLabel->setVisible(m_headOffice);
    m_branches->setVisible(m_headOffice);

    // Run and ExportToExcel are virtual and reached only on a click, when the derived object is
    // complete.
    connect(run, &QPushButton::clicked, this, [this] { Run(); });
    connect(m_export, &QPushButton::clicked, this, [this] { ExportToExcel(); });
    connect(m_pick, &QPushButton::clicked, this,
            [this] { BusSend<PM_STAFF_PICK_IN_COMBO>(PatientBus(), 1, m_doctors); });
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == GVN_SELCHANGED)
            OnSelected(nm.iRow);
    });
}

// Defined here, where gridmgr.h is included, because unique_ptr needs the full type of CGridMgr to
// delete it.
CStatisticFrame::~CStatisticFrame() = default;

bool CStatisticFrame::IsHeadOfficeAsked()
{
    // Starts at 0, so that without an answer this does not count as the head office.
    int32_t head = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(PatientBus(), 0, &head);
    return head == 1;
}

void CStatisticFrame::SetColumns(std::span<const StatisticColumn> columns)
{
    m_grid->DeleteAllItems();
    ListGrid::SetHeader(m_grid, columns);
    m_grid->SetRowHeight(0, kStatisticHeaderHeight);
}

// Entry 0 stands for all branches and carries no id; every later one carries its branch's id.
// Branches relies on this layout. Outside the head office the box stays empty.
void CStatisticFrame::FillBranchBox()
{
    m_branches->clear();
    if (!m_headOffice)
        return;
    m_branches->addItem(QStringLiteral("全部"));
    DOMAIN_LIST *domains = nullptr;
    BusSend<PM_ORG_GET_DOMAINS>(PatientBus(), 0, &domains);
    const bool scoped = CheckRight(PatientBus(), kRightListedBranches, false);
    // The pointer may still be null after the call, and the loop then runs over an empty list.
    for (const DOMAIN_ITEM *domain : domains ? *domains : DOMAIN_LIST()) {
        // The kind sits in the upper bits: 0x00040002 >> 16 is 4 and passes. A domain with the
        // lowest attribute bit set is left out.
        if (!domain || (domain->kind >> 16) != kStatisticBranchKind || (domain->attribute & 1))
            continue;
        if (scoped) {
            int32_t allowed = 0;
            BusSend<PM_STAFF_SECTION_ALLOWED>(PatientBus(), domain->id.toUtf8().constData(), &allowed);
            if (!allowed)
                continue;
        }
        m_branches->addItem(domain->name, domain->id);
    }
    m_branches->setCurrentIndex(0);
}

void CStatisticFrame::HideBranchBox()
{
    m_branchLabel->hide();
    m_branches->hide();
}

void CStatisticFrame::HideDoctorBox()
{
    m_doctorLabel->hide();
    m_doctors->hide();
    m_pick->hide();
}

void CStatisticFrame::AddFilter(const QString &caption, QWidget *field)
{
    // The place moves on by two with each call, so the filters appear in the order they were
    // added, each behind its caption.
    m_top->insertWidget(m_filterAt++, new QLabel(caption, this));
    m_top->insertWidget(m_filterAt++, field);
}

// Hands out the days and the doctor for a query; on false nothing may be run. One and the same day
// is a valid range. The outputs may already be changed when it fails.
bool CStatisticFrame::QueryRange(QDate *from, QDate *to, QString *doctor)
{
    *from = m_from->date();
    *to = m_to->date();
    if (!from->isValid() || !to->isValid())
        return false;
    if (*from > *to) {
        ShowMessageBox(QStringLiteral("开始日期应该小于等于结束日期！"), windowTitle());
        return false;
    }
    // For a user limited to today both days become the host's today, whatever the boxes show, so
    // callers must use the returned days and not read the boxes again.
    if (CheckRight(PatientBus(), kRightTodayOnly, false))
        *from = *to = HostNow(PatientBus()).date();
    // Without a doctor box there is nothing to choose, so the empty id for all doctors is given
    // and the call succeeds.
    if (m_doctors->isHidden()) {
        doctor->clear();
        return true;
    }
    return SelectedDoctor(doctor);
}

void CStatisticFrame::FillDoctorBox(WORKER_LIST workers)
{
    // Moved into the member before the items are made, since each item keeps the address of its
    // worker; addresses inside the parameter would be dead after the return.
    m_workers = std::move(workers);
    m_doctors->clear();
    // Carries no pointer, which SelectedDoctor turns into an empty id.
    m_doctors->addItem(QStringLiteral("全部"));
    for (WORKER_ITEM &worker : m_workers)
        m_doctors->addItem(worker.name, QVariant::fromValue(static_cast<void *>(&worker)));
    m_doctors->setCurrentIndex(0);
}

void CStatisticFrame::OwnDoctorOnly()
{
    m_workers.clear();
    // Added before its address is taken below; there is no entry for all doctors, so he can choose
    // only himself.
    m_workers.push_back({CurrentUserId(), GetWorkerName(PatientBus(), CurrentUserId())});
    m_doctors->clear();
    m_doctors->addItem(m_workers.back().name, QVariant::fromValue(static_cast<void *>(&m_workers.back())));
    m_doctors->setCurrentIndex(0);
}

void CStatisticFrame::ShowOwnOrAllDoctorsToday()
{
    if (CheckRight(PatientBus(), kRightOwnRegistrations, false)) {
        OwnDoctorOnly();
    } else {
        WORKER_LIST workers;
        BusSend<PM_STAFF_LIST_ACTIVE>(PatientBus(), WORKER_SORT_DOCTOR, &workers);
        FillDoctorBox(std::move(workers));
    }
    const QDate today = HostNow(PatientBus()).date();
    m_from->setDate(today);
    m_to->setDate(today);
    const bool todayOnly = CheckRight(PatientBus(), kRightTodayOnly, false);
    // Greying the dates only shows the limit; QueryRange enforces it at every query.
    m_from->setEnabled(!todayOnly);
    m_to->setEnabled(!todayOnly);
    FillBranchBox();
}

bool CStatisticFrame::ChosenDoctor(QString *id) const
{
    if (!SelectedDoctor(id))
        return false;
    // Whoever may see only his own registrations gets his own id, whatever the box says, but
    // something must still be chosen in it.
    if (CheckRight(PatientBus(), kRightOwnRegistrations, false))
        *id = CurrentUserId();
    return true;
}

// False means that nothing is chosen; true with an empty id means all doctors. Callers have to
// keep the two apart.
bool CStatisticFrame::SelectedDoctor(QString *id) const
{
    if (m_doctors->currentIndex() < 0)
        return false;
    const auto *worker = static_cast<const WORKER_ITEM *>(m_doctors->currentData().value<void *>());
    *id = worker ? worker->id : QString();
    return true;
}

StatisticsData::BranchChoice CStatisticFrame::Branches() const
{
    StatisticsData::BranchChoice choice;
    choice.headOffice = m_headOffice;
    if (!m_headOffice)
        return choice;
    // Index 0 is the entry for all and -1 an empty box, so neither counts as a chosen branch.
    choice.chosen = m_branches->currentIndex() > 0;
    choice.branchId = m_branches->currentData().toString();
    choice.scoped = CheckRight(PatientBus(), kRightListedBranches, false);
    // Starts behind the entry for all. FillBranchBox has already dropped the branches a limited
    // user may not see, so this is exactly the list he is allowed.
    for (int i = 1; i < m_branches->count(); ++i)
        choice.listed << m_branches->itemData(i).toString();
    return choice;
}

// A derived window has to store the patient's id as the name of column 1 or override this; the
// header gives nobody.
QString CStatisticFrame::PatientOfRow(int row) const
{
    return row > 0 ? m_grid->GetCellName(row, 1) : QString();
}

void CStatisticFrame::OnSelected(int row)
{
    const QString patient = PatientOfRow(row);
    // Header, totals and other rows without an id leave the current patient as he is.
    if (!patient.isEmpty())
        BusSend<PM_PATIENT_SELECT>(PatientBus(), patient.toUtf8().constData(), 0);
}

int CStatisticFrame::AddRow(const QString &heading)
{
    const int row = m_grid->InsertRow(heading);
    m_grid->SetRowHeight(row, kStatisticRowHeight);
    return row;
}

void CStatisticFrame::PaintRow(int row, const QColor &colour)
{
    for (int col = 0; col < m_grid->GetColumnCount(); ++col)
        m_grid->SetItemBkColour(row, col, colour);
}

QString CStatisticFrame::PhoneText(const QString &phone) const
{
    return m_phones ? phone : QString::fromLatin1(kStatisticMasked);
}

// A cancelled file dialog or a failed write (told by the grid) is no success.
void CStatisticFrame::ExportToExcel()
{
    if (m_gridMgr->ExportToExcel())
        ShowMessageBox(QStringLiteral("导出完成！"), windowTitle());
}

bool CStatisticFrame::Print(QPrinter *printer)
{
    return m_grid->Print(printer);
}

void CStatisticFrame::ShowCentred()
{
    // Placed before it is shown, so the window does not jump; raise and activateWindow bring one
    // that is already open to the front.
    HostWindow::CentreOverMain(this);
    show();
    raise();
    activateWindow();
}
