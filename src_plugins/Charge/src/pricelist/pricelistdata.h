// The writes and reads of the price list (standards and categories) that
// its maintenance dialogs make, one step each on a borrowed recordset.
// Records handed in may be cached (detached) ones: they are bound for the
// statement only. Every value goes through SqlQuote.
#pragma once

#include "bus.h"
#include "tablerecord.h"

#include <QList>
#include <QString>
#include <QStringList>

class CCategoryRecord;
class CStandardRecord;

namespace PriceListData {

// What a batch update changes: -1 (or "null" for the finance name) keeps a value.
struct BatchChange {
    QString category;                           // empty: unchanged
    QString finance = QStringLiteral("null");   // empty clears it
    int canEdit = -1;
    int noDiscount = -1;
    int noDebt = -1;
    int byTeeth = -1;
    int stopped = -1;
    // Branches to copy the standards into ("" the head office's own list).
    QStringList branches;

    // The record's discount flags with the chosen bits set or cleared.
    int Discount(int stored) const;
};

constexpr int kNoDiscountBit = 1;
constexpr int kNoDebtBit = 2;
constexpr int kByTeethBit = 4;

// Insert, Update or Delete of a detached record through the recordset.
bool Insert(IDbRecordset *recordset, CTableRecord &record);
bool Update(IDbRecordset *recordset, CTableRecord &record);
bool Delete(IDbRecordset *recordset, CTableRecord &record);
// Update with its outcome: a row changed elsewhere is told apart.
CTableRecord::WriteResult Write(IDbRecordset *recordset, CTableRecord &record);

// ---- standards ----
// A standard of one branch into a new detached record; nullptr when none.
CStandardRecord *ReadStandard(IDbRecordset *recordset, const QString &id, const QString &section);
// The stopped standards filed directly under the key: column "category" or "finance".
QList<CStandardRecord *> ReadStopped(IDbRecordset *recordset, const char *column, const QString &key,
                                     const QString &section, const QString &nameFilter);
// The branch's rows of those standards, all or none.
bool DeleteStandards(IDbRecordset *recordset, const QStringList &ids, const QString &section);
// The two exchange their codes, both or neither; false (and the codes as
// they were) when they could not be stored.
bool SwapCodes(IDbRecordset *recordset, CStandardRecord &a, CStandardRecord &b);
// The change into the record and, in one transaction, the copies into the
// change's branches that lack the standard and the update of its row of its
// own branch, or of every branch's row of its id.
bool ApplyBatch(IDbRecordset *recordset, CStandardRecord &record, const BatchChange &change,
                bool everyBranch = false);
// A new standard, in one transaction, into each branch and then the head
// office's own list; the record ends with the section of shownSection when
// it was stored there, else the head office's. Nothing stored on a failure.
bool InsertIntoBranches(IDbRecordset *recordset, CStandardRecord &record, const QStringList &branches,
                        const QString &shownSection);
// The record's changes written to its row and, in the same transaction, the
// changed columns copied from the head office's row to every branch's row
// of that id.
CTableRecord::WriteResult UpdateEveryBranch(IDbRecordset *recordset, CStandardRecord &record);
// The sections holding the id.
QStringList SectionsOf(IDbRecordset *recordset, const QString &id);

// ---- categories ----
bool RenameCategory(IDbRecordset *recordset, const QString &id, const QString &name);
bool MoveCategory(IDbRecordset *recordset, const QString &id, const QString &parent, int code);
bool SetCategoryType(IDbRecordset *recordset, const QString &id, int type);
// True when a standard of any branch names the finance category.
bool FinanceInUse(IDbRecordset *recordset, const QString &name);
// Category rows with their subtree, in one transaction, unless an active
// standard of any branch is filed under one of them (checked under lock).
enum class CategoryDeletion { Deleted, InUse, Failed };
CategoryDeletion DeleteCategories(IDbRecordset *recordset, const QStringList &categoryIds);

} // namespace PriceListData

namespace PriceListData {

// The member price levels: the bit of ChargeMutil that shows one, the
// parameter naming it, its column (GetPriceByLevel takes the bit).
struct PriceLevel {
    int bit;
    const char *nameParameter;
    const char *column;
};
inline constexpr PriceLevel kPriceLevels[] = {
    {1, "ChargeMName2", "price2"}, {2, "ChargeMName3", "price3"}, {4, "ChargeMName4", "price4"}};

} // namespace PriceListData
