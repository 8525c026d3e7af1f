// Export and import of the year's tablespaces. A folder appears under its
// name only once every file is in it (written beside it, then renamed).
#include "chainyearkeep.h"

#include "sqlquote.h"
#include "testdatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ChainYearKeep {

namespace {

// Keeps a filled database as InnoDB tablespace files and puts them back under another database
// whose tables have the same form. Folder derives the kept year's path from a digest of that form,
// so it must run before rows or trigger changes alter what the digest reads. Take then swaps each
// empty tablespace for its kept file, and Keep exports them after a fill. The table list written
// here is the last file Keep adds, and a folder without it counts as nothing kept.
constexpr char kTablesFile[] = "tables.txt";

// Views are left out because they have no tablespace. The fixed order matters twice: it keeps the
// digest stable, and it lets Take compare the saved list with the database's own by plain
// equality.
QStringList BaseTables(CTestDatabase &db)
{
    QStringList tables;
    for (const QStringList &row : db.Rows(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                                         "table_schema=DATABASE() AND table_type='BASE TABLE' "
                                                         "ORDER BY table_name")))
        tables << row.at(0);
    return tables;
}

// Every table's definition (its counter left out), every trigger, the statements.
QString Form(CTestDatabase &db, const QStringList &statements)
{
    // The counter moves with inserted rows, so leaving it in would give equal tables different
    // digests: "ENGINE=InnoDB AUTO_INCREMENT=301 DEFAULT" is read as "ENGINE=InnoDB DEFAULT".
    static const QRegularExpression counter(QStringLiteral(" AUTO_INCREMENT=\\d+"));
    QStringList form;
    for (const QString &table : BaseTables(db)) {
        const QList<QStringList> shown = db.Rows(QStringLiteral("SHOW CREATE TABLE ") + SqlQuoteName(table));
        form << (shown.isEmpty() ? table : QString(shown.front().value(1)).remove(counter));
    }
    for (const QStringList &row : db.Rows(QStringLiteral(
             "SELECT concat_ws(' ', trigger_name, event_object_table, action_timing, event_manipulation, action_order, "
             "action_statement) FROM information_schema.triggers WHERE trigger_schema=DATABASE() ORDER BY trigger_name")))
        form << row.at(0);
    form << statements;
    return form.join(QLatin1String(";\n"));
}

QString DatabaseFolder(CTestDatabase &db)
{
    return QDir(db.Value(QStringLiteral("SELECT @@datadir"))).filePath(db.Name());
}

bool CopyFile(const QString &from, const QString &to)
{
    // With an error_code a failed copy returns false instead of throwing. An existing target is
    // overwritten.
    std::error_code error;
    std::filesystem::copy_file(from.toStdString(), to.toStdString(), std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error)
        std::printf("copying %s to %s failed: %s\n", qPrintable(from), qPrintable(to), error.message().c_str());
    return !error;
}

bool WriteText(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

QString ReadText(const QString &path)
{
    // A missing or unreadable file reads as empty text, which Take treats as no kept year.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// One table's kept files in place of its empty tablespace.
bool Import(CTestDatabase &db, const QString &folder, const QString &table, const QString &into)
{
    // The server deletes the table's own .ibd here, making room for the kept one. Until the import
    // below succeeds the table cannot be read.
    if (!db.Exec(QStringLiteral("ALTER TABLE %1 DISCARD TABLESPACE").arg(SqlQuoteName(table))))
        return false;
    for (const char *ext : {".ibd", ".cfg"}) {
        const QString kept = QDir(folder).filePath(table + QLatin1String(ext));
        // A kept file that is absent is skipped: InnoDB can import without the .cfg, while a
        // missing .ibd makes the IMPORT itself fail.
        if (QFile::exists(kept) && !CopyFile(kept, QDir(into).filePath(table + QLatin1String(ext))))
            return false;
    }
    return db.Exec(QStringLiteral("ALTER TABLE %1 IMPORT TABLESPACE").arg(SqlQuoteName(table)));
}

} // namespace

QString Folder(CTestDatabase &db, const QString &keep, const QString &size, const QStringList &statements)
{
    // Sixteen hex digits are the first 64 bits of the hash, enough to tell forms apart in a short
    // folder name.
    const QByteArray digest =
        QCryptographicHash::hash(Form(db, statements).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(keep).filePath(QStringLiteral("year-%1-%2").arg(size, QString::fromLatin1(digest)));
}

Taken Take(CTestDatabase &db, const QString &folder)
{
    const QStringList tables = ReadText(QDir(folder).filePath(QLatin1String(kTablesFile)))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (tables.isEmpty())
        return Taken::None;
    if (tables != BaseTables(db)) {
        std::printf("the kept year %s holds other tables: filled anew\n", qPrintable(folder));
        return Taken::None;
    }
    QElapsedTimer timer;
    timer.start();
    const QString into = DatabaseFolder(db);
    // InnoDB refuses to discard the tablespace of a table that foreign keys refer to while these
    // checks are on.
    db.Exec(QStringLiteral("SET SESSION foreign_key_checks=0"));
    for (const QString &table : tables) {
        if (!Import(db, folder, table, into)) {
            std::printf("importing %s from %s failed: %s\n", qPrintable(table), qPrintable(folder),
                        qPrintable(db.LastError()));
            // Tables earlier in the list already hold the kept rows at this point, so the database
            // is neither empty nor full.
            return Taken::Failed;
        }
    }
    db.Exec(QStringLiteral("SET SESSION foreign_key_checks=1"));
    std::printf("  the kept year taken from %s in %.1f s\n", qPrintable(folder), timer.elapsed() / 1000.0);
    return Taken::Taken;
}

bool Keep(CTestDatabase &db, const QString &folder)
{
    QElapsedTimer timer;
    timer.start();
    const QStringList tables = BaseTables(db);
    const QString other = db.Value(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                                  "table_schema=DATABASE() AND table_type='BASE TABLE' AND "
                                                  "engine<>'InnoDB' LIMIT 1"));
    if (!other.isEmpty()) {
        std::printf("the year not kept: table %s is not InnoDB\n", qPrintable(other));
        return false;
    }
    // Being a sibling of the final folder, it can be renamed into place without copying. Leftovers
    // of a broken run are cleared first.
    const QString writing = folder + QLatin1String(".part");
    QDir(writing).removeRecursively();
    if (!QDir().mkpath(writing)) {
        std::printf("the year not kept: %s cannot be made\n", qPrintable(writing));
        return false;
    }
    QStringList quoted;
    for (const QString &table : tables)
        quoted << SqlQuoteName(table);
    // One statement names all tables, so they are locked together and their files belong to the
    // same moment. It also writes the .cfg files.
    if (!db.Exec(QStringLiteral("FLUSH TABLES %1 FOR EXPORT").arg(quoted.join(QLatin1Char(','))))) {
        std::printf("the year not kept: %s\n", qPrintable(db.LastError()));
        return false;
    }
    const QString from = DatabaseFolder(db);
    bool copied = true;
    for (const QString &table : tables)
        for (const char *ext : {".ibd", ".cfg"})
            copied = copied && CopyFile(QDir(from).filePath(table + QLatin1String(ext)),
                                        QDir(writing).filePath(table + QLatin1String(ext)));
    // The server removes the .cfg files when the lock goes, so this must follow the copying. It
    // runs after a failed copy too, or the tables would stay locked.
    db.Exec(QStringLiteral("UNLOCK TABLES"));
    // The chain stops at the first failure, so an older year is removed only once the new one is
    // complete. It has to go before the rename, which does not replace an existing folder.
    copied = copied && WriteText(QDir(writing).filePath(QLatin1String(kTablesFile)), tables.join(QLatin1Char('\n')))
             && QDir(folder).removeRecursively() && QDir().rename(writing, folder);
    if (!copied) {
        QDir(writing).removeRecursively();
        std::printf("the year not kept in %s\n", qPrintable(folder));
        return false;
    }
    std::printf("  the year kept in %s in %.1f s\n", qPrintable(folder), timer.elapsed() / 1000.0);
    return true;
}

} // namespace ChainYearKeep
