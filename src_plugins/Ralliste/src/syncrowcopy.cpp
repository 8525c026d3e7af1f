#include "syncrowcopy.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "tablerecord.h"
#include "transactionguard.h"

namespace SyncRowCopy {

namespace {

QString Quoted(const QString &column)
{
    return QLatin1Char('`') + column + QLatin1Char('`');
}

QStringList DictionaryColumns(CTableRecord &prototype)
{
    QStringList columns;
    for (const TABLE_FIELD &field : prototype.GetFieldList())
        columns << field.name;
    return columns;
}

QString ColumnList(const QStringList &columns)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted << Quoted(column);
    return quoted.join(QLatin1Char(','));
}

QString Upsert(const Rows &rows, const QStringList &values)
{
    QStringList quotedValues;
    QStringList updates;
    for (qsizetype i = 0; i < rows.columns.size(); ++i) {
        quotedValues << SqlQuote(values.value(i));
        updates << QStringLiteral("%1=VALUES(%1)").arg(Quoted(rows.columns[i]));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON DUPLICATE KEY UPDATE %4")
        .arg(rows.table, ColumnList(rows.columns), quotedValues.join(QLatin1Char(',')), updates.join(QLatin1Char(',')));
}

} // namespace

std::optional<Rows> Read(IDbRecordset *from, CTableRecord &prototype, const QString &condition, const QString &tail)
{
    Rows rows{prototype.GetTableName(), DictionaryColumns(prototype), {}};
    QString sql = QStringLiteral("select %1 from %2").arg(ColumnList(rows.columns), rows.table);
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    if (!tail.isEmpty())
        sql += QLatin1Char(' ') + tail;
    const int count = Recordset::Query(from, sql);
    if (count < 0)
        return std::nullopt;
    for (; count > 0 && !from->IsEOF(); from->MoveNext()) {
        QStringList values;
        for (const QString &column : rows.columns)
            values << Recordset::Field(from, column.toUtf8().constData());
        rows.values << values;
    }
    return rows;
}

std::optional<Rows> ReadDetails(IDbRecordset *from, const TABLE_DESC &desc, const Rows &rows)
{
    if (!desc.detailRecord || !desc.detailLink || !*desc.detailLink || rows.values.isEmpty())
        return Rows{};
    const qsizetype idColumn = rows.columns.indexOf(QStringLiteral("id"));
    if (idColumn < 0)
        return Rows{};
    QStringList ids;
    for (const QStringList &values : rows.values)
        ids << values.value(idColumn);
    return Read(from, *desc.detailRecord,
                QStringLiteral("%1 IN(%2)").arg(Quoted(QString::fromUtf8(desc.detailLink)), SqlQuoteList(ids)));
}

bool Write(IDbRecordset *to, const Rows &rows, const std::optional<QString> &section)
{
    const qsizetype sectionColumn = rows.columns.indexOf(QStringLiteral("section"));
    for (QStringList values : rows.values) {
        if (section && sectionColumn >= 0)
            values[sectionColumn] = *section;
        if (!Recordset::Execute(to, Upsert(rows, values)))
            return false;
    }
    return true;
}

bool WriteWithDetails(IDbRecordset *to, const Rows &rows, const std::optional<Rows> &details,
                      const std::optional<QString> &section)
{
    CTransactionGuard transaction(to);
    return transaction.IsOpen() && Write(to, rows, section) && (!details || details->table.isEmpty() || Write(to, *details, section))
           && transaction.Commit();
}

} // namespace SyncRowCopy
