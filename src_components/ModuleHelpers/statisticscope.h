// The rules every statistics window shares: the day a user limited to today
// gets, the branches a head-office user may choose and the condition a choice
// puts on a branch column, and the user's scope on a staff column.
#pragma once

#include "bus.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;

namespace StatisticScope {

constexpr int kRightTodayOnly = 1880;
constexpr int kRightOwnBranches = 1882;

// A user with right 1880 gets today twice, whatever the pickers say.
void ApplyDateRule(PFN_BUS_SEND busSend, QDate &begin, QDate &end);
// Right 1880, asked silently.
bool TodayOnly(PFN_BUS_SEND busSend);

struct Branch {
    QString id;
    QString name;
};
// The directory's shown branches in its order; with right 1882 only those
// the staff register allows this user.
QList<Branch> Branches(PFN_BUS_SEND busSend);
// "全部" (selected), then Branches() with their ids as item data.
void FillBranchList(PFN_BUS_SEND busSend, QComboBox *list);

// Which rows a statistic takes by their branch column.
struct BranchChoice {
    enum class Kind { BranchDatabase, One, Listed, Any } kind = Kind::BranchDatabase;
    QStringList ids; // One: the branch; Listed: every branch offered (may be none)
};
// The choice of a branch list filled by FillBranchList; a branch database
// (not the head office) takes only rows without a branch.
BranchChoice Chosen(PFN_BUS_SEND busSend, bool headOffice, const QComboBox *list);
// The SQL condition of a choice on column (a name the caller fixes, never
// input): "column=''", "column='id'", "column IN (...)" ("IN (NULL)" when
// no branch is offered: no rows), or "1=1".
QString BranchCondition(const BranchChoice &choice, const QString &column);

// The user's scope on a staff column: "1=1" unless limited to himself.
QString StaffCondition(PFN_BUS_SEND busSend, const char *column);

} // namespace StatisticScope
