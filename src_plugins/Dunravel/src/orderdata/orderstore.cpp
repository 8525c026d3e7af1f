// See orderstore.h.
#include "orderstore.h"

#include "taskrecord.h"

#include "namedlock.h"
#include "patientlock.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <cmath>
#include <functional>

namespace OrderStore {

namespace {

constexpr int kOrderAddedToken = NET_LABORDER_ADDED;
constexpr double kQuantityTolerance = 0.01;
constexpr double kFeeTolerance = 0.005;
// Proposals passed over because a typed number holds them, at most.
constexpr int kNumberTries = 100;

// Orders are numbered and their numbers checked one desk at a time.
class COrderNumberLock : public CNamedLock {
public:
    explicit COrderNumberLock(IDbRecordset *recordset)
        : CNamedLock(recordset, QStringLiteral("CONCAT('q8_task_no_', DATABASE())"))
    {
    }
};

// A statement's number in the C locale, as "%f" writes it.
QString OrderNumberText(double value)
{
    return QString::asprintf("%f", value);
}

struct StoredOrder {
    int clearState = 0;
    QString type;
    double quantity = 0;
    double cost = 0;
};

// Rows found: 1, 0 when the order was deleted elsewhere, -1 on failure.
int ReadForUpdate(CRecordsetLease &rs, const QString &id, StoredOrder &stored)
{
    const int rows = rs.Query(QStringLiteral("select clearState, type, quantity, cost from task where id=%1 for update").arg(SqlQuote(id)));
    if (rows <= 0)
        return rows;
    stored.clearState = rs.Field("clearState").toInt();
    stored.type = rs.Field("type");
    stored.quantity = rs.Field("quantity").toDouble();
    stored.cost = rs.Field("cost").toDouble();
    return 1;
}

// The count of the period's logged orders, -1 when it failed.
int LoggedOrders(CRecordsetLease &rs, const QString &prefix)
{
    // Every text that begins with the prefix sorts before prefix + "}".
    if (rs.Query(QStringLiteral("select count(*) as sum from operlog where token=%1 and date>=%2 and date<%3")
                     .arg(kOrderAddedToken)
                     .arg(SqlQuote(prefix), SqlQuote(prefix + QLatin1Char('}')))) <= 0)
        return -1;
    return rs.Field("sum").toInt();
}

// The log's date texts of the period a rule counts in.
QString PeriodOfRule(int rule, const QDateTime &now)
{
    return now.toString(rule == 1 ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM"));
}

QString NumberOfRule(int rule, const QDateTime &now, int serial)
{
    const bool daily = rule == 1;
    const QString head = now.toString(daily ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyyMM"));
    return head + QString::asprintf(daily ? "%02d" : "%03d", serial);
}

QString Propose(CRecordsetLease &rs, int rule, const QDateTime &now)
{
    if (rule != 1 && rule != 2)
        return {};
    const int logged = LoggedOrders(rs, PeriodOfRule(rule, now));
    return logged < 0 ? QString() : NumberOfRule(rule, now, logged + 1);
}

// 1 when another order holds the number, 0 when none, -1 on failure.
int NumberHeld(CRecordsetLease &rs, const QString &number, const QString &ownId)
{
    const int rows = rs.Query(QStringLiteral("select id from task where jgsid=%1 and id<>%2 limit 1").arg(SqlQuote(number), SqlQuote(ownId)));
    return rows < 0 ? -1 : rows > 0 ? 1 : 0;
}

// Under the numbering lock: a proposal still untouched is made again (and
// passes over numbers typed meanwhile); a typed one must be free.
SaveOutcome TakeNumber(CRecordsetLease &rs, CTaskRecord &order, const SaveRequest &request, const QString &ownId)
{
    QString number = order.GetValue(QStringLiteral("jgsid"));
    const bool proposal = order.GetId().isEmpty() && (request.numberRule == 1 || request.numberRule == 2)
                          && !request.proposedNumber.isEmpty() && number == request.proposedNumber;
    if (proposal) {
        const int logged = LoggedOrders(rs, PeriodOfRule(request.numberRule, request.now));
        if (logged < 0)
            return SaveOutcome::Failed;
        for (int serial = logged + 1;; ++serial) {
            number = NumberOfRule(request.numberRule, request.now, serial);
            const int held = NumberHeld(rs, number, ownId);
            if (held < 0)
                return SaveOutcome::Failed;
            if (held == 0)
                break;
            if (serial > logged + kNumberTries)
                return SaveOutcome::NumberTaken;
        }
        order.SetValue(QStringLiteral("jgsid"), number);
        return SaveOutcome::Saved;
    }
    if (number.isEmpty())
        return SaveOutcome::Saved;
    const int held = NumberHeld(rs, CTableRecord::StoredForm(number), ownId);
    return held < 0 ? SaveOutcome::Failed : held > 0 ? SaveOutcome::NumberTaken : SaveOutcome::Saved;
}

bool FeeDiffers(double a, double b)
{
    return std::fabs(a - b) >= kFeeTolerance;
}

// The order takes the row as stored, in the server's spelling ("2" for
// "2.000000"), so the next save's conditions compare alike.
void Reload(CRecordsetLease &rs, CTaskRecord &order)
{
    if (rs.Query(QStringLiteral("select * from task where id=%1").arg(SqlQuote(order.GetId()))) > 0) {
        order.m_pRecordset = rs.Get();
        order.CopyRow();
    }
    order.m_pRecordset = nullptr;
}

bool WriteFee(CRecordsetLease &rs, const QString &id, double fee)
{
    return rs.Execute(QStringLiteral("update task set cost=%1 where id=%2").arg(OrderNumberText(fee), SqlQuote(id)));
}

// The serial the server gave the new row: an order without a number of its
// own is listed and logged by it, and an automatic number is made from it.
// The order's getters read the bound recordset's row, so the id comes apart.
bool TakeSerial(CRecordsetLease &rs, CTaskRecord &order, const QString &id, bool autoNumber)
{
    if (rs.Query(QStringLiteral("select number from task where id=%1").arg(SqlQuote(id))) <= 0)
        return false;
    const QString serial = rs.Field("number");
    order.SetValue(QStringLiteral("number"), serial);
    if (!autoNumber)
        return true;
    const QString number = CTaskRecord::AutoNumber(serial.toInt());
    if (!rs.Execute(QStringLiteral("update task set jgsid=%1 where id=%2").arg(SqlQuote(number), SqlQuote(id))))
        return false;
    order.SetValue(QStringLiteral("jgsid"), number);
    return true;
}

// His row and the staff's the order writes shared until the commit, before
// the order's: a deletion or a replacement waits for this save or refuses it.
SaveOutcome HoldPatient(CRecordsetLease &rs, CTaskRecord &order)
{
    static const QStringList staffColumns{QStringLiteral("doctor"), QStringLiteral("salesman"), QStringLiteral("Worker"),
                                          QStringLiteral("clearMan")};
    if (const auto refused = RefusalOf(LockPatientForSave(rs.Get(), order.GetPatient()), SaveOutcome::PatientGone,
                                       SaveOutcome::Failed))
        return *refused;
    return RefusalOf(LockWrittenWorkersForSave(rs.Get(), order, staffColumns), SaveOutcome::WorkerGone, SaveOutcome::Failed)
        .value_or(SaveOutcome::Saved);
}

// The new row with its serial, fee and log line, inside the caller's transaction.
SaveOutcome WriteNew(CRecordsetLease &rs, CTaskRecord &order, const SaveRequest &request, const QString &id)
{
    SaveOutcome outcome = HoldPatient(rs, order);
    if (outcome == SaveOutcome::Saved && !request.autoNumber)
        outcome = TakeNumber(rs, order, request, id);
    if (outcome != SaveOutcome::Saved)
        return outcome;
    order.SetId(id);
    order.m_pRecordset = rs.Get();
    const bool stored = order.Insert() && TakeSerial(rs, order, id, request.autoNumber)
                        && (!request.writeFee || WriteFee(rs, id, request.fee))
                        && (!request.writeLog || request.writeLog(order, rs.Get()));
    order.m_pRecordset = nullptr;
    return stored ? SaveOutcome::Saved : SaveOutcome::Failed;
}

// The changed columns, the fee where this desk changed it and the log line,
// inside the caller's transaction, checked against the row read for update.
SaveOutcome WriteExisting(CRecordsetLease &rs, CTaskRecord &order, const SaveRequest &request, bool renumbered)
{
    const QString id = order.GetId();
    const SaveOutcome patient = HoldPatient(rs, order);
    if (patient != SaveOutcome::Saved)
        return patient;
    StoredOrder stored;
    const int found = ReadForUpdate(rs, id, stored);
    if (found <= 0)
        return found == 0 ? SaveOutcome::ChangedElsewhere : SaveOutcome::Failed;
    if (stored.clearState == 2 && order.GetValue(QStringLiteral("type")) != stored.type)
        return SaveOutcome::SettledProduct;
    if (stored.clearState == 2
        && std::fabs(order.GetValue(QStringLiteral("quantity")).toDouble() - stored.quantity) > kQuantityTolerance)
        return SaveOutcome::SettledQuantity;
    if (renumbered) {
        const SaveOutcome number = TakeNumber(rs, order, request, id);
        if (number != SaveOutcome::Saved)
            return number;
    }
    // The fee box counts only where this desk changed the fee; a fee changed
    // meanwhile (a settlement's correction) is not overwritten.
    const double loadedFee = order.LoadedValue(QStringLiteral("cost")).toDouble();
    const bool feeOpen = stored.clearState != 1 && stored.clearState != 2;
    const bool feeChanged = request.writeFee && feeOpen && FeeDiffers(request.fee, loadedFee);
    if (feeChanged && FeeDiffers(stored.cost, loadedFee))
        return SaveOutcome::ChangedElsewhere;
    order.m_pRecordset = rs.Get();
    const CTableRecord::WriteResult written = order.Update();
    order.m_pRecordset = nullptr;
    if (written != CTableRecord::WriteResult::Done)
        return written == CTableRecord::WriteResult::ChangedElsewhere ? SaveOutcome::ChangedElsewhere
                                                                      : SaveOutcome::Failed;
    if (feeChanged && !WriteFee(rs, id, request.fee))
        return SaveOutcome::Failed;
    if (request.writeLog && !request.writeLog(order, rs.Get()))
        return SaveOutcome::Failed;
    return SaveOutcome::Saved;
}

// write in one transaction, run once more after a deadlock from the order as
// given; a refused save leaves the order so, and a stored one takes the row
// as the server holds it.
SaveOutcome InTransaction(CRecordsetLease &rs, CTaskRecord &order, const std::function<SaveOutcome()> &write)
{
    const CTaskRecord given = order;
    const SaveOutcome outcome =
        CTransactionGuard::RunFor<SaveOutcome>(rs.Get(), SaveOutcome::Saved, SaveOutcome::Failed, [&] {
            order = given;
            return write();
        });
    if (outcome != SaveOutcome::Saved) {
        order = given;
        return outcome;
    }
    Reload(rs, order);
    return SaveOutcome::Saved;
}

SaveOutcome SaveNew(PFN_BUS_SEND busSend, CTaskRecord &order, const SaveRequest &request)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return SaveOutcome::Failed;
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    // Held until the log entry the numbering counts is written.
    COrderNumberLock lock(rs.Get());
    if (!lock.Acquire())
        return SaveOutcome::Failed;
    return InTransaction(rs, order, [&] { return WriteNew(rs, order, request, id); });
}

SaveOutcome SaveExisting(PFN_BUS_SEND busSend, CTaskRecord &order, const SaveRequest &request)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return SaveOutcome::Failed;
    // The numbering lock comes before any row lock, as for a new order.
    COrderNumberLock lock(rs.Get());
    const bool renumbered = order.ChangedColumns().contains(QStringLiteral("jgsid"));
    if (renumbered && !lock.Acquire())
        return SaveOutcome::Failed;
    return InTransaction(rs, order, [&] { return WriteExisting(rs, order, request, renumbered); });
}

} // namespace

QString ProposeNumber(PFN_BUS_SEND busSend, int rule, const QDateTime &now)
{
    if (rule != 1 && rule != 2)
        return {};
    CRecordsetLease rs(busSend);
    return rs ? Propose(rs, rule, now) : QString();
}

SaveOutcome Save(PFN_BUS_SEND busSend, CTaskRecord &order, const SaveRequest &request)
{
    return order.GetId().isEmpty() ? SaveNew(busSend, order, request) : SaveExisting(busSend, order, request);
}

bool DeleteOtherBranchOrder(PFN_BUS_SEND busSend, const QString &orderId)
{
    CRecordsetLease rs(busSend);
    const QString id = SqlQuote(orderId);
    return rs && CTransactionGuard::RunAll(rs.Get(), {QStringLiteral("delete from task where id=%1").arg(id),
                                                      QStringLiteral("delete from task_work where task=%1").arg(id)});
}

} // namespace OrderStore
