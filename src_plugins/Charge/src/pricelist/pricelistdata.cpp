// See pricelistdata.h.
#include "pricelistdata.h"

#include "categoryrecord.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "standardrecord.h"
#include "transactionguard.h"

namespace PriceListData {

namespace {

// Binds the record for one statement; a detached record stays detached.
template <typename Step>
bool Bound(IDbRecordset *recordset, CTableRecord &record, Step step)
{
    // Tested before the record is touched, so a missing recordset leaves its binding alone.
    if (!recordset)
        return false;
    // The earlier binding is remembered and put back, not simply cleared: a detached record gets
    // its null again, an attached one its own recordset. Without that the record would go on
    // pointing at a recordset it only borrowed.
    IDbRecordset *held = record.m_pRecordset;
    record.m_pRecordset = recordset;
    const bool done = step(record);
    record.m_pRecordset = held;
    return done;
}

// A negative choice keeps the bit, 0 clears it, any other value sets it. Flags 5 with bit 1 and
// choice 0 give 4; with choice -1 they stay 5.
int WithBit(int flags, int bit, int choice)
{
    if (choice < 0)
        return flags;
    return choice ? (flags | bit) : (flags & ~bit);
}

} // namespace

// Each step works on the result of the one before, and bits outside the three pass through. Stored
// 9 with noDiscount 0, noDebt 1 and byTeeth -1 goes 9, 8, 10, 10. ApplyBatch also calls this with
// 0 and ~0 to derive its masks.
int BatchChange::Discount(int stored) const
{
    int flags = WithBit(stored, kNoDiscountBit, noDiscount);
    flags = WithBit(flags, kNoDebtBit, noDebt);
    return WithBit(flags, kByTeethBit, byTeeth);
}

bool Insert(IDbRecordset *recordset, CTableRecord &record)
{
    return Bound(recordset, record, [](CTableRecord &r) { return r.Insert(); });
}

bool Update(IDbRecordset *recordset, CTableRecord &record)
{
    // Every outcome but Done becomes false here; a caller that must tell them apart uses Write.
    return Bound(recordset, record, [](CTableRecord &r) { return r.Update() == CTableRecord::WriteResult::Done; });
}

CTableRecord::WriteResult Write(IDbRecordset *recordset, CTableRecord &record)
{
    if (!recordset)
        return CTableRecord::WriteResult::Failed;
    CTableRecord::WriteResult result = CTableRecord::WriteResult::Failed;
    // Bound hands back only a bool, so the full outcome leaves the step through the captured
    // variable.
    Bound(recordset, record, [&result](CTableRecord &r) {
        result = r.Update();
        return result == CTableRecord::WriteResult::Done;
    });
    return result;
}

bool Delete(IDbRecordset *recordset, CTableRecord &record)
{
    return Bound(recordset, record, [](CTableRecord &r) { return r.Delete() == CTableRecord::WriteResult::Done; });
}

// The caller owns the record returned. A failed query and a missing row both give nullptr.
CStandardRecord *ReadStandard(IDbRecordset *recordset, const QString &id, const QString &section)
{
    const QString sql = QStringLiteral("select * from standard where id=%1 and section=%2")
                            .arg(SqlQuote(id), SqlQuote(section));
    if (!recordset || Recordset::Query(recordset, sql) <= 0)
        return nullptr;
    auto *record = new CStandardRecord(recordset);
    record->CopyRow();
    // Detached only after CopyRow has taken the values, because the record outlives the borrowed
    // recordset.
    record->m_pRecordset = nullptr;
    return record;
}

// The column becomes an identifier in the statement, while key, section and filter go in as quoted
// values. The caller owns the records; the list is empty both when nothing matches and when the
// query fails.
QList<CStandardRecord *> ReadStopped(IDbRecordset *recordset, const char *column, const QString &key,
                                     const QString &section, const QString &nameFilter)
{
    QList<CStandardRecord *> records;
    QString sql = QStringLiteral("select * from standard where %1=%2 and bStop = 1 and section=%3")
                      .arg(QString::fromUtf8(column), SqlQuote(key), SqlQuote(section));
    // The binary comparison goes byte by byte, so upper and lower case count as different.
    if (!nameFilter.isEmpty())
        sql += QStringLiteral(" and name like binary %1").arg(SqlLikeContains(nameFilter));
    sql += QStringLiteral(" order by code");
    if (!recordset || Recordset::Query(recordset, sql) <= 0)
        return records;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        auto *record = new CStandardRecord(recordset);
        record->CopyRow();
        record->m_pRecordset = nullptr;
        records.append(record);
    }
    return records;
}

bool DeleteStandards(IDbRecordset *recordset, const QStringList &ids, const QString &section)
{
    // An empty list returns false before any SQL is built, since "IN()" is not a valid condition.
    return recordset && !ids.isEmpty()
           && Recordset::Execute(recordset, QStringLiteral("delete from standard where id IN(%1) and section=%2")
                                                .arg(SqlQuoteList(ids), SqlQuote(section)));
}

// Both codes in one transaction: two standards never end up with one code.
bool SwapCodes(IDbRecordset *recordset, CStandardRecord &a, CStandardRecord &b)
{
    // Both codes are read before either is set, and outside the step, so a step run again after a
    // deadlock still assigns the same pair. Codes 3 and 7 end as 7 and 3. Both records are handed
    // to the guard, as nothing here puts their codes back on a failure.
    const int codeA = a.GetCode();
    const int codeB = b.GetCode();
    return CTransactionGuard::RunFrom(recordset, [&] {
        a.SetCode(codeB);
        b.SetCode(codeA);
        return Update(recordset, a) && Update(recordset, b);
    }, a, b);
}

namespace {

// The standard copied into the branch unless it holds the id already.
bool CopyIntoBranch(IDbRecordset *recordset, CStandardRecord &record, const QString &branch)
{
    const QString own = record.GetSection();
    if (branch == own)
        return true;
    // The lookup locks what it reads until the transaction ends, so the answer still holds when
    // the insert follows.
    const QString sql = QStringLiteral("select id from standard where id=%1 and section=%2 for update")
                            .arg(SqlQuote(record.GetId()), SqlQuote(branch));
    const int found = Recordset::Query(recordset, sql);
    // A negative result is a failed query and must end the batch; taken for 0 it would lead to an
    // insert.
    if (found < 0)
        return false;
    if (found > 0)
        return true;
    // The record itself serves as the copy, under the branch's section for one insert. Its own
    // section returns even when the insert fails, because the next branch and ReadBackDiscount
    // both rely on GetSection.
    record.SetSection(branch);
    const bool inserted = Insert(recordset, record);
    record.SetSection(own);
    return inserted;
}

// The batch's columns on the record, as its statement sets them.
void SetBatched(CStandardRecord &record, const BatchChange &change)
{
    // These conditions must stay the same as those building the statement in ApplyBatch, or the
    // record and its row drift apart. The discount is left out here, as the server works it out.
    if (!change.category.isEmpty())
        record.SetCategory(change.category);
    // The text "null" is the mark for unchanged, so an empty name does get through and clears the
    // column.
    if (change.finance != QLatin1String("null"))
        record.SetFinance(change.finance);
    if (change.canEdit >= 0)
        record.SetCanedit(change.canEdit);
    if (change.stopped >= 0)
        record.SetBStop(change.stopped);
}

// The new flags depend on the value the server held, which may differ from the record's, so they
// are read after the update. A missing row gives false and undoes the batch: the record must have
// a row in its own section.
bool ReadBackDiscount(IDbRecordset *recordset, CStandardRecord &record)
{
    const QString sql = QStringLiteral("select discount from standard where id=%1 and section=%2")
                            .arg(SqlQuote(record.GetId()), SqlQuote(record.GetSection()));
    if (Recordset::Query(recordset, sql) <= 0)
        return false;
    record.SetDiscount(Recordset::Field(recordset, "discount").toInt());
    return true;
}

} // namespace

// Discount(0) yields the bits to set, and Discount(~0) has zeros only at the bits to clear;
// together they form the keep mask. With noDiscount 1, noDebt 0 and byTeeth -1 the mask is ~3 and
// the set value 1, so a stored 14 becomes 12, then 13.
bool ApplyBatch(IDbRecordset *recordset, CStandardRecord &record, const BatchChange &change, bool everyBranch)
{
    if (!recordset)
        return false;
    // The flags are set bit by bit on the stored value: another desk's bits
    // (and every branch's own) survive the batch.
    QStringList sets{QStringLiteral("discount=(discount & %1) | %2").arg(~change.Discount(0) & change.Discount(~0))
                         .arg(change.Discount(0))};
    if (!change.category.isEmpty())
        sets << QStringLiteral("category=%1").arg(SqlQuote(change.category));
    if (change.finance != QLatin1String("null"))
        sets << QStringLiteral("finance=%1").arg(SqlQuote(change.finance));
    if (change.canEdit >= 0)
        sets << QStringLiteral("canedit=%1").arg(change.canEdit);
    if (change.stopped >= 0)
        sets << QStringLiteral("bStop=%1").arg(change.stopped);
    // The discount assignment is always in the list, so the set clause is never empty; with no
    // flag chosen it writes the stored value back.
    QString sql = QStringLiteral("update standard set %1 where id=%2")
                      .arg(sets.join(QLatin1Char(',')), SqlQuote(record.GetId()));
    if (!everyBranch)
        sql += QStringLiteral(" and section=%1").arg(SqlQuote(record.GetSection()));
    // A refused batch leaves the record as it was.
    const bool stored = CTransactionGuard::RunFrom(recordset, [&] {
        // Set before the copying, so that a new copy already carries the batch's category,
        // finance, canedit and stop values.
        SetBatched(record, change);
        for (const QString &branch : change.branches) {
            if (!CopyIntoBranch(recordset, record, branch))
                return false;
        }
        return Recordset::Execute(recordset, sql) && ReadBackDiscount(recordset, record);
    }, record);
    // Only a stored batch makes the record's present values the loaded ones, from which later
    // changes are told.
    if (stored)
        record.MarkLoaded();
    return stored;
}

bool InsertIntoBranches(IDbRecordset *recordset, CStandardRecord &record, const QStringList &branches,
                        const QString &shownSection)
{
    if (!recordset)
        return false;
    const bool stored = CTransactionGuard::RunFrom(recordset, [&] {
        for (const QString &branch : branches) {
            // The empty section is the head office's, inserted once after the loop; taking it here
            // as well would insert that row twice. Branches "A", "" and "B" give rows for A, B and
            // the head office.
            if (branch.isEmpty())
                continue;
            record.SetSection(branch);
            if (!Insert(recordset, record))
                return false;
        }
        record.SetSection(QString());
        return Insert(recordset, record);
    }, record);
    if (!stored)
        return false;
    // Never loaded: the next update writes what it holds, with no condition
    // on values the server would spell differently ("80.000000" against "80").
    if (branches.contains(shownSection))
        record.SetSection(shownSection);
    return true;
}

CTableRecord::WriteResult UpdateEveryBranch(IDbRecordset *recordset, CStandardRecord &record)
{
    using Result = CTableRecord::WriteResult;
    if (!recordset)
        return Result::Failed;
    // Collected before Write stores the record, because the copy needs the columns that this write
    // is about to change.
    const QStringList columns = record.ChangedColumns();
    QStringList sets;
    for (const QString &column : columns)
        sets << QStringLiteral("b.`%1`=h.`%1`").arg(column);
    // The copy reads from the row with the empty section, so the record's new values reach the
    // branches only when it is the head office's own. A changed price2 gives
    // b.`price2`=h.`price2`.
    const QString sql = QStringLiteral("update standard b join standard h on h.id=b.id and h.section='' set %1 "
                                       "where b.id=%2 and b.section<>''")
                            .arg(sets.join(QLatin1Char(',')), SqlQuote(record.GetId()));
    // A branch's copy refused after the head office's row was written leaves
    // the record unstored: the next save writes its columns again.
    return CTransactionGuard::RunForFrom(recordset, Result::Done, Result::Failed, [&] {
        const Result written = Write(recordset, record);
        // With no changed column the set clause would be empty, so the copy is not run and Write's
        // outcome stands.
        if (written != Result::Done || columns.isEmpty())
            return written;
        return Recordset::Execute(recordset, sql) ? Result::Done : Result::Failed;
    }, record);
}

// The head office's row shows up as an empty string in the list. An unknown id and a failed query
// both give an empty list.
QStringList SectionsOf(IDbRecordset *recordset, const QString &id)
{
    QStringList sections;
    if (!recordset || Recordset::Query(recordset, QStringLiteral("select section from standard where id=%1")
                                                      .arg(SqlQuote(id))) <= 0)
        return sections;
    for (; !recordset->IsEOF(); recordset->MoveNext())
        sections << QString::fromUtf8(recordset->GetField("section"));
    return sections;
}

bool RenameCategory(IDbRecordset *recordset, const QString &id, const QString &name)
{
    // Both values go through one arg call, which fills the places in a single pass: a "%2" inside
    // a name is not taken for a place.
    return recordset && Recordset::Execute(recordset, QStringLiteral("update category set name=%1 where id=%2")
                                                          .arg(SqlQuote(name), SqlQuote(id)));
}

bool MoveCategory(IDbRecordset *recordset, const QString &id, const QString &parent, int code)
{
    // Parent and code change in one statement, so a category is never stored under its new parent
    // with its old code.
    return recordset &&
           Recordset::Execute(recordset, QStringLiteral("update category set parent=%1,code=%2 where id=%3")
                                             .arg(SqlQuote(parent)).arg(code).arg(SqlQuote(id)));
}

bool SetCategoryType(IDbRecordset *recordset, const QString &id, int type)
{
    return recordset && Recordset::Execute(recordset, QStringLiteral("update category set type=%1 where id=%2")
                                                          .arg(type).arg(SqlQuote(id)));
}

bool FinanceInUse(IDbRecordset *recordset, const QString &name)
{
    // One row is enough for the answer, hence the limit; no section is named, so every branch
    // counts.
    return recordset &&
           Recordset::Query(recordset, QStringLiteral("select id from standard where finance=%1 limit 1")
                                           .arg(SqlQuote(name))) > 0;
}

// Only the ids handed in are deleted, so the caller must list the subtree's ids too. Stopped
// standards do not block the deletion, and their rows stay.
CategoryDeletion DeleteCategories(IDbRecordset *recordset, const QStringList &categoryIds)
{
    if (!recordset || categoryIds.isEmpty())
        return CategoryDeletion::Failed;
    const QString ids = SqlQuoteList(categoryIds);
    return CTransactionGuard::RunFor<CategoryDeletion>(recordset, CategoryDeletion::Deleted, CategoryDeletion::Failed, [&] {
        // Asked inside the transaction that deletes, with the rows read kept locked, rather than
        // beforehand. A negative count is a failed query and must not pass for "none active".
        const int active = Recordset::Query(
            recordset, QStringLiteral("select id from standard where bStop=0 and category IN(%1) limit 1 FOR UPDATE").arg(ids));
        if (active < 0)
            return CategoryDeletion::Failed;
        if (active > 0)
            return CategoryDeletion::InUse;
        return Recordset::Execute(recordset, QStringLiteral("delete from category where id IN(%1)").arg(ids))
                   ? CategoryDeletion::Deleted
                   : CategoryDeletion::Failed;
    });
}

} // namespace PriceListData
