// Counting statement and number formats of the three numbering modes.
#include "receiptnumbering.h"

#include "chargetexts.h"
#include "hostnow.h"
#include "recordsetlease.h"
#include "sqlquote.h"

#include <QDateTime>

namespace {
// The one customer whose receipt numbers carry the branch code.
const char kBranchPrefixCustomer[] = "Brisko";
}

CReceiptNumbering::CReceiptNumbering(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
{
}

QString CReceiptNumbering::Parameter(const char *name)
{
    QString value;
    BusSend<PM_SETTING_GET>(m_busSend, name, &value);
    return value;
}

// The host's (database server's) clock; this machine's when nobody answers.
QString CReceiptNumbering::Today(const char *format)
{
    const QDateTime now = HostNow(m_busSend);
    return now.toString(QString::fromLatin1(format));
}

// Log entries of receipt creations; a period "2013-10-15" or "2013-10"
// counts that day or month ("}" sorts after every time of it), "" all.
std::optional<int> CReceiptNumbering::CountReceipts(const QString &period)
{
    QString sql = QStringLiteral("select count(*) as sum from operlog where token=%1").arg(NET_CHARGE_RECEIPT_ADDED);
    if (!period.isEmpty())
        sql += QStringLiteral(" and date>=%1 and date<%2").arg(SqlQuote(period), SqlQuote(period + QLatin1Char('}')));
    CRecordsetLease recordset(m_busSend);
    if (!recordset)
        return std::nullopt;
    std::optional<int> count;
    if (recordset.Query(sql) > 0)
        count = ChargeTexts::LeadingInt(recordset.Field("sum"));
    return count;
}

int CReceiptNumbering::SerialWidth(const QString &parameter)
{
    bool ok = false;
    const int width = parameter.trimmed().toInt(&ok);
    return ok && width >= 1 && width <= kMaxWidth ? width : kDefaultWidth;
}

std::optional<QString> CReceiptNumbering::MakeReceiptNo(int mode)
{
    const bool perDay = mode == kPerDay;
    const bool perMonth = mode == kPerMonth;
    const QString period = perDay ? Today("yyyy-MM-dd") : perMonth ? Today("yyyy-MM") : QString();
    const std::optional<int> count = CountReceipts(period);
    if (!count)
        return std::nullopt;
    int next = *count + 1;
    QString datePart = period;
    datePart.remove(QLatin1Char('-'));
    QString number;
    if (perDay) {
        number = datePart + QString::asprintf("%03d", next);
    } else if (perMonth) {
        number = datePart + QString::asprintf("%04d", next);
    } else {
        next += ChargeTexts::LeadingInt(Parameter("BasicCode"));
        // The width is a number, never format text taken from the parameter.
        number = QString::asprintf("%0*d", SerialWidth(Parameter("ChargeCodeBit")), next);
    }
    return BranchPrefix() + number;
}

// "BJ-" for the branch whose directory entry is this installation's own.
QString CReceiptNumbering::BranchPrefix()
{
    if (Parameter("SPECIAL_USER") != QLatin1String(kBranchPrefixCustomer))
        return {};
    const QString localDomain = Parameter("LocalDomainID");
    DOMAIN_LIST *domains = nullptr;
    BusSend<PM_ORG_GET_DOMAINS>(m_busSend, 0, &domains);
    if (!domains)
        return {};
    for (const DOMAIN_ITEM *domain : *domains) {
        if (domain && domain->id == localDomain)
            return domain->code + QLatin1Char('-');
    }
    return {};
}
