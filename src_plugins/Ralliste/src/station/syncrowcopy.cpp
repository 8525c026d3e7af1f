/*
 * Copies table rows and their detail rows from one database to another as texts and NULLs, taking
 * the columns from the real table. Read and ReadDetails fill Rows from the source; writing maps
 * each row's section through Sections, locks the target row and updates or inserts it, then
 * deletes stale details before the current ones are written. An empty section marks a database's
 * own row, which incoming rows of another section leave alone. Statements run through the local
 * Query and Execute, which keep the server's error per thread for LastFailure.
 */
#include "syncrowcopy.h"

#include "keptsummarybulk.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "tablecolumns.h"
#include "tablerecord.h"
#include "transactionguard.h"

namespace SyncRowCopy {

namespace {

const QString kSectionColumn = QStringLiteral("section");

QString Quoted(const QString &column)
{
    return QLatin1Char('`') + column + QLatin1Char('`');
}

// Numbered by position in the column list, so SelectList and Read must walk the same list in the
// same order.
QString NullFlagName(qsizetype column)
{
    return QStringLiteral("q8_isnull_%1").arg(column);
}

QString SqlValue(const Value &value)
{
    return value ? SqlQuote(*value) : QStringLiteral("NULL");
}

// One text per thread, so tasks running side by side do not overwrite each other's reason. A later
// success does not clear it; ClearFailure does.
thread_local QString t_failure;

// The server's words for the statement that just failed, kept for the task
// that carried it; never the statement, which holds the row's values.
void Failed(IDbRecordset *on)
{
    QString words;
    // Must be the next statement on this recordset, since another would replace the server's error
    // list. Recordset::Query is called directly because the local Query would come back here on
    // failure.
    if (Recordset::Query(on, QStringLiteral("show errors limit 1")) > 0)
        words = QStringLiteral("%1 %2").arg(Recordset::Field(on, "Code"), Recordset::Field(on, "Message"));
    t_failure = words.isEmpty() ? QStringLiteral("数据库语句失败") : words;
}

int Query(IDbRecordset *on, const QString &sql)
{
    const int count = Recordset::Query(on, sql);
    if (count < 0)
        Failed(on);
    return count;
}

bool Execute(IDbRecordset *on, const QString &sql)
{
    const bool done = Recordset::Execute(on, sql);
    if (!done)
        Failed(on);
    return done;
}

// Every column the table has where the rows are read, not the record's
// dictionary: a column the record does not list but the table requires
// (NOT NULL without a default) would refuse the row on the other side.
std::optional<QStringList> RealColumns(IDbRecordset *from, CTableRecord &prototype)
{
    const auto read = TableColumns::Read(from, prototype.GetTableName(), &prototype);
    if (!read) {
        Failed(from);
        return std::nullopt;
    }
    if (read->isEmpty()) {
        t_failure = QStringLiteral("no table %1").arg(prototype.GetTableName());
        return std::nullopt;
    }
    QStringList columns;
    for (const TableColumns::Column &column : *read)
        columns << column.name;
    return columns;
}

// Each column, then whether it holds NULL: the recordset reads NULL as "".
QString SelectList(const QStringList &columns)
{
    QStringList items;
    for (const QString &column : columns)
        items << Quoted(column);
    // For id and name the whole list is id, name, id IS NULL AS q8_isnull_0, name IS NULL AS
    // q8_isnull_1, each column quoted.
    for (qsizetype i = 0; i < columns.size(); ++i)
        items << QStringLiteral("%1 IS NULL AS %2").arg(Quoted(columns[i]), NullFlagName(i));
    return items.join(QLatin1Char(','));
}

// The receiving database numbers these itself; another's number could be a
// different row there. A generated column takes no value at all.
std::optional<QStringList> AutoIncrementColumns(IDbRecordset *to, const QString &table)
{
    const QString sql = QStringLiteral("select COLUMN_NAME from information_schema.COLUMNS where TABLE_SCHEMA=DATABASE() "
                                       "and TABLE_NAME=%1 and (EXTRA like '%auto_increment%' or EXTRA like '%GENERATED%')")
                            .arg(SqlQuote(table));
    const int count = Query(to, sql);
    if (count < 0)
        return std::nullopt;
    QStringList columns;
    for (; count > 0 && !to->IsEOF(); to->MoveNext())
        columns << Recordset::Field(to, "COLUMN_NAME");
    return columns;
}

// Whether rows of one key may stand side by side under different sections.
std::optional<bool> SectionKeyed(IDbRecordset *to, const Rows &rows)
{
    if (!rows.columns.contains(kSectionColumn))
        return false;
    // Looks for one unique index holding both columns. Unique (id, section) gives true; a primary
    // key on id beside a separate unique index on section gives false, since the sums are taken
    // per index.
    const QString sql = QStringLiteral("select INDEX_NAME from information_schema.STATISTICS where TABLE_SCHEMA=DATABASE() "
                                       "and TABLE_NAME=%1 and NON_UNIQUE=0 group by INDEX_NAME "
                                       "having sum(COLUMN_NAME=%2)>0 and sum(COLUMN_NAME=%3)>0")
                            .arg(SqlQuote(rows.table), SqlQuote(rows.key), SqlQuote(kSectionColumn));
    const int count = Query(to, sql);
    if (count < 0)
        return std::nullopt;
    return count > 0;
}

// Expects an open transaction, since the lock taken by the select below would otherwise end with
// that statement. True also covers a row left alone on purpose.
bool WriteRow(IDbRecordset *to, const Rows &rows, const QList<Value> &values, const QList<qsizetype> &written,
              bool sectionKeyed)
{
    const Value key = values.value(rows.columns.indexOf(rows.key));
    if (!key || key->isEmpty())
        return false;
    const qsizetype sectionAt = rows.columns.indexOf(kSectionColumn);
    const QString section = sectionAt >= 0 ? values[sectionAt].value_or(QString()) : QString();
    QString where = QStringLiteral("%1=%2").arg(Quoted(rows.key), SqlQuote(*key));
    // With an index over key and section, the same key under another section is a separate row and
    // must not be matched. Without one the key alone decides, and the own-row check below protects
    // the local row.
    if (sectionKeyed)
        where += QStringLiteral(" and section=%1").arg(SqlQuote(section));
    // The section is fetched for the own-row check: an incoming row of section 'B' that meets a
    // held row with an empty section returns true with nothing written. An incoming empty section
    // skips the check and may replace the row.
    const QString selected = sectionAt >= 0 ? QStringLiteral("section") : Quoted(rows.key);
    const int present = Query(to, QStringLiteral("select %1 from %2 where %3 for update").arg(selected, rows.table, where));
    if (present < 0)
        return false;
    // The written side's own row stays as it is.
    if (present > 0 && sectionAt >= 0 && !section.isEmpty()) {
        for (; !to->IsEOF(); to->MoveNext()) {
            if (Recordset::Field(to, "section").isEmpty())
                return true;
        }
    }
    QStringList names;
    QStringList sqlValues;
    QStringList assignments;
    for (qsizetype i : written) {
        names << Quoted(rows.columns[i]);
        sqlValues << SqlValue(values[i]);
        assignments << QStringLiteral("%1=%2").arg(names.last(), sqlValues.last());
    }
    // The several-argument arg fills all places in one pass, so a value containing "%3" is not
    // filled in again.
    if (present > 0)
        return Execute(to, QStringLiteral("update %1 set %2 where %3").arg(rows.table, assignments.join(QLatin1Char(',')), where));
    return Execute(to, QStringLiteral("insert into %1 (%2) values (%3)")
                           .arg(rows.table, names.join(QLatin1Char(',')), sqlValues.join(QLatin1Char(','))));
}

// The rows to write, their sections as `sections` says; with `parents`, only
// the rows of those parents' keys.
Rows Mapped(const Rows &rows, const Sections &sections, const std::optional<QStringList> &parents = std::nullopt)
{
    Rows mapped = rows;
    mapped.values.clear();
    const qsizetype sectionAt = rows.columns.indexOf(kSectionColumn);
    const qsizetype linkAt = rows.columns.indexOf(rows.link);
    for (QList<Value> values : rows.values) {
        // A detail whose parent was dropped by its section must go too, or it would be written
        // without that parent.
        if (parents && !parents->contains(values.value(linkAt).value_or(QString())))
            continue;
        if (sectionAt >= 0) {
            const std::optional<QString> target = sections.Target(values[sectionAt]);
            if (!target)
                continue;
            values[sectionAt] = *target;
        }
        mapped.values << values;
    }
    return mapped;
}

bool Write(IDbRecordset *to, const Rows &rows)
{
    if (rows.values.isEmpty())
        return true;
    const std::optional<QStringList> automatic = AutoIncrementColumns(to, rows.table);
    const std::optional<bool> sectionKeyed = SectionKeyed(to, rows);
    if (!automatic || !sectionKeyed || rows.key.isEmpty() || !rows.columns.contains(rows.key))
        return false;
    QList<qsizetype> written;
    for (qsizetype i = 0; i < rows.columns.size(); ++i) {
        // The key is written even when the database numbers it, because the row is looked up by it
        // on the next copy. With key code and an auto-increment id, id is left out and code stays.
        if (rows.columns[i] == rows.key || !automatic->contains(rows.columns[i], Qt::CaseInsensitive))
            written << i;
    }
    for (const QList<Value> &values : rows.values) {
        if (!WriteRow(to, rows, values, written, *sectionKeyed))
            return false;
    }
    return true;
}

// Detail rows `to` holds for the rows written that the other side no longer has.
bool DeleteStaleDetails(IDbRecordset *to, const Rows &rows, const Rows &details, const Sections &sections)
{
    // Needs at least one parent row, or the IN list would be empty; WriteWithDetailsIn checks that
    // first.
    QString sql = QStringLiteral("delete from %1 where %2 IN(%3)")
                      .arg(details.table, Quoted(details.link), SqlQuoteList(rows.Column(rows.key)));
    const QStringList kept = details.Column(details.key);
    // With no details left to keep, the NOT IN part is omitted and all replaceable details of
    // these parents are deleted.
    if (!kept.isEmpty())
        sql += QStringLiteral(" and %1 NOT IN(%2)").arg(Quoted(details.key), SqlQuoteList(kept));
    if (details.columns.contains(kSectionColumn) && !sections.Replaceable().isEmpty())
        sql += QStringLiteral(" and ") + sections.Replaceable();
    return Execute(to, sql);
}

} // namespace

Sections Sections::Fixed(const QString &section)
{
    Sections sections;
    sections.fixed = section;
    return sections;
}

Sections Sections::FromHeadOffice(const QString &branch, const QString &headOffice, bool baseData)
{
    Sections sections;
    sections.branch = branch;
    sections.headOffice = headOffice;
    sections.baseData = baseData;
    return sections;
}

Sections Sections::ToHeadOffice(const QString &branch, const QString &headOffice)
{
    Sections sections = FromHeadOffice(branch, headOffice, false);
    sections.toHeadOffice = true;
    return sections;
}

// With branch B and head office H, going up: "" becomes B, H becomes "" and C stays C. Coming
// down: "" becomes H, C stays C, and B becomes "" for base data; otherwise it gives nothing and
// Mapped drops the row.
std::optional<QString> Sections::Target(const Value &section) const
{
    if (fixed)
        return fixed;
    const QString from = section.value_or(QString());
    if (toHeadOffice)
        return from.isEmpty() ? branch : from == headOffice ? QString() : from;
    if (from.isEmpty())
        return headOffice;
    if (from == branch)
        return baseData ? std::optional<QString>(QString()) : std::nullopt;
    return from;
}

// The SQL condition limiting which details may be deleted; "" sets no limit. Coming down without
// base data, the branch's own details, those with an empty section, are kept.
QString Sections::Replaceable() const
{
    if (fixed)
        return QStringLiteral("section=%1").arg(SqlQuote(*fixed));
    return baseData || toHeadOffice ? QString() : QStringLiteral("section<>''");
}

QString LastFailure()
{
    return t_failure;
}

void ClearFailure()
{
    t_failure.clear();
}

// Gives one text per row, so positions match those in values; NULL and an unknown column both read
// as "".
QStringList Rows::Column(const QString &column) const
{
    QStringList texts;
    const qsizetype at = columns.indexOf(column);
    for (const QList<Value> &row : values)
        texts << row.value(at).value_or(QString());
    return texts;
}

// condition and tail enter the statement as they are, so values in them must already be quoted.
// Nothing means the read failed; no matching rows give Rows with columns but no values.
std::optional<Rows> Read(IDbRecordset *from, CTableRecord &prototype, const QString &condition, const QString &tail)
{
    const std::optional<QStringList> columns = RealColumns(from, prototype);
    if (!columns)
        return std::nullopt;
    Rows rows{prototype.GetTableName(), prototype.GetKeyName(), QString(), *columns, {}};
    QString sql = QStringLiteral("select %1 from %2").arg(SelectList(rows.columns), rows.table);
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    if (!tail.isEmpty())
        sql += QLatin1Char(' ') + tail;
    const int count = Query(from, sql);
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

// Nothing means failure, and an empty table name means there are no details to handle. A named
// table without values means the parents have none, which makes the write delete the target's old
// ones.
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

bool WriteWithDetails(IDbRecordset *to, const Rows &rows, const std::optional<Rows> &details, const Sections &sections)
{
    CTransactionGuard transaction(to);
    return transaction.IsOpen() && WriteWithDetailsIn(to, rows, details, sections) && transaction.Commit();
}

// Opens no transaction, so the caller must hold one. Absent details leave the target's details
// untouched, so a failed ReadDetails has to be caught before this call.
bool WriteWithDetailsIn(IDbRecordset *to, const Rows &rows, const std::optional<Rows> &details, const Sections &sections)
{
    const Rows written = Mapped(rows, sections);
    const bool withDetails = details && !details->table.isEmpty() && !written.values.isEmpty();
    const Rows writtenDetails = withDetails ? Mapped(*details, sections, written.Column(written.key)) : Rows{};
    return Write(to, written)
           && (!withDetails || (DeleteStaleDetails(to, written, writtenDetails, sections) && Write(to, writtenDetails)));
}

bool WriteWithDetailsSetWise(IDbRecordset *to, const Rows &rows, const std::optional<Rows> &details,
                             const Sections &sections, const std::vector<const KeptSummary::Definition *> &summaries)
{
    // The rows by their key, before and after: the same rows either way.
    const QString named = QStringLiteral("r.%1 IN(%2)").arg(Quoted(rows.key), SqlQuoteList(rows.Column(rows.key)));
    CTransactionGuard transaction(to);
    CKeptSummaryBulk kept(to, summaries, named);
    // The order matters: kept.Begin runs before the rows change and kept.Finish after, both before
    // the commit, which is reached only when each step succeeded.
    return transaction.IsOpen() && kept.Begin() && WriteWithDetailsIn(to, rows, details, sections) && kept.Finish()
           && transaction.Commit();
}

bool Delete(IDbRecordset *to, const TABLE_DESC &desc, const QString &key, const QString &section)
{
    CTableRecord &record = *desc.record;
    CTransactionGuard transaction(to);
    if (!transaction.IsOpen()
        || !Execute(to, QStringLiteral("delete from %1 where %2=%3 and section=%4")
                                       .arg(record.GetTableName(), Quoted(record.GetKeyName()), SqlQuote(key), SqlQuote(section))))
        return false;
    // Details go only when the parent itself was deleted. If the key stood just under another
    // section, that row's details would otherwise be lost where the detail table has no section.
    // The count must be read before the next statement. No matching row is still a success.
    if (to->GetAffectedRows() > 0 && desc.detailRecord && desc.detailLink && *desc.detailLink) {
        QString sql = QStringLiteral("delete from %1 where %2=%3")
                          .arg(desc.detailRecord->GetTableName(), Quoted(QString::fromUtf8(desc.detailLink)), SqlQuote(key));
        if (desc.detailRecord->FindField(kSectionColumn))
            sql += QStringLiteral(" and section=%1").arg(SqlQuote(section));
        if (!Execute(to, sql))
            return false;
    }
    return transaction.Commit();
}

} // namespace SyncRowCopy
