// See freshtableplan.h.
#include "freshtableplan.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace {

constexpr char kCreateWords[] = "CREATE TABLE ";
constexpr char kAlterWords[] = "ALTER TABLE ";
constexpr char kUpdateWords[] = "UPDATE ";
constexpr char kDeleteWords[] = "DELETE FROM ";

// What follows "<words> <table>" in the statement; empty when it is not such a statement.
QByteArray AfterName(const char *sql, const char *words, const QByteArray &table)
{
    const QByteArray statement = QByteArray(sql).trimmed();
    if (!statement.toUpper().startsWith(words))
        return {};
    QByteArray rest = statement.mid(qstrlen(words)).trimmed();
    const bool quoted = rest.startsWith('`');
    if (quoted)
        rest = rest.mid(1);
    if (rest.left(table.size()).compare(table, Qt::CaseInsensitive) != 0)
        return {};
    rest = rest.mid(table.size());
    if (quoted) {
        if (!rest.startsWith('`'))
            return {};
        rest = rest.mid(1);
    }
    return rest.isEmpty() || !(rest.at(0) == '(' || rest.at(0) == ' ' || rest.at(0) == '\n') ? QByteArray()
                                                                                          : rest.trimmed();
}

} // namespace

CFreshTablePlan::CFreshTablePlan(const CUpgradeSteps::Table &table, int version)
    : m_table(table.name)
{
    // What a step's function made on the table (a trigger, its rows' summary)
    // would go with a table made anew: after one, statements run as written.
    bool functionRan = false;
    for (std::size_t s = 0; s < table.steps.size(); ++s) {
        const CUpgradeSteps::Step &step = table.steps[s];
        if (!step.RunsAt(version))
            continue;
        for (std::size_t i = 0; i < step.sql.size(); ++i) {
            const QByteArray created = AfterName(step.sql[i], kCreateWords, m_table);
            const QByteArray altered = AfterName(step.sql[i], kAlterWords, m_table);
            const bool creates = created.startsWith('(') && !created.toUpper().contains("SELECT");
            const bool rehearsable = !functionRan
                                     && ((!altered.isEmpty() && !altered.toUpper().contains("RENAME"))
                                         || !AfterName(step.sql[i], kUpdateWords, m_table).isEmpty()
                                         || !AfterName(step.sql[i], kDeleteWords, m_table).isEmpty());
            m_items.push_back({s, i, step.sql[i], created, creates, rehearsable});
        }
        if (step.special) {
            m_items.push_back({s, step.sql.size(), nullptr, {}, false, false});
            functionRan = true;
        }
        version = step.to;
    }
}

int CFreshTablePlan::Find(std::size_t step, std::size_t index) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].step == step && m_items[i].index == index)
            return static_cast<int>(i);
    }
    return -1;
}

void CFreshTablePlan::Mark(int first, int last, State state)
{
    for (int i = first; i <= last; ++i)
        m_items[i].state = state;
}

bool CFreshTablePlan::RunJoined(IDbRecordset *recordset, std::size_t step, std::size_t index)
{
    const int at = Find(step, index);
    if (at < 0 || m_items[at].state == State::Alone)
        return false;
    if (m_items[at].state == State::Joined)
        return true;
    const Item &item = m_items[at];
    int last = -1;
    if (item.creates) {
        last = Rehearse(recordset, at, "CREATE TEMPORARY TABLE `" + m_table + "` " + item.clauses, QString());
    } else if (item.rehearsable && IsEmpty(recordset)) {
        // A table with rows runs its statements one by one: joined ALTERs
        // would give the rows a later default, not the one of their step.
        last = RehearseOnEmpty(recordset, at);
    }
    if (last < at) {
        Mark(at, at, State::Alone);
        return false;
    }
    Mark(at, last, State::Joined);
    return true;
}

bool CFreshTablePlan::IsEmpty(IDbRecordset *recordset) const
{
    return Recordset::Query(recordset, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(SqlQuoteName(QString::fromUtf8(m_table))))
           == 0;
}

// The empty table as it stands becomes a temporary one; when more than one
// statement ran there, the table is made anew in the form they left.
int CFreshTablePlan::RehearseOnEmpty(IDbRecordset *recordset, int first)
{
    const QString name = SqlQuoteName(QString::fromUtf8(m_table));
    if (Recordset::Query(recordset, QStringLiteral("SHOW CREATE TABLE %1").arg(name)) <= 0)
        return -1;
    const QString made = Recordset::Field(recordset, "Create Table");
    const QLatin1String real("CREATE TABLE");
    if (!made.startsWith(real, Qt::CaseInsensitive))
        return -1;
    return Rehearse(recordset, first - 1, (QStringLiteral("CREATE TEMPORARY TABLE") + made.mid(real.size())).toUtf8(), made);
}

// Only this connection sees the temporary table, and only while these
// statements run. On a temporary table they cost next to nothing: each runs
// as written, up to the first that fails or that is not the table's own ALTER,
// UPDATE or DELETE (the table is empty there: no INSERT ran). The real table
// is then made from what the server shows of it (replacing the empty one it
// was rehearsed from, when there is one and more than one statement ran).
// Returns the last statement that ran, or -1 when nothing was made.
int CFreshTablePlan::Rehearse(IDbRecordset *recordset, int before, const QByteArray &temporary, const QString &replaced)
{
    const bool replace = !replaced.isEmpty();
    const QString name = SqlQuoteName(QString::fromUtf8(m_table));
    if (!recordset->Execute(temporary.constData()))
        return -1;
    int last = before;
    while (last + 1 < static_cast<int>(m_items.size()) && m_items[last + 1].rehearsable
           && m_items[last + 1].state == State::Pending && recordset->Execute(m_items[last + 1].sql))
        ++last;
    QString made;
    if (Recordset::Query(recordset, QStringLiteral("SHOW CREATE TABLE %1").arg(name)) > 0)
        made = Recordset::Field(recordset, "Create Table");
    Recordset::Execute(recordset, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(name));
    const QLatin1String shown("CREATE TEMPORARY TABLE");
    if (!made.startsWith(shown, Qt::CaseInsensitive) || (replace && last < before + 2))
        return -1;
    if (replace && !Recordset::Execute(recordset, QStringLiteral("DROP TABLE %1").arg(name)))
        return -1;
    if (Recordset::Execute(recordset, QStringLiteral("CREATE TABLE") + made.mid(shown.size())))
        return last;
    if (replace)
        Recordset::Execute(recordset, replaced);   // the empty table back as it was
    return -1;
}
