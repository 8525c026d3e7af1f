/*
 * Holds the salary items as one cached list of records that can be looked up by id. GetSalaryItems
 * fills it on the first loading call once SetBus has given a bus; Free empties it so that a later
 * loading call reads again.
 */
#include "salaryitems.h"

#include "salarystanrecord.h"

#include "recordsetlease.h"

namespace {

PFN_BUS_SEND salaryItemsBus = nullptr;
bool salaryItemsFilled = false;

// Never destroyed: the module's unload frees the records, and a static list
// might be gone by then.
QList<CSalaryStanRecord *> &SalaryItemList()
{
    static auto *list = new QList<CSalaryStanRecord *>;
    return *list;
}

} // namespace

void SalaryItems::SetBus(PFN_BUS_SEND busSend)
{
    salaryItemsBus = busSend;
}

void SalaryItems::Free()
{
    qDeleteAll(SalaryItemList());
    SalaryItemList().clear();
    salaryItemsFilled = false;
}

void SalaryItems::Append(CSalaryStanRecord *item)
{
    SalaryItemList().append(item);
}

void SalaryItems::Remove(CSalaryStanRecord *item)
{
    // An item not in the list is not deleted, so it stays the caller's.
    if (SalaryItemList().removeOne(item))
        delete item;
}

CSalaryStanRecord *SalaryItems::Find(const QString &id)
{
    for (CSalaryStanRecord *item : SalaryItemList())
        if (item->GetId() == id)
            return item;
    return nullptr;
}

const QList<CSalaryStanRecord *> &GetSalaryItems(bool load)
{
    if (!load || salaryItemsFilled || !salaryItemsBus)
        return SalaryItemList();
    CRecordsetLease rs(salaryItemsBus);
    // The filled flag stays false here, so the next loading call tries again.
    if (!rs)
        return SalaryItemList();
    if (rs.Query(QStringLiteral("SELECT * FROM salarystan")) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            auto *item = new CSalaryStanRecord(rs.Get());
            item->CopyRow();
            // The records outlive the lease, so they must not keep its recordset.
            item->m_pRecordset = nullptr;
            SalaryItemList().append(item);
        }
    }
    salaryItemsFilled = true;
    return SalaryItemList();
}
