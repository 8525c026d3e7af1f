/*
 * Both searches build one statement from the three edits and stop when it is empty. The local
 * search runs it and fills the grid. The remote search runs it first as a size check, sends it out
 * as a sync request and waits on m_refresh; once that wait ends with an answer, the local search
 * runs again and shows the result. Selecting a row makes its patient current and, at a chain
 * branch, also requests the member cards.
 */
#include "cdlgsearchpatient.h"

#include "patientbus.h"
#include "patientquerygrid.h"
#include "patientsearchqueries.h"

#include "checkright.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "remoterefresh.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kRightQueryPhones = 201;
constexpr uint32_t kRemoteQueryFlag = 0x40000000;
// Shared by the request in RemoteSearch and the key callback of m_refresh, so both name the same
// thing.
const char kRemotePatientKey[] = "patient";

// maskAddress and spending keep their false defaults: the address shows even without the phone
// right, and the debt columns are left out.
PatientQueryGrid::Form QuickQueryForm(bool phones)
{
    PatientQueryGrid::Form form;
    form.phones = phones;
    form.branch = true;
    form.year = HostNow(PatientBus()).date().year();
    return form;
}

} // namespace

CDlgSearchPatient::CDlgSearchPatient(QWidget *parent)
    : QDialog(parent)
    , m_name(new QLineEdit(this))
    , m_phone(new QLineEdit(this))
    , m_number(new QLineEdit(this))
    , m_remote(new QPushButton(QStringLiteral("远程查询"), this))
    , m_status(new QLabel(this))
    , m_refresh(new CRemoteRefresh([] { return QString::fromLatin1(kRemotePatientKey); },
                                   [this](CRemoteRefresh::State state, int) {
                                       // The change to Asking is ignored; any other state ends the
                                       // wait, and only TimedOut counts as a failure.
                                       if (state != CRemoteRefresh::State::Asking)
                                           OnRemoteAnswer(state == CRemoteRefresh::State::TimedOut);
                                   },
                                   kRemoteWaitMs, this))
    , m_gridMgr(std::make_unique<CGridMgr>())
    , m_grid(new CGridCtrl)
{
    setWindowTitle(QStringLiteral("患者查询"));
    m_phone->setObjectName(QStringLiteral("phone"));
    m_grid->setObjectName(QStringLiteral("patientQueryGrid"));
    m_chainMode = GetParameter("IsChainMode").toInt() != 0;
    // Starts at 0, so if nothing fills it in the window acts as a branch; only 1 means head
    // office.
    int32_t head = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(PatientBus(), 0, &head);
    m_headOffice = head == 1;

    auto *search = new QPushButton(QStringLiteral("查 询"), this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("患者姓名"), this));
    top->addWidget(m_name);
    top->addWidget(new QLabel(QStringLiteral("手机/电话"), this));
    top->addWidget(m_phone);
    top->addWidget(new QLabel(QStringLiteral("病历号"), this));
    top->addWidget(m_number);
    top->addWidget(search);
    top->addWidget(m_remote);
    top->addWidget(m_status);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(1000, 560);
    // Remote() reads the two flags set above, so they must be set before this.
    m_remote->setVisible(Remote());
    search->setDefault(true);

    // The phones flag does not change the columns, so false will do here; the right is checked at
    // each search.
    PatientQueryGrid::Setup(m_grid, m_gridMgr.get(), QuickQueryForm(false));
    connect(search, &QPushButton::clicked, this, &CDlgSearchPatient::Search);
    connect(m_remote, &QPushButton::clicked, this, &CDlgSearchPatient::RemoteSearch);
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == GVN_SELCHANGED)
            OnSelected(nm.iRow);
    });
}

// Defined here because the unique_ptr needs the complete CGridMgr, which the header only declares.
CDlgSearchPatient::~CDlgSearchPatient() = default;

QString CDlgSearchPatient::Statement()
{
    const QString statement = PatientSearchQueries::QuickStatement(m_name->text(), m_phone->text(), m_number->text());
    if (statement.isEmpty())
        ShowMessageBox(QStringLiteral("请填写查询条件！"), windowTitle());
    return statement;
}

void CDlgSearchPatient::Search()
{
    const QString statement = Statement();
    if (statement.isEmpty())
        return;
    // Emptied before the query, so a search without matches does not leave the previous patients
    // on view.
    m_grid->DeleteNonFixedRows();
    m_grid->Refresh();
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs || PatientSearchQueries::QuickRows(rs, statement) < 1)
        return;
    PatientQueryGrid::Fill(m_grid, rs, QuickQueryForm(CheckRight(PatientBus(), kRightQueryPhones, false)));
}

// The edits are checked before Asking(), so the prompt for conditions appears even while a request
// is running; a second request is never started over the first.
void CDlgSearchPatient::RemoteSearch()
{
    const QString statement = Statement();
    if (statement.isEmpty() || m_refresh->Asking())
        return;
    m_grid->DeleteNonFixedRows();
    m_grid->Refresh();
    {
        // The inner block ends the lease before the request goes out.
        CRecordsetLease lease(PatientBus());
        IDbRecordset *rs = lease.Get();
        if (!rs)
            return;
        // This counts local matches only: 500 still passes, 501 is refused, and 0 passes, since
        // the patient may be known only elsewhere.
        if (PatientSearchQueries::QuickRows(rs, statement) > kRemoteLimit) {
            ShowMessageBox(QStringLiteral("查询范围过大，请精确查询条件！"), windowTitle());
            return;
        }
    }
    m_remote->setEnabled(false);
    m_status->setText(QStringLiteral("远程查询中，请稍后！"));
    // Begun before the send, so an answer arriving during BusSend finds the wait already started.
    m_refresh->Begin();
    // request.where points into this array, so it has to live until BusSend returns.
    const QByteArray where = statement.toUtf8();
    SYNC_REQUEST request;
    request.key = kRemotePatientKey;
    request.where = where.constData();
    request.flags = kRemoteQueryFlag;
    request.notify = m_refresh;
    BusSend<PM_SYNC_REFRESH>(PatientBus(), &request, nullptr);
}

void CDlgSearchPatient::syncRefreshDone(QString key, int result)
{
    m_refresh->syncRefreshDone(key, result);
}

void CDlgSearchPatient::OnRemoteAnswer(bool timedOut)
{
    m_remote->setEnabled(true);
    if (timedOut) {
        m_status->setText(QStringLiteral("连接超时，无法查询！"));
        ShowMessageBox(QStringLiteral("连接超时，无法查询！"), windowTitle());
        return;
    }
    // Reads the edits again: text changed during the wait decides what is shown, not the text that
    // was sent.
    Search();
    m_status->setText(QStringLiteral("远程查询完成！"));
}

void CDlgSearchPatient::OnSelected(int row)
{
    // Row 0 is the header; the patient id is the cell name that Fill stores in column 0.
    const QString patient = row > 0 ? m_grid->GetCellName(row, 0) : QString();
    if (patient.isEmpty())
        return;
    BusSend<PM_PATIENT_SELECT>(PatientBus(), patient.toUtf8().constData(), 0);
    if (!Remote())
        return;
    const QByteArray where = PatientSearchQueries::MemberCardsStatement(patient).toUtf8();
    // No notify is set, so this window does not wait for the cards or report on them.
    SYNC_REQUEST request;
    request.key = "tessimorbase";
    request.where = where.constData();
    BusSend<PM_SYNC_REFRESH>(PatientBus(), &request, nullptr);
}
