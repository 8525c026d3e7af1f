// Every table the transfer station carries, as the built modules register
// and make them: a row made at a branch with a value in every column its
// table has is carried by the real station into an EMPTY head office and
// arrives whole (the member card opened at the branch among them, with its
// operation). The records whose dictionary lacks a column the table
// requires are listed in the test's output: the station must carry such a
// column all the same.
#include "transferstation.h"

#include "configxml.h"
#include "messagebox.h"
#include "sqlquote.h"
#include "tablerecord.h"
#include "testbus.h"
#include "testdatabase.h"
#include "trace.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

// Answered as LocalDomainID at the branch, and expected in the section column of the rows that
// reach the head office.
const QString kWalkBranch = QStringLiteral("A1");
// The trace sink captures nothing and reaches the running test's list through this pointer; it is
// null between tests, and lines that come then are dropped.
QStringList *g_walkTraces = nullptr;

// The host's modules in the host's order (bin/Plugin.ini).
QStringList HostModules()
{
    QSettings ini(QStringLiteral(Q8_BIN_DIR "/Plugin.ini"), QSettings::IniFormat);
    QStringList modules;
    const int count = ini.value(QStringLiteral("num/count")).toInt();
    // Entries count from 1, and the text before the first dot is the module: a count of 2 reads
    // load/1 and load/2, and "Foo.dll" gives "Foo".
    for (int i = 1; i <= count; ++i)
        modules << ini.value(QStringLiteral("load/%1").arg(i)).toString().section(u'.', 0, 0);
    return modules;
}

// One column as information_schema describes it. A column that is required but not numbered must
// be named in an insert, as the database has nothing to fill it with.
struct WalkColumn {
    QString name;
    QString type;      // DATA_TYPE
    QString full;      // COLUMN_TYPE
    qint64 length;     // characters, 0 for other types
    bool required;     // NOT NULL without a default
    bool numbered;     // auto_increment or generated
};

// A value the column takes: `text` in a text column, within its length.
QString ValueFor(const WalkColumn &column, const QString &text, bool zero)
{
    static const QStringList integers{"tinyint", "smallint", "mediumint", "int", "bigint", "bit", "year"};
    static const QStringList reals{"decimal", "double", "float"};
    if (integers.contains(column.type))
        return zero ? QStringLiteral("0") : column.type == QLatin1String("year") ? QStringLiteral("2026") : QStringLiteral("1");
    if (reals.contains(column.type))
        return zero ? QStringLiteral("0") : QStringLiteral("2.5");
    if (column.type == QLatin1String("date"))
        return QStringLiteral("'2026-01-02'");
    if (column.type == QLatin1String("datetime") || column.type == QLatin1String("timestamp"))
        return QStringLiteral("'2026-01-02 03:04:05'");
    if (column.type == QLatin1String("time"))
        return QStringLiteral("'03:04:05'");
    // The first listed member is the text between the first two quotes: enum('a','b') gives a. A
    // member outside the list could be rejected by the insert.
    if (column.type == QLatin1String("enum") || column.type == QLatin1String("set"))
        return column.full.section(u'\'', 1, 1).isEmpty() ? QStringLiteral("''") : SqlQuote(column.full.section(u'\'', 1, 1));
    if (column.type == QLatin1String("json"))
        return QStringLiteral("'{}'");
    // Cut to the column's length, so that the insert does not fail on it: "w000003" becomes "w000"
    // in a varchar(4). Length 0 means the type has no such limit, and the text stays whole.
    return SqlQuote(column.length > 0 ? text.left(int(column.length)) : text);
}

// Rows as one readable text, a column's name before each value.
std::string RowsText(const QStringList &columns, const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (qsizetype i = 0; i < row.size(); ++i)
            cells << columns.value(i) + u'=' + row[i];
        lines << cells.join(u' ');
    }
    return lines.join(u'\n').toStdString();
}

// Sets up a branch and a head office as two databases, with the host's modules loaded on the test
// bus as at a branch. Columns and Unlisted read the table definitions from the branch database,
// and MakeRow uses them to fill a row there without knowing the table.
class StationTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(branch.IsReady()) << branch.LastError().toStdString();
        ASSERT_TRUE(head.IsReady()) << head.LastError().toStdString();
        ASSERT_TRUE(branch.UseForDatabaseModule());
        // Both databases are entered in the configuration before the first module is loaded, so no
        // module can read other connection values on the way up.
        ASSERT_TRUE(WriteConfigValues(QStringLiteral("Ralliste/HeadOffice"), head.ConnectionValues()));
        g_walkTraces = &traces;
        SetTraceSink([](const QString &line) {
            if (g_walkTraces)
                *g_walkTraces << line.trimmed();
        });
        // No datagram leaves: the messaging module stays unloaded, and would keep to this machine.
        ASSERT_TRUE(WriteConfigValues(QStringLiteral("Networking"), {{QStringLiteral("Mode"), QStringLiteral("1")}}));
        // Any box is answered with Ok at once; otherwise one would wait for a user and hang the
        // test.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return QMessageBox::Ok;
        });
        for (const QString &module : HostModules()) {
            if (module == QLatin1String("Networking"))
                continue;
            ASSERT_TRUE(bus.Load(CTestBus::ModulePath(module.toUtf8().constData()))) << bus.LastError().toStdString();
        }
        bus.RunHostInit();
        // Set only once all modules are loaded and initialised. TearDown also runs after an
        // assertion here has failed, and this tells it whether the bus has to be left through
        // Exit.
        started = true;
        // The host's side of a branch, after the modules' own answers.
        bus.AddHandler(PM_SETTING_GET, [](intptr_t a, intptr_t b) {
            // Other settings are left untouched, so what an earlier handler answered for them
            // stands.
            if (QByteArray(BusArgA<PM_SETTING_GET>(a)) == "LocalDomainID")
                *BusArgB<PM_SETTING_GET>(b) = kWalkBranch;
        });
        bus.AddHandler(PM_SETTING_IS_HEAD_OFFICE, [](intptr_t, intptr_t b) { *BusArgB<PM_SETTING_IS_HEAD_OFFICE>(b) = 0; });
        bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [](intptr_t, intptr_t b) { *BusArgB<PM_HOST_IS_HEAD_OFFICE>(b) = 0; });
    }

    void TearDown() override
    {
        if (started) {
            EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
        }
        // Sink and answerer go last, since Exit may still trace or ask; the answerer captures this
        // fixture and must not outlive it.
        SetTraceSink(nullptr);
        g_walkTraces = nullptr;
        SetMessageBoxAnswerer({});
    }

    QList<WalkColumn> Columns(const QString &table)
    {
        QList<WalkColumn> columns;
        // The conditions in the select come back as "1" or "0": NOT NULL without a default makes a
        // column required, and the EXTRA text tells whether the database fills it itself.
        for (const QStringList &row : branch.Rows(
                 QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, IFNULL(CHARACTER_MAXIMUM_LENGTH, 0), "
                                "IS_NULLABLE = 'NO' AND COLUMN_DEFAULT IS NULL, EXTRA LIKE '%auto_increment%' OR EXTRA "
                                "LIKE '%GENERATED%' FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 AND "
                                "TABLE_NAME = %2 ORDER BY ORDINAL_POSITION")
                     .arg(SqlQuote(branch.Name()), SqlQuote(table))))
            columns << WalkColumn{row[0], row[1].toLower(), row[2], row[3].toLongLong(), row[4] == "1", row[5] == "1"};
        return columns;
    }

    // The columns the table requires that the record does not list.
    QStringList Unlisted(CTableRecord &record)
    {
        QStringList unlisted;
        for (const WalkColumn &column : Columns(record.GetTableName())) {
            const bool listed = std::any_of(record.GetFieldList().cbegin(), record.GetFieldList().cend(),
                                            [&column](const TABLE_FIELD &field) {
                                                return field.name.compare(column.name, Qt::CaseInsensitive) == 0;
                                            });
            // Numbered columns are left out because the database gives them their values, even
            // when they are NOT NULL without a default.
            if (column.required && !column.numbered && !listed)
                unlisted << column.name;
        }
        return unlisted;
    }

    // A row with every column set; `fixed` gives some columns their value.
    // Returns the compared column list.
    QStringList MakeRow(const QString &table, const QString &key, const QString &keyValue,
                        const QMap<QString, QString> &fixed, bool zeroNumbers)
    {
        QStringList names, values, compared;
        for (const WalkColumn &column : Columns(table)) {
            // The database fills these itself; only the key is written regardless, because the
            // checks find the row by it.
            if (column.numbered && column.name.compare(key, Qt::CaseInsensitive) != 0)
                continue;
            // Names and values grow in step, one pair per column, as the insert joins the two
            // lists by position. The key goes first, then section, then the fixed values, which
            // are looked up in lower case.
            names << QLatin1Char('`') + column.name + QLatin1Char('`');
            if (column.name.compare(key, Qt::CaseInsensitive) == 0)
                values << SqlQuote(keyValue);
            else if (column.name.compare(QLatin1String("section"), Qt::CaseInsensitive) == 0)
                values << QStringLiteral("''");
            else if (fixed.contains(column.name.toLower()))
                values << SqlQuote(fixed.value(column.name.toLower()));
            else
                values << ValueFor(column, QStringLiteral("w%1").arg(keyValue.right(6)), zeroNumbers);
            // section is stored empty at the branch and expected to hold the branch's id at the
            // head office, so comparing it would always differ; the test checks it separately.
            if (column.name.compare(QLatin1String("section"), Qt::CaseInsensitive) != 0)
                compared << names.last();
        }
        EXPECT_TRUE(branch.Exec(QStringLiteral("INSERT INTO `%1` (%2) VALUES (%3)").arg(table, names.join(u','), values.join(u','))))
            << table.toStdString() << ": " << branch.LastError().toStdString();
        return compared;
    }

    CTestDatabase branch{QStringLiteral("q8_walk_branch")};
    CTestDatabase head{QStringLiteral("q8_walk_head")};
    CTestBus &bus = CTestBus::Instance();
    QStringList traces;
    QStringList boxes;
    bool started = false;
};

// Goes through the whole way once: the tables are made on both sides, each carried type gets one
// row and one queue entry at the branch, a single run of the station carries them, and then both
// databases are compared. The rows are all made before the run, so the queue holds every type
// together, in the order in which they were made.
TEST_F(StationTables, EveryCarriedTableArrivesWholeAtAnEmptyHeadOffice)
{
    intptr_t listAddress = 0;
    BusSend<PM_TABLE_GET_LIST>(&CTestBus::BusSend, 0, &listAddress);
    const auto *registry = reinterpret_cast<const std::vector<TABLE_DESC *> *>(listAddress);
    ASSERT_TRUE(registry && !registry->empty());
    // Every table made by its module's own steps at the branch, the head
    // office's alike and empty.
    for (const TABLE_DESC *desc : *registry) {
        if (!desc || !desc->record)
            continue;
        const QByteArray table = desc->record->GetTableName().toUtf8();
        int32_t version = 0;
        BusSend<PM_TABLE_UPGRADE>(&CTestBus::BusSend, table.constData(), &version);
    }
    // LIKE copies the columns and indexes but no rows, which is what leaves the head office empty.
    // The branch's database is named in the statement, so both must be on one server.
    for (const QStringList &row : branch.Rows(QStringLiteral("SHOW TABLES")))
        ASSERT_TRUE(head.Exec(QStringLiteral("CREATE TABLE `%1` LIKE `%2`.`%1`").arg(row[0], branch.Name())))
            << head.LastError().toStdString();

    // What the checks need after the run: the key to find the row by, and the columns to compare
    // in it and in its detail row. The second list stays empty for a type without details.
    struct Made {
        const TABLE_DESC *desc;
        QString key;
        QStringList compared;
        QStringList detailCompared;
    };
    QList<Made> made;
    QStringList lacking;
    QString cardKey;
    // The card first: its operation names it.
    std::vector<const TABLE_DESC *> carried;
    for (const TABLE_DESC *desc : *registry) {
        if (desc && desc->record && (desc->addCode || desc->changeCode))
            carried.push_back(desc);
    }
    // Only the card's table moves, and the stable sort keeps the registry's order for the rest: x,
    // tessimoroper, tessimorbase, y becomes tessimorbase, x, tessimoroper, y.
    std::stable_sort(carried.begin(), carried.end(), [](const TABLE_DESC *a, const TABLE_DESC *b) {
        return a->record->GetTableName() == QLatin1String("tessimorbase") && b->record->GetTableName() != QLatin1String("tessimorbase");
    });
    int n = 0;
    for (const TABLE_DESC *desc : carried) {
        CTableRecord &record = *desc->record;
        const QString table = record.GetTableName();
        // A missing table counts as a failure but does not stop the loop, so the other types are
        // still tested.
        if (!branch.TableExists(table)) {
            ADD_FAILURE() << "no table " << table.toStdString() << " made by its module";
            continue;
        }
        for (CTableRecord *each : {desc->record, desc->detailRecord}) {
            if (each && !Unlisted(*each).isEmpty())
                lacking << QStringLiteral("%1 (%2)").arg(each->GetTableName(), Unlisted(*each).join(u','));
        }
        // Padded to six digits, as in walk000001, and counted over all tables. MakeRow takes the
        // last six characters for its texts, so the rows of two tables differ.
        const QString key = QStringLiteral("walk%1").arg(++n, 6, 10, QLatin1Char('0'));
        // The card's figures are summed from its operations at the head
        // office: zero, so the sum leaves them as they were made.
        const bool card = table == QLatin1String("tessimorbase") || table == QLatin1String("tessimoroper");
        QMap<QString, QString> fixed;
        if (table == QLatin1String("tessimoroper"))
            fixed.insert(QStringLiteral("cardid"), cardKey);
        Made row{desc, key, MakeRow(table, record.GetKeyName(), key, fixed, card), {}};
        if (table == QLatin1String("tessimorbase"))
            cardKey = key;
        if (desc->detailRecord && desc->detailLink && *desc->detailLink) {
            // Lower case because MakeRow looks fixed values up that way; the link column then
            // holds the main row's key and ties the detail row to it.
            QMap<QString, QString> link{{QString::fromUtf8(desc->detailLink).toLower(), key}};
            row.detailCompared = MakeRow(desc->detailRecord->GetTableName(), desc->detailRecord->GetKeyName(),
                                         key + QStringLiteral("d"), link, card);
        }
        // One queue entry per main row, with the change code where the type has no add code. The
        // detail row gets none: it has to arrive along with its main row.
        ASSERT_TRUE(branch.Exec(QStringLiteral("INSERT INTO Ralliste(appId, token) VALUES(%1, %2)")
                                    .arg(SqlQuote(key))
                                    .arg(desc->addCode ? desc->addCode : desc->changeCode)));
        made << row;
    }
    // Without the card its operation would have been made with an empty cardid, and the test would
    // no longer cover the pair.
    ASSERT_NE(cardKey, QString()) << "the member card's table is not carried";
    QStringList walked;
    for (const Made &row : made)
        walked << row.desc->record->GetTableName();
    std::cout << "Tables carried: " << walked.join(QStringLiteral(", ")).toStdString() << std::endl;
    std::cout << "Records lacking a column their table requires: "
              << (lacking.isEmpty() ? QStringLiteral("none") : lacking.join(QStringLiteral("; "))).toStdString() << std::endl;

    CTransferStation station(&CTestBus::BusSend);
    // The checks read both databases right after this call, so the whole queue has to be worked
    // through by the time it returns.
    station.CarryQueue(QString(), 0, true);

    const QStringList queueColumns{QStringLiteral("appId"), QStringLiteral("token"), QStringLiteral("error")};
    // No rows give an empty text. An entry left over is printed with its error, as in
    // "appId=walk000004 token=... error=...", and the trace lines containing "Error" follow.
    EXPECT_EQ(RowsText(queueColumns, branch.Rows(QStringLiteral("SELECT appId, token, error FROM Ralliste WHERE bOK = 0"))), "")
        << traces.filter(QStringLiteral("Error")).join(u'\n').toStdString();
    for (const Made &row : made) {
        const QString table = row.desc->record->GetTableName();
        SCOPED_TRACE(table.toStdString());
        const QString where = QStringLiteral("`%1` = %2").arg(row.desc->record->GetKeyName(), SqlQuote(row.key));
        const QString select = QStringLiteral("SELECT %1 FROM `%2` WHERE %3").arg(row.compared.join(u','), table, where);
        EXPECT_EQ(RowsText(row.compared, head.Rows(select)), RowsText(row.compared, branch.Rows(select)))
            << head.LastError().toStdString();
        // Not every table has the column, and the expected branch id is checked only where the
        // branch's table shows it.
        if (!branch.Value(QStringLiteral("SHOW COLUMNS FROM `%1` LIKE 'section'").arg(table)).isEmpty()) {
            EXPECT_EQ(head.Value(QStringLiteral("SELECT section FROM `%1` WHERE %2").arg(table, where)), kWalkBranch);
        }
        if (!row.detailCompared.isEmpty()) {
            const QString details = QStringLiteral("SELECT %1 FROM `%2` WHERE `%3` = %4")
                                        .arg(row.detailCompared.join(u','), row.desc->detailRecord->GetTableName(),
                                             QString::fromUtf8(row.desc->detailLink), SqlQuote(row.key));
            EXPECT_EQ(RowsText(row.detailCompared, head.Rows(details)), RowsText(row.detailCompared, branch.Rows(details)))
                << head.LastError().toStdString();
            // Two empty results would also compare equal above; the count makes sure that the
            // detail row arrived, and only once.
            EXPECT_EQ(head.Rows(details).size(), 1);
        }
    }
}

} // namespace
