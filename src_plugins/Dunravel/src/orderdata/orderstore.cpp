// See orderstore.h.
#include "orderstore.h"

#include "taskrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <cmath>

namespace OrderStore {

namespace {

constexpr int kOrderAddedToken = 20528;
constexpr double kQuantityTolerance = 0.01;

// A statement's number in the C locale, as "%f" writes it.
QString OrderNumberText(double value)
{
    return QString::asprintf("%f", value);
}

struct StoredOrder {
    int clearState = 0;
    QString type;
    double quantity = 0;
};

// Rows found: 1, 0 when the order was deleted elsewhere, -1 on failure.
int ReadForUpdate(CRecordsetLease &rs, const QString &id, StoredOrder &stored)
{
    const int rows = rs.Query(QStringLiteral("select clearState, type, quantity from task where id=%1 for update").arg(SqlQuote(id)));
    if (rows <= 0)
        return rows;
    stored.clearState = rs.Field("clearState").toInt();
    stored.type = rs.Field("type");
    stored.quantity = rs.Field("quantity").toDouble();
    return 1;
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

// The order's getters read the bound recordset's row, so the id comes apart.
bool WriteAutoNumber(CRecordsetLease &rs, CTaskRecord &order, const QString &id)
{
    if (rs.Query(QStringLiteral("select number from task where id=%1").arg(SqlQuote(id))) <= 0)
        return false;
    const QString number = QString::asprintf("%06d", rs.Field("number").toInt());
    if (!rs.Execute(QStringLiteral("update task set jgsid=%1 where id=%2").arg(SqlQuote(number), SqlQuote(id))))
        return false;
    order.SetValue(QStringLiteral("jgsid"), number);
    return true;
}

SaveOutcome SaveNew(PFN_BUS_SEND busSend, CTaskRecord &order, const SaveRequest &request)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return SaveOutcome::Failed;
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    order.SetId(id);
    const QString jgsid = order.GetValue(QStringLiteral("jgsid"));
    CTransactionGuard transaction(rs.Get());
    order.m_pRecordset = rs.Get();
    const bool stored = transaction.IsOpen() && order.Insert()
                        && (!request.autoNumber || WriteAutoNumber(rs, order, id))
                        && (!request.writeFee || WriteFee(rs, id, request.fee)) && transaction.Commit();
    order.m_pRecordset = nullptr;
    if (!stored) {
        order.SetId(QString());
        order.SetValue(QStringLiteral("jgsid"), jgsid);
        return SaveOutcome::Failed;
    }
    Reload(rs, order);
    return SaveOutcome::Saved;
}

SaveOutcome SaveExisting(PFN_BUS_SEND busSend, CTaskRecord &order, const SaveRequest &request)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return SaveOutcome::Failed;
    CTransactionGuard transaction(rs.Get());
    if (!transaction.IsOpen())
        return SaveOutcome::Failed;
    StoredOrder stored;
    const int found = ReadForUpdate(rs, order.GetId(), stored);
    if (found <= 0)
        return found == 0 ? SaveOutcome::ChangedElsewhere : SaveOutcome::Failed;
    if (stored.clearState == 2 && order.GetValue(QStringLiteral("type")) != stored.type)
        return SaveOutcome::SettledProduct;
    if (stored.clearState == 2
        && std::fabs(order.GetValue(QStringLiteral("quantity")).toDouble() - stored.quantity) > kQuantityTolerance)
        return SaveOutcome::SettledQuantity;
    const QString id = order.GetId();
    order.m_pRecordset = rs.Get();
    const CTableRecord::WriteResult written = order.Update();
    order.m_pRecordset = nullptr;
    if (written != CTableRecord::WriteResult::Done)
        return written == CTableRecord::WriteResult::ChangedElsewhere ? SaveOutcome::ChangedElsewhere
                                                                      : SaveOutcome::Failed;
    const bool feeOpen = stored.clearState != 1 && stored.clearState != 2;
    if (request.writeFee && feeOpen && !WriteFee(rs, id, request.fee))
        return SaveOutcome::Failed;
    if (!transaction.Commit())
        return SaveOutcome::Failed;
    Reload(rs, order);
    return SaveOutcome::Saved;
}

} // namespace

QString ProposeNumber(PFN_BUS_SEND busSend, int rule, const QDateTime &now)
{
    if (rule != 1 && rule != 2)
        return {};
    const bool daily = rule == 1;
    const QString prefix = now.toString(daily ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM"));
    CRecordsetLease rs(busSend);
    // Every text that begins with the prefix sorts before prefix + "}".
    if (!rs || rs.Query(QStringLiteral("select count(*) as sum from operlog where token=%1 and date>=%2 and date<%3")
                            .arg(kOrderAddedToken)
                            .arg(SqlQuote(prefix), SqlQuote(prefix + QLatin1Char('}')))) <= 0)
        return {};
    const int next = rs.Field("sum").toInt() + 1;
    const QString head = now.toString(daily ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyyMM"));
    return head + QString::asprintf(daily ? "%02d" : "%03d", next);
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
