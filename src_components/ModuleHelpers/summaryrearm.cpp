// See summaryrearm.h.
#include "summaryrearm.h"

#include "hostwindow.h"
#include "keptsummary.h"
#include "messagebox.h"
#include "trace.h"

#include <QStatusBar>

namespace {

constexpr char kRebuildingSummaries[] = "正在重建统计汇总，请稍候…";

} // namespace

CSummaryRearm::CSummaryRearm(PFN_BUS_SEND busSend, const char *module)
    : m_busSend(busSend)
    , m_module(module)
{
}

// The stop flag is set before the join, so that Finish() does not wait for the whole rebuild. The
// join must come before the members go, since the worker uses the lease, the mutex and the
// context.
CSummaryRearm::~CSummaryRearm()
{
    m_stop = true;
    Finish();
}

void CSummaryRearm::AtLogin(const std::vector<const KeptSummary::Definition *> &summaries)
{
    if (m_running)
        return;
    // An ended worker stays joinable until it is joined, and assigning a new std::thread over a
    // joinable one would terminate the program.
    Finish();
    CRecordsetLease lease(m_busSend);
    std::vector<const KeptSummary::Definition *> stale;
    for (const KeptSummary::Definition *summary : summaries) {
        // Without a connection the marks cannot be read, so every summary counts as stale;
        // Rebuild() then lists them as failed.
        if (!lease || summary->NeedsRearm(lease.Get()))
            stale.push_back(summary);
    }
    if (stale.empty())
        return;
    // The lease is moved and m_running set before the thread starts: Rebuild() reads the lease at
    // once, and its final false could otherwise be overwritten by a late true, which would block
    // later logins.
    m_lease = std::move(lease);
    m_window = qobject_cast<QMainWindow *>(HostWindow::Main());
    if (m_window)
        m_window->statusBar()->showMessage(QString::fromUtf8(kRebuildingSummaries));
    m_running = true;
    m_worker = std::thread(&CSummaryRearm::Rebuild, this, std::move(stale));
}

QStringList CSummaryRearm::Wait()
{
    Finish();
    std::lock_guard lock(m_mutex);
    return m_failed;
}

// The join comes first because the worker uses the connection until it ends. A second call finds
// nothing to join and no window, so Wait(), the queued call and the destructor may each run it.
void CSummaryRearm::Finish()
{
    if (m_worker.joinable())
        m_worker.join();
    m_lease = CRecordsetLease();
    // Cleared only while the text is still this one, so another message shown since then stays.
    if (m_window && m_window->statusBar()->currentMessage() == QString::fromUtf8(kRebuildingSummaries))
        m_window->statusBar()->clearMessage();
    m_window = nullptr;
}

void CSummaryRearm::Rebuild(std::vector<const KeptSummary::Definition *> stale)
{
    QStringList failed;
    for (const KeptSummary::Definition *summary : stale) {
        if (!m_lease || !summary->Rearm(m_lease.Get(), &m_stop))
            failed << QString::fromLatin1(summary->table);
    }
    // Without the right to make triggers the year's figures go stale: said in the log.
    if (!failed.isEmpty() && !m_stop)
        Trace("%s: the summaries %s could not be rebuilt; the year's figures are rebuilt at the next login\n", m_module,
              failed.join(QLatin1Char(',')).toUtf8().constData());
    {
        std::lock_guard lock(m_mutex);
        m_failed = failed;
    }
    // Set before the call is queued, so that the lambda finds false and runs Finish() unless a new
    // rebuild has started.
    m_running = false;
    // Dropped with the context when the module goes first; skipped when a later login's rebuild runs.
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            if (!m_running)
                Finish();
        },
        Qt::QueuedConnection);
}

// Stops at the first summary that needs a rebuild, so the user sees one box however many are
// marked.
bool CSummaryRearm::ToldRebuilding(IDbRecordset *recordset, std::initializer_list<const KeptSummary::Definition *> read,
                                   const QString &caption)
{
    for (const KeptSummary::Definition *summary : read) {
        if (summary->NeedsRearm(recordset)) {
            ShowMessageBox(QString::fromUtf8(kRebuilding), caption);
            return true;
        }
    }
    return false;
}
