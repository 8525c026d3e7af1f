// Item and category writes of the item master.
#include "storeitemdata.h"

#include "logline.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace StoreItemData {

namespace {

// Fixed notation keeps an exponent out of the SQL: 12.5 becomes 12.500000, and 0.00001 becomes
// 0.000010 rather than 1e-05. Digits after the sixth decimal are rounded away.
QString Number(double value)
{
    return QString::number(value, 'f', 6);
}

// The id stays empty when the bus gives none; InsertItem and InsertCategory test for that before
// they write.
QString NewId(PFN_BUS_SEND busSend)
{
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    return id;
}

// The fourteen form values in the column order of the insert.
QStringList FormValues(const STOCK_ITEM_FORM &form)
{
    // Texts pass through SqlQuote while numbers stand bare. The position is all that ties a value
    // to its column, so the order here has to follow kFormColumns exactly.
    return {SqlQuote(form.name), SqlQuote(form.sNumber), SqlQuote(form.size), SqlQuote(form.spell), SqlQuote(form.note),
            Number(form.min), SqlQuote(form.category), QString::number(form.checkDate), QString::number(form.bShow),
            SqlQuote(form.unit), SqlQuote(form.plant), Number(form.priceIn), Number(form.priceOut), SqlQuote(form.howuse)};
}

// A new column needs its value at the same place in FormValues. UpdateItem walks this array by the
// number of values, so a longer value list would read past its end. The form's category is stored
// in the column class.
const char *const kFormColumns[] = {"name", "sNumber", "size", "spell", "note", "min", "class", "CheckDate",
                                    "bShow", "unit", "plant", "price_in", "price_out", "howuse"};

const char kItemLogObject[] = "库存物品";

// False means that no recordset could be leased. A query result of zero or below leaves the list
// empty and still returns true, so callers see it as no batches.
bool ReadBatches(PFN_BUS_SEND busSend, const QString &sql, QList<StockBatch> &batches)
{
    batches.clear();
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    if (recordset.Query(sql) <= 0)
        return true;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        auto batch = std::make_shared<CRescodeMxRecord>(recordset.Get());
        batch->CopyRow();
        // The batches outlive the lease, which ends with this function, so each one lets go of the
        // recordset. CopyRow has to come first, while the record still has its row to copy from.
        batch->m_pRecordset = nullptr;
        batches.append(batch);
    }
    return true;
}

// Reads the whole result and keeps its first row. The callers' queries name no order, so among
// several matches the database decides which one that is. The target is written only when 1 is
// returned.
int ReadFirstBatch(PFN_BUS_SEND busSend, const QString &sql, StockBatch *batch)
{
    QList<StockBatch> batches;
    if (!ReadBatches(busSend, sql, batches))
        return -1;
    if (batches.isEmpty())
        return 0;
    *batch = batches.first();
    return 1;
}

} // namespace

// For a new item excludeId is empty and any row with the name counts; for a stored item its own
// row is left out, so saving it under its old name is no clash. Since -1 is true in a condition as
// well, compare the answer with 1.
int HasOtherNamed(PFN_BUS_SEND busSend, const QString &name, const QString &excludeId)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return -1;
    QString sql = QStringLiteral("select id from resCode where name=%1").arg(SqlQuote(name));
    if (!excludeId.isEmpty())
        sql += QStringLiteral(" and id !=%1").arg(SqlQuote(excludeId));
    return recordset.Query(sql + QStringLiteral(" limit 1")) > 0 ? 1 : 0;
}

QString ItemLogNote(const QString &name, const QString &categoryName)
{
    // Both texts go in with one arg call, so a name that contains %2 is not taken for the
    // category's place.
    return QStringLiteral("名称：%1，类别：%2").arg(name, categoryName);
}

// Pairs columns and values by index into a list such as name='A',sNumber='7'. The fourteen columns
// are written whether changed or not, so the form must hold the complete item: a field left at its
// default overwrites the stored one.
bool UpdateItem(PFN_BUS_SEND busSend, const QString &id, const STOCK_ITEM_FORM &form, const QString &logNote)
{
    const QStringList values = FormValues(form);
    QStringList sets;
    for (int i = 0; i < values.size(); ++i)
        sets << QString::fromUtf8(kFormColumns[i]) + QLatin1Char('=') + values[i];
    return RunAllWithLogLine(busSend, {QStringLiteral("update resCode set %1 where id=%2").arg(sets.join(QLatin1Char(',')), SqlQuote(id))},
                             "修改", kItemLogObject, id, logNote, NET_STOCK_ITEM_CHANGED);
}

// The id is made before the insert because the row and its log line both carry it. It is returned
// only when the whole run succeeded.
QString InsertItem(PFN_BUS_SEND busSend, const STOCK_ITEM_FORM &form, const QString &logNote)
{
    const QString id = NewId(busSend);
    if (id.isEmpty())
        return {};
    QStringList columns;
    for (const char *column : kFormColumns)
        columns << QString::fromUtf8(column);
    const QString sql = QStringLiteral("insert into resCode(id,%1) VALUES(%2,%3)")
                            .arg(columns.join(QLatin1Char(',')), SqlQuote(id), FormValues(form).join(QLatin1Char(',')));
    return RunAllWithLogLine(busSend, {sql}, "新增", kItemLogObject, id, logNote, NET_STOCK_ITEM_ADDED) ? id : QString();
}

// Sets the same fields that FormValues writes, so a record in memory can follow the stored row
// without being read again. A field added to the form belongs in both places.
void ApplyForm(CResCodeRecord &item, const STOCK_ITEM_FORM &form)
{
    item.SetName(form.name);
    item.SetSNumber(form.sNumber);
    item.SetSize(form.size);
    item.SetSpell(form.spell);
    item.SetNote(form.note);
    item.SetMin(form.min);
    item.SetClass(form.category);
    item.SetCheckDate(form.checkDate);
    item.SetBShow(form.bShow);
    item.SetUnit(form.unit);
    item.SetPlant(form.plant);
    item.SetPrice_in(form.priceIn);
    item.SetPrice_out(form.priceOut);
    item.SetHowuse(form.howuse);
}

// The limit treats tiny remainders as empty: 0.01 gives 0, 0.02 gives 1. ReadItemBatches asks for
// more than 0 instead, so it still lists a batch of 0.005.
int HasBatchStock(PFN_BUS_SEND busSend, const QString &id)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return -1;
    return recordset.Query(QStringLiteral("select id from rescode_mx where section='' and resid=%1 and quantity > 0.01")
                               .arg(SqlQuote(id)))
            > 0
        ? 1
        : 0;
}

// The item is id in its own table, resid in the batches and res in the ledger lines. Stock is not
// looked at here; that question is HasBatchStock's.
bool DeleteItem(PFN_BUS_SEND busSend, const QString &id, const QString &logNote)
{
    const QString key = SqlQuote(id);
    return RunAllWithLogLine(busSend,
                             {QStringLiteral("delete from resCode where ID=%1").arg(key),
                              QStringLiteral("delete from rescode_mx where resid=%1").arg(key),
                              QStringLiteral("delete from resInfo where res=%1").arg(key)},
                             "删除", kItemLogObject, id, logNote, NET_STOCK_ITEM_DELETED);
}

bool SetItemFlags(PFN_BUS_SEND busSend, const QString &id, int bShow, int checkDate)
{
    QStringList sets;
    if (bShow != -1)
        sets << QStringLiteral("bShow=%1").arg(bShow);
    if (checkDate != -1)
        sets << QStringLiteral("CheckDate=%1").arg(checkDate);
    // With both flags at -1 there is nothing to set, and an update without columns would be
    // invalid SQL, so this counts as success.
    if (sets.isEmpty())
        return true;
    return CRecordsetLease::ExecuteOne(
        busSend, QStringLiteral("update resCode set %1 where id=%2").arg(sets.join(QLatin1Char(',')), SqlQuote(id)));
}

// The record is filled from the values just inserted instead of being read back, so a column added
// to the insert needs its setter below too.
StockCategory InsertCategory(PFN_BUS_SEND busSend, const QString &name, const QString &parentId, int state, int code)
{
    const QString id = NewId(busSend);
    if (id.isEmpty())
        return nullptr;
    const QString sql = QStringLiteral("insert into store_term(id,code,name,parent,state) values(%1,%2,%3,%4,%5)")
                            .arg(SqlQuote(id))
                            .arg(code)
                            .arg(SqlQuote(name), SqlQuote(parentId))
                            .arg(state);
    if (!CRecordsetLease::ExecuteOne(busSend, sql))
        return nullptr;
    auto category = std::make_shared<CStoreTermRecord>();
    category->SetId(id);
    category->SetCode(code);
    category->SetName(name);
    category->SetParent(parentId);
    category->SetState(state);
    return category;
}

bool RenameCategory(PFN_BUS_SEND busSend, const QString &id, const QString &name)
{
    return CRecordsetLease::ExecuteOne(
        busSend, QStringLiteral("update store_term set name=%1 where id=%2").arg(SqlQuote(name), SqlQuote(id)));
}

// Only the rows named are deleted. Nothing here looks for children, so a whole branch goes only
// when the ids of its descendants are in the list.
bool DeleteCategories(PFN_BUS_SEND busSend, const QStringList &ids)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    QStringList sql;
    for (const QString &id : ids)
        sql << QStringLiteral("DELETE FROM store_term WHERE id=%1").arg(SqlQuote(id));
    return CTransactionGuard::RunAll(recordset.Get(), sql);
}

bool MoveCategory(PFN_BUS_SEND busSend, const QString &id, const QString &parentId, int code)
{
    // Parent and code change in one statement, so the category is never stored under its new
    // parent with its old code.
    return CRecordsetLease::ExecuteOne(busSend, QStringLiteral("update store_term set parent=%1,code=%2 where id=%3")
                                                    .arg(SqlQuote(parentId))
                                                    .arg(code)
                                                    .arg(SqlQuote(id)));
}

bool SetCategoryState(PFN_BUS_SEND busSend, const QString &id, int state)
{
    return CRecordsetLease::ExecuteOne(
        busSend, QStringLiteral("update store_term set state=%1 where id=%2").arg(state).arg(SqlQuote(id)));
}

bool ReadItemBatches(PFN_BUS_SEND busSend, const QString &itemId, bool all, QList<StockBatch> &batches)
{
    return ReadBatches(busSend,
                       QStringLiteral("select * from rescode_mx where section='' and resid=%1%2")
                           .arg(SqlQuote(itemId), all ? QString() : QStringLiteral(" and quantity>0")),
                       batches);
}

int FindItemBatch(PFN_BUS_SEND busSend, const QString &itemId, const QString &no, StockBatch *batch)
{
    return ReadFirstBatch(busSend,
                          QStringLiteral("select * from rescode_mx where section='' and resid=%1 and no=%2").arg(SqlQuote(itemId), SqlQuote(no)),
                          batch);
}

// The card is searched across the batches of all items, whereas FindItemBatch looks for a number
// within one item.
int FindCardBatch(PFN_BUS_SEND busSend, const QString &card, bool inStock, StockBatch *batch)
{
    return ReadFirstBatch(busSend,
                          QStringLiteral("select * from rescode_mx where section='' and card=%1%2")
                              .arg(SqlQuote(card), inStock ? QStringLiteral(" and quantity>0") : QString()),
                          batch);
}

bool ReadCountBatches(PFN_BUS_SEND busSend, int condition, const QString &categoryIds, QList<StockBatch> &batches)
{
    // Any condition other than 0 and 1 is taken as 2. A batch whose quantity is null meets neither
    // comparison and appears only under 0.
    const QString where = condition == 0 ? QStringLiteral("1=1") : condition == 1 ? QStringLiteral("quantity>0") : QStringLiteral("quantity<=0");
    QString sql = QStringLiteral("select * from rescode_mx where section='' and %1").arg(where);
    // The ids go into the statement as they are, so they must arrive quoted and separated by
    // commas, as in 'a','b'.
    if (!categoryIds.isEmpty())
        sql += QStringLiteral(" and resid in(select id from rescode where class in(%1))").arg(categoryIds);
    // Sorting by resid keeps the batches of one item next to each other.
    return ReadBatches(busSend, sql + QStringLiteral(" order by resid"), batches);
}

} // namespace StoreItemData
