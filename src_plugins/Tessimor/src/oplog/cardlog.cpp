/*
 * Reads and corrects the card operation log in tessimoroper and the card figures in tessimorbase.
 * For a listing the filter becomes one statement, whose rows are read into Row values and sorted
 * here; holders and receipts come from separate lookups over id lists. Reconcile and
 * DeleteAbnormal test their condition again in the database and write their log line on the same
 * connection, so that the change and its log line belong to one transaction.
 */
#include "cardlog.h"

#include "cardoperation.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <QByteArrayView>

#include <algorithm>

namespace CardLog {

namespace {

// A typed number wins over the card the log was opened for. With neither the condition is 1=1, so
// that the statement can join its parts with "and" in any case.
QString CardCondition(const Filter &filter)
{
    if (!filter.code.isEmpty())
        return QStringLiteral("a.code=%1").arg(SqlQuote(filter.code));
    if (!filter.cardId.isEmpty())
        return QStringLiteral("a.cardid=%1").arg(SqlQuote(filter.cardId));
    return QStringLiteral("1=1");
}

// 0 sets no limit and 99 stands for two types; any other value is compared with the column as it
// is.
QString TypeCondition(int opType)
{
    if (opType == 0)
        return QStringLiteral("1=1");
    if (opType == CardLogRules::kOpenOrRecharge)
        return QStringLiteral("(a.opertype=%1 or a.opertype=%2)").arg(CARD_OP_OPEN).arg(CARD_OP_RECHARGE);
    return QStringLiteral("a.opertype=%1").arg(opType);
}

// Starts with its own " and " because it ends the statement and may be empty. With a card no
// branch is excluded; without one a branch sees the rows whose section is empty, which is how its
// own rows are stored.
QString BranchCondition(const Filter &filter)
{
    if (filter.HasCard())
        return QString();
    if (!filter.headOffice)
        return QStringLiteral(" and a.section=''");
    return filter.branch.isEmpty() ? QString() : QStringLiteral(" and a.section=%1").arg(SqlQuote(filter.branch));
}

// Only the columns the log shows, the receipt's number after them: each
// field is found by name, so a short list keeps a long log quick.
const char *const kLogRowColumns[] = {"id",   "cardid",    "code",     "operdate", "patientid", "opertype",
                                      "operfee", "operbonus", "points", "note",     "receipt",   "saleman",
                                      "receiver", "section"};

QString LogRowColumns()
{
    QStringList columns;
    for (const char *column : kLogRowColumns)
        columns << QStringLiteral("a.") + QLatin1String(column);
    for (const char *column : CardOperation::kPaymentColumns)
        columns << QStringLiteral("a.") + QLatin1String(column);
    // fid comes from the joined receipt, the other columns from the operation row.
    columns << QStringLiteral("b.fid");
    return columns.join(QLatin1Char(','));
}

// Reads the row the recordset stands on. The names asked for here must be among LogRowColumns; a
// text that is no number becomes 0.
Row ReadRow(IDbRecordset *rs)
{
    const auto text = [rs](const char *column) { return QString::fromUtf8(rs->GetField(column)); };
    const auto number = [rs](const char *column) { return QByteArrayView(rs->GetField(column)).toDouble(); };
    const auto whole = [rs](const char *column) { return QByteArrayView(rs->GetField(column)).toInt(); };
    Row row;
    row.id = text("id");
    row.cardId = text("cardid");
    row.code = text("code");
    row.operDate = text("operdate");
    row.patientId = text("patientid");
    row.opType = whole("opertype");
    row.fee = number("operfee");
    row.bonus = number("operbonus");
    row.points = whole("points");
    row.note = text("note");
    row.receipt = text("receipt");
    row.saleman = text("saleman");
    row.receiver = text("receiver");
    row.section = text("section");
    for (std::size_t i = 0; i < CardOperation::kPaymentColumns.size(); ++i)
        row.payments[i] = number(CardOperation::kPaymentColumns[i]);
    row.receiptNumber = text("fid");
    return row;
}

// Needs a statement that selected all four columns, as those in Card and Reconcile do.
CardLogRules::Sums StoredFigures(IDbRecordset *rs)
{
    CardLogRules::Sums stored;
    stored.money = Recordset::Field(rs, "curcurrency").toDouble();
    stored.bonus = Recordset::Field(rs, "bonus").toDouble();
    stored.points = Recordset::Field(rs, "npoints").toInt();
    stored.consumption = Recordset::Field(rs, "consumeall").toDouble();
    return stored;
}

QString CardLogMoney(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

int PaymentIndex(const QString &column)
{
    for (std::size_t i = 0; i < CardOperation::kPaymentColumns.size(); ++i) {
        if (column == QLatin1String(CardOperation::kPaymentColumns[i]))
            return int(i);
    }
    return -1;
}

QString Statement(const Filter &filter)
{
    // The upper bound gets a time so that the whole last day counts: for 1 to 31 May it reads
    // operdate<='2024-05-31 23:59:59'. The trailing "and" belongs to this part, since it drops out
    // with the dates.
    const QString dates = filter.anyDate ? QString()
                                         : QStringLiteral("a.operdate>=%1 and a.operdate<=%2 and ")
                                               .arg(SqlQuote(filter.from.toString(Qt::ISODate)),
                                                    SqlQuote(filter.to.toString(Qt::ISODate) + QStringLiteral(" 23:59:59")));
    // All five parts go into one arg call, which fills the places in a single pass: a "%3" inside
    // a typed card number stays text and is not taken for a place.
    return QStringLiteral("select %1 from tessimoroper as a LEFT JOIN receipt as b ON a.receipt = b.id "
                          "where %2 and %3%4%5")
        .arg(LogRowColumns(), CardCondition(filter), dates, TypeCondition(filter.opType), BranchCondition(filter));
}

bool Query(PFN_BUS_SEND busSend, const Filter &filter, std::vector<Row> *rows)
{
    rows->clear();
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    const int count = rs.Query(Statement(filter));
    std::vector<Row> read;
    // A failed statement may answer a negative count, which as an unsigned size would be huge.
    read.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count && !rs->IsEOF(); ++i, rs->MoveNext())
        read.push_back(ReadRow(rs.Get()));
    // Sorted here: the server sorts rows this wide by reading each one again.
    // Their places are sorted, not the wide rows themselves.
    std::vector<std::size_t> order(read.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Dates are compared as text, and rows of the same moment keep the order they were read in.
    // Dates of the 3rd, 1st and 2nd give the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&read](std::size_t a, std::size_t b) { return read[a].operDate < read[b].operDate; });
    rows->reserve(read.size());
    // Each index occurs once in order, so a row can be moved out without being needed again.
    for (std::size_t i : order)
        rows->push_back(std::move(read[i]));
    return true;
}

QHash<QString, QString> Holders(PFN_BUS_SEND busSend, const QStringList &cardIds)
{
    QHash<QString, QString> names;
    CRecordsetLease rs(busSend);
    // An empty list would make "IN()", which is no valid SQL.
    if (!rs || cardIds.isEmpty())
        return names;
    const int count = rs.Query(QStringLiteral("select id, name from tessimorbase where id IN(%1)").arg(SqlQuoteList(cardIds)));
    for (int i = 0; i < count && !rs->IsEOF(); ++i, rs->MoveNext())
        names.insert(rs.Field("id"), rs.Field("name"));
    return names;
}

// The answer holds for the moment of the query; DeleteAbnormal tests the receipt again inside its
// own statement.
QSet<QString> ExistingReceipts(PFN_BUS_SEND busSend, const QStringList &receiptIds)
{
    QSet<QString> found;
    CRecordsetLease rs(busSend);
    if (!rs || receiptIds.isEmpty())
        return found;
    const int count = rs.Query(QStringLiteral("select id from receipt where id in (%1)").arg(SqlQuoteList(receiptIds)));
    for (int i = 0; i < count && !rs->IsEOF(); ++i, rs->MoveNext())
        found.insert(rs.Field("id"));
    return found;
}

std::optional<CardFigures> Card(PFN_BUS_SEND busSend, const QString &code, const QString &cardId)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return std::nullopt;
    // Same precedence as CardCondition: the number first, the id when no number was given. The row
    // shown under the sums thus follows the same choice as the log above it.
    const QString where = code.isEmpty() ? QStringLiteral("id=%1").arg(SqlQuote(cardId))
                                         : QStringLiteral("code=%1").arg(SqlQuote(code));
    if (rs.Query(QStringLiteral("select id,npoints,curcurrency,bonus,consumeall from tessimorbase where %1").arg(where)) <= 0)
        return std::nullopt;
    return CardFigures{rs.Field("id"), StoredFigures(rs.Get())};
}

Reconciliation Reconcile(PFN_BUS_SEND busSend, const QString &cardId, const CardLogRules::Sums &confirmed,
                         const ReconcileLog &logLine)
{
    Reconciliation outcome;
    CRecordsetLease rs(busSend);
    if (!rs) {
        outcome.result = Reconciled::NoConnection;
        return outcome;
    }
    // A second run after a deadlock reads the card and its rows afresh.
    outcome.result = CTransactionGuard::RunFor<Reconciled>(rs.Get(), Reconciled::Done, Reconciled::Failed, [&] {
        // The card first, then its rows: an operation of another desk either
        // committed before (and counts) or waits for this write to end.
        if (rs.Query(QStringLiteral("select id,npoints,curcurrency,bonus,consumeall from tessimorbase where id=%1 FOR UPDATE")
                         .arg(SqlQuote(cardId)))
            <= 0)
            return Reconciled::Failed;
        // Copied before the next query, which uses the same recordset.
        outcome.before = StoredFigures(rs.Get());
        const int count = rs.Query(QStringLiteral("select opertype,operfee,operbonus,points from tessimoroper where cardid=%1 "
                                                  "FOR UPDATE")
                                       .arg(SqlQuote(cardId)));
        // Unlike the card, the log may be empty: 0 rows give sums of 0, and just a negative count
        // is a failure.
        if (count < 0)
            return Reconciled::Failed;
        // Declared inside the lambda so that a second run starts from 0 and does not add to the
        // first run's sums.
        CardLogRules::Sums now;
        for (int i = 0; i < count && !rs->IsEOF(); ++i, rs->MoveNext())
            now.Add(rs.Field("opertype").toInt(), rs.Field("operfee").toDouble(), rs.Field("operbonus").toDouble(),
                    rs.Field("points").toInt());
        // If the user confirmed 70.00 and another desk has since recharged 50, the sums are 120.00
        // now: nothing is written and the caller has to ask again.
        if (!now.SameAs(confirmed))
            return Reconciled::Moved;
        const QString update = QStringLiteral("update tessimorbase set curcurrency=%1,bonus=%2,npoints=%3,consumeall=%4 where id=%5")
                                   .arg(CardLogMoney(now.money), CardLogMoney(now.bonus), QString::number(now.points),
                                        CardLogMoney(now.consumption), SqlQuote(cardId));
        // The log line follows a successful update and uses the same recordset; when it fails,
        // Failed is answered and the update must not stay.
        return rs.Execute(update) && logLine(rs.Get(), outcome.before) ? Reconciled::Done : Reconciled::Failed;
    });
    return outcome;
}

Deleted DeleteAbnormal(PFN_BUS_SEND busSend, const QString &operationId, const CardOperation::LogLine &logLine)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Deleted::NoConnection;
    // One statement holds both conditions: a receipt stored meanwhile keeps the row.
    const QString sql = QStringLiteral("delete from tessimoroper where id=%1 and opertype=%2 and receipt<>'' and not exists "
                                       "(select 1 from receipt where receipt.id=tessimoroper.receipt)")
                            .arg(SqlQuote(operationId))
                            .arg(CARD_OP_CONSUME);
    // One affected row means the deletion met its conditions. None means the row is gone, is no
    // consumption, names no receipt or names one that exists; all of these answer NotAbnormal and
    // write no log line.
    return CTransactionGuard::RunFor<Deleted>(rs.Get(), Deleted::Done, Deleted::Failed, [&] {
        if (!rs.Execute(sql))
            return Deleted::Failed;
        if (rs->GetAffectedRows() != 1)
            return Deleted::NotAbnormal;
        return logLine(rs.Get()) ? Deleted::Done : Deleted::Failed;
    });
}

bool DropOtherBranchRows(PFN_BUS_SEND busSend, const QString &cardId)
{
    // Rows with an empty section stay. The caller decides when the others may go, since after this
    // they have to come from the head office again.
    return CRecordsetLease::ExecuteOne(
        busSend, QStringLiteral("delete from tessimoroper where cardid=%1 and section !=''").arg(SqlQuote(cardId)));
}

} // namespace CardLog
