/*
 * Copies rows of registered tables from one database to another through memory. Read builds its
 * select from the prototype's field list and fills a Rows; ReadDetails takes the keys out of that
 * Rows to fetch the linked detail rows; WriteWithDetails stores both in one transaction. A caller
 * may change values between reading and writing, but the table, key, link and column names must
 * stay in step with them. No state is kept between calls, and a failure comes back as nullopt or
 * false, with Commit not reached or not successful.
 */
#include "syncrowcopy.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "tablerecord.h"
#include "transactionguard.h"

namespace SyncRowCopy {

namespace {

const QString kSectionColumn = QStringLiteral("section");

QString Quoted(const QString &column)
{
    return QLatin1Char('`') + column + QLatin1Char('`');
}

// Numbered by position in Rows::columns, so column 2 has the flag q8_isnull_2. SelectList and Read
// must count alike, or a value would be paired with another column's flag.
QString NullFlagName(qsizetype column)
{
    return QStringLiteral("q8_isnull_%1").arg(column);
}

// An empty text is still a value and gets quoted; only a missing one becomes the bare word NULL.
QString SqlValue(const Value &value)
{
    return value ? SqlQuote(*value) : QStringLiteral("NULL");
}

QStringList DictionaryColumns(CTableRecord &prototype)
{
    QStringList columns;
    for (const TABLE_FIELD &field : prototype.GetFieldList())
        columns << field.name;
    return columns;
}

// Each column, then whether it holds NULL: the recordset reads NULL as "".
QString SelectList(const QStringList &columns)
{
    QStringList items;
    for (const QString &column : columns)
        items << Quoted(column);
    // The flags follow all the columns: id and name give `id`,`name`,`id` IS NULL AS
    // q8_isnull_0,`name` IS NULL AS q8_isnull_1.
    for (qsizetype i = 0; i < columns.size(); ++i)
        items << QStringLiteral("%1 IS NULL AS %2").arg(Quoted(columns[i]), NullFlagName(i));
    return items.join(QLatin1Char(','));
}

// The receiving database numbers these itself; another's number could be a
// different row there.
std::optional<QStringList> AutoIncrementColumns(IDbRecordset *to, const QString &table)
{
    const QString sql = QStringLiteral("select COLUMN_NAME from information_schema.COLUMNS where TABLE_SCHEMA=DATABASE() "
                                       "and TABLE_NAME=%1 and EXTRA like '%auto_increment%'")
                            .arg(SqlQuote(table));
    const int count = Recordset::Query(to, sql);
    // A failed lookup must not look like a table without such columns, or Write would carry the
    // other database's numbers.
    if (count < 0)
        return std::nullopt;
    QStringList columns;
    for (; count > 0 && !to->IsEOF(); to->MoveNext())
        columns << Recordset::Field(to, "COLUMN_NAME");
    return columns;
}

bool WriteRow(IDbRecordset *to, const Rows &rows, const QList<Value> &values, const QList<qsizetype> &written)
{
    const Value key = values.value(rows.columns.indexOf(rows.key));
    // The key finds the row, so a NULL, empty or absent key fails the write, and with it the whole
    // transaction.
    if (!key || key->isEmpty())
        return false;
    const QString where = QStringLiteral("%1=%2").arg(Quoted(rows.key), SqlQuote(*key));
    // The lock taken here holds until the transaction ends, so an existing row can't vanish
    // between this check and the update.
    const int present = Recordset::Query(to, QStringLiteral("select %1 from %2 where %3 for update").arg(Quoted(rows.key), rows.table, where));
    if (present < 0)
        return false;
    QStringList names;
    QStringList sqlValues;
    QStringList assignments;
    // The three lists grow together, one entry for each written column. Write keeps the key among
    // them, so neither statement below ends up with an empty list.
    for (qsizetype i : written) {
        names << Quoted(rows.columns[i]);
        sqlValues << SqlValue(values[i]);
        assignments << QStringLiteral("%1=%2").arg(names.last(), sqlValues.last());
    }
    if (present > 0)
        return Recordset::Execute(to, QStringLiteral("update %1 set %2 where %3").arg(rows.table, assignments.join(QLatin1Char(',')), where));
    return Recordset::Execute(to, QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(rows.table, names.join(QLatin1Char(',')), sqlValues.join(QLatin1Char(','))));
}

bool Write(IDbRecordset *to, const Rows &rows, const std::optional<QString> &section)
{
    // Comes before the checks below because an empty Rows may have no table or key at all, as
    // ReadDetails returns for a table without details.
    if (rows.values.isEmpty())
        return true;
    const std::optional<QStringList> automatic = AutoIncrementColumns(to, rows.table);
    if (!automatic || rows.key.isEmpty() || !rows.columns.contains(rows.key))
        return false;
    QList<qsizetype> written;
    for (qsizetype i = 0; i < rows.columns.size(); ++i) {
        // The key is written even when it is auto-increment, since rows are matched by it. With an
        // auto-increment id, the key cardId and a name, the list becomes 1 and 2.
        if (rows.columns[i] == rows.key || !automatic->contains(rows.columns[i], Qt::CaseInsensitive))
            written << i;
    }
    const qsizetype sectionColumn = rows.columns.indexOf(kSectionColumn);
    // Each row is copied, so setting the section leaves the caller's Rows as it was.
    for (QList<Value> values : rows.values) {
        if (section && sectionColumn >= 0)
            values[sectionColumn] = *section;
        if (!WriteRow(to, rows, values, written))
            return false;
    }
    return true;
}

// Detail rows `to` holds for the rows written that the other side no longer has.
bool DeleteStaleDetails(IDbRecordset *to, const Rows &rows, const Rows &details, const std::optional<QString> &section)
{
    // Needs at least one written row for the IN list, which WriteWithDetails checks. If the sender
    // has details 1 and 3 and `to` holds 1, 2 and 3, detail 2 goes; if the sender has none, they
    // all go.
    QString sql = QStringLiteral("delete from %1 where %2 IN(%3)")
                      .arg(details.table, Quoted(details.link), SqlQuoteList(rows.Column(rows.key)));
    const QStringList kept = details.Column(details.key);
    if (!kept.isEmpty())
        sql += QStringLiteral(" and %1 NOT IN(%2)").arg(Quoted(details.key), SqlQuoteList(kept));
    // Details of another section under the same key stay.
    if (section && details.columns.contains(kSectionColumn))
        sql += QStringLiteral(" and section=%1").arg(SqlQuote(*section));
    return Recordset::Execute(to, sql);
}

} // namespace

// Gives one text per row in row order. NULL gives an empty text, and so does an unknown column,
// because value(-1) falls back to a missing value.
QStringList Rows::Column(const QString &column) const
{
    QStringList texts;
    const qsizetype at = columns.indexOf(column);
    for (const QList<Value> &row : values)
        texts << row.value(at).value_or(QString());
    return texts;
}

std::optional<Rows> Read(IDbRecordset *from, CTableRecord &prototype, const QString &condition, const QString &tail)
{
    // The link stays empty here; ReadDetails sets it for detail rows.
    Rows rows{prototype.GetTableName(), prototype.GetKeyName(), QString(), DictionaryColumns(prototype), {}};
    QString sql = QStringLiteral("select %1 from %2").arg(SelectList(rows.columns), rows.table);
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    if (!tail.isEmpty())
        sql += QLatin1Char(' ') + tail;
    const int count = Recordset::Query(from, sql);
    // A negative count means failure. Zero rows still return a Rows with its table, key and
    // columns set.
    if (count < 0)
        return std::nullopt;
    for (; count > 0 && !from->IsEOF(); from->MoveNext()) {
        QList<Value> values;
        for (qsizetype i = 0; i < rows.columns.size(); ++i) {
            if (Recordset::Field(from, NullFlagName(i).toUtf8().constData()) == QLatin1String("1"))
                values << std::nullopt;
            else
                values << Recordset::Field(from, rows.columns[i].toUtf8().constData());
        }
        rows.values << values;
    }
    return rows;
}

// Has three results: a Rows without a table name when there is nothing to look up, nullopt when
// the query fails, else the details. A caller must check for nullopt, since WriteWithDetails takes
// it as having no details.
std::optional<Rows> ReadDetails(IDbRecordset *from, const TABLE_DESC &desc, const Rows &rows)
{
    if (!desc.detailRecord || !desc.detailLink || !*desc.detailLink || rows.values.isEmpty())
        return Rows{};
    const QString link = QString::fromUtf8(desc.detailLink);
    std::optional<Rows> details = Read(from, *desc.detailRecord,
                                       QStringLiteral("%1 IN(%2)").arg(Quoted(link), SqlQuoteList(rows.Column(rows.key))));
    if (details)
        details->link = link;
    return details;
}

bool WriteWithDetails(IDbRecordset *to, const Rows &rows, const std::optional<Rows> &details,
                      const std::optional<QString> &section)
{
    const bool withDetails = details && !details->table.isEmpty();
    CTransactionGuard transaction(to);
    // The order matters: rows, then stale details, then current details, then Commit. The first
    // failure stops the chain before Commit. Without rows the stale delete is skipped, as its IN
    // list would be empty.
    return transaction.IsOpen() && Write(to, rows, section)
           && (!withDetails || rows.values.isEmpty() || DeleteStaleDetails(to, rows, *details, section))
           && (!withDetails || Write(to, *details, section)) && transaction.Commit();
}

bool Delete(IDbRecordset *to, const TABLE_DESC &desc, const QString &key, const QString &section)
{
    CTableRecord &record = *desc.record;
    CTransactionGuard transaction(to);
    if (!transaction.IsOpen()
        || !Recordset::Execute(to, QStringLiteral("delete from %1 where %2=%3 and section=%4")
                                       .arg(record.GetTableName(), Quoted(record.GetKeyName()), SqlQuote(key), SqlQuote(section))))
        return false;
    // The count belongs to the last statement, so it is read before the next one runs. If no row
    // of this section matched, the details stay, since they may belong to a row of another
    // section; the call still commits and succeeds.
    if (to->GetAffectedRows() > 0 && desc.detailRecord && desc.detailLink && *desc.detailLink) {
        QString sql = QStringLiteral("delete from %1 where %2=%3")
                          .arg(desc.detailRecord->GetTableName(), Quoted(QString::fromUtf8(desc.detailLink)), SqlQuote(key));
        if (desc.detailRecord->FindField(kSectionColumn))
            sql += QStringLiteral(" and section=%1").arg(SqlQuote(section));
        if (!Recordset::Execute(to, sql))
            return false;
    }
    return transaction.Commit();
}

} // namespace SyncRowCopy
