#include "cardopening.h"

#include "cardoperation.h"
#include "detachedrecord.h"
#include "hostnow.h"
#include "patientlock.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "tessimoroperrecord.h"
#include "transactionguard.h"

#include <functional>
#include <optional>

namespace CardOpening {

namespace {

QString NewId(PFN_BUS_SEND busSend)
{
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    return id;
}

QString UserId(PFN_BUS_SEND busSend)
{
    QString id;
    BusSend<PM_USER_GET_ID>(busSend, 0, &id);
    return id;
}

// Another card with the number, read under a lock until the write is committed.
bool CodeTaken(IDbRecordset *rs, const QString &code, const QString &exceptId)
{
    return Recordset::Query(rs, QStringLiteral("select id from tessimorbase where code=%1 and id!=%2 FOR UPDATE")
                                    .arg(SqlQuote(code), SqlQuote(exceptId)))
           > 0;
}

void Announce(PFN_BUS_SEND busSend, uint16_t event, const QString &id)
{
    const QByteArray data = id.toUtf8();
    NET_RECORD record{event, data.constData(), uint32_t(data.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

QString Money(double value)
{
    return QString::number(value, 'f', 2);
}

// Runs the writes in one transaction on a borrowed recordset; Done when
// committed. A second run after a deadlock starts from a fresh outcome.
Outcome Write(PFN_BUS_SEND busSend, const std::function<Result(CRecordsetLease &, Outcome &)> &writes)
{
    Outcome outcome;
    CRecordsetLease rs(busSend);
    if (!rs) {
        outcome.result = Result::NoConnection;
        return outcome;
    }
    outcome.result = CTransactionGuard::RunFor<Result>(rs.Get(), Result::Done, Result::Failed, [&] {
        outcome = Outcome();
        return writes(rs, outcome);
    });
    return outcome;
}

// The type-11 row of a change, under the card's number before the change.
bool InsertChangeRow(PFN_BUS_SEND busSend, CRecordsetLease &rs, const QString &cardId, const QString &code,
                     const QString &changeText, Outcome &written)
{
    CTessimoroperRecord row;
    row.SetId(NewId(busSend));
    row.SetCode(code);
    row.SetCardId(cardId);
    row.SetOperDate(HostNow(busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    row.SetPatientId(QString());
    row.SetOperType(CARD_OP_EDIT);
    row.SetNote(changeText);
    row.SetReceiver(UserId(busSend));
    written.cardId = cardId;
    written.rowId = row.GetId();
    return InsertDetached(row, rs.Get());
}

// The change's log lines, on the change's connection inside its transaction:
// the transfer station carries the change by them.
bool LogChange(PFN_BUS_SEND busSend, IDbRecordset *rs, const Outcome &written, const QString &changeText)
{
    return CardOperation::Log(busSend, "修改", "会员操作", written.rowId, changeText, NET_CARD_OPERATION_ADDED, rs)
           && CardOperation::Log(busSend, "修改", "会员", written.cardId, changeText, NET_CARD_CHANGED, rs);
}

// The other desks learn of a committed card: its operation row, then the card
// (cardEvent: added or changed).
void Tell(PFN_BUS_SEND busSend, const Outcome &outcome, uint16_t cardEvent)
{
    if (outcome.result != Result::Done)
        return;
    CardOperation::Announce(busSend, outcome.rowId, outcome.cardId);
    Announce(busSend, cardEvent, outcome.cardId);
}

// The holder's row shared until the commit: a deletion waits for the card or
// refuses it. A card of nobody's has none to hold.
std::optional<Result> HoldHolder(IDbRecordset *rs, const QString &holderId)
{
    if (holderId.isEmpty())
        return std::nullopt;
    return RefusalOf(LockPatientForSave(rs, holderId), Result::PatientGone, Result::Failed);
}

// A new card's two log lines, written inside its transaction; false when the log did not take one.
using OpeningLog = std::function<bool(IDbRecordset *, const Outcome &)>;

// The card, its opening row and their log lines, all or nothing; the number checked under its lock.
Outcome Store(PFN_BUS_SEND busSend, const Card &card, const QString &now, const OpeningLog &logLines)
{
    return Write(busSend, [&](CRecordsetLease &rs, Outcome &written) {
        if (const auto refused = HoldHolder(rs.Get(), card.holderId))
            return *refused;
        if (CodeTaken(rs.Get(), card.code, QString()))
            return Result::CodeTaken;
        written.cardId = NewId(busSend);
        const QString insertCard =
            QStringLiteral("insert into tessimorbase (id,patientid,name,phone,membercat,startdate,cardid,code,curcurrency,"
                           "state,lastdate,npoints,bonus,password,enddate) values (%1,%2,%3,%4,%5,%6,'',%7,%8,1,%6,0,%9,%10,%11)")
                .arg(SqlQuote(written.cardId), SqlQuote(card.holderId), SqlQuote(card.name), SqlQuote(card.phone),
                     SqlQuote(card.planId), SqlQuote(now), SqlQuote(card.code), Money(card.amount), Money(card.bonus),
                     SqlQuote(card.password), SqlQuote(card.endDate));   // one pass: a typed "%10" stays text
        CTessimoroperRecord row;
        row.SetId(NewId(busSend));
        row.SetCode(card.code);
        row.SetCardId(written.cardId);
        row.SetOperDate(now);
        row.SetPatientId(card.holderId);
        row.SetOperType(CARD_OP_OPEN);
        row.SetOperFee(card.amount);
        row.SetOperBonus(card.bonus);
        row.SetNote(card.note);
        row.SetReceiver(UserId(busSend));
        for (std::size_t i = 0; i < CardOperation::kPaymentColumns.size(); ++i)
            row.SetPayment(CardOperation::kPaymentColumns[i], card.payments[i]);
        if (!card.saleman.isEmpty())
            row.SetSaleman(card.saleman);
        written.rowId = row.GetId();
        return rs.Execute(insertCard) && InsertDetached(row, rs.Get()) && logLines(rs.Get(), written) ? Result::Done
                                                                                                       : Result::Failed;
    });
}

} // namespace

Outcome Open(PFN_BUS_SEND busSend, const Card &card, const QString &now)
{
    const Outcome outcome = StoreOpening(busSend, card, now);
    TellOpened(busSend, outcome);
    return outcome;
}

Outcome StoreOpening(PFN_BUS_SEND busSend, const Card &card, const QString &now)
{
    return Store(busSend, card, now, [&](IDbRecordset *rs, const Outcome &written) {
        return CardOperation::Log(busSend, "充值", "会员", written.rowId,
                                  QStringLiteral("会员卡号：%1, 持卡人：%2, 操作金额：%3, 操作赠金：%4, 会员开卡时充值")
                                      .arg(card.code, card.name, Money(card.amount), Money(card.bonus)),
                                  NET_CARD_OPERATION_ADDED, rs)
               && CardOperation::Log(busSend, "开卡", "会员", written.cardId,
                                     QStringLiteral("会员卡号：%1, 持卡人：%2, 会员类型：%3, 初始金额：%4,初始赠金：%5")
                                         .arg(card.code, card.name, card.planName, Money(card.amount), Money(card.bonus)),
                                     NET_CARD_ADDED, rs);
    });
}

void TellOpened(PFN_BUS_SEND busSend, const Outcome &outcome)
{
    Tell(busSend, outcome, NET_CARD_ADDED);
}

Outcome OpenInBatch(PFN_BUS_SEND busSend, const Card &card, const QString &now)
{
    const Outcome outcome = Store(busSend, card, now, [&](IDbRecordset *rs, const Outcome &written) {
        return CardOperation::Log(busSend, "开卡", "会员", written.rowId,
                                  QStringLiteral("批量开卡：会员卡号：%1, 操作金额：%2, 操作赠金：%3。")
                                      .arg(card.code, Money(card.amount), Money(card.bonus)),
                                  NET_CARD_OPERATION_ADDED, rs)
               && CardOperation::Log(busSend, "开卡", "会员", written.cardId,
                                     QStringLiteral("批量开卡：会员卡号：%1,  会员类型：%2, 初始金额：%3, 初始赠金：%4")
                                         .arg(card.code, card.planName, Money(card.amount), Money(card.bonus)),
                                     NET_CARD_ADDED, rs);
    });
    TellOpened(busSend, outcome);
    return outcome;
}

Outcome Change(PFN_BUS_SEND busSend, CTessimorbaseRecord &record, const Card &card, const QString &changeText)
{
    const Outcome outcome = StoreChange(busSend, record, card, changeText);
    TellChanged(busSend, outcome);
    return outcome;
}

Outcome StoreChange(PFN_BUS_SEND busSend, CTessimorbaseRecord &record, const Card &card, const QString &changeText)
{
    const QString cardId = record.GetId();
    const QString oldCode = record.LoadedValue(QStringLiteral("code"));
    record.SetCode(card.code);
    // Each run starts from the card as the dialog changed it, and a refused
    // change leaves it so: its next save writes the same columns again.
    const CTessimorbaseRecord given = record;
    const Outcome outcome = Write(busSend, [&](CRecordsetLease &rs, Outcome &written) {
        record = given;
        // Renumbered exactly when the card row's number is written: "00123"
        // to "123" is a new number, and the history never moves without it.
        if (record.ChangedColumns().contains(QStringLiteral("patientid"))) {
            if (const auto refused = HoldHolder(rs.Get(), record.GetPatientId()))
                return *refused;
        }
        const bool renumbered = record.ChangedColumns().contains(QStringLiteral("code"));
        if (renumbered && CodeTaken(rs.Get(), card.code, cardId))
            return Result::CodeTaken;
        // Only the columns the user changed, and only while they still hold what the dialog read.
        record.m_pRecordset = rs.Get();
        const CTableRecord::WriteResult updated = record.Update();
        record.m_pRecordset = nullptr;
        if (updated == CTableRecord::WriteResult::ChangedElsewhere)
            return Result::ChangedElsewhere;
        // The password stays out of the record's writes: it goes by its own statement.
        const QString password =
            QStringLiteral("update tessimorbase set password=%1 where id=%2").arg(SqlQuote(card.password), SqlQuote(cardId));
        if (updated == CTableRecord::WriteResult::Done && card.changesPassword && !rs.Execute(password))
            return Result::Failed;
        // The card's earlier operations follow its new number; the change's own row keeps the old one.
        const QString renumber =
            QStringLiteral("update tessimoroper set code=%1 where code=%2").arg(SqlQuote(card.code), SqlQuote(oldCode));
        return updated == CTableRecord::WriteResult::Done && (!renumbered || rs.Execute(renumber))
                       && InsertChangeRow(busSend, rs, cardId, oldCode, changeText, written)
                       && LogChange(busSend, rs.Get(), written, changeText)
                   ? Result::Done
                   : Result::Failed;
    });
    if (outcome.result != Result::Done)
        record = given;
    else if (card.changesPassword)
        record.SetStoredValue(QStringLiteral("password"), card.password);
    return outcome;
}

void TellChanged(PFN_BUS_SEND busSend, const Outcome &outcome)
{
    Tell(busSend, outcome, NET_CARD_CHANGED);
}

Outcome ClearPassword(PFN_BUS_SEND busSend, const QString &cardId, const QString &code)
{
    const Outcome outcome = StorePasswordClear(busSend, cardId, code);
    TellChanged(busSend, outcome);
    return outcome;
}

Outcome StorePasswordClear(PFN_BUS_SEND busSend, const QString &cardId, const QString &code)
{
    const QString text = QStringLiteral("会员卡密码清空！");
    return Write(busSend, [&](CRecordsetLease &rs, Outcome &written) {
        // A card deleted at another desk meanwhile is not recorded as cleared.
        if (rs.Query(QStringLiteral("select id from tessimorbase where id=%1 FOR UPDATE").arg(SqlQuote(cardId))) <= 0)
            return Result::Failed;
        return rs.Execute(QStringLiteral("update tessimorbase set password='' where id=%1").arg(SqlQuote(cardId)))
                       && InsertChangeRow(busSend, rs, cardId, code, text, written)
                       && LogChange(busSend, rs.Get(), written, text)
                   ? Result::Done
                   : Result::Failed;
    });
}

} // namespace CardOpening
