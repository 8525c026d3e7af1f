// Running a table's upgrade steps from its stored version.
#include "upgradesteps.h"

#include "recordsetlease.h"
#include "sqlmode.h"
#include "sqlquote.h"

#include <QByteArray>
#include <QStringList>

#include <utility>

namespace {

thread_local CUpgradeSteps::IProgress *upgradeProgress = nullptr;

bool IsSqlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The word at pos in upper case (an identifier, or a quoted name); pos moves
// past it. Empty at a bracket, a comma or the end.
QByteArray NextSqlWord(const QByteArray &text, qsizetype &pos)
{
    while (pos < text.size() && IsSqlBlank(text[pos]))
        ++pos;
    const qsizetype start = pos;
    bool quoted = false;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '`')
            quoted = !quoted;
        else if (!quoted && (IsSqlBlank(c) || c == '(' || c == ',' || c == ')'))
            break;
        ++pos;
    }
    return text.mid(start, pos - start).toUpper();
}

QByteArray PeekSqlWord(const QByteArray &text, qsizetype pos)
{
    return NextSqlWord(text, pos);
}

bool IsOneOfWords(const QByteArray &word, std::initializer_list<const char *> words)
{
    for (const char *candidate : words) {
        if (word == candidate)
            return true;
    }
    return false;
}

// Splits at the commas outside brackets and quotes.
QList<QByteArray> AlterClauses(const QByteArray &text)
{
    QList<QByteArray> clauses;
    int depth = 0;
    char quote = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            clauses << text.mid(start, i - start);
            start = i + 1;
        }
    }
    clauses << text.mid(start);
    return clauses;
}

// Puts the guard after the word at pos unless one is there.
QByteArray GuardAfter(const QByteArray &clause, qsizetype pos, const char *guard)
{
    if (PeekSqlWord(clause, pos) == "IF")
        return clause;
    return clause.left(pos) + guard + clause.mid(pos);
}

QByteArray RepeatableClause(const QByteArray &clause)
{
    qsizetype pos = 0;
    const QByteArray verb = NextSqlWord(clause, pos);
    qsizetype after = pos;
    const QByteArray word = NextSqlWord(clause, after);
    if (verb == "ADD") {
        if (word.isEmpty() || IsOneOfWords(word, {"PRIMARY", "CONSTRAINT", "FOREIGN", "CHECK", "PARTITION", "PERIOD", "SYSTEM", "IF"}))
            return clause;
        if (word == "COLUMN")
            return PeekSqlWord(clause, after).isEmpty() ? clause : GuardAfter(clause, after, " IF NOT EXISTS");
        if (IsOneOfWords(word, {"KEY", "INDEX"}))
            return GuardAfter(clause, after, " IF NOT EXISTS");
        if (IsOneOfWords(word, {"UNIQUE", "FULLTEXT", "SPATIAL"})) {
            qsizetype kind = after;
            if (IsOneOfWords(NextSqlWord(clause, kind), {"KEY", "INDEX"}))
                after = kind;
            return GuardAfter(clause, after, " IF NOT EXISTS");
        }
        return clause.left(pos) + " COLUMN IF NOT EXISTS" + clause.mid(pos);
    }
    if (verb == "DROP") {
        if (word.isEmpty() || IsOneOfWords(word, {"PRIMARY", "CONSTRAINT", "FOREIGN", "CHECK", "PARTITION", "PERIOD", "SYSTEM", "IF"}))
            return clause;
        if (IsOneOfWords(word, {"COLUMN", "KEY", "INDEX"}))
            return GuardAfter(clause, after, " IF EXISTS");
        return clause.left(pos) + " COLUMN IF EXISTS" + clause.mid(pos);
    }
    if (verb == "CHANGE") {
        if (word == "COLUMN")
            return GuardAfter(clause, after, " IF EXISTS");
        return word == "IF" ? clause : clause.left(pos) + " COLUMN IF EXISTS" + clause.mid(pos);
    }
    return clause;
}

bool Runs(const CUpgradeSteps::Step &step, int version)
{
    return step.creation ? version < step.from : version == step.from;
}

// Whether the version rises.
bool RunStep(IDbRecordset *recordset, const CUpgradeSteps::Step &step)
{
    if (step.sql.empty()) {
        const bool done = !step.special || step.special(recordset);
        return done || step.always;
    }
    // Statements run as written: a guarded form would skip a key a step drops
    // and adds again. Where the first fails the table is not in the form its
    // version says, and the climb stops there (told at every login).
    const bool done = recordset->Execute(step.sql.front());
    if (done) {
        for (size_t i = 1; i < step.sql.size(); ++i)
            recordset->Execute(step.sql[i]);
        if (step.special)
            step.special(recordset);
    }
    return done || step.always;
}

// A FLOAT column as it stands, and the places its values keep.
struct FloatColumn {
    QString name;
    QString definition;   // DOUBLE with the column's NULL and default
    int places;
};

// The DOUBLE that keeps the column's NULL and default; empty when the table
// has no such column, "-" when it is not FLOAT.
QString DoubleDefinition(IDbRecordset *recordset, const char *table, const char *column)
{
    const QString sql = QStringLiteral("select data_type, is_nullable, column_default is null as bare, column_default "
                                       "from information_schema.columns where table_schema=database() and "
                                       "lower(table_name)=lower(%1) and lower(column_name)=lower(%2)")
                            .arg(SqlQuote(QString::fromUtf8(table)), SqlQuote(QString::fromUtf8(column)));
    if (Recordset::Query(recordset, sql) <= 0)
        return {};
    if (Recordset::Field(recordset, "data_type").compare(QLatin1String("float"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("-");
    QString definition = QStringLiteral("DOUBLE");
    const bool nullable = Recordset::Field(recordset, "is_nullable") == QLatin1String("YES");
    if (!nullable)
        definition += QStringLiteral(" NOT NULL");
    const QString stated = Recordset::Field(recordset, "column_default").remove(QLatin1Char('\''));
    bool number = false;
    const double value = stated.toDouble(&number);
    if (number)
        definition += QStringLiteral(" DEFAULT ") + QString::number(value, 'g', 17);
    else if (nullable && Recordset::Field(recordset, "bare") == QLatin1String("0"))
        definition += QStringLiteral(" DEFAULT NULL");
    return definition;
}

bool ConvertToDouble(IDbRecordset *recordset, const char *table, const std::vector<const char *> &money,
                     const std::vector<const char *> &quantities)
{
    std::vector<FloatColumn> columns;
    bool found = false;
    const auto collect = [&](const std::vector<const char *> &names, int places) {
        for (const char *name : names) {
            const QString definition = DoubleDefinition(recordset, table, name);
            found = found || !definition.isEmpty();
            if (!definition.isEmpty() && definition != QLatin1String("-"))
                columns.push_back({QString::fromUtf8(name), definition, places});
        }
    };
    collect(money, 2);
    collect(quantities, 4);
    if (columns.empty())
        return found;
    QStringList modify, round;
    for (const FloatColumn &column : columns) {
        modify << QStringLiteral("MODIFY `%1` %2").arg(column.name, column.definition);
        round << QStringLiteral("`%1`=ROUND(`%1`,%2)").arg(column.name).arg(column.places);
    }
    const QString name = QString::fromUtf8(table);
    if (!Recordset::Execute(recordset, QStringLiteral("ALTER TABLE %1 %2").arg(name, modify.join(QLatin1Char(',')))))
        return false;
    Recordset::Execute(recordset, QStringLiteral("UPDATE %1 SET %2").arg(name, round.join(QLatin1Char(','))));
    return true;
}

} // namespace

CUpgradeSteps::Step UpgradeStep::ToDouble(int from, const char *table, std::initializer_list<const char *> money,
                                          std::initializer_list<const char *> quantities)
{
    CUpgradeSteps::Special convert = [table, money = std::vector<const char *>(money),
                                      quantities = std::vector<const char *>(quantities)](IDbRecordset *recordset) {
        return ConvertToDouble(recordset, table, money, quantities);
    };
    return CUpgradeSteps::Step{from, from + 1, false, false, {}, std::move(convert)};
}

CUpgradeSteps::Step UpgradeStep::Create(int below, int to, std::initializer_list<const char *> sql,
                                        CUpgradeSteps::Special special)
{
    return CUpgradeSteps::Step{below, to, true, false, sql, std::move(special)};
}

CUpgradeSteps::Step UpgradeStep::At(int from, std::initializer_list<const char *> sql, CUpgradeSteps::Special special)
{
    return CUpgradeSteps::Step{from, from + 1, false, false, sql, std::move(special)};
}

CUpgradeSteps::Step UpgradeStep::Always(int from, std::initializer_list<const char *> sql, CUpgradeSteps::Special special)
{
    return CUpgradeSteps::Step{from, from + 1, false, true, sql, std::move(special)};
}

QByteArray CUpgradeSteps::Repeatable(const char *sql)
{
    const QByteArray text(sql);
    qsizetype pos = 0;
    const QByteArray first = NextSqlWord(text, pos);
    if (first == "CREATE") {
        qsizetype after = pos;
        QByteArray kind = NextSqlWord(text, after);
        if (IsOneOfWords(kind, {"UNIQUE", "FULLTEXT", "SPATIAL"}))
            kind = NextSqlWord(text, after);
        return IsOneOfWords(kind, {"TABLE", "INDEX"}) ? GuardAfter(text, after, " IF NOT EXISTS") : text;
    }
    if (first != "ALTER")
        return text;
    QByteArray word = NextSqlWord(text, pos);
    while (IsOneOfWords(word, {"ONLINE", "IGNORE"}))
        word = NextSqlWord(text, pos);
    if (word != "TABLE" || NextSqlWord(text, pos).isEmpty())
        return text;
    QList<QByteArray> clauses = AlterClauses(text.mid(pos));
    for (QByteArray &clause : clauses)
        clause = RepeatableClause(clause);
    return text.left(pos) + clauses.join(',');
}

CUpgradeSteps::CProgressScope::CProgressScope(IProgress *progress)
    : m_previous(upgradeProgress)
{
    upgradeProgress = progress;
}

CUpgradeSteps::CProgressScope::~CProgressScope()
{
    upgradeProgress = m_previous;
}

CUpgradeSteps::CUpgradeSteps(std::vector<Table> tables)
    : m_tables(std::move(tables))
{
}

const CUpgradeSteps::Table *CUpgradeSteps::Find(const char *table) const
{
    if (!table)
        return nullptr;
    for (const Table &candidate : m_tables) {
        if (qstricmp(table, candidate.name) == 0)
            return &candidate;
    }
    return nullptr;
}

bool CUpgradeSteps::Owns(const char *table) const
{
    return Find(table) != nullptr;
}

int CUpgradeSteps::RegisteredVersion(const char *table) const
{
    const Table *found = Find(table);
    return found ? found->registered : 0;
}

int CUpgradeSteps::Upgrade(IDbRecordset *recordset, const char *table, int version) const
{
    const Table *found = Find(table);
    if (!found || !recordset)
        return version;
    bool relaxed = false;
    for (const Step &step : found->steps) {
        if (!Runs(step, version))
            continue;
        // The tables' own statements carry defaults strict mode refuses
        // (`int default ''`): they run under the server's mode, and the
        // connection goes back to strict mode before anyone else uses it.
        if (!relaxed)
            relaxed = recordset->Execute(kRelaxedSqlModeStatement);
        if (upgradeProgress)
            upgradeProgress->StepStarting(found->name, version, step.to);
        if (!RunStep(recordset, step))
            continue;
        version = step.to;
        if (upgradeProgress)
            upgradeProgress->StepDone(recordset, found->name, version);
    }
    if (relaxed)
        recordset->Execute(kStrictSqlModeStatement);
    return version;
}
