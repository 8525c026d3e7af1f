/*
 * Turns the filters of a charge search page into SQL for one screen and describes the columns that
 * screen shows. Statement picks the builder for the page; each builder composes its conditions, a
 * fixed order and a limit, and the receipt searches also take the staff scope. Typed text goes in
 * through the quoting helpers, and amounts as NumberText has rewritten them. An empty statement
 * means the filters cannot be searched, and the caller must not run it. A field named in a column
 * table has to be selected by that page's statement.
 */
#include "chargesearchqueries.h"

#include "sqlquote.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ChargeSearchQueries {

namespace {

using C = Cell;

// An entry gives header, width, kind of cell, field to read and whether the column is totalled.
// Number, Name and Mobile need no field because they come from the row's client, and Typed shows
// the searched text itself, so fid is not selected.
const Column kBillNoColumns[] = {
    {"票据号", 70, C::Typed, nullptr, false},       {"病历号", 70, C::Number, nullptr, false},
    {"姓名", 70, C::Name, nullptr, false},          {"收费单金额", 80, C::Amount, "fee_fact", true},
    {"医生", 70, C::Worker, "Server", false},       {"票据状态", 100, C::BillState, nullptr, false},
    {"患者手机", 90, C::Mobile, nullptr, false},
};
const Column kBalanceColumns[] = {
    {"病历号", 60, C::Number, nullptr, false},      {"姓名", 60, C::Name, nullptr, false},
    {"手机", 90, C::Mobile, nullptr, false},        {"累计余额", 110, C::Amount, "balance", true},
    {"收费总额(实收)", 110, C::Amount, "sum", true},
};
const Column kTotalColumns[] = {
    {"病历号", 60, C::Number, nullptr, false},      {"姓名", 60, C::Name, nullptr, false},
    {"累计余额", 100, C::Amount, "balance", true},  {"收费总额(实收)", 110, C::Amount, "sum", true},
    {"患者手机", 90, C::Mobile, nullptr, false},
};
const Column kFeeColumns[] = {
    {"票据号", 70, C::Text, "fid", false},          {"病历号", 70, C::Number, nullptr, false},
    {"姓名", 70, C::Name, nullptr, false},          {"手机", 100, C::Mobile, nullptr, false},
    {"收费单(金额)", 120, C::Amount, "fee_fact", true}, {"医生", 80, C::Worker, "Server", false},
};
const Column kDoctorColumns[] = {
    {"票据号", 60, C::Text, "fid", false},          {"病历号", 60, C::Number, nullptr, false},
    {"姓名", 60, C::Name, nullptr, false},          {"收费单(金额)", 100, C::Amount, "fee_fact", true},
    {"医生", 70, C::Worker, "server", false},       {"助理医生", 70, C::Worker, "assist_server", false},
    {"收款员", 70, C::Worker, "receiver", false},   {"票据日期", 80, C::Text, "date", false},
    {"收款时间", 150, C::Text, "oper_time", false}, {"患者手机", 90, C::Mobile, nullptr, false},
};
const Column kNoteColumns[] = {
    {"票据号", 60, C::Text, "fid", false},          {"病历号", 60, C::Number, nullptr, false},
    {"姓名", 60, C::Name, nullptr, false},          {"收费单(金额)", 100, C::Amount, "fee_fact", true},
    {"医生", 60, C::Worker, "Server", false},       {"备注", 130, C::Text, "note", false},
    {"患者手机", 90, C::Mobile, nullptr, false},
};
const Column kDebtColumns[] = {
    {"票据号", 60, C::Text, "fid", false},          {"病历号", 60, C::Number, nullptr, false},
    {"患者", 55, C::Name, nullptr, false},          {"本次应付", 70, C::Amount, "fee_need", true},
    {"本次实收", 70, C::Amount, "fee_fact", true},  {"本次欠费", 70, C::Debt, nullptr, true},
    {"日期", 55, C::Text, "date", false},           {"医生", 60, C::Worker, "Server", false},
    {"备注", 80, C::Text, "note", false},           {"患者手机", 90, C::Mobile, nullptr, false},
};

// Indexed by Page, so the entries must keep that enum's order. The number is the grid column of
// the row count, where column 0 is the check box: 3 puts it under 患者 on the debt page.
const PageDef kPageDefs[] = {
    {kBillNoColumns, 2}, {kBalanceColumns, 2}, {kTotalColumns, 2}, {kFeeColumns, 2},
    {kDoctorColumns, 2}, {kNoteColumns, 2},    {kDebtColumns, 3},
};

// The operator goes into the SQL unquoted, so Balance accepts these four texts and nothing else.
const char *const kBalanceOperators[] = {"<", "<=", ">", ">="};

QString Limit(int offset)
{
    return QStringLiteral(" limit %1,%2").arg(offset).arg(kScreenRows);
}

// An empty id, the choice 全部, becomes 1=1, which keeps the statement's chain of conditions valid
// without narrowing it.
QString StaffCondition(const char *column, const QString &id)
{
    return id.isEmpty() ? QStringLiteral("1=1") : QString::fromLatin1(column) + QLatin1Char('=') + SqlQuote(id);
}

QString BillNo(const Filters &f, int offset)
{
    // One arg call fills both places at once, so a %2 inside the typed number is not taken for a
    // placeholder. The id in the order keeps receipts of one day in the same sequence from screen
    // to screen.
    return QStringLiteral("select client,fee_fact,ispayed,iscancel,Server from receipt where fid=%1 and %2 order by date, id")
               .arg(SqlQuote(f.text), f.scope)
           + Limit(offset);
}

QString Balance(const Filters &f, int offset)
{
    const QString value = NumberText(f.value);
    if (value.isEmpty() || !std::any_of(std::begin(kBalanceOperators), std::end(kBalanceOperators),
                                        [&](const char *op) { return f.op == QLatin1String(op); }))
        return QString();
    return QStringLiteral("select * from charge_total where balance%1%2 order by balance, id").arg(f.op, value) + Limit(offset);
}

QString Total(const Filters &f, int offset)
{
    const QString low = NumberText(f.low), high = NumberText(f.high);
    if (low.isEmpty() || high.isEmpty())
        return QString();
    return QStringLiteral("select * from charge_total where sum >=%1 and sum <=%2 order by sum, id").arg(low, high) + Limit(offset);
}

// The bounds are days while oper_time also holds a time. The } added to the upper one sorts after
// a space, so in a text comparison 2024-05-31 18:00:00 still lies below 2024-05-31} and the last
// day counts in full.
QString Fee(const Filters &f, int offset)
{
    const QString low = NumberText(f.low), high = NumberText(f.high);
    if (low.isEmpty() || high.isEmpty())
        return QString();
    // Ordered by day but bounded by payment time: walking the day key from
    // the first receipt to the range would read most of the table.
    return QStringLiteral("select fid,client,fee_fact,Server from receipt IGNORE INDEX (date) where fee_fact >=%1 and fee_fact <=%2"
                          " and oper_time >=%3 and oper_time <=%4 and %5 and iscancel=0 order by date, id")
               .arg(low, high, SqlQuote(f.from), SqlQuote(f.to + QLatin1Char('}')), f.scope)
           + Limit(offset);
}

QString Doctor(const Filters &f, int offset)
{
    // The page's ReadFilters writes from and to in the form that fits this column, so the two
    // choices must change together.
    const QString column = f.byChargeTime ? QStringLiteral("oper_time") : QStringLiteral("date");
    return QStringLiteral("select fid,client,fee_fact,server,receiver,assist_server,oper_time,date from receipt where"
                          " %1 and %2 and %3 and %4 and %5 >=%6 and %5 <=%7 and iscancel=0 and ispayed=1 order by %5, id")
               .arg(StaffCondition("Server", f.doctor), StaffCondition("Receiver", f.cashier),
                    StaffCondition("assist_server", f.assistant), f.scope, column, SqlQuote(f.from), SqlQuote(f.to))
           + Limit(offset);
}

QString Note(const Filters &f, int offset)
{
    // An empty text would make a pattern that matches any note.
    if (f.text.isEmpty())
        return QString();
    return QStringLiteral("select fid,client,fee_fact,Server,note from receipt where note like %1 and date >=%2"
                          " and date <=%3 and %4 and iscancel=0 order by date, id")
               .arg(SqlLikeContains(f.text), SqlQuote(f.from), SqlQuote(f.to), f.scope)
           + Limit(offset);
}

QString Debt(const Filters &f, int offset)
{
    // Brings its own leading "and", so that it can vanish without breaking the chain of
    // conditions.
    const QString note = f.withNote ? QStringLiteral(" and note like ") + SqlLikeContains(f.text) : QString();
    return QStringLiteral("select fid,client,fee_fact,fee_need,date,Server,note from receipt where (fee_fact < fee_need)"
                          " and date >=%1 and date <=%2 and %3%4 and iscancel=0 order by date, id")
               .arg(SqlQuote(f.from), SqlQuote(f.to), f.scope, note)
           + Limit(offset);
}

} // namespace

const PageDef &Definition(Page page)
{
    return kPageDefs[int(page)];
}

QString Statement(Page page, const Filters &filters, int offset)
{
    switch (page) {
    case Page::BillNo: return BillNo(filters, offset);
    case Page::Balance: return Balance(filters, offset);
    case Page::Total: return Total(filters, offset);
    case Page::Fee: return Fee(filters, offset);
    case Page::Doctor: return Doctor(filters, offset);
    case Page::Note: return Note(filters, offset);
    case Page::Debt: return Debt(filters, offset);
    }
    return QString();
}

QString ScopeCondition(PFN_BUS_SEND busSend)
{
    QString condition;
    BusSend<PM_STAFF_GET_SCOPE_CONDITION>(busSend, "Server", &condition);
    // The builders join this with "and", so it must never be empty.
    return condition.isEmpty() ? QStringLiteral("1=1") : condition;
}

QString NumberText(const QString &typed)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(typed.trimmed(), &ok);
    // inf parses as a number and is refused here. Fifteen digits give back the typed decimal:
    // 12.50 becomes 12.5 and 0.1 stays 0.1.
    return ok && std::isfinite(value) ? QString::number(value, 'g', 15) : QString();
}

} // namespace ChargeSearchQueries
