/*
 * Carries one movement on a card, such as a recharge, refund, consumption or cancellation: it
 * locks the stored rows, checks the request against them and writes the operation row, the card's
 * new balances and a log line together. Carry chooses the connection, Store adds the transaction
 * and the second run after a deadlock, and WriteMovement keeps the order of locks, checks and
 * writes. A caller that lends its connection must have a transaction open on it, since the row
 * locks last only as long as that. Telling the other desks is a separate call to Announce, which
 * Carry does not make.
 */
#include "cardoperation.h"

#include <cmath>

#include "detachedrecord.h"
#include "hostnow.h"
#include "patientlock.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "tessimoroperrecord.h"
#include "logline.h"
#include "transactionguard.h"

#include <optional>

namespace CardOperation {

namespace {

// Fixed notation with a dot whatever the locale, 12.5 giving 12.50, because the text is put into
// SQL unquoted.
QString Money(double value)
{
    return QString::number(value, 'f', 2);
}

QString NewId(PFN_BUS_SEND busSend)
{
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    return id;
}

// The relative change of the card row; empty for a type this dialog does not carry.
QString CardStatement(const Request &request, const QString &now)
{
    const QString id = SqlQuote(request.cardId);
    const QString date = SqlQuote(now);
    // The statements add to or subtract from the stored columns, so a balance that was stale in
    // the dialog is never written back over a newer one.
    switch (request.opType) {
    case CARD_OP_RECHARGE:
        return QStringLiteral("update tessimorbase set curcurrency=curcurrency+%1,bonus=bonus+%2,lastdate=%3 where id=%4")
            .arg(Money(request.amount), Money(request.bonus), date, id);
    case CARD_OP_REFUND:
        return QStringLiteral("update tessimorbase set curcurrency=curcurrency-%1,bonus=bonus-%2,lastdate=%3 where id=%4")
            .arg(Money(request.amount), Money(request.bonus), date, id);
    case CARD_OP_CONSUME:
        // A consumption of 30.00 with 5.00 bonus lowers the two balances by those amounts, but
        // consumeall grows by 30.00 only. The separate arg() calls fill the lowest places left, so
        // their order must follow the numbering: %1 and %2, then the points as %3, then the rest.
        return QStringLiteral("update tessimorbase set curcurrency=curcurrency-%1,bonus=bonus-%2,npoints=npoints+%3,"
                              "consumeall=consumeall+%4,lastdate=%5 where id=%6")
            .arg(Money(request.amount), Money(request.bonus))
            .arg(request.points)
            .arg(Money(request.amount), date, id);
    case CARD_OP_ADD_POINTS:
        return QStringLiteral("update tessimorbase set npoints=npoints+%1,lastdate=%2 where id=%3")
            .arg(request.points)
            .arg(date, id);
    case CARD_OP_POINTS_EXCHANGE:
        // The whole points the row records, so that the card and its rows agree.
        return QStringLiteral("update tessimorbase set npoints=npoints - %1,bonus=bonus+%2,lastdate=%3 where id=%4")
            .arg(request.points)
            .arg(Money(request.bonus), date, id);
    // Wipes the balances; what they were survives only in the operation row, where CheckStored
    // puts them.
    case CARD_OP_CANCEL:
        return QStringLiteral("update tessimorbase set state=2,lastdate=%1,curcurrency=0,bonus=0,npoints=0  where id=%2")
            .arg(date, id);
    // The empty text makes Store return before it reads or writes a card.
    default:
        return QString();
    }
}

// Copies the request into the row. For a cancellation the figures are provisional: CheckStored
// replaces them with the stored balances.
void FillRow(CTessimoroperRecord &row, const Request &request, const QString &id, const QString &now)
{
    row.SetId(id);
    row.SetCardId(request.cardId);
    row.SetCode(request.code);
    row.SetOperDate(now);
    row.SetOperType(request.opType);
    // In an exchange the amount is a count of points, which CheckStored compares with npoints, so
    // it must not be recorded as a fee.
    if (request.opType != CARD_OP_POINTS_EXCHANGE && request.opType != CARD_OP_ADD_POINTS)
        row.SetOperFee(request.amount);
    row.SetOperBonus(request.opType == CARD_OP_ADD_POINTS ? 0 : request.bonus);
    if (request.opType == CARD_OP_CONSUME || request.opType == CARD_OP_POINTS_EXCHANGE
        || request.opType == CARD_OP_ADD_POINTS)
        row.SetPoints(request.points);
    if (request.opType == CARD_OP_CONSUME)
        row.SetConsumeFee(request.amount);
    // Either one is enough for both to be written, the other possibly empty; with neither, both
    // columns stay untouched.
    if (!request.receipt.isEmpty() || !request.patientId.isEmpty()) {
        row.SetPatientId(request.patientId);
        row.SetReceipt(request.receipt);
    }
    row.SetNote(request.note);
    if (request.opType == CARD_OP_RECHARGE || request.opType == CARD_OP_REFUND) {
        // Column and amount are paired by position, so request.payments must keep the order of
        // kPaymentColumns.
        for (std::size_t i = 0; i < kPaymentColumns.size(); ++i)
            row.SetPayment(kPaymentColumns[i], request.payments[i]);
        if (!request.saleman.isEmpty())
            row.SetSaleman(request.saleman);
    }
}

// The card as stored, read under a lock that holds until the operation's
// transaction ends: what the dialog showed may be stale by now.
Result CheckStored(IDbRecordset *rs, const Request &request, CTessimoroperRecord &row, Outcome &outcome)
{
    // An error and a card that no longer exists both end here as Failed.
    if (Recordset::Query(rs, QStringLiteral("select curcurrency, bonus, npoints, state, password from tessimorbase "
                                            "where id=%1 FOR UPDATE")
                                 .arg(SqlQuote(request.cardId))) <= 0)
        return Result::Failed;
    // 2 is the state a cancellation writes, so a cancelled card takes no further movement, a
    // second cancellation included.
    if (Recordset::Field(rs, "state").toInt() == 2)
        return Result::Cancelled;
    // Compared under the lock with the value the caller checked, so a password changed in between
    // is refused.
    if (request.checkPassword && Recordset::Field(rs, "password") != request.checkedPassword)
        return Result::WrongPassword;
    // No mode moves money the other way by a minus, and a payment meets its charge exactly.
    if (request.amount < 0 || request.bonus < 0)
        return Result::WrongAmount;
    // Compared in whole cents because sums of doubles are inexact: 0.10 + 0.20 is not equal to
    // 0.30, yet both round to 30.
    if (request.charge && std::llround((request.amount + request.bonus) * 100) != std::llround(*request.charge * 100))
        return Result::WrongAmount;
    const double money = Recordset::Field(rs, "curcurrency").toDouble();
    const double bonus = Recordset::Field(rs, "bonus").toDouble();
    const int points = Recordset::Field(rs, "npoints").toInt();
    // Set before the balance checks, so that a refusal for lack of money or bonus still gives the
    // caller the stored balances.
    outcome.storedMoney = money;
    outcome.storedBonus = bonus;
    switch (request.opType) {
    case CARD_OP_CANCEL:
        // A card holding 80.00 and 5.00 bonus is recorded with exactly these, whatever the request
        // said, because the statement then sets them to 0.
        row.SetOperFee(money);
        row.SetOperBonus(bonus);
        row.SetPoints(points);
        return Result::Done;
    case CARD_OP_CONSUME:
        // Spending the whole balance is allowed: 50.00 from a card with 50.00 passes and leaves 0.
        // Money and bonus are checked apart, so one cannot cover for the other.
        if (money < request.amount)
            return Result::ShortOfMoney;
        return bonus < request.bonus ? Result::ShortOfBonus : Result::Done;
    case CARD_OP_POINTS_EXCHANGE:
        return points < request.amount ? Result::ShortOfPoints : Result::Done;
    case CARD_OP_REFUND:
        // To the cent: a refund pays out at most what the card holds.
        if (std::llround(request.amount * 100) > std::llround(money * 100))
            return Result::RefundAboveMoney;
        return std::llround(request.bonus * 100) > std::llround(bonus * 100) ? Result::RefundAboveBonus : Result::Done;
    default:
        return Result::Done;
    }
}

// A consumption paying a receipt takes the receipt's row first, as every
// path that moves its money does, then the card's.
Result LockReceipt(IDbRecordset *rs, const Request &request, double &cardPart)
{
    // CheckReceiptPart skips on the same condition; the two must stay alike, or it would compare
    // against a cardPart that was never read.
    if (request.opType != CARD_OP_CONSUME || request.receipt.isEmpty())
        return Result::Done;
    const int found = Recordset::Query(rs, QStringLiteral("select fact_card from receipt where id=%1 FOR UPDATE")
                                               .arg(SqlQuote(request.receipt)));
    if (found < 0)
        return Result::Failed;
    // A query that works but finds no receipt means there is nothing to pay, which is kept apart
    // from a database error.
    if (found == 0)
        return Result::BeyondReceipt;
    cardPart = Recordset::Field(rs, "fact_card").toDouble();
    return Result::Done;
}

// Under both locks: what the card paid for the receipt so far and now stays
// within the receipt's stored card part, so a save run twice debits once.
Result CheckReceiptPart(IDbRecordset *rs, const Request &request, double cardPart)
{
    if (request.opType != CARD_OP_CONSUME || request.receipt.isEmpty())
        return Result::Done;
    // The locking read sees the latest committed rows and not the transaction's earlier snapshot.
    // A sum gives one row even when nothing was paid, with ifnull making it 0, so no row at all
    // means an error.
    if (Recordset::Query(rs, QStringLiteral("select ifnull(sum(operfee + operbonus), 0) as paid from tessimoroper "
                                            "where receipt=%1 and opertype=%2 LOCK IN SHARE MODE")
                                 .arg(SqlQuote(request.receipt))
                                 .arg(CARD_OP_CONSUME)) <= 0)
        return Result::Failed;
    const double paid = Recordset::Field(rs, "paid").toDouble();
    // With a card part of 100.00 and 60.00 already paid, 40.00 more just fits; the same 40.00 sent
    // again makes 140.00 and is refused. Bonus counts towards the part like money.
    return std::llround((paid + request.amount + request.bonus) * 100) > std::llround(cardPart * 100)
               ? Result::BeyondReceipt
               : Result::Done;
}

bool RewritePassword(IDbRecordset *rs, const Request &request)
{
    // Nothing to rewrite counts as success, so that the chain of writes in WriteMovement goes on
    // to the log line.
    if (request.rehashedPassword.isEmpty())
        return true;
    return Recordset::Execute(rs, QStringLiteral("update tessimorbase set password=%1 where id=%2")
                                      .arg(SqlQuote(request.rehashedPassword), SqlQuote(request.cardId)));
}

// The movement's log line as the row holds its figures, on the save's connection.
bool LogMovement(PFN_BUS_SEND busSend, const Request &request, CTessimoroperRecord &row, IDbRecordset *rs)
{
    // Takes the figures from the row and not from the request, so a cancellation logs the balances
    // that were wiped. It must therefore run after CheckStored.
    const QString action = ActionText(request.opType);
    const QString note = QStringLiteral("会员卡号：%1, 持卡人：%2, 操作金额：%3, 操作赠金：%4, 操作积分：%5")
                             .arg(request.code, request.holder, Money(row.GetOperFee()), Money(row.GetOperBonus()))
                             .arg(row.GetPoints());
    return Log(busSend, action.toUtf8().constData(), "会员", row.GetId(), note, NET_CARD_OPERATION_ADDED, rs);
}

// The checks under the locks, then the row, the card change and the log
// line, inside the caller's transaction; row is filled afresh.
Result WriteMovement(PFN_BUS_SEND busSend, const Request &request, IDbRecordset *rs, const QString &now,
                     const QString &statement, CTessimoroperRecord &row, Outcome &outcome)
{
    // Filled before the checks because CheckStored corrects the row of a cancellation; filling it
    // afterwards would overwrite the stored balances.
    FillRow(row, request, NewId(busSend), now);
    QString receiver;
    BusSend<PM_USER_GET_ID>(busSend, 0, &receiver);
    row.SetReceiver(receiver);
    // The patient a payment names, shared before the receipt's row as the
    // charge's save takes them: a deletion waits for the operation or refuses it.
    Result result = request.patientId.isEmpty()
                        ? Result::Done
                        : RefusalOf(LockPatientForSave(rs, request.patientId), Result::PatientGone, Result::Failed)
                              .value_or(Result::Done);
    // Each step runs only while the result is still Done, which fixes the lock order as patient,
    // receipt, card. Another order could deadlock against a save that takes them in this one.
    double cardPart = 0;
    if (result == Result::Done)
        result = LockReceipt(rs, request, cardPart);
    if (result == Result::Done)
        result = CheckStored(rs, request, row, outcome);
    if (result == Result::Done)
        result = CheckReceiptPart(rs, request, cardPart);
    if (result != Result::Done)
        return result;
    // The chain stops at the first write that fails, possibly with earlier ones already made.
    // Failed then has to lead to a rollback: by the guard in Store's own transaction, by the
    // caller on a lent connection.
    return InsertDetached(row, rs) && Recordset::Execute(rs, statement) && RewritePassword(rs, request)
                   && LogMovement(busSend, request, row, rs)
               ? Result::Done
               : Result::Failed;
}

Outcome Store(PFN_BUS_SEND busSend, const Request &request, IDbRecordset *rs, bool ownTransaction)
{
    Outcome outcome;
    // Time and statement are made once, outside the repeated part. They hold no value read from
    // the card, so they remain right for a second run.
    const QString now = HostNow(busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString statement = CardStatement(request, now);
    if (statement.isEmpty())
        return outcome;
    // Lives outside the lambda so that the row of the last run can still be read for the outcome.
    std::optional<CTessimoroperRecord> row;
    // A second run after a deadlock starts over: the first one's row and card
    // change were rolled back, and what it read is stale.
    const auto write = [&] {
        outcome = Outcome();
        row.emplace();
        return WriteMovement(busSend, request, rs, now, statement, *row, outcome);
    };
    const Result result =
        ownTransaction ? CTransactionGuard::RunFor<Result>(rs, Result::Done, Result::Failed, write) : write();
    outcome.result = result;
    // A refusal leaves the row's id and figures unset but keeps the stored balances where
    // CheckStored got as far as reading them.
    if (result != Result::Done)
        return outcome;
    outcome.rowId = row->GetId();
    outcome.operDate = now;
    // Read from the row, since a cancellation's figures come from the card and not from the
    // request.
    outcome.operFee = row->GetOperFee();
    outcome.operBonus = row->GetOperBonus();
    outcome.points = row->GetPoints();
    return outcome;
}

} // namespace

// On a lent connection the movement becomes part of the caller's transaction, and anything but
// Done leaves the rollback to the caller. With null it borrows a recordset and runs a transaction
// of its own.
Outcome Carry(PFN_BUS_SEND busSend, const Request &request, IDbRecordset *connection)
{
    if (connection)
        return Store(busSend, request, connection, false);
    CRecordsetLease rs(busSend);
    if (!rs) {
        Outcome none;
        none.result = Result::NoConnection;
        return none;
    }
    return Store(busSend, request, rs.Get(), true);
}

// Gives the action word for the log line. It knows more types than CardStatement carries, and an
// unknown type gives an empty text.
QString ActionText(int opType)
{
    switch (opType) {
    case CARD_OP_OPEN:
        return QStringLiteral("开卡");
    case CARD_OP_RECHARGE:
        return QStringLiteral("充值");
    case CARD_OP_CONSUME:
        return QStringLiteral("消费");
    case CARD_OP_CANCEL:
        return QStringLiteral("注销");
    case CARD_OP_POINTS_EXCHANGE:
        return QStringLiteral("积分兑换");
    case CARD_OP_ADD_POINTS:
        return QStringLiteral("添加积分");
    case CARD_OP_VOID_REFUND:
        return QStringLiteral("作废补款");
    case CARD_OP_REFUND:
        return QStringLiteral("退款");
    case CARD_OP_EDIT:
        return QStringLiteral("修改");
    default:
        return QString();
    }
}

// The first id fills a field of fixed width, so the second starts at byte NET_ID_FIELD_SIZE. An id
// of 5 bytes is followed by NET_ID_FIELD_SIZE - 5 zeros; a longer one is cut to leave at least one
// zero. The second id has no terminator, its end follows from the total size.
QByteArray TwoIdData(const QString &first, const QString &second)
{
    QByteArray data = first.toUtf8().left(NET_ID_FIELD_SIZE - 1);
    data.append(QByteArray(NET_ID_FIELD_SIZE - data.size(), '\0'));
    data.append(second.toUtf8());
    return data;
}

// To be called after the commit, as a desk that reads the row earlier would not find it.
void Announce(PFN_BUS_SEND busSend, const QString &rowId, const QString &cardId)
{
    // The record only points into these bytes, so they are held in a local that outlives the send.
    const QByteArray data = TwoIdData(rowId, cardId);
    NET_RECORD record{NET_CARD_OPERATION_ADDED, data.constData(), uint32_t(data.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

// Given the connection of an open transaction, the line is kept or rolled back with the change it
// describes. The callers here treat false as a failed write.
bool Log(PFN_BUS_SEND busSend, const char *action, const char *object, const QString &rowId, const QString &note,
         uint16_t token, IDbRecordset *connection)
{
    return WriteLogLine(busSend, connection, action, object, rowId, note, token);
}

} // namespace CardOperation
