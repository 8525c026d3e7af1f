// Ids and item names reach the IN lists quoted; an empty list runs no
// query, so a task without names queues nothing.
#include "chargereports.h"
#include "receiptfigures.h"
#include "receiptqueries.h"
#include "smstaskparameter.h"

#include "asktext.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "listpatients.h"
#include "recordsetlease.h"
#include "remindtab.h"
#include "smsfields.h"
#include "sqlquote.h"
#include "statmonthrows.h"
#include "workername.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <cstring>

namespace {

// Added to today, which counts itself: a run on the 1st covers the 1st to the 7th, seven days.
constexpr int kPlanDays = 6;
const QColor kPlanBackground(250, 230, 250);

} // namespace

// Answers only a query addressed to this module and of the income kind; other queries leave the
// rows untouched, so several modules can receive the same message. Each year is summed into twelve
// monthly totals and put into its own place in the rows.
void CChargeReports::SumYearIncome(const STAT_QUERY *query, STAT_MONTH_ROWS *rows)
{
    if (!query || !rows || query->owner != m_self || query->kindId != kIncomeKind)
        return;
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    // At most three years are read, whatever count the caller gives, and a negative count reads
    // none.
    const int years = qBound(0, query->yearCount, 3);
    for (int i = 0; i < years; ++i) {
        double sums[12] = {};
        const int year = query->year[i];
        // The upper bound holds every time of 31 December.
        const QString sql = QStringLiteral("SELECT oper_time, fee_fact, ispayed from receipt where oper_time >='%1-01-01' "
                                           "and oper_time <='%1-12-31}'%2 order by date")
                                .arg(QString::number(year), ReceiptQueries::NotRejectedRefund());
        // A year without receipts, or whose query fails, keeps its zero sums and is still put into
        // the rows below, so later years do not move up into its place.
        if (rs.Query(sql) > 0)
            for (; !rs->IsEOF(); rs->MoveNext()) {
                // Takes the month out of the text: "2024-03-15" gives "03", so 3, which lands in
                // sums[2]. Text without a number there gives 0, and the range check below drops it
                // before it can index outside the array.
                const int month = rs.Field("oper_time").mid(5, 2).toInt();
                // What was taken counts once paid, as in the charge statistics:
                // a pending refund request moves no money until approved.
                if (month >= 1 && month <= 12)
                    sums[month - 1] += ReceiptFigures::Counted(QStringLiteral("fee_fact"), rs.Field("ispayed") == QLatin1String("1"),
                                                               rs.Field("fee_fact").toDouble());
            }
        int months[12];
        // Cents are cut off once, after summing. 99.60 and 0.60 make 100.20 and show as 100;
        // cutting each receipt first would show 99.
        for (int m = 0; m < 12; ++m)
            months[m] = static_cast<int>(sums[m]);
        // The place is the year's position in the query, not the year itself.
        PutYearInMonthRows(*rows, i, months);
    }
}

// Fills the tab in two passes over one lease. The first writes a row for each due item with its
// date and item name and notes the plan id in the cell name; the second looks up those plans and
// their patients at once and completes the rows, which saves a query per row.
void CChargeReports::FillPlanReminders(CGridCtrl *grid, const char *tabName, bool showAlias)
{
    // The tab name decides whether this call is meant for the charge module; a grid belonging to
    // another tab must be left as it is.
    if (!grid || !tabName || std::strcmp(tabName, kPlanTab) != 0)
        return;
    SetRemindTabHeader(grid, QStringLiteral("最近计划治疗(计划治疗时间在最近7天内的)"),
                       {{"计划治疗日期", 90}, {"病历号", 80}, {"姓名", 80}, {"医生", 80}, {"治疗项目", 120},
                        {"计划名称", 80}});
    const QDate today = HostNow(m_busSend).date();
    const QString format = QStringLiteral("yyyy-MM-dd");
    CRecordsetLease rs(m_busSend);
    if (rs && rs.Query(QStringLiteral("select tplan,alias,standard,date from tp_detail where date>=%1 and date<=%2 "
                                      "order by date")
                           .arg(SqlQuote(today.toString(format)), SqlQuote(today.addDays(kPlanDays).toString(format))))
                  > 0) {
        QStringList plans;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const int row = AddRemindRow(grid);
            const QString plan = rs.Field("tplan");
            const QString alias = rs.Field("alias");
            // Keeps the plan id with the row. The second pass finds the plan by this cell name, as
            // the detail query's rows are gone by then.
            grid->SetCellName(row, 1, plan);
            grid->SetItemText(row, 0, rs.Field("date"));
            // An item without an alias falls back to its standard name even when aliases are
            // wanted, so the column does not stay blank for it.
            grid->SetItemText(row, 4, showAlias && !alias.isEmpty() ? alias : rs.Field("standard"));
            // Several items of one plan share its id, which needs to stand only once in the IN
            // list.
            if (!plans.contains(plan))
                plans << plan;
        }
        QHash<QString, QStringList> found;   // plan id -> doctor, patient, name
        // Reuses the lease and so ends the detail result. That is possible because everything
        // needed from it is already in the grid and in plans.
        if (rs.Query(QStringLiteral("select id,doctor,patient,name from treat_plan where id IN(%1)").arg(SqlQuoteList(plans)))
            > 0)
            for (; !rs->IsEOF(); rs->MoveNext())
                found.insert(rs.Field("id"), {rs.Field("doctor"), rs.Field("patient"), rs.Field("name")});
        QStringList patientIds;
        for (const QStringList &plan : std::as_const(found))
            patientIds << plan.at(1);
        const CListPatients patients(m_busSend, patientIds);
        // Starts below the two header rows. A row whose plan was not found keeps its date and item
        // and leaves the other columns empty.
        for (int row = 2; row < grid->GetRowCount(); ++row) {
            const auto plan = found.constFind(grid->GetCellName(row, 1));
            if (plan == found.constEnd())
                continue;
            const QString patient = plan->at(1);
            // The patient id goes into the cell name of column 0, beside the plan id in column 1,
            // so both can be read back from the row.
            grid->SetCellName(row, 0, patient);
            grid->SetItemText(row, 1, patients.Number(patient));
            grid->SetItemText(row, 2, patients.Name(patient));
            grid->SetItemText(row, 3, GetWorkerName(m_busSend, plan->at(0)));
            grid->SetItemText(row, 5, plan->at(2));
        }
    }
    // Stands outside the query block, so the tab is painted even without a connection or due
    // items.
    PaintRemindTab(grid, kPlanBackground);
}

// Narrows down step by step: receipts of the wanted day, those among them holding a named item,
// then their patients, with one message queued for each receipt left. Any step that finds nothing
// ends the task.
void CChargeReports::RunSmsTask(const SMS_TASK *task)
{
    if (!task || task->kind != kSmsTaskKind)
        return;
    if (task->parameter.startsWith(QLatin1Char('&')))
        return;   // a day count was never given
    const CSmsTaskParameter parameter(task->parameter);
    // Text that is no number gives 0, which means the receipts of today.
    const int days = parameter.Days().toInt();
    QStringList names = parameter.Names();
    // An empty name, such as a closing semicolon can leave, would otherwise enter the IN list and
    // match details stored without a name.
    names.removeAll(QString());
    if (names.isEmpty())
        return;
    // This column is compared without dashes: three days back from 10 May gives a text ending in
    // 0507.
    const QString date = HostNow(m_busSend).date().addDays(-days).toString(QStringLiteral("yyyyMMdd"));
    CRecordsetLease rs(m_busSend);
    if (!rs || rs.Query(QStringLiteral("select id, Client from receipt where date=%1").arg(SqlQuote(date))) <= 0)
        return;
    // The detail query below returns receipt ids only; this map leads from them back to the
    // patient.
    QHash<QString, QString> clients;   // receipt id -> patient id
    for (; !rs->IsEOF(); rs->MoveNext())
        clients.insert(rs.Field("id"), rs.Field("Client"));
    // With distinct, a receipt holding two of the named items comes back once and leads to one
    // message. A patient with two matching receipts still gets two.
    if (rs.Query(QStringLiteral("select distinct receipt from detail where receipt IN(%1) and name IN(%2)")
                     .arg(SqlQuoteList(clients.keys()), SqlQuoteList(names)))
        <= 0)
        return;
    QStringList receipts;
    for (; !rs->IsEOF(); rs->MoveNext())
        receipts << rs.Field("receipt");
    QStringList patientIds;
    for (const QString &receipt : std::as_const(receipts))
        patientIds << clients.value(receipt);
    const CListPatients patients(m_busSend, patientIds);
    for (const QString &receipt : receipts) {
        const QString patient = clients.value(receipt);
        const QString mobile = patients.Mobile(patient);
        if (mobile.trimmed().isEmpty() || patients.RefusesSms(patient))
            continue;
        const QString name = patients.Name(patient);
        const QString text = SmsFields::Expand(
            task->text,
            {{SmsFields::kSalutation, [&] { return AskText<PM_PATIENT_GET_SALUTATION>(m_busSend, patient); }},
             {SmsFields::kPatientName, [&name] { return name; }}});
        // The structures below hold bare pointers into these arrays, so the arrays need names and
        // must outlive the send; temporaries would be gone before it.
        const QByteArray nameBytes = name.toUtf8(), mobileBytes = mobile.toUtf8(), textBytes = text.toUtf8();
        SMS_RECIPIENT to{nameBytes.constData(), mobileBytes.constData()};
        SMS_TEXT message{textBytes.constData(), nullptr};
        BusSend<PM_SMS_QUEUE>(m_busSend, &to, &message);
    }
}
