// See cdlgstatisticreview.h.
#include "cdlgstatisticreview.h"

#include "sqlquote.h"

namespace {

// Both ends of the range count; the dates arrive as yyyyMMdd text, whose text order is also date
// order. An empty branch condition means a desk outside the head office: it counts rows without a
// branch and selects no section column, which the frame does not read there. The order by is
// required, because the frame closes a branch as soon as section changes.
QString WorkloadStatement(const QString &from, const QString &to, const QString &branchCondition)
{
    const QString range = QStringLiteral("review_date>=%1 and review_date<=%2 and contentment>=0 and contentment<=5")
                              .arg(SqlQuote(from), SqlQuote(to));
    if (branchCondition.isEmpty())
        return QStringLiteral("select reviewer as staff,contentment,count(*) as sum from review where %1 and section='' "
                              "and reviewer!='' group by reviewer,contentment order by reviewer,contentment")
            .arg(range);
    return QStringLiteral("select section,reviewer as staff,contentment,count(*) as sum from review where %1 and %2 "
                          "and reviewer!='' group by section,reviewer,contentment order by section,reviewer,contentment")
        .arg(range, branchCondition);
}

// Reached with any grade, unreachable, given up; open revisits nowhere.
int WorkloadColumn(int state)
{
    // Grades 0, 1 and 2 share one column, so the frame has to add them up. State 4 passes the
    // statement's range but has no column: a reviewer with nothing but such rows still gets a
    // line, with a total of 0.
    switch (state) {
    case 0:
    case 1:
    case 2:
        return 0;
    case 3:
        return 1;
    case 5:
        return 2;
    default:
        return -1;
    }
}

// The first header belongs to the total that the frame computes; columns 0, 1 and 2 of
// WorkloadColumn fall under the three headers after it. The false leaves out the rate column.
const ReviewStatKind kWorkload{"回访工作量统计",
                               "回访人",
                               {"回访总数", "回访成功数", "联系不上数", "回访放弃数"},
                               {80, 100, 100, 100},
                               false,
                               &WorkloadStatement,
                               &WorkloadColumn};

} // namespace

CDlgStatisticReview::CDlgStatisticReview(PFN_BUS_SEND busSend, QWidget *parent)
    : CReviewStatFrame(busSend, kWorkload, parent)
{
    setObjectName(QStringLiteral("CDlgStatisticReview"));
}

void CDlgStatisticReview::Open(PFN_BUS_SEND busSend, QWidget *parent)
{
    CDlgStatisticReview dialog(busSend, parent);
    dialog.exec();
}
