/*
 * Keeps one template database per key for the life of the program and fills test databases from
 * it. The first Apply for a key runs make in the caller's database and copies the result into a
 * new template; later ones copy the template into the caller's database instead. Copy reads the
 * source's definitions from the server and runs them on the target's connection, so that
 * connection must be able to read both databases.
 */
#include "tablestemplate.h"

#include "testdatabase.h"

#include "bus.h"
#include "sqlmode.h"
#include "tablerecord.h"
#include "sqlquote.h"

#include <QCryptographicHash>
#include <map>

#include <unistd.h>

#include <memory>

namespace {

// The templates of this program, dropped when it ends.
std::map<QString, std::unique_ptr<CTestDatabase>> &Templates()
{
    static std::map<QString, std::unique_ptr<CTestDatabase>> templates;
    return templates;
}

QString TemplateName(const QString &key)
{
    // Sixteen hex digits of the hash keep the name short whatever the key's length, well under the
    // server's 64 characters. The process id keeps programs running side by side apart.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("q8_template_%1_%2").arg(getpid()).arg(QString::fromLatin1(hash));
}

} // namespace

bool CTablesTemplate::Apply(CTestDatabase &db, const QString &key, const std::function<bool()> &make)
{
    auto found = Templates().find(key);
    // make is not called here, so the key must tell apart everything that changes what make
    // produces.
    if (found != Templates().end())
        return Copy(db, found->second->Name());
    if (!make())
        return false;
    // The template enters the map only once it is complete. After a failure it is dropped again,
    // and the next Apply with this key runs make anew.
    auto kept = std::make_unique<CTestDatabase>(TemplateName(key));
    if (!kept->IsReady() || !Copy(*kept, db.Name()))
        return false;
    Templates().emplace(key, std::move(kept));
    return true;
}

QString CTablesTemplate::KeyOf(const std::vector<TABLE_DESC *> &descriptors)
{
    // Tables a in version 2 and b in version 1 give "a:2 b:1 "; the same descriptors in another
    // order give another key.
    QString key;
    for (const TABLE_DESC *desc : descriptors)
        key += desc->record->GetTableName() + u':' + QString::number(desc->version) + u' ';
    return key;
}

bool CTablesTemplate::Copy(CTestDatabase &db, const QString &source)
{
    // Rows as they were stored (a zero date included), no key checked twice
    // and no trigger firing while the rows come in: the triggers come last.
    if (!db.Exec(QStringLiteral("SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION', foreign_key_checks=0, unique_checks=0")))
        return false;
    bool copied = true;
    const QString schema = SqlQuote(source);
    // The comparison is 0 for tables and 1 for views, so the tables a view reads exist before it.
    // Name order is enough among tables because foreign_key_checks is off: a table may name one
    // that comes later.
    for (const QStringList &row : db.Rows(QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES "
                                                         "WHERE TABLE_SCHEMA=%1 ORDER BY TABLE_TYPE='VIEW', TABLE_NAME")
                                              .arg(schema))) {
        // After a failure the loop skips the remaining names instead of returning, so that the
        // session settings are still put back below.
        if (copied && !db.TableExists(row.value(0)))
            copied = row.value(1) == QLatin1String("VIEW") ? CopyView(db, source, row.value(0))
                                                           : CopyTable(db, source, row.value(0));
    }
    for (const QStringList &row : db.Rows(QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS "
                                                         "WHERE TRIGGER_SCHEMA=%1 ORDER BY CREATED, ACTION_ORDER")
                                              .arg(schema)))
        copied = copied && CopyTrigger(db, source, row.value(0));
    // LastError keeps the failed statement's error: a statement that works does not reset it.
    const bool restored = db.Exec(QStringLiteral("SET SESSION foreign_key_checks=1, unique_checks=1"))
                          && db.Exec(QString::fromLatin1(kStrictSqlModeStatement));
    // The settings are put back even when the copy failed. The strict mode has to come after the
    // triggers, since CopyTrigger leaves the session in the mode of the last one.
    return copied && restored;
}

bool CTablesTemplate::CopyTable(CTestDatabase &db, const QString &source, const QString &table)
{
    const QString from = SqlQuoteName(source) + u'.' + SqlQuoteName(table);
    // The statement is in the second column and names the table without a database, so it makes
    // the table in db's own. No row gives an empty text, which counts as a failure.
    const QString create = db.Rows(QStringLiteral("SHOW CREATE TABLE ") + from).value(0).value(1);
    if (create.isEmpty() || !db.Exec(create))
        return false;
    // Generated columns are computed again, not copied.
    QStringList columns;
    for (const QStringList &row : db.Rows(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=%1 "
                                                         "AND TABLE_NAME=%2 AND IS_GENERATED='NEVER' ORDER BY ORDINAL_POSITION")
                                              .arg(SqlQuote(source), SqlQuote(table))))
        columns << SqlQuoteName(row.value(0));
    const QString list = columns.join(u',');
    // %2 stands in both places, so each value goes to the column of the same name.
    return db.Exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(SqlQuoteName(table), list, from));
}

bool CTablesTemplate::CopyView(CTestDatabase &db, const QString &source, const QString &view)
{
    // With source "src", `src`.`t` in the statement becomes `t`.
    QString create = db.Rows(QStringLiteral("SHOW CREATE VIEW ") + SqlQuoteName(source) + u'.' + SqlQuoteName(view))
                         .value(0)
                         .value(1);
    // The view names its tables with the template's name: here they are this database's.
    create.replace(SqlQuoteName(source) + u'.', QString());
    return !create.isEmpty() && db.Exec(create);
}

bool CTablesTemplate::CopyTrigger(CTestDatabase &db, const QString &source, const QString &trigger)
{
    // A trigger that is not found gives an empty row, which the size check turns into a failure
    // before its columns are used.
    const QStringList shown =
        db.Rows(QStringLiteral("SHOW CREATE TRIGGER ") + SqlQuoteName(source) + u'.' + SqlQuoteName(trigger)).value(0);
    // Name, sql_mode, statement: the trigger runs with the mode it was made with.
    return shown.size() > 2 && db.Exec(QStringLiteral("SET SESSION sql_mode=") + SqlQuote(shown.value(1)))
           && db.Exec(shown.value(2));
}
