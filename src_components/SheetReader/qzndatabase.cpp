// Workbook files stand in for the data source; the file's first bytes, not
// its name, decide how it is read.
#include "qzndatabase.h"

#include "messagebox.h"
#include "sheettable.h"
#include "trace.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

// Turns a connection string and a single form of query into rows that are read as text. Open
// checks the file and keeps only its path; Query looks at the file's first bytes again, reads the
// sheet into a new table and starts at its first row. GetRs finds a field of the current row by
// caption, and MoveNext advances until IsEOF is true. A failed Query or GetRs records and traces
// its reason, while a failed Open shows a message box.
enum class WorkbookKind { None, Xls, Xlsx };

WorkbookKind KindOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return WorkbookKind::None;
    const QByteArray head = file.read(8);
    // All eight bytes must match, so a shorter file is never taken for .xls.
    if (head == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        return WorkbookKind::Xls;
    if (head.startsWith("PK\x03\x04"))
        return WorkbookKind::Xlsx;
    return WorkbookKind::None;
}

// The value of "Data Source=" in a connection string.
QString DataSource(const QString &connection)
{
    // The key must start the string or follow a semicolon, and the value runs to the next one:
    // "Provider=x; Data Source=a.xls;Mode=Read" gives a.xls.
    static const QRegularExpression source(QStringLiteral("(?:^|;)\\s*Data Source\\s*=\\s*([^;]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = source.match(connection);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// The sheet name of "select * from [name$]"; empty for any other query.
QString SheetOf(const QString &sql)
{
    // The closing $ is required but not captured, so [Sheet1$] gives Sheet1. The end anchor turns
    // away a query with a where clause.
    static const QRegularExpression query(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+\\[([^\\]]*)\\$\\]\\s*;?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = query.match(sql);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

CQZNDataBase::CQZNDataBase() = default;

CQZNDataBase::~CQZNDataBase()
{
    Close();
}

bool CQZNDataBase::Open(const QString &connection)
{
    // Closing first means a failed Open leaves neither the old path nor the old result.
    Close();
    const QString path = DataSource(connection);
    QString reason;
    if (path.isEmpty())
        reason = QStringLiteral("连接字符串中没有数据源。");
    else if (!QFileInfo::exists(path))
        reason = QStringLiteral("找不到文件: %1").arg(path);
    else if (KindOf(path) == WorkbookKind::None)
        reason = QStringLiteral("外部表不是预期的格式: %1").arg(path);
    if (!reason.isEmpty()) {
        ShowMessageBox(reason, QString(), QMessageBox::Ok);
        return false;
    }
    m_path = path;
    return true;
}

bool CQZNDataBase::Query(const QString &sql)
{
    const QString sheet = SheetOf(sql);
    QString reason;
    // Filled apart from m_result, so a failed read leaves the current result and row untouched.
    auto table = std::make_unique<SheetTable>();
    bool read = false;
    if (m_path.isEmpty())
        reason = QStringLiteral("连接未打开。");
    else if (sheet.isEmpty())
        reason = QStringLiteral("不支持的查询。");
    else if (KindOf(m_path) == WorkbookKind::Xls)
        read = ReadXlsSheet(m_path, sheet, *table, reason);
    else
        read = ReadXlsxSheet(m_path, sheet, *table, reason);
    if (!read) {
        m_lastError = QStringLiteral("CQZNDataBase::Query(") + sql + QStringLiteral(") ") + reason;
        Trace("%s\n", m_lastError.toUtf8().constData());
        return false;
    }
    m_result = std::move(table);
    m_row = 0;
    return true;
}

bool CQZNDataBase::IsEOF() const
{
    return !m_result || m_row >= m_result->rows.size();
}

bool CQZNDataBase::GetRs(const QString &column, QString &out)
{
    out.clear();
    // Past the last row a read succeeds with empty text, so true does not prove there is a row.
    if (IsEOF())
        return true;
    qsizetype index = -1;
    // Stops at the first match: of two equal captions the left one is read.
    for (qsizetype i = 0; index < 0 && i < m_result->captions.size(); ++i) {
        if (m_result->captions.at(i).compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            index = i;
    }
    if (index < 0) {
        m_lastError = QStringLiteral("CQZNDataBase::GetRs(") + column + QStringLiteral(") ")
                      + QStringLiteral("在对应所需名称或序数的集合中，未找到项目。");
        Trace("%s\n", m_lastError.toUtf8().constData());
        return false;
    }
    const SheetCell &cell = m_result->rows.at(m_row).at(index);
    switch (cell.type) {
    case SheetCell::Integer:
        out = QString::number(qint64(cell.number));
        break;
    case SheetCell::Double:
        // A whole number reads without decimals: "12", not "12.00".
        out = FixedText(cell.number);
        // 12.00 becomes 12, but 12.50 keeps both decimals.
        if (out.endsWith(QLatin1String(".00")))
            out.chop(3);
        break;
    case SheetCell::Text:
        out = cell.text;
        break;
    case SheetCell::Boolean:
        out = cell.number != 0 ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case SheetCell::Null:
        break;
    }
    return true;
}

void CQZNDataBase::MoveNext()
{
    // Stops one past the last row, so further calls change nothing.
    if (m_result && m_row < m_result->rows.size())
        ++m_row;
}

void CQZNDataBase::Close()
{
    m_result.reset();
    m_row = 0;
    m_path.clear();
}

// The sign is set aside first: -0.5 goes "0.50", ".50", "-.50", while 0.5 gets its zero back as
// "0.50". A value that rounds to zero, such as -0.001, loses its minus and gives "0.00".
QString CQZNDataBase::FixedText(double value)
{
    QString text = QString::number(std::fabs(value), 'f', 2);
    const bool zero = text == QLatin1String("0.00");
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    if (value < 0 && !zero)
        text.prepend(QLatin1Char('-'));
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    return text;
}

QStringList CQZNDataBase::SheetNames(const QString &path)
{
    switch (KindOf(path)) {
    case WorkbookKind::Xls:
        return ListXlsSheets(path);
    case WorkbookKind::Xlsx:
        return ListXlsxSheets(path);
    default:
        return {};
    }
}
