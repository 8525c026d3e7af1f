// See summaryrearm.h.
#include "summaryrearm.h"

#include "hostwindow.h"
#include "keptsummary.h"
#include "recordsetlease.h"
#include "savewait.h"

#include <QMainWindow>
#include <QStatusBar>

#include <vector>

namespace {

constexpr char kRebuildingSummaries[] = "正在重建统计汇总，请稍候…";

// The main window's status line for as long as the object lives.
class CRebuildStatus {
public:
    CRebuildStatus()
        : m_window(qobject_cast<QMainWindow *>(HostWindow::Main()))
    {
        if (m_window)
            m_window->statusBar()->showMessage(QString::fromUtf8(kRebuildingSummaries));
    }
    ~CRebuildStatus()
    {
        if (m_window)
            m_window->statusBar()->clearMessage();
    }
    CRebuildStatus(const CRebuildStatus &) = delete;
    CRebuildStatus &operator=(const CRebuildStatus &) = delete;

private:
    QMainWindow *m_window;
};

} // namespace

namespace SummaryRearm {

QStringList AtLogin(PFN_BUS_SEND busSend, std::initializer_list<const KeptSummary::Definition *> summaries)
{
    QStringList failed;
    CRecordsetLease lease(busSend);
    if (!lease) {
        for (const KeptSummary::Definition *summary : summaries)
            failed << QString::fromLatin1(summary->table);
        return failed;
    }
    std::vector<const KeptSummary::Definition *> stale;
    for (const KeptSummary::Definition *summary : summaries) {
        if (summary->NeedsRearm(lease.Get()))
            stale.push_back(summary);
    }
    if (stale.empty())
        return failed;
    const CRebuildStatus status;
    CSaveWait wait(HostWindow::Main(), busSend);
    wait.Run([&] {
        for (const KeptSummary::Definition *summary : stale) {
            if (!summary->Rearm(lease.Get()))
                failed << QString::fromLatin1(summary->table);
        }
        return failed.isEmpty();
    });
    return failed;
}

} // namespace SummaryRearm
