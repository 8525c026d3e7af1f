// See tablecolumns.h.
#include "tablecolumns.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "tablerecord.h"

namespace TableColumns {

std::optional<QList<Column>> Read(IDbRecordset *recordset, const QString &table, CTableRecord *record)
{
    // Both sides are lowered, so the table's name matches in any case; database() keeps out tables
    // of the same name in other databases.
    const QString sql = QStringLiteral("select column_name, data_type, is_nullable from information_schema.columns "
                                       "where table_schema=database() and lower(table_name)=lower(%1) "
                                       "order by ordinal_position")
                            .arg(SqlQuote(table));
    const int count = Recordset::Query(recordset, sql);
    // Only a negative count is a failure; 0 rows go on and give an empty list.
    if (count < 0)
        return std::nullopt;
    QList<Column> columns;
    // Query leaves the first row current, so the loop reads before it moves.
    for (int i = 0; i < count && !recordset->IsEOF(); ++i, recordset->MoveNext()) {
        columns.append({Recordset::Field(recordset, "column_name"), Recordset::Field(recordset, "data_type"),
                        Recordset::Field(recordset, "is_nullable") == QLatin1String("YES")});
    }
    if (!record)
        return columns;
    for (Column &column : columns) {
        for (const TABLE_FIELD &field : record->GetFieldList()) {
            // The match ignores case: a server's "NAME" becomes the record's "name", while a
            // column the record does not list keeps the server's spelling.
            if (field.name.compare(column.name, Qt::CaseInsensitive) == 0)
                column.name = field.name;
        }
    }
    return columns;
}

} // namespace TableColumns
