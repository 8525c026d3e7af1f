// The remote refresh dialog; see cdlgremoterefresh.h.
#include "cdlgremoterefresh.h"

#include "bookingmodule.h"
#include "bookingqueries.h"

#include "messagebox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// Asks the synchronisation service for one doctor's appointments of a date range and puts them
// into the caller's chart. OnOK begins the request, keeps the select statement and sends its text
// along; each state reported by CRemoteRefresh comes to Show, which reads the rows once the state
// is Answered. The waiting time is shared by all dialogs of this class.
int g_guardMs = 35000;
const char kKey[] = "booking";
} // namespace

void CDlgRemoteRefresh::SetGuardMs(int ms)
{
    g_guardMs = ms;
}

CDlgRemoteRefresh::CDlgRemoteRefresh(QWidget *parent, CLurovin *chart)
    : QDialog(parent)
    , m_busSend(CBookingModule::Instance()->BusSend())
    , m_chart(chart)
{
    setWindowTitle(QStringLiteral("预约远程刷新"));
    m_doctor = new QComboBox;
    m_from = new QDateEdit(QDate::currentDate());
    m_to = new QDateEdit(QDate::currentDate());
    for (QDateEdit *date : {m_from, m_to}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_start = new QPushButton(QStringLiteral("开始远程请求"));
    auto *quit = new QPushButton(QStringLiteral("退出"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择医生")), 0, 0);
    layout->addWidget(m_doctor, 0, 1, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("日期范围")), 1, 0);
    layout->addWidget(m_from, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("到")), 1, 2);
    layout->addWidget(m_to, 1, 3);
    layout->addWidget(m_status, 2, 0, 1, 4);
    layout->addWidget(m_start, 3, 2);
    layout->addWidget(quit, 3, 3);

    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &m_workers);
    for (const WORKER_ITEM &worker : m_workers)
        m_doctor->addItem(worker.name, worker.id);
    // No doctor is preselected, so OnOK can tell a missing choice by the index -1.
    m_doctor->setCurrentIndex(-1);

    m_remote = new CRemoteRefresh([] { return QString::fromUtf8(kKey); },
                                  [this](CRemoteRefresh::State state, int result) { Show(state, result); }, g_guardMs, this);
    connect(m_start, &QPushButton::clicked, this, &CDlgRemoteRefresh::OnOK);
    connect(quit, &QPushButton::clicked, this, &CDlgRemoteRefresh::reject);
}

void CDlgRemoteRefresh::OnOK()
{
    if (m_doctor->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("请选择医生！"), windowTitle());
        return;
    }
    // Taken again for each request, so a SetGuardMs made after the dialog was built still counts.
    m_remote->SetGuardMs(g_guardMs);
    // Comes before the send, so that an answer arriving during the send meets a request already
    // begun.
    m_remote->Begin();
    m_statement = BookingQueries::RefreshStatement(m_doctor->currentData().toString(), m_from->date(), m_to->date());
    // The request carries a bare pointer into these bytes, so they need a named variable that
    // lives until the send has returned.
    const QByteArray where = m_statement.toUtf8();
    SYNC_REQUEST request;
    request.key = kKey;
    request.where = where.constData();
    request.notify = m_remote;
    BusSend<PM_SYNC_REFRESH>(m_busSend, &request, 0);
}

void CDlgRemoteRefresh::Show(CRemoteRefresh::State state, int result)
{
    // Off while a request is under way: a second one would replace m_statement before the first
    // answer is read with it.
    m_start->setEnabled(state != CRemoteRefresh::State::Asking);
    m_status->setText(CRemoteRefresh::StatusText(state));
    if (state != CRemoteRefresh::State::Answered)
        return;
    // The rows are read here with the statement this dialog made, never with text from the reply.
    if (result > 0 && !m_statement.isEmpty())
        BookingQueries::ImportInto(m_busSend, m_statement, m_chart);
}
