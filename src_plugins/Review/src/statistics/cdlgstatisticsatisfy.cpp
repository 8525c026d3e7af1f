// See cdlgstatisticsatisfy.h.
#include "cdlgstatisticsatisfy.h"

#include "sqlquote.h"

namespace {

// Revisits without a doctor are left out, since there is nobody to credit them to. The range stops
// below 3, so unreachable and abandoned revisits do not enter the total or lower the rate. As in
// the workload statement, the section column is selected only with a branch condition, and the
// rows have to come ordered by it.
QString SatisfactionStatement(const QString &from, const QString &to, const QString &branchCondition)
{
    const QString range = QStringLiteral("review_date>=%1 and review_date<=%2 and doctor!='' and contentment>=0 and "
                                         "contentment<3")
                              .arg(SqlQuote(from), SqlQuote(to));
    if (branchCondition.isEmpty())
        return QStringLiteral("select doctor as staff,count(*) as sum,contentment from review where %1 and section='' "
                              "group by doctor,contentment order by doctor,contentment")
            .arg(range);
    return QStringLiteral("select section,doctor as staff,count(*) as sum,contentment from review where %1 and %2 "
                          "group by section,doctor,contentment order by section,doctor,contentment")
        .arg(range, branchCondition);
}

int SatisfactionColumn(int state)
{
    // The grade is itself the column: 0, 1 and 2 pass through, and anything else gives -1, which
    // the frame skips.
    return state >= 0 && state <= 2 ? state : -1;
}

// The true adds the rate column, computed from columns 0 and 1 over all three. The order of these
// headers and the column function therefore have to change together.
const ReviewStatKind kSatisfaction{"满意度统计",
                                   "医生",
                                   {"总数", "满意", "一般", "不满意"},
                                   {60, 60, 60, 60},
                                   true,
                                   &SatisfactionStatement,
                                   &SatisfactionColumn};

} // namespace

CDlgStatisticSatisfy::CDlgStatisticSatisfy(PFN_BUS_SEND busSend, QWidget *parent)
    : CReviewStatFrame(busSend, kSatisfaction, parent)
{
    setObjectName(QStringLiteral("CDlgStatisticSatisfy"));
}

void CDlgStatisticSatisfy::Open(PFN_BUS_SEND busSend, QWidget *parent)
{
    CDlgStatisticSatisfy dialog(busSend, parent);
    dialog.exec();
}
