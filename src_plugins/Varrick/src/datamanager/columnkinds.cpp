#include "columnkinds.h"

#include "datafile.h"

#include "recordsetlease.h"
#include "sqlquote.h"

#include <QRegularExpression>

namespace {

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

void CColumnKinds::Read(IDbRecordset *recordset, const QString &table)
{
    m_columns.clear();
    const QString sql = QStringLiteral("select column_name, data_type, is_nullable from information_schema.columns "
                                       "where table_schema=database() and lower(table_name)=lower(%1)")
                            .arg(SqlQuote(table));
    if (Recordset::Query(recordset, sql) <= 0)
        return;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        m_columns.insert(Recordset::Field(recordset, "column_name").toLower(),
                         {KindOfType(Recordset::Field(recordset, "data_type")),
                          Recordset::Field(recordset, "is_nullable") == QLatin1String("YES")});
    }
}

CColumnKinds::Kind CColumnKinds::Of(const QString &column) const
{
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
        return CDataFile::ParseDate(text).isValid() || text.startsWith(QLatin1String("0000-00-00")) ||
               (text.isEmpty() && Nullable(column));
    case Kind::Text:
        break;
    }
    return true;
}
