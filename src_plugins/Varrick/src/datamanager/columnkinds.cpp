/*
 * Sorts a table's columns into text, number and date by the server's type names and judges from
 * that whether a value is NULL or fits its column. Read fills the hash that the other methods
 * query, so it has to succeed first. Lookups go through the lower-case name, so the case of a
 * column name does not matter.
 */
#include "columnkinds.h"

#include "datafile.h"

#include "tablecolumns.h"

#include <QRegularExpression>

namespace {

// Types outside both lists count as text, which Takes accepts unchecked. The name must come
// without a length: "int(11)" would match nothing here.
CColumnKinds::Kind KindOfType(const QString &dataType)
{
    static const QStringList numbers{"tinyint", "smallint", "mediumint", "int", "integer", "bigint",
                                     "decimal", "numeric", "float", "double", "real", "bit"};
    static const QStringList dates{"date", "datetime", "timestamp"};
    const QString type = dataType.toLower();
    if (numbers.contains(type))
        return CColumnKinds::Kind::Number;
    if (dates.contains(type))
        return CColumnKinds::Kind::Date;
    return CColumnKinds::Kind::Text;
}

// A number as the server writes one: sign, digits, point, exponent.
bool IsWrittenNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"));
    return number.match(text).hasMatch();
}

} // namespace

bool CColumnKinds::Read(IDbRecordset *recordset, const QString &table, CTableRecord *record)
{
    m_columns.clear();
    m_names.clear();
    const auto columns = TableColumns::Read(recordset, table, record);
    if (!columns)
        return false;
    for (const TableColumns::Column &column : *columns) {
        m_names << column.name;
        m_columns.insert(column.name.toLower(), {KindOfType(column.dataType), column.nullable});
    }
    return true;
}

CColumnKinds::Kind CColumnKinds::Of(const QString &column) const
{
    // An unknown column yields a default Column: text and not nullable.
    return m_columns.value(column.toLower()).kind;
}

bool CColumnKinds::Nullable(const QString &column) const
{
    return m_columns.value(column.toLower()).nullable;
}

bool CColumnKinds::IsNull(const QString &column, const QString &value) const
{
    return value.isEmpty() && Of(column) != Kind::Text && Nullable(column);
}

bool CColumnKinds::Takes(const QString &column, const QString &text) const
{
    switch (Of(column)) {
    case Kind::Number:
        return IsWrittenNumber(text) || (text.isEmpty() && Nullable(column));
    case Kind::Date:
        // A zero date is no calendar date and does not parse, so its prefix lets it through.
        return CDataFile::ParseDate(text).isValid() || text.startsWith(QLatin1String("0000-00-00")) ||
               (text.isEmpty() && Nullable(column));
    case Kind::Text:
        break;
    }
    return true;
}
