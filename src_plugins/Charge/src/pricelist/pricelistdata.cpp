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
    if (!recordset)
        return false;
    IDbRecordset *held = record.m_pRecordset;
    record.m_pRecordset = recordset;
    const bool done = step(record);
    record.m_pRecordset = held;
    return done;
}

int WithBit(int flags, int bit, int choice)
{
    if (choice < 0)
        return flags;
    return choice ? (flags | bit) : (flags & ~bit);
}

} // namespace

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
    return Bound(recordset, record, [](CTableRecord &r) { return r.Update() == CTableRecord::WriteResult::Done; });
}

bool Delete(IDbRecordset *recordset, CTableRecord &record)
{
    return Bound(recordset, record, [](CTableRecord &r) { return r.Delete() == CTableRecord::WriteResult::Done; });
}

CStandardRecord *ReadStandard(IDbRecordset *recordset, const QString &id, const QString &section)
{
    const QString sql = QStringLiteral("select * from standard where id=%1 and section=%2")
                            .arg(SqlQuote(id), SqlQuote(section));
    if (!recordset || Recordset::Query(recordset, sql) <= 0)
        return nullptr;
    auto *record = new CStandardRecord(recordset);
    record->CopyRow();
    record->m_pRecordset = nullptr;
    return record;
}

QList<CStandardRecord *> ReadStopped(IDbRecordset *recordset, const char *column, const QString &key,
                                     const QString &section, const QString &nameFilter)
{
    QList<CStandardRecord *> records;
    QString sql = QStringLiteral("select * from standard where %1=%2 and bStop = 1 and section=%3")
                      .arg(QString::fromUtf8(column), SqlQuote(key), SqlQuote(section));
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

bool DeleteStandard(IDbRecordset *recordset, const QString &id, const QString &section)
{
    return recordset && Recordset::Execute(recordset, QStringLiteral("delete from standard where id=%1 and section=%2")
                                                          .arg(SqlQuote(id), SqlQuote(section)));
}

// Both codes in one transaction: two standards never end up with one code.
bool SwapCodes(IDbRecordset *recordset, CStandardRecord &a, CStandardRecord &b)
{
    const int codeA = a.GetCode();
    const int codeB = b.GetCode();
    a.SetCode(codeB);
    b.SetCode(codeA);
    CTransactionGuard transaction(recordset);
    if (transaction.IsOpen() && Update(recordset, a) && Update(recordset, b) && transaction.Commit())
        return true;
    a.SetCode(codeA);
    b.SetCode(codeB);
    return false;
}

bool ApplyBatch(IDbRecordset *recordset, CStandardRecord &record, const BatchChange &change)
{
    if (!recordset)
        return false;
    record.SetDiscount(change.Discount(record.GetDiscount()));
    QStringList sets{QStringLiteral("discount=%1").arg(record.GetDiscount())};
    if (!change.category.isEmpty()) {
        record.SetCategory(change.category);
        sets << QStringLiteral("category=%1").arg(SqlQuote(change.category));
    }
    if (change.finance != QLatin1String("null")) {
        record.SetFinance(change.finance);
        sets << QStringLiteral("finance=%1").arg(SqlQuote(change.finance));
    }
    if (change.canEdit >= 0) {
        record.SetCanedit(change.canEdit);
        sets << QStringLiteral("canedit=%1").arg(change.canEdit);
    }
    if (change.stopped >= 0) {
        record.SetBStop(change.stopped);
        sets << QStringLiteral("bStop=%1").arg(change.stopped);
    }
    return Recordset::Execute(recordset, QStringLiteral("update standard set %1 where id=%2 and section=%3")
                                             .arg(sets.join(QLatin1Char(',')), SqlQuote(record.GetId()),
                                                  SqlQuote(record.GetSection())));
}

bool RenameCategory(IDbRecordset *recordset, const QString &id, const QString &name)
{
    return recordset && Recordset::Execute(recordset, QStringLiteral("update category set name=%1 where id=%2")
                                                          .arg(SqlQuote(name), SqlQuote(id)));
}

bool MoveCategory(IDbRecordset *recordset, const QString &id, const QString &parent, int code)
{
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
    return recordset &&
           Recordset::Query(recordset, QStringLiteral("select id from standard where finance=%1 limit 1")
                                           .arg(SqlQuote(name))) > 0;
}

} // namespace PriceListData
