/*
 * Turns the user's rights and the branch picked in a window into date limits and SQL conditions.
 * FillBranchList() fills the list from Branches(), Chosen() reads it back, and BranchCondition()
 * turns that choice into SQL. The steps share one layout: index 0 is the entry for all branches
 * and has no id, real branches start at 1.
 */
#include "statisticscope.h"

#include "chainbranches.h"
#include "checkright.h"
#include "hostnow.h"
#include "sqlquote.h"

#include <QComboBox>

namespace StatisticScope {

bool TodayOnly(PFN_BUS_SEND busSend)
{
    return CheckRight(busSend, kRightTodayOnly, false) != 0;
}

void ApplyDateRule(PFN_BUS_SEND busSend, QDate &begin, QDate &end)
{
    if (TodayOnly(busSend))
        begin = end = HostNow(busSend).date();
}

QList<Branch> Branches(PFN_BUS_SEND busSend)
{
    QList<Branch> branches;
    const bool ownOnly = CheckRight(busSend, kRightOwnBranches, false) != 0;
    for (const DOMAIN_ITEM *domain : ChainBranches::List(busSend)) {
        if (ownOnly) {
            const QByteArray id = domain->id.toUtf8();
            // Starts at 0, so a branch is left out unless the answer sets exactly 1.
            int32_t allowed = 0;
            BusSend<PM_STAFF_SECTION_ALLOWED>(busSend, id.constData(), &allowed);
            if (allowed != 1)
                continue;
        }
        branches.append({domain->id, domain->name});
    }
    return branches;
}

void FillBranchList(PFN_BUS_SEND busSend, QComboBox *list)
{
    list->clear();
    list->addItem(QStringLiteral("全部"));
    for (const Branch &branch : Branches(busSend))
        list->addItem(branch.name, branch.id);
    list->setCurrentIndex(0);
}

BranchChoice Chosen(PFN_BUS_SEND busSend, bool headOffice, const QComboBox *list)
{
    BranchChoice choice;
    // The default kind stands here, which takes only rows without a branch.
    if (!headOffice || !list)
        return choice;
    if (list->currentIndex() > 0) {
        choice.kind = BranchChoice::Kind::One;
        choice.ids << list->currentData().toString();
        return choice;
    }
    // "All" is selected, or nothing is. Only a user without the limit gets every row; a limited
    // one gets the ids he was offered.
    if (CheckRight(busSend, kRightOwnBranches, false) == 0) {
        choice.kind = BranchChoice::Kind::Any;
        return choice;
    }
    choice.kind = BranchChoice::Kind::Listed;
    // Starts at 1 to skip the entry for all: a list of that entry, A and B gives the ids A and B.
    for (int i = 1; i < list->count(); ++i)
        choice.ids << list->itemData(i).toString();
    return choice;
}

QString BranchCondition(const BranchChoice &choice, const QString &column)
{
    switch (choice.kind) {
    case BranchChoice::Kind::BranchDatabase:
        return column + QStringLiteral("=''");
    case BranchChoice::Kind::One:
        return column + QLatin1Char('=') + SqlQuote(choice.ids.value(0));
    case BranchChoice::Kind::Listed:
        return column + QStringLiteral(" IN (") + SqlQuoteList(choice.ids) + QLatin1Char(')');
    case BranchChoice::Kind::Any:
        break;
    }
    // An always true condition instead of an empty string, so that a caller can join it with AND
    // unconditionally.
    return QStringLiteral("1=1");
}

QString StaffCondition(PFN_BUS_SEND busSend, const char *column)
{
    QString condition;
    BusSend<PM_STAFF_GET_SCOPE_CONDITION>(busSend, column, &condition);
    return condition.isEmpty() ? QStringLiteral("1=1") : condition;
}

} // namespace StatisticScope
