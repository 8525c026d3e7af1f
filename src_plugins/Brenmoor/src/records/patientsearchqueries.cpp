/*
 * Turns search values into SQL condition fragments, sets them into select statements and runs
 * these through Recordset::Query. Small helpers each build one fragment, a search function joins
 * the fragments with "and", and Run executes the result. The advanced query works in two stages:
 * AdvancedClause builds the shared from and where text once, then AdvancedCount and AdvancedRows
 * each put their own select list in front, so the total and the pages follow the same conditions.
 * QuickStatement and MemberCardsStatement return text without running it. No state is kept between
 * calls.
 */
#include "patientsearchqueries.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "tablerecord.h"

#include <QRegularExpression>

namespace PatientSearchQueries {

namespace {

// Starts with a blank because it is appended to a finished statement; offset 200 gives " limit
// 200,100".
QString Limit(int offset)
{
    return QStringLiteral(" limit %1,%2").arg(offset).arg(kScreenRows);
}

// instr knows no wildcards, so a typed % or _ stands for itself and needs no escaping here, unlike
// in the LIKE helpers.
QString Contains(const char *column, const QString &text)
{
    return QStringLiteral("instr(binary %1,%2) > 0").arg(QLatin1String(column), SqlQuote(CTableRecord::StoredForm(text)));
}

// The parts stay in their order; a separator matches any text.
QString PartsInOrder(const char *column, const QString &text)
{
    // A run of commas, full-width commas and whitespace counts as one separator, and leading or
    // trailing ones leave no empty part.
    static const QRegularExpression separators(QStringLiteral("[,，\\s]+"));
    QStringList parts = CTableRecord::StoredForm(text).split(separators, Qt::SkipEmptyParts);
    // Each part is escaped before the joining % signs are added; escaping the finished pattern
    // would also disable those. "north, gate 5" becomes %north%gate%5%.
    for (QString &part : parts)
        part = SqlLikeEscape(part);
    const QString pattern = QLatin1Char('%') + parts.join(QLatin1Char('%')) + QLatin1Char('%');
    // Column and pattern go into one arg call, so a "%1" inside the typed text is not taken for a
    // placeholder.
    return QStringLiteral("%1 like binary %2").arg(QLatin1String(column), SqlQuote(pattern));
}

// An empty value yields the always-true 1=1, so callers can keep a fixed "and" chain without
// testing for it.
QString Equals(const char *column, const QString &value)
{
    return value.isEmpty() ? QStringLiteral("1=1") : QStringLiteral("%1=%2").arg(QLatin1String(column), SqlQuote(value));
}

// Both ends are included. The bounds are compared as texts, which orders dates correctly only
// while column and bounds share one fixed-width form.
QString Between(const char *column, const QString &from, const QString &to)
{
    return QStringLiteral("%1 >=%2 and %1 <=%3").arg(QLatin1String(column), SqlQuote(from), SqlQuote(to));
}

// Zero or less becomes two LIKE wildcards of one character each, and 3 becomes "03", so the
// pattern keeps its length.
QString TwoDigits(int value)
{
    return value > 0 ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')) : QStringLiteral("__");
}

// "MMdd" bounds; a range past the year end continues in January.
QString BirthdayBetween(const QString &start, const QString &end)
{
    // The last four characters of "yyyyMMdd" are the "MMdd" part, so the year of birth plays no
    // role.
    const QString day = QStringLiteral("RIGHT(birthdaydate, 4)");
    // "1220" to "0110" has start above end and becomes >= '1220' or <= '0110'. The parentheses
    // keep that "or" from breaking up the caller's "and" chain.
    return start <= end ? QStringLiteral("%1 between %2 and %3").arg(day, SqlQuote(start), SqlQuote(end))
                        : QStringLiteral("(%1 >= %2 or %1 <= %3)").arg(day, SqlQuote(start), SqlQuote(end));
}

// Without "binary" the match follows the column's collation, so it can be looser than the byte
// comparison in Contains.
QString LikeAnywhere(const char *column, const QString &text)
{
    return QStringLiteral("%1 like %2").arg(QLatin1String(column), SqlLikeContains(CTableRecord::StoredForm(text)));
}

// Phone or mobile of the table (alias prefix) containing text.
QString PhoneContains(const QString &prefix, const QString &text)
{
    // The parentheses hold the two alternatives together among the caller's other conditions. The
    // prefix is empty for a single table and "a." for the joined query.
    return QStringLiteral("(%1phone like %2 or %1mobile like %2)")
        .arg(prefix, SqlLikeContains(CTableRecord::StoredForm(text)));
}

// Fixed notation with a decimal point in any locale, never an exponent: 1234567.5 becomes
// 1234567.50, which SQL reads as a plain number.
QString AmountText(double value)
{
    return QString::number(value, 'f', 2);
}

// Appends " and condition" for a set value.
class AdvancedAnd {
public:
    // Keeps only the pointer, so the string must outlive this object. It must already end in a
    // where condition, because each addition starts with " and ".
    explicit AdvancedAnd(QString *clause) : m_clause(clause) {}
    // The value only decides whether the condition is added; the condition arrives complete, with
    // the value already quoted in it.
    void Text(const QString &value, const QString &condition)
    {
        if (!value.isEmpty())
            *m_clause += QStringLiteral(" and ") + condition;
    }
    void Is(const char *column, const QString &value)
    {
        Text(value, QStringLiteral("%1=%2").arg(QLatin1String(column), SqlQuote(CTableRecord::StoredForm(value))));
    }
    // A pair counts as set only when from is filled and differs from to; two equal dates add
    // nothing.
    void Days(const char *column, const QString &from, const QString &to)
    {
        if (!from.isEmpty() && from != to)
            *m_clause += QStringLiteral(" and ") + Between(column, from, to);
    }
    // The optional separates "not set" from zero, so an entered 0 is a real bound and adds its
    // condition as 0.00.
    void Amount(const std::optional<double> &value, const QString &condition)
    {
        if (value)
            *m_clause += QStringLiteral(" and ") + condition.arg(AmountText(*value));
    }

private:
    QString *m_clause;
};

int Run(IDbRecordset *rs, const QString &sql)
{
    return Recordset::Query(rs, sql);
}

} // namespace

// The own condition is inserted as raw SQL, here and in the other searches, so it must be a
// complete condition and not a value.
int ByName(IDbRecordset *rs, const QString &text, const QString &own)
{
    return Run(rs, QStringLiteral("select id,name,keeper,address,phone,mobile,first_doctor from patient where %1 and %2")
                       .arg(Contains("name", text), own));
}

int ByFriend(IDbRecordset *rs, const QString &text, const QString &own)
{
    return Run(rs, QStringLiteral("select id,name,address,phone,mobile,first_doctor,keeper from patient where %1 and %2")
                       .arg(Contains("keeper", text), own));
}

int ByWorkUnit(IDbRecordset *rs, const QString &text, const QString &own)
{
    return Run(rs, QStringLiteral("select id,name,first_date,work_unit,phone,mobile,first_doctor from patient where %1 and %2")
                       .arg(Contains("work_unit", text), own));
}

int ByAddress(IDbRecordset *rs, const QString &text, const QString &own)
{
    return Run(rs, QStringLiteral("select id,name,address,phone,mobile,first_doctor from patient where %1 and %2")
                       .arg(PartsInOrder("address", text), own));
}

int ByNote(IDbRecordset *rs, const QString &text, const QString &from, const QString &to, const QString &own)
{
    return Run(rs, QStringLiteral("select id,name,address,phone,mobile,first_doctor,note from patient where %1 and %2 and %3")
                       .arg(PartsInOrder("note", text), Between("first_date", from, to), own));
}

int ByPhone(IDbRecordset *rs, const QString &text, const QString &own)
{
    return Run(rs, QStringLiteral("select id,name,phone,mobile,address,first_doctor from patient where %1 and %2")
                       .arg(PhoneContains(QString(), text), own));
}

int ByFirstDoctor(IDbRecordset *rs, const QString &doctor, const QString &from, const QString &to, const QString &own,
                  int offset)
{
    // The id breaks ties between patients of the same first_date. Without it their order could
    // change between two screens, and rows could be repeated or skipped.
    return Run(rs, QStringLiteral("select id,name,first_date,address,phone,mobile from patient where %1 and %2 and %3 "
                                  "order by first_date, id")
                           .arg(Equals("first_doctor", doctor), Between("first_date", from, to), own)
                       + Limit(offset));
}

int ByLastDate(IDbRecordset *rs, bool before, const QString &date, const QString &own, int offset)
{
    // The operator lands directly before the quoted date, for example last_date<='20240131'. The
    // given day itself matches in both directions.
    return Run(rs, QStringLiteral("select id,name,last_date,address,phone,mobile,last_doctor from patient where "
                                  "last_date%1%2 and %3 order by last_date, id")
                           .arg(before ? QStringLiteral("<=") : QStringLiteral(">="), SqlQuote(date), own)
                       + Limit(offset));
}

int BornOn(IDbRecordset *rs, int month, int day, const QString &own)
{
    // Four wildcards skip the year: month 3 with day 0 gives "____03__", anyone born in March.
    const QString pattern = QStringLiteral("____") + TwoDigits(month) + TwoDigits(day);
    return Run(rs, QStringLiteral("select id,name,birthdaydate,address,phone,mobile,first_doctor from patient where "
                                  "birthdaydate like %1 and %2")
                       .arg(SqlQuote(pattern), own));
}

int BornBetween(IDbRecordset *rs, const QString &start, const QString &end, const QString &own)
{
    const QString range = BirthdayBetween(start, end);
    return Run(rs, QStringLiteral("select id,name,birthdaydate,address,phone,mobile,first_doctor from patient where "
                                  "%1 and %2")
                       .arg(range, own));
}

int ByAimAndState(IDbRecordset *rs, const QString &from, const QString &to, int state, const QString &doctor,
                  const QString &category, const QString &own, int offset)
{
    // Only a negative state means any; 0 is a state of its own and is compared.
    const QString stateCondition = state < 0 ? QStringLiteral("(1=1)") : QStringLiteral("(state=%1)").arg(state);
    return Run(rs, QStringLiteral("select id,name,aim,state,first_date,first_doctor,address,phone,mobile from patient "
                                  "where %1 and %2 and (%3) and (%4) and %5 order by first_date, id")
                           .arg(Between("first_date", from, to), stateCondition, Equals("first_doctor", doctor),
                                Equals("sort", category), own)
                       + Limit(offset));
}

int Registrations(IDbRecordset *rs, const QString &doctor, const QString &aim, const QString &from, const QString &to,
                  const QString &own, int offset)
{
    const QString aimCondition = aim.isEmpty() ? QStringLiteral("(1=1)") : QStringLiteral("(%1)").arg(Contains("aim", aim));
    // The own condition names columns of patient, which patlog does not share, so it moves into a
    // subquery over patient ids. Exactly "1=1" needs no table and goes in directly, which spares
    // the subquery.
    const QString ownCondition = own == QLatin1String("1=1")
        ? own
        : QStringLiteral("patient in (select id from patient where %1)").arg(own);
    // The closing brace sorts after the blank before a time of day, so the whole last day is
    // included: '2024-03-05 17:40' is below '2024-03-05}'.
    return Run(rs, QStringLiteral("select * from patlog where %1 and %2 and %3 and %4 and type=0 order by start_patient, id")
                           .arg(Equals("doctor", doctor), aimCondition, Between("start_patient", from, to + u'}'),
                                ownCondition)
                       + Limit(offset));
}

QString AdvancedClause(const AdvancedConditions &c)
{
    // The left join keeps patients without a charge_total row; their b columns are null, so any
    // amount condition below drops them. The section test also provides the first where condition
    // that the later " and " pieces attach to.
    QString clause = QStringLiteral("from patient as a Left JOIN charge_total as b ON a.id=b.client where a.section='' ");
    AdvancedAnd add(&clause);
    // Here own is a user id and not a condition; the patient counts as the user's own as first or
    // as last doctor.
    add.Text(c.own, QStringLiteral("(a.first_doctor=%1 or a.last_doctor=%1)").arg(SqlQuote(c.own)));
    add.Text(c.name, Contains("a.name", c.name));
    add.Text(c.numberFrom, QStringLiteral("a.str1 >= %1").arg(SqlQuote(c.numberFrom)));
    add.Text(c.numberTo, QStringLiteral("a.str1 <= %1").arg(SqlQuote(c.numberTo)));
    add.Text(c.phone, PhoneContains(QStringLiteral("a."), c.phone));
    add.Is("a.sex", c.sex);
    // A birthday of '0' sorts below every year and would otherwise match each upper bound, so it
    // is excluded.
    add.Text(c.bornUpTo, QStringLiteral("a.birthday<=%1 and a.birthday<>'0'").arg(SqlQuote(c.bornUpTo)));
    add.Text(c.bornFrom, QStringLiteral("a.birthday>=%1 and a.birthday<>'0'").arg(SqlQuote(c.bornFrom)));
    // Only the start is tested, so both bounds must be given together. The fragments are built
    // even for unset values and then dropped by Text.
    add.Text(c.birthdayStart, BirthdayBetween(c.birthdayStart, c.birthdayEnd));
    add.Is("a.sort", c.sort);
    if (c.state >= 0)
        clause += QStringLiteral(" and (a.state=%1)").arg(c.state);
    add.Is("a.keeper", c.keeper);
    add.Is("a.occupation", c.occupation);
    add.Text(c.workUnit, LikeAnywhere("a.work_unit", c.workUnit));
    add.Is("a.nation", c.nation);
    add.Is("a.country", c.country);
    add.Text(c.address, LikeAnywhere("a.address", c.address));
    add.Text(c.howKnow, LikeAnywhere("a.howKnow", c.howKnow));
    add.Is("a.assist_doctor", c.introducer);
    add.Text(c.note, Contains("a.note", c.note));
    add.Days("a.start_patient", c.madeFrom, c.madeTo);
    add.Days("a.first_date", c.firstFrom, c.firstTo);
    add.Days("a.last_date", c.lastFrom, c.lastTo);
    add.Is("a.first_doctor", c.firstDoctor);
    add.Is("a.last_doctor", c.lastDoctor);
    // A debt is a negative balance: 100 gives b.balance < -100.00, patients owing more than 100.
    add.Amount(c.debt, QStringLiteral("b.balance < -%1"));
    add.Amount(c.spentFrom, QStringLiteral("b.sum >= %1"));
    add.Amount(c.spentTo, QStringLiteral("b.sum <= %1"));
    return clause;
}

int AdvancedCount(IDbRecordset *rs, const QString &clause)
{
    return Run(rs, QStringLiteral("select count(a.id) as c1 ") + clause);
}

int AdvancedRows(IDbRecordset *rs, const QString &clause, int page)
{
    // Page 2 gives " limit 2000,1000"; a negative page leaves the limit out.
    const QString limit = page < 0 ? QString()
                                   : QStringLiteral(" limit %1,%2").arg(page * kAdvancedPageRows).arg(kAdvancedPageRows);
    // The aliases a and b come from the clause, so the clause must be one built by AdvancedClause.
    return Run(rs, QStringLiteral("select a.*, b.balance as bbalance,b.sum as bsum ") + clause +
                       QStringLiteral(" order by a.number") + limit);
}

QString QuickStatement(const QString &name, const QString &phone, const QString &number)
{
    // Without this return the bare "where 1=1" below would select the whole patient table.
    if (name.isEmpty() && phone.isEmpty() && number.isEmpty())
        return QString();
    QString sql = QStringLiteral("select * from patient where 1=1");
    if (!name.isEmpty())
        sql += QStringLiteral(" and ") + Contains("name", name);
    if (!phone.isEmpty())
        sql += QStringLiteral(" and ") + PhoneContains(QString(), phone);
    // The number must match whole, while name and phone match anywhere; the given conditions must
    // all hold.
    if (!number.isEmpty())
        sql += QStringLiteral(" and str1 = %1").arg(SqlQuote(number));
    return sql;
}

int QuickRows(IDbRecordset *rs, const QString &statement)
{
    return Run(rs, statement);
}

QString MemberCardsStatement(const QString &patientId)
{
    return QStringLiteral("select * from tessimorbase where patientid=%1").arg(SqlQuote(patientId));
}

} // namespace PatientSearchQueries
