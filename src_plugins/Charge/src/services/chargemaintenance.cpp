// A deleted patient's charge rows go in one transaction, each plan the plan
// view deletes with its items in one, and the staff rewrite in one, so a
// failure never leaves half of either; the log lines are written inside those transactions and the
// announcements follow only what was committed.
#include "chargemaintenance.h"

#include "dayitems.h"
#include "dayrepaid.h"
#include "dayreceipts.h"
#include "firsttakings.h"
#include "receiptsummaries.h"

#include "chargeevents.h"
#include "chargeparameters.h"
#include "planrelease.h"
#include "receiptqueries.h"
#include "receiptrecord.h"
#include "receiptvoid.h"
#include "treatplanrecord.h"

#include "keptsummarybulk.h"
#include "logline.h"
#include "patientrowsdelete.h"
#include "recordsetlease.h"
#include "savewait.h"
#include "sqlquote.h"
#include "transactionguard.h"
#include "workername.h"
#include "staffreplacement.h"

#include <QApplication>
#include <QHash>
#include <QList>

#include <functional>

#include <cmath>

namespace {

// These tokens go with the log lines written below, one for each kind of change, so a new kind of
// logged change needs its own value here.
constexpr uint16_t kTokenDetailOrphan = 20598;
constexpr uint16_t kTokenRepaymentOrphan = 20606;
constexpr uint16_t kTokenDebtFixed = 20597;
constexpr uint16_t kTokenReceiptDeleted = 20595;
constexpr uint16_t kTokenPlanDeleted = 20786;
// Standards found with code 0 are numbered upwards from here, so three of them get 50001, 50002
// and 50003.
constexpr int kFirstRepairedCode = 50001;
constexpr double kBalanceSlack = 0.001;
// A line's debt is compared more tightly than a patient's balance: a stored 50.00 against a
// computed 50.0005 is rewritten, while a balance that far apart is left alone.
constexpr double kDebtSlack = 0.0001;

// More than a tenth of a cent apart; exactly a tenth, as doubles store it, is the same.
bool Differs(double stored, double computed) { return std::fabs(stored - computed) > kBalanceSlack + 1e-9; }

// Fixed notation keeps large sums out of exponent form in the SQL text: 1234567.5 becomes
// 1234567.500000.
QString Number(double value) { return QString::number(value, 'f', 6); }

// Every row of a query as column texts, read before other statements reuse
// the recordset; false when the read failed (a lock wait ended, the server gone).
bool ReadTextRows(CRecordsetLease &rs, const QString &sql, const QStringList &columns, QList<QHash<QString, QString>> &rows)
{
    // A failed query gives a negative count, so the loop does not run and the list gains nothing;
    // zero rows is a success with nothing appended.
    const int found = rs.Query(sql);
    for (int i = 0; i < found; ++i, rs->MoveNext()) {
        QHash<QString, QString> row;
        for (const QString &column : columns)
            row.insert(column, rs.Field(column.toUtf8().constData()));
        rows.append(row);
    }
    return found >= 0;
}

// The ids a query reads (its column id).
bool ReadIds(CRecordsetLease &rs, const QString &sql, QStringList &ids)
{
    QList<QHash<QString, QString>> rows;
    if (!ReadTextRows(rs, sql, {QStringLiteral("id")}, rows))
        return false;
    for (const QHash<QString, QString> &row : rows)
        ids << row.value(QStringLiteral("id"));
    return true;
}

// A failed read gives the same empty list as a query without matches. Work that must tell the two
// apart, such as the deletions, calls ReadTextRows or ReadIds and checks the result.
QList<QHash<QString, QString>> Rows(CRecordsetLease &rs, const QString &sql, const QStringList &columns)
{
    QList<QHash<QString, QString>> rows;
    ReadTextRows(rs, sql, columns, rows);
    return rows;
}

using TextRow = QHash<QString, QString>;

// One charge_total row as stored, held by client in RepairBalances so that it can be compared with
// what the receipts add up to.
struct StoredTotal {
    QString id;
    double sum = 0;
    double balance = 0;
};

} // namespace

void CChargeMaintenance::Progress(const char *text)
{
    BusSend<PM_TABLE_PROGRESS>(m_busSend, text, 0);
}

// Runs the whole repair for every patient. The summaries are rebuilt first, then balances,
// standard codes, orphans, debts, voids and refunds follow, but not at a head office. A lease that
// cannot be had ends the run there and keeps what earlier steps stored.
void CChargeMaintenance::Repair()
{
    // The day summary is the rows' own sum, at a head office too.
    {
        Progress("开始重建每日收费汇总...");
        CRecordsetLease rs(m_busSend);
        for (const KeptSummary::Definition *summary : ReceiptSummaries::All()) {
            if (rs)
                summary->Rebuild(rs.Get());   // a failure keeps the summary as it was
        }
        // Kept by its triggers through a bulk change too, so not among the bulk's summaries.
        if (rs)
            FirstTakings::Summary().Rebuild(rs.Get());
    }
    // The flag starts at 0, so when nothing answers the message the place counts as a branch and
    // the repair goes on.
    int32_t headOffice = 0;
    BusSend<PM_SETTING_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    if (headOffice != 0)
        return;
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    RepairBalances(rs);
    RepairStandardCodes(rs);
    Progress("开始修复收费以及收费明细...");
    DeleteOrphans(rs, "detail", "收费明细", "收费明细%1无所属收费单", NET_CHARGE_DETAIL_DELETED, kTokenDetailOrphan);
    DeleteOrphans(rs, "repayment", "还款明细", "还款明细%1无所属收费单", NET_CHARGE_REPAYMENT_DELETED,
                  kTokenRepaymentOrphan);
    // The second recordset serves the inner queries of the debt and void passes, while the first
    // carries their updates.
    CRecordsetLease second(m_busSend);
    if (!second)
        return;
    // The numbering settings are loaded just before use, because compact decides whether the debt
    // column holds repaid sums at all; with compact at 0 the debt pass is left out.
    ChargeParameters parameters;
    parameters.LoadNumbering(m_busSend);
    if (parameters.compact != 0)
        RepairDebts(rs, second);
    CheckVoids(rs, second);
    CheckRefunds(rs);
}

// Runs the debt, void and refund passes for one patient and returns false when a lease could not
// be had or a step reported a failed store. Balances, codes and orphans are left to Repair.
bool CChargeMaintenance::RepairPatient(const QString &patientId)
{
    // Both results are reset so that they describe this call and not an earlier pass.
    m_mended = 0;
    m_failed = false;
    // An empty id must stop here: the passes below take an empty id to mean every patient.
    if (patientId.isEmpty())
        return true;
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return false;
    CRecordsetLease second(m_busSend);
    if (!second)
        return false;
    ChargeParameters parameters;
    parameters.LoadNumbering(m_busSend);
    if (parameters.compact != 0)
        RepairDebts(rs, second, patientId);
    CheckVoids(rs, second, patientId);
    CheckRefunds(rs, patientId);
    return !m_failed;
}

// Counts stored steps, not receipts: a void whose plan release and check mark both succeed adds
// two. One failure sets m_failed, and later successes do not clear it.
void CChargeMaintenance::Stored(bool stored)
{
    if (stored)
        ++m_mended;
    else
        m_failed = true;
}

// A voided receipt is checked once its counter-receipt exists and the card
// module has given back its card side; until then each pass asks again.
void CChargeMaintenance::CheckVoids(CRecordsetLease &rs, CRecordsetLease &second, const QString &patientId)
{
    // Without a patient the condition is empty and the pass covers all of this branch's unchecked
    // voids.
    const QString onePatient = patientId.isEmpty() ? QString() : QStringLiteral(" and client=%1").arg(SqlQuote(patientId));
    const auto voided = Rows(rs,
                             QStringLiteral("select id from receipt where bCheck=0 and iscancel=1 and original='' "
                                            "and section=''%1")
                                 .arg(onePatient),
                             {QStringLiteral("id")});
    for (const auto &row : voided) {
        const QString id = row.value(QStringLiteral("id"));
        int32_t result = 0;
        // A counter-receipt names the voided receipt in its original column; finding one means the
        // void itself was already stored and just its follow-up may be open.
        const int counters = second.Query(QStringLiteral("select id from receipt where original=%1").arg(SqlQuote(id)));
        // After a failed read it is unknown whether a counter-receipt exists, and going on as if
        // there were none would start the void a second time. The receipt is left for the next
        // pass.
        if (counters < 0) {
            Stored(false);
            continue;
        }
        if (counters > 0) {
            // The plan is released after the card side has been given back, so a card module that
            // refuses leaves both for the next pass. That refusal is not counted as a failure,
            // while a failed release is.
            result = ReverseCardSide(m_busSend, id, second.Field("id")) ? 1 : 0;
            if (result != 0) {
                result = CPlanRelease(m_busSend).Run(id) ? 1 : 0;
                Stored(result != 0);
            }
        } else {
            // Without a counter-receipt the void is carried out here. Whether it was stored and
            // whether it is finished are separate answers: voidStored feeds the counts, while the
            // return value decides about the check mark below.
            bool voidStored = false;
            result = CancelReceipt(m_busSend, id, false, nullptr, nullptr, &voidStored) ? 1 : 0;
            Stored(voidStored);
        }
        // Setting bCheck takes the receipt out of the query above. With result 0 it stays
        // unchecked and is found again next time.
        if (result != 0)
            Stored(rs.Execute(QStringLiteral("update receipt set bCheck=%1 where id=%2").arg(result).arg(SqlQuote(id))));
    }
}

// An approved refund whose card part the card module did not give back.
void CChargeMaintenance::CheckRefunds(CRecordsetLease &rs, const QString &patientId)
{
    const QString onePatient = patientId.isEmpty() ? QString() : QStringLiteral(" and client=%1").arg(SqlQuote(patientId));
    // Refunds carry the receipt they refund in original, which separates them from the voided
    // receipts of CheckVoids, where original is empty.
    const auto refunds = Rows(rs,
                              QStringLiteral("select id, original from receipt where bCheck=0 and type=3 and ispayed=1 "
                                             "and iscancel=0 and original<>'' and section=''%1")
                                  .arg(onePatient),
                              {QStringLiteral("id"), QStringLiteral("original")});
    for (const auto &row : refunds) {
        // The mark is written after the card module has agreed. If it does not, the row keeps
        // bCheck=0 and is asked about again, without counting as a failure.
        if (ReverseCardSide(m_busSend, row.value(QStringLiteral("original")), row.value(QStringLiteral("id"))))
            Stored(rs.Execute(QStringLiteral("update receipt set bCheck=1 where id=%1").arg(SqlQuote(row.value(QStringLiteral("id"))))));
    }
}

// Recomputes each client's totals from the receipts and brings charge_total into line. Receipts
// needing 100 and 50 and paid with 80 and 60 give a sum of 140 and a balance of -10, so a negative
// balance is money owed.
void CChargeMaintenance::RepairBalances(CRecordsetLease &rs)
{
    Progress("开始修复患者余额...");
    QHash<QString, StoredTotal> stored;
    // The stored totals are read once into a hash by client, which spares a query for each client
    // in the loop below.
    for (const auto &row : Rows(rs, QStringLiteral("select id,client,sum,balance from charge_total"),
                                {QStringLiteral("id"), QStringLiteral("client"), QStringLiteral("sum"),
                                 QStringLiteral("balance")}))
        stored.insert(row.value(QStringLiteral("client")),
                      {row.value(QStringLiteral("id")), row.value(QStringLiteral("sum")).toDouble(),
                       row.value(QStringLiteral("balance")).toDouble()});
    // The index hint keeps the database from choosing either of the two section indexes for this
    // grouping. The appended refund condition has to bring its own leading "and", since it follows
    // section='' directly.
    const auto sums = Rows(rs,
                           QStringLiteral("select client, sum(fee_fact) as sum,sum(fee_fact - fee_need) as balance "
                                          "from receipt IGNORE INDEX (section_paid, section_unpaid) where section=''%1 group by client")
                               .arg(ReceiptQueries::NotRejectedRefund()),
                           {QStringLiteral("client"), QStringLiteral("sum"), QStringLiteral("balance")});
    for (const auto &row : sums) {
        const QString client = row.value(QStringLiteral("client"));
        const double sum = row.value(QStringLiteral("sum")).toDouble();
        const double balance = row.value(QStringLiteral("balance")).toDouble();
        const auto found = stored.constFind(client);
        // A client with receipts but no total yet gets a new row, with an id asked for over the
        // bus.
        if (found == stored.constEnd()) {
            QString id;
            BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
            rs.Execute(QStringLiteral("insert into charge_total (id,client,balance,sum) values (%1,%2,%3,%4)")
                           .arg(SqlQuote(id), SqlQuote(client), Number(balance), Number(sum)));
        } else if (Differs(found->sum, sum) || Differs(found->balance, balance)) {
            // Rows within the slack are not written, so a stored balance of -10 against a computed
            // -10.0005 stays as it is.
            rs.Execute(QStringLiteral("update charge_total set balance=%1,sum=%2,client=%3 where id=%4")
                           .arg(Number(balance), Number(sum), SqlQuote(client), SqlQuote(found->id)));
        }
    }
}

// Gives standards without a code consecutive numbers in id order, and within one id in section
// order. The list is read completely before the first update reuses the recordset.
void CChargeMaintenance::RepairStandardCodes(CRecordsetLease &rs)
{
    Progress("开始修复收费标准排序...");
    int code = kFirstRepairedCode;
    // Each branch's copy of an id is its own row.
    for (const auto &row : Rows(rs, QStringLiteral("select id,section from standard where code=0 order by id,section"),
                                {QStringLiteral("id"), QStringLiteral("section")}))
        rs.Execute(QStringLiteral("update standard set code=%1 where id=%2 and section=%3")
                       .arg(code++)
                       .arg(SqlQuote(row.value(QStringLiteral("id"))), SqlQuote(row.value(QStringLiteral("section")))));
}

// Deletes this branch's rows of a table whose receipt no longer exists. Each row has its own
// transaction with its log line, so one that fails is skipped and the others still go. The table
// name enters the SQL unquoted and must therefore stay a literal from the code.
void CChargeMaintenance::DeleteOrphans(CRecordsetLease &rs, const char *table, const char *object, const char *note,
                                       uint16_t code, uint16_t token)
{
    const QString orphans =
        QStringLiteral("select id from %1 where section='' and receipt not in (select id from receipt)")
            .arg(QLatin1String(table));
    for (const auto &row : Rows(rs, orphans, {QStringLiteral("id")})) {
        const QString id = row.value(QStringLiteral("id"));
        // A false result, from the delete or from the log line, skips the announcement, so other
        // workstations do not hear of a row that is still there.
        if (!CTransactionGuard::RunAll(rs.Get(), {QStringLiteral("delete from %1 where id=%2").arg(QLatin1String(table), SqlQuote(id))},
                                       [&] { return WriteLogLine(m_busSend, rs.Get(), "删除", object, id, QString::fromUtf8(note).arg(id), token); }))
            continue;
        AnnounceChargeChange(m_busSend, code, id.toUtf8());
    }
}

// In strict mode a line's debt column holds what was repaid against it.
void CChargeMaintenance::RepairDebts(CRecordsetLease &rs, CRecordsetLease &second, const QString &patientId)
{
    // Lines whose discounted fee exceeds what was paid at first by more than 0.0001 are looked at;
    // fully paid lines are left out. The line is tied to a patient through its receipt, hence the
    // join in the second form.
    const QString detailQuery =
        patientId.isEmpty()
            ? QStringLiteral("select id,debt from detail where section='' and discount_fee-fact_pay > 0.0001")
            : QStringLiteral("select detail.id,debt from detail , receipt where detail.receipt = receipt.id and "
                             "receipt.client=%1 and detail.section='' and discount_fee-fact_pay > 0.0001")
                  .arg(SqlQuote(patientId));
    const auto details = Rows(rs, detailQuery, {QStringLiteral("id"), QStringLiteral("debt")});
    if (details.isEmpty())
        return;
    // For one patient the repayments are limited to the lines just found; for everyone the filter
    // stays empty and this branch's repayments are summed in one grouped query.
    QString onlyThese;
    if (!patientId.isEmpty()) {
        QStringList ids;
        for (const auto &row : details)
            ids << row.value(QStringLiteral("id"));
        onlyThese = QStringLiteral(" and detail in (%1)").arg(SqlQuoteList(ids));
    }
    // Repaid sum by line id. Repayments that belong to a rejected refund are excluded, because
    // they must not count as money received.
    QHash<QString, double> repaid;
    for (const auto &row : Rows(second,
                                QStringLiteral("select detail, sum(fact_pay) as sum from repayment where section=''%1 "
                                               "and receipt not in (select id from receipt where %2) group by detail")
                                    .arg(onlyThese, ReceiptQueries::RejectedRefund()),
                                {QStringLiteral("detail"), QStringLiteral("sum")}))
        repaid.insert(row.value(QStringLiteral("detail")), row.value(QStringLiteral("sum")).toDouble());
    for (const auto &row : details) {
        const QString id = row.value(QStringLiteral("id"));
        // A line without repayments is missing from the hash and counts as 0, so a leftover debt
        // value is set back to 0.00. With repayments of 30 and 20 and a stored debt of 30, the sum
        // is 50 and the line is rewritten to 50.00.
        const double sum = repaid.value(id, 0.0);
        if (std::fabs(row.value(QStringLiteral("debt")).toDouble() - sum) < kDebtSlack)
            continue;
        // The corrected value and its log line stand or fall together; a failure is noted for the
        // caller and the loop goes on with the next line.
        const bool fixed = CTransactionGuard::RunAll(
            rs.Get(), {QStringLiteral("update detail set debt=%1 where id=%2").arg(QString::number(sum, 'f', 2), SqlQuote(id))},
            [&] {
                return WriteLogLine(m_busSend, rs.Get(), "修改", "收费明细", id, QStringLiteral("收费明细修正还欠费合计"),
                                    kTokenDebtFixed);
            });
        Stored(fixed);
        if (!fixed)
            continue;
        AnnounceChargeChange(m_busSend, NET_CHARGE_DETAIL_CHANGED, id.toUtf8());
    }
}

QString CChargeMaintenance::PatientName(const QString &patientId)
{
    // The name stays empty when nothing answers. The UTF-8 bytes are held in a local so that the
    // pointer remains valid during the send.
    QString name;
    const QByteArray id = patientId.toUtf8();
    BusSend<PM_PATIENT_GET_NAME>(m_busSend, id.constData(), &name);
    return name;
}

// His rows wait on a worker while the window that deleted him waits; the
// announcements follow on the interface thread once they are committed.
void CChargeMaintenance::OnPatientDeleting(const char *patientId, const char8_t *patientName)
{
    // An empty id would match receipts and plans stored without a patient, so nothing may be
    // deleted for it.
    if (!patientId || !*patientId)
        return;
    const QString id = QString::fromUtf8(patientId), name = patientName ? QString::fromUtf8(patientName) : QString();
    // The worker fills this list through the reference captured below, and it is read after the
    // wait has ended with success.
    QList<DeletedCharge> gone;
    if (DeletePatientRows(m_busSend, name, "收费单和治疗计划", [&] { return DeletePatientCharges(id, name, gone); }))
        for (const DeletedCharge &row : gone)
            AnnounceChargeChange(m_busSend, row.code, row.id.toUtf8());
}

// The rewrite waits the shared way over the staff window that sent it; a
// failure goes back to it, which tells the user.
void CChargeMaintenance::OnStaffReplaced(intptr_t kind, const STAFF_REPLACEMENT *replacement)
{
    // Other kinds of replacement are ignored here. ReplaceWorker's result goes back through
    // Follow, so a false there must mean that nothing was rewritten.
    if (kind == 1 && replacement)
        StaffReplacement::Follow(m_busSend, *replacement, QStringLiteral("收费"),
                                 [this](const QString &oldId, const QString &newId) { return ReplaceWorker(oldId, newId); });
}

// His receipts (rows locked in id order, then their lines), his plans (then
// their items) and last his total, in one transaction with the log lines of
// this branch's rows, as the saves lock them: all of them or none.
bool CChargeMaintenance::DeletePatientCharges(const QString &patientId, const QString &patientName,
                                              QList<DeletedCharge> &gone)
{
    // The caller's list is emptied first and filled after the transaction has succeeded, so after
    // a failure it names no rows to announce.
    gone.clear();
    QList<DeletedCharge> logged;
    if (!InOneTransaction(m_busSend, [&](CRecordsetLease &rs) {
            // Clearing inside the block lets a repeated run start afresh, without rows noted by an
            // attempt that was rolled back.
            logged.clear();
            // The belongings must come first, because they are found through the receipt rows that
            // the next step deletes. The first false ends the chain and fails the whole
            // transaction.
            return DeleteReceiptBelongings(rs, patientId) && DeleteReceiptsOf(rs, patientId, patientName, logged) &&
                   DeletePlansOf(rs, patientId, patientName, logged)
                && rs.Execute(QStringLiteral("delete from charge_total where client=%1").arg(SqlQuote(patientId)));
        }))
        return false;
    gone = logged;
    return true;
}

// What names his receipts goes with them: their repayments, and the card
// module's item uses (asked over the bus, on this transaction).
bool CChargeMaintenance::DeleteReceiptBelongings(CRecordsetLease &rs, const QString &patientId)
{
    // The rows are locked in id order, the order used by the other receipt passes, so two
    // transactions do not wait for each other crosswise. No receipts is a success with nothing to
    // forget; a negative count is a failure.
    const int found =
        rs.Query(QStringLiteral("select id from receipt where Client=%1 order by id for update").arg(SqlQuote(patientId)));
    if (found <= 0)
        return found == 0;
    QStringList ids;
    for (int i = 0; i < found; ++i, rs->MoveNext())
        ids << rs.Field("id");
    // The card module gets this transaction's recordset, so its changes are undone with the rest.
    // Unless done is set on return, the repayments stay and the deletion fails.
    CARD_RECEIPTS_FORGET forget{&ids, rs.Get()};
    BusSend<PM_CARD_FORGET_RECEIPTS>(m_busSend, &forget, 0);
    return forget.done && rs.Execute(QStringLiteral("delete from repayment where receipt in (%1)").arg(SqlQuoteList(ids)));
}

// The rows lockSql reads (in id order, FOR UPDATE), each with the log line
// of this branch's rows, then their children (children: "%1" the ids).
bool CChargeMaintenance::DeleteLockedRows(CRecordsetLease &rs, const PatientTable &table, const QString &lockSql,
                                          const QStringList &columns, const std::function<QString(const TextRow &)> &note,
                                          QList<DeletedCharge> &logged)
{
    QList<TextRow> rows;
    if (!ReadTextRows(rs, lockSql, QStringList{QStringLiteral("id"), QStringLiteral("section")} + columns, rows))
        return false;
    // Stopping here also avoids a children statement with an empty id list.
    if (rows.isEmpty())
        return true;
    QList<LoggedRowDelete> deletes;
    QStringList ids;
    for (const TextRow &row : rows) {
        const QString id = row.value(QStringLiteral("id"));
        // Every row's id is collected, including those of other branches, so their children are
        // deleted as well.
        ids << id;
        // Other branches' rows go silently with their patient.
        if (!row.value(QStringLiteral("section")).isEmpty()) {
            // An empty note marks a row to be deleted without a log line. It is not added to
            // logged either, so it is not announced.
            deletes.append({id, QString()});
            continue;
        }
        deletes.append({id, note(row)});
        // These are notes for later: the caller passes them on for announcing once the transaction
        // has committed.
        logged.append({table.code, id});
    }
    return DeleteRowsWithLines(m_busSend, rs.Get(), table.name, table.object, table.token, deletes)
        && rs.Execute(QString::fromUtf8(table.children).arg(SqlQuoteList(ids)));
}

bool CChargeMaintenance::DeleteReceiptsOf(CRecordsetLease &rs, const QString &patientId, const QString &patientName,
                                          QList<DeletedCharge> &logged)
{
    // The children statement keeps its %1 until DeleteLockedRows puts in the quoted ids.
    static const PatientTable receipts{"receipt", "收费单", kTokenReceiptDeleted, NET_CHARGE_RECEIPT_DELETED,
                                       "delete from detail where receipt in (%1)"};
    return DeleteLockedRows(
        rs, receipts,
        QStringLiteral("select id,Server,date,fee_need,fee_fact,Receiver,section from receipt where Client=%1 "
                       "order by id for update")
            .arg(SqlQuote(patientId)),
        {QStringLiteral("Server"), QStringLiteral("date"), QStringLiteral("fee_need"), QStringLiteral("fee_fact"),
         QStringLiteral("Receiver")},
        [&](const TextRow &row) {
            // The texts are filled in by one arg call, so a percent sign with a digit in a name is
            // not taken for a placeholder. Amounts are shown with two decimals, 1234.5 as 1234.50.
            return QStringLiteral("患者：%1 日期：%2 医生：%3 \r\n收款员：%4 应收：%5,实收：%6\r\n 删除患者时被关联删除")
                .arg(patientName, row.value(QStringLiteral("date")),
                     GetWorkerName(m_busSend, row.value(QStringLiteral("Server"))),
                     GetWorkerName(m_busSend, row.value(QStringLiteral("Receiver"))),
                     QString::number(row.value(QStringLiteral("fee_need")).toDouble(), 'f', 2),
                     QString::number(row.value(QStringLiteral("fee_fact")).toDouble(), 'f', 2));
        },
        logged);
}

bool CChargeMaintenance::DeletePlansOf(CRecordsetLease &rs, const QString &patientId, const QString &patientName,
                                       QList<DeletedCharge> &logged)
{
    static const PatientTable plans{"treat_plan", "治疗计划", kTokenPlanDeleted, NET_CHARGE_PLAN_DELETED,
                                    "delete from tp_detail where tplan in (%1)"};
    // Plans hold the patient in the column patient, where receipts use Client. The order by id
    // matters for locking here too.
    return DeleteLockedRows(
        rs, plans,
        QStringLiteral("select id,name,counselor,date,section from treat_plan where patient=%1 order by id for update")
            .arg(SqlQuote(patientId)),
        {QStringLiteral("name"), QStringLiteral("counselor"), QStringLiteral("date")},
        [&](const TextRow &row) {
            // The same wording as for a single deleted plan, so both ways of deleting leave equal
            // log notes.
            return PlanNote({row.value(QStringLiteral("id")), row.value(QStringLiteral("name")),
                             row.value(QStringLiteral("counselor")), row.value(QStringLiteral("date")),
                             row.value(QStringLiteral("section"))},
                            patientName);
        },
        logged);
}

// Just builds the two statements, the plan and then its items. They have to be run in one
// transaction, or a failure between them would leave items without a plan.
QStringList CChargeMaintenance::PlanDeletes(const QString &planId)
{
    return {QStringLiteral("delete from treat_plan where id=%1").arg(SqlQuote(planId)),
            QStringLiteral("delete from tp_detail where tplan=%1").arg(SqlQuote(planId))};
}

QString CChargeMaintenance::PlanNote(const PlanRow &plan, const QString &patientName)
{
    return QStringLiteral("患者：%1,计划名称：%2, \r\n咨询师：%3,日期：%4")
        .arg(patientName, plan.name, GetWorkerName(m_busSend, plan.counselor), plan.date);
}

// Writes on the recordset it is given, so the line belongs to the transaction open there and is
// undone with it.
bool CChargeMaintenance::LogPlanDeleted(IDbRecordset *rs, const PlanRow &plan, const QString &patientName)
{
    return WriteLogLine(m_busSend, rs, "删除", "治疗计划", plan.id, PlanNote(plan, patientName), kTokenPlanDeleted);
}

// A plan charged meanwhile at another desk (its state, or an item linked to
// a receipt) stays: read again under the lock of the deleting transaction.
CChargeMaintenance::PlanDeletion CChargeMaintenance::DeletePlan(const QString &planId, const QString &patientName)
{
    if (planId.isEmpty())
        return PlanDeletion::Gone;
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return PlanDeletion::Failed;
    // Run once more after a deadlock, the plan read afresh.
    return CTransactionGuard::RunFor<PlanDeletion>(rs.Get(), PlanDeletion::Deleted, PlanDeletion::Failed, [&] {
        return DeletePlanRows(rs, planId, patientName);
    });
}

// The plan's rows and log line inside the caller's transaction, unless it was charged.
CChargeMaintenance::PlanDeletion CChargeMaintenance::DeletePlanRows(CRecordsetLease &rs, const QString &planId,
                                                                    const QString &patientName)
{
    QList<QHash<QString, QString>> rows;
    // The lock holds the plan's state still until the transaction ends. A failed read and a
    // missing row are kept apart, since the second means that someone else has already deleted the
    // plan.
    if (!ReadTextRows(rs,
                      QStringLiteral("select patient,name,counselor,date,state from treat_plan where id=%1 FOR UPDATE")
                          .arg(SqlQuote(planId)),
                      {QStringLiteral("patient"), QStringLiteral("name"), QStringLiteral("counselor"),
                       QStringLiteral("date"), QStringLiteral("state")},
                      rows))
        return PlanDeletion::Failed;
    if (rows.isEmpty())
        return PlanDeletion::Gone;
    // The row is a copy of the texts, so it remains usable after the following queries reuse the
    // recordset.
    const auto &row = rows.first();
    const int linked = rs.Query(QStringLiteral("select id from tp_detail where tplan=%1 and receipt<>'' FOR UPDATE")
                                    .arg(SqlQuote(planId)));
    if (linked < 0)
        return PlanDeletion::Failed;
    // Either sign is enough: state 0 with one linked item counts as charged, and so does another
    // state without linked items. Up to here no row has been changed.
    if (row.value(QStringLiteral("state")).toInt() != 0 || linked > 0)
        return PlanDeletion::Charged;
    for (const QString &statement : PlanDeletes(planId)) {
        if (!rs.Execute(statement))
            return PlanDeletion::Failed;
    }
    // The section was not read and stays empty, as the log note does not use it.
    const PlanRow plan{planId, row.value(QStringLiteral("name")), row.value(QStringLiteral("counselor")),
                       row.value(QStringLiteral("date")), QString()};
    // A log line that cannot be written turns the result into Failed, so the deletes before it are
    // not kept.
    return LogPlanDeleted(rs.Get(), plan, patientName) ? PlanDeletion::Deleted : PlanDeletion::Failed;
}

// To be called after the deletion has committed; sent earlier, it could report a plan that a
// rollback brings back.
void CChargeMaintenance::AnnouncePlanDeleted(const QString &planId)
{
    AnnounceChargeChange(m_busSend, NET_CHARGE_PLAN_DELETED, planId.toUtf8());
}

// Receipts (in id order) before plans, as the patient's deletion locks them;
// the log line commits with the rows. No widget: it runs on the wait's worker.
bool CChargeMaintenance::ReplaceWorker(const QString &oldId, const QString &newId)
{
    const QString from = SqlQuote(oldId);
    const QString to = SqlQuote(newId);
    // The order fixes both the locking and the positions in counts, receipts at 0 and plans at 1,
    // which the log text relies on.
    const struct {
        const char *table;
        QStringList columns;
    } tables[] = {{"receipt", CReceiptRecord::WorkerColumns()}, {"treat_plan", CTreatPlanRecord::WorkerColumns()}};
    return InOneTransaction(m_busSend, [&](CRecordsetLease &rs) {
        QStringList counts;
        for (const auto &t : tables) {
            // Any of the worker's columns is enough to match. A row naming him in two columns is
            // found once, so the counts are of rows, not of replaced fields.
            QStringList matches;
            for (const QString &column : t.columns)
                matches << QStringLiteral("%1=%2").arg(column, from);
            QStringList held;
            // All matching rows are locked before the first update, so the count and the rewritten
            // rows are the same set.
            if (!ReadIds(rs, QStringLiteral("select id from %1 where %2 order by id for update")
                                 .arg(QLatin1String(t.table), matches.join(QStringLiteral(" or "))),
                         held))
                return false;
            counts << QString::number(held.size());
            // A worker's year of receipts: the summaries kept in a grouped statement each, not row by row.
            const bool receipts = qstrcmp(t.table, "receipt") == 0 && !held.isEmpty();
            // For plans, or when no receipt matches, the list of summaries is empty and the bulk
            // has none to keep.
            CKeptSummaryBulk kept(rs.Get(), receipts ? ReceiptSummaries::All() : std::vector<const KeptSummary::Definition *>{},
                                  QStringLiteral("r.id IN (%1)").arg(SqlQuoteList(held)));
            // Begin has to come before the first rewrite and Finish after the last one, as the
            // summaries depend on the columns changed between them. Either one failing undoes the
            // whole replacement.
            if (!kept.Begin())
                return false;
            // Each column is updated by itself with its own condition. A receipt naming the old
            // worker in one column and a colleague in another keeps the colleague.
            for (const QString &column : t.columns) {
                if (!rs.Execute(QStringLiteral("update %1 set %2=%3 where %2=%4").arg(QLatin1String(t.table), column, to, from)))
                    return false;
            }
            if (!kept.Finish())
                return false;
        }
        // Token 0: the rows are rewritten at every branch by its own replacement.
        return WriteLogLine(m_busSend, rs.Get(), "修改", "收费单", newId,
                            QStringLiteral("员工替换：%1 替换为 %2，收费单%3张，治疗计划%4个")
                                .arg(GetWorkerName(m_busSend, oldId), GetWorkerName(m_busSend, newId), counts.value(0),
                                     counts.value(1)),
                            0);
    });
}
