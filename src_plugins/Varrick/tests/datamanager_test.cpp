// The data manager against the fixture server: export, import and clean-up
// through the dialog and its wizards driven offscreen, the overwrite
// question, and the repair and maintenance runs. The test plays the modules
// that own the tables; the registry module runs in the test's process.
#include "collectionfinish.h"
#include "dataoperation.h"
#include "datawizard.h"
#include "datacommands.h"
#include "datalog.h"
#include "dbsortscollection.h"
#include "dlgoverwriteask.h"
#include "gridctrl.h"
#include "pickdate.h"
#include "pickdbtype.h"
#include "pickfilename.h"
#include "showoverview.h"
#include "tablerecord.h"
#include "testbus.h"
#include "testcapture.h"
#include "testdatabase.h"
#include "testfakes.h"
#include "upgradesteps.h"
#include "varrick_ui.h"
#include "varrickmodule.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <set>

// Readable failures.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A record whose table and columns are given when it is built, so one class serves every table
// these tests register. It keeps its own copy of the column list.
class CSampleRecord : public CTableRecord {
public:
    CSampleRecord(const QString &table, const TABLE_FIELD_LIST &fields) : m_table(table), m_fields(fields) {}
    QString GetTableName() override { return m_table; }
    TABLE_FIELD_LIST &GetFieldList() override { return m_fields; }
    CTableRecord *CreateNew() override
    {
        auto *record = new CSampleRecord(m_table, m_fields);
        // The new record takes the column list as it stands now; this line ties it to the same
        // recordset as the record it was made from.
        record->m_pRecordset = m_pRecordset;
        return record;
    }

private:
    QString m_table;
    TABLE_FIELD_LIST m_fields;
};

// Receipt-like "sample" rows dated by a text column, with "sampleitem" rows
// as their details, and a basic table "kind" without dates.
const char *const kCreateTables[] = {
    "CREATE TABLE sample (id varchar(32) NOT NULL default '', name varchar(60) NOT NULL default '', "
    "note varchar(60) NOT NULL default '', stamp varchar(20) NOT NULL default '', PRIMARY KEY (id))",
    "CREATE TABLE sampleitem (id varchar(32) NOT NULL default '', sample varchar(32) NOT NULL default '', "
    "item varchar(60) NOT NULL default '', PRIMARY KEY (id))",
    "CREATE TABLE kind (id varchar(32) NOT NULL default '', caption varchar(60) NOT NULL default '', PRIMARY KEY (id))",
};

// Blanks at both ends and inside, a value of blanks only, double quotes and
// back-quotes, Chinese text, and a key with an apostrophe (keys are written
// as they are; other values never hold one, the writers store it as "`").
const char *const kFillTables[] = {
    "INSERT INTO sample VALUES ('s1','  张 三  ','say \"hi\" `now`','2024-03-05 08:00:00'),"
    "('s2','李四','   ','2024-03-31 18:30:00'),('s3','王 五','a  b','2024-04-01 09:00:00')",
    "INSERT INTO sampleitem VALUES ('d1','s1','洁牙 一次'),('d2','s1',' 补牙'),('d3','s3','x')",
    "INSERT INTO kind VALUES ('k''1','  全 部 '),('k2','')",
};

struct TABLES {
    TABLE_DESC *sample;
    TABLE_DESC *kind;
};

// Gives each test a database, a registry module and bus handlers of its own. The bus is one object
// for the whole process, so TearDown has to undo what SetUp and the test loaded into it.
class DataManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name makes the database name, in lower case. MySQL allows 64 characters for
        // one: the 11 of the prefix and the 49 of the longest test name here,
        // MenuEntryFollowsRightsAndTheCommandChecksRight695, make 60.
        const QString name = QStringLiteral("varrick_dm_") +
                             QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name()).toLower();
        db = std::make_unique<CTestDatabase>(name);
        // The database is given to the database module before that module is loaded. A failed
        // assertion here ends SetUp and skips the test body, but TearDown still runs; its reset()
        // accepts a null varrick.
        ASSERT_TRUE(db->IsReady() && db->UseForDatabaseModule()) << db->LastError().toStdString();
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
        varrick = std::make_unique<CVarrickModule>(&CTestBus::BusSend);
        bus.AddHandler(PM_TABLE_REGISTER, [this](intptr_t a, intptr_t) {
            varrick->OnTableRegister(reinterpret_cast<TABLE_DESC *>(a));
        });
        bus.AddHandler(PM_TABLE_PROGRESS, [this](intptr_t a, intptr_t) {
            varrick->OnTableProgress(reinterpret_cast<const char *>(a));
        });
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            const auto *entry = reinterpret_cast<const LOG_RECORD *>(a);
            logged << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(entry->oper), QString::fromUtf8(entry->obj),
                                                     QString::fromUtf8(entry->note));
        });
    }

    void TearDown() override
    {
        // The runner is kept by the class, not by a wizard, and the tests' runners capture locals
        // by reference. Clearing it keeps a later test from calling into a stack frame that is
        // gone.
        CDataWizard::SetRunner({});
        // The module was given the bus's send function, so it is destroyed while the bus and the
        // loaded modules still work.
        varrick.reset();
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }

    // The host's start-up steps: the database module connects.
    void StartModules() { bus.RunHostInit(); }

    // Builds the descriptors and registers them over the bus, sample before kind; tests rely on
    // that order in the boxes, the captions and the log lines. kind has no detail record, no date
    // column and no patient column, which makes it the counter-example in the range and patient
    // tests.
    TABLES RegisterSampleTables()
    {
        auto *sample = new TABLE_DESC;
        sample->record = new CSampleRecord(QStringLiteral("sample"), {{"id", "ID", FIELD_KEY}, {"name", "名称"},
                                                                      {"note", "备注"}, {"stamp", "时间"}});
        sample->detailRecord = new CSampleRecord(QStringLiteral("sampleitem"),
                                                 {{"id", "ID", FIELD_KEY}, {"sample", "样本"}, {"item", "项目"}});
        sample->caption = "样本";
        sample->flags = TABLE_FLAG_BUSINESS;
        sample->dateColumn = "stamp";
        sample->dateFormat = 2;
        // sampleitem's column sample holds the id of its sample row: d1 and d2 hang on s1, d3 on
        // s3. The patient column is id itself, so a patient list of s1 and s3 picks the rows with
        // these ids.
        sample->detailLink = "sample";
        sample->patientColumn = "id";
        auto *kind = new TABLE_DESC;
        kind->record = new CSampleRecord(QStringLiteral("kind"), {{"id", "ID", FIELD_KEY}, {"caption", "名称"}});
        kind->caption = "类别";
        kind->flags = TABLE_FLAG_BASIC;
        for (TABLE_DESC *desc : {sample, kind})
            CTestBus::BusSend(PM_TABLE_REGISTER, reinterpret_cast<intptr_t>(desc), 0);
        return {sample, kind};
    }

    // With filled set it puts in 3 samples, 3 items and 2 kinds. It returns nothing because
    // ASSERT_TRUE needs a void function; a failure ends this helper, not the calling test.
    void MakeSampleTables(bool filled)
    {
        for (const char *sql : kCreateTables)
            ASSERT_TRUE(db->Exec(QString::fromUtf8(sql))) << db->LastError().toStdString();
        for (const char *sql : kFillTables) {
            if (!filled)
                break;
            ASSERT_TRUE(db->Exec(QString::fromUtf8(sql))) << db->LastError().toStdString();
        }
    }

    // Puts the three tables into one list, each in key order, 8 rows when filled. Comparing two
    // such lists compares every column at once, whatever order the server keeps.
    QList<QStringList> AllRows()
    {
        QList<QStringList> rows;
        for (const char *table : {"sample", "sampleitem", "kind"})
            rows += db->Rows(QStringLiteral("select * from %1 order by id").arg(QString::fromUtf8(table)));
        return rows;
    }

    QStringList Ids(const char *table)
    {
        QStringList ids;
        for (const QStringList &row : db->Rows(QStringLiteral("select id from %1 order by id").arg(QString::fromUtf8(table))))
            ids << row.value(0);
        return ids;
    }

    QStringList BoxTexts() { return capture.TakeBoxTexts(); }

    // Clicks the group boxes instead of setting them, so that the page reacts as it does to the
    // user. A ticked box is left alone, since a click would untick it; a missing or disabled group
    // is passed over.
    static void TickAll(CDBSortsCollection *sorts)
    {
        for (int group : {TABLE_FLAG_BUSINESS, TABLE_FLAG_BASIC}) {
            QCheckBox *box = sorts->GroupBox(group);
            if (box && box->isEnabled() && !box->isChecked())
                sorts->GroupBox(group)->click();
        }
    }

    CTestBus &bus = CTestBus::Instance();
    CTestCapture capture;
    std::unique_ptr<CTestDatabase> db;
    std::unique_ptr<CVarrickModule> varrick;
    QStringList logged;   // PM_LOG_WRITE as "oper obj note"
    QTemporaryDir dir;
};

// Goes the full way through the dialog: export, empty the tables, import, compare. A runner plays
// the user in both wizards, so no modal loop waits for input.
TEST_F(DataManagerTest, ExportThenImportIntoEmptyTablesGivesTheSameRows)
{
    StartModules();
    MakeSampleTables(true);
    RegisterSampleTables();
    const QList<QStringList> before = AllRows();
    const QString path = dir.filePath(QStringLiteral("data.xml"));
    CVarrick_UI dialog(*varrick);
    dialog.show();

    QString exportSummary;
    // Each page is set before next(), because next() validates it and prepares the one after it.
    // The export's pages are class, categories, dates, file and finish.
    CDataWizard::SetRunner([&](CDataWizard &wizard) {
        wizard.show();
        wizard.FindPage<CPickDBType>()->All()->setChecked(true);
        wizard.next();
        // With the class All the export has its boxes ticked already, so TickAll finds nothing to
        // click; a blind click would clear the choice.
        TickAll(wizard.FindPage<CDBSortsCollection>());
        wizard.next();
        wizard.FindPage<CPickDate>()->Unlimited()->setChecked(true);
        wizard.next();
        wizard.FindPage<CPickFilename>()->PathEdit()->setText(path);
        wizard.next();
        exportSummary = wizard.FindPage<CCollectionFinish>()->Summary();
        wizard.accept();
        return wizard.result() == QDialog::Accepted;
    });
    dialog.Button(0)->click();
    EXPECT_EQ(BoxTexts(), QStringList({"数据导出操作完毕！"}));
    EXPECT_EQ(exportSummary, QStringLiteral("你即将进行“数据导出”操作，以下是操作内容：\n数据类别：样本,类别\n数据文件： %1\n"
                                            "日期范围： 不限定日期范围\n\n点击“完成”按钮，将开始上述数据操作。").arg(path));
    // Two lines for three tables: sampleitem travels as the detail of sample and gets no line of
    // its own.
    EXPECT_EQ(dialog.LogLines(), QStringList({"样本(sample)表的导出操作已完成，操作结果：<<成功！>>",
                                              "类别(kind)表的导出操作已完成，操作结果：<<成功！>>"}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<begin>000000</begin>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<name>  张 三  </name>"))) << xml.toStdString();
    file.close();

    for (const char *table : {"sample", "sampleitem", "kind"})
        ASSERT_TRUE(db->Exec(QStringLiteral("delete from %1").arg(QString::fromUtf8(table))));
    QString remembered;
    QString overview;
    std::vector<bool> enabled;
    CDataWizard::SetRunner([&](CDataWizard &wizard) {
        // Showing a QWizard starts it, which initializes the first page. The path is read before
        // anything is typed, so it is the one remembered from the export above.
        wizard.show();
        remembered = wizard.FindPage<CPickFilename>()->PathEdit()->text();
        wizard.next();
        overview = wizard.FindPage<CShowOverview>()->Text();
        wizard.next();
        auto *sorts = wizard.FindPage<CDBSortsCollection>();
        for (const CDBSortsCollection::TableBox &box : sorts->Boxes())
            enabled.push_back(box.box->isEnabled());
        TickAll(sorts);
        wizard.next();
        wizard.FindPage<CPickDate>()->Unlimited()->setChecked(true);
        wizard.next();
        wizard.accept();
        return wizard.result() == QDialog::Accepted;
    });
    dialog.Button(1)->click();
    EXPECT_EQ(remembered, path);
    // An unlimited export starts at 000000 and ends with the day it is made, hence today's date.
    // Two captions do not fill a row of three, so they share one line, parted by a tab.
    EXPECT_EQ(overview, QStringLiteral("数据文件路径：%1\n开始日期：000000\n结束日期：%2\n数据类别：\n样本\t类别")
                            .arg(path, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    EXPECT_EQ(enabled, std::vector<bool>({true, true}));
    EXPECT_EQ(BoxTexts(), QStringList({"数据导入操作完毕！"}));
    EXPECT_EQ(dialog.LogLines(), QStringList({"样本(sample)表的导入操作已完成，操作结果：<<成功！>>",
                                              "类别(kind)表的导入操作已完成，操作结果：<<成功！>>"}));
    EXPECT_EQ(AllRows(), before);
}

// The file page refuses what is no data file; the overview refuses a data
// file without a known table; the category page follows the data class.
TEST_F(DataManagerTest, WizardPagesRefuseWhatTheyCannotUse)
{
    StartModules();
    TABLES tables = RegisterSampleTables();
    // The first content is XML with a known list but lacks the Varrick_INFO node, and the second
    // is not XML: both stop at the file page. The third passes that page, but its one list belongs
    // to no registered table, so it stops at the overview.
    const struct {
        const char *content;
        int pageIndex;   // where the wizard stays
        const char *message;
    } files[] = {
        {"<Root><sample_list/></Root>", 0, "错误的文件格式！"},
        {"plain text", 0, "错误的文件格式！"},
        {"<Root><Varrick_INFO/><other_list/></Root>", 1, "数据文件中没有任何可识别的数据类别!"},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.content);
        const QString path = dir.filePath(QStringLiteral("in.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(f.content);
        file.close();
        CDataWizard wizard(DATA_OP_IMPORT, varrick->Registry());
        wizard.show();
        wizard.FindPage<CPickFilename>()->PathEdit()->setText(path);
        // next() is called once more than there are pages that let it through: for index 0 the
        // single call is refused, for index 1 the first reaches the overview and the second is
        // refused there.
        for (int i = 0; i <= f.pageIndex; ++i)
            wizard.next();
        EXPECT_EQ(wizard.currentId(), wizard.pageIds().at(f.pageIndex));
        EXPECT_EQ(BoxTexts(), QStringList({QString::fromUtf8(f.message)}));
    }

    CDataWizard wizard(DATA_OP_EXPORT, varrick->Registry());
    wizard.show();
    wizard.FindPage<CPickDBType>()->Basic()->setChecked(true);
    wizard.next();
    auto *sorts = wizard.FindPage<CDBSortsCollection>();
    ASSERT_EQ(sorts->Boxes().size(), 2u);
    EXPECT_FALSE(sorts->Boxes()[0].box->isEnabled());
    EXPECT_TRUE(sorts->Boxes()[1].box->isEnabled());
    EXPECT_FALSE(sorts->Boxes()[0].box->isChecked());
    EXPECT_TRUE(sorts->Boxes()[1].box->isChecked());   // an export starts with its class ticked
    sorts->Boxes()[0].box->setChecked(true);   // ticked but disabled: not chosen
    TickAll(sorts);
    wizard.next();
    EXPECT_EQ(wizard.Choice().tables, TABLE_DESC_LIST({tables.kind}));
    wizard.back();
    wizard.back();
    wizard.FindPage<CPickDBType>()->All()->setChecked(true);
    // Entering the categories with another class than before sets the boxes afresh, both enabled
    // and both ticked.
    wizard.next();
    for (const CDBSortsCollection::TableBox &box : sorts->Boxes()) {
        EXPECT_TRUE(box.box->isEnabled());
        EXPECT_TRUE(box.box->isChecked());
    }
    EXPECT_TRUE(sorts->GroupBox(TABLE_FLAG_BUSINESS)->isChecked());
    sorts->Boxes()[0].box->setChecked(false);   // the user's choice stays while the class stays
    wizard.back();
    wizard.next();
    EXPECT_FALSE(sorts->Boxes()[0].box->isChecked());
}

// An existing row is asked about until an "all" answer, which holds for the
// rest of its table only; a skipped row keeps its details; a key with an
// apostrophe is found.
TEST_F(DataManagerTest, ImportAsksForExistingRowsUntilAnAllAnswer)
{
    StartModules();
    MakeSampleTables(true);
    TABLES tables = RegisterSampleTables();
    // The document stays in memory: the export fills it and the import below reads the same
    // object. Start answers with an error text, empty when all went well.
    CXmlDomOpt document;
    const QString path = dir.filePath(QStringLiteral("data.xml"));
    ASSERT_TRUE(CDataFile::Start(document, path, nullptr).isEmpty());
    CDataOperation(&CTestBus::BusSend, {}, {}).Run(DATA_OP_EXPORT, {tables.sample, tables.kind}, {}, &document);
    for (const char *sql : {"update sample set name='changed'", "update sampleitem set item='changed'",
                            "update kind set caption='changed'"})
        ASSERT_TRUE(db->Exec(QString::fromUtf8(sql)));

    QStringList asked;   // "id: imported / existing" of the second column
    // Traced: s1 is asked and skipped; s2 gets the "all" answer, so s3 is overwritten without a
    // question; kind starts anew, so k'1 is asked, and its skip-all covers k2. Three answers serve
    // five rows.
    const std::vector<int> answers{OVERWRITE_SKIP, OVERWRITE_ALL, OVERWRITE_SKIP_ALL};
    CDataOperation engine(&CTestBus::BusSend, {}, [&](CTableRecord &imported, CTableRecord &existing) {
        const QString column = imported.GetFieldList().at(1).name;
        asked << QStringLiteral("%1: %2 / %3").arg(imported.GetValue(QStringLiteral("id")), imported.GetValue(column),
                                                    existing.GetValue(column));
        // asked has just grown, so its size minus one is the index of this answer. A fourth
        // question would get 0 instead of reading past the list, and would show up in asked.
        return static_cast<size_t>(asked.size()) <= answers.size() ? answers[static_cast<size_t>(asked.size() - 1)] : 0;
    });
    engine.Run(DATA_OP_IMPORT, {tables.sample, tables.kind}, {}, &document);
    EXPECT_EQ(asked, QStringList({"s1:   张 三   / changed", "s2: 李四 / changed", "k'1:   全 部  / changed"}));
    EXPECT_EQ(db->Rows(QStringLiteral("select id,name from sample order by id")),
              QList<QStringList>({{"s1", "changed"}, {"s2", "李四"}, {"s3", "王 五"}}));
    // d1 and d2 belong to the skipped s1 and stay changed; d3 belongs to s3, which was
    // overwritten, and has its text from the file again.
    EXPECT_EQ(db->Rows(QStringLiteral("select id,item from sampleitem order by id")),
              QList<QStringList>({{"d1", "changed"}, {"d2", "changed"}, {"d3", "x"}}));
    EXPECT_EQ(db->Rows(QStringLiteral("select caption from kind")), QList<QStringList>({{"changed"}, {"changed"}}));

    CTableRecord &imported = *tables.sample->record;
    imported.Clear();
    imported.SetValue(QStringLiteral("id"), QStringLiteral("s2"));
    imported.SetValue(QStringLiteral("name"), QStringLiteral("新"));
    CSampleRecord existing(QStringLiteral("sample"), tables.sample->record->GetFieldList());
    existing.SetValue(QStringLiteral("name"), QStringLiteral("旧"));
    CDlgOverwriteAsk ask(imported, existing);
    // Three rows are the heading, the imported and the existing record; five columns are the row
    // captions and the four fields. name is the second field and so stands in column 2.
    EXPECT_EQ(ask.Grid()->GetRowCount(), 3);
    EXPECT_EQ(ask.Grid()->GetColumnCount(), 5);
    const QStringList cells{ask.Grid()->GetItemText(0, 2), ask.Grid()->GetItemText(1, 0), ask.Grid()->GetItemText(1, 2),
                            ask.Grid()->GetItemText(2, 0), ask.Grid()->GetItemText(2, 2)};
    EXPECT_EQ(cells, QStringList({"名称", "导入数据", "新", "已有数据", "旧"}));
    ask.findChildren<QPushButton *>().at(3)->click();
    EXPECT_EQ(ask.Result(), OVERWRITE_SKIP_ALL);
}

// "覆 盖" after the question was shown writes only the columns the file
// row holds, as "全部选覆盖" does: a column missing from the file keeps its
// stored value.
TEST_F(DataManagerTest, OverwriteOfOneRowKeepsColumnsTheFileDoesNotHold)
{
    StartModules();
    MakeSampleTables(true);
    TABLES tables = RegisterSampleTables();
    CXmlDomOpt document;
    ASSERT_TRUE(CDataFile::Start(document, dir.filePath(QStringLiteral("partial.xml")), nullptr).isEmpty());
    CDataOperation(&CTestBus::BusSend, {}, {}).Run(DATA_OP_EXPORT, {tables.sample}, {}, &document);
    // Takes the note out of the exported rows, pass after pass until none is found, so that they
    // look as if they came from a file without the column.
    while (document.NodeExists(QStringLiteral("sample_list/sample/note")))
        ASSERT_TRUE(document.RemovePath(QStringLiteral("sample_list/sample/note")));
    // "kept" is neither the exported note nor the column's default, so any write to note would
    // show.
    ASSERT_TRUE(db->Exec("update sample set name='changed', note='kept'"));

    for (int answer : {OVERWRITE_ONE, OVERWRITE_ALL}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(db->Exec("update sample set name='changed'"));
        CDataOperation engine(&CTestBus::BusSend, {}, [answer](CTableRecord &imported, CTableRecord &existing) {
            // The dialog is built but not run; its constructor has both records in hand. If that
            // gave imported a value for note, the write after OVERWRITE_ONE would replace "kept".
            // OVERWRITE_ONE brings the question again for the next row, OVERWRITE_ALL settles all
            // three.
            CDlgOverwriteAsk ask(imported, existing);   // the question as the user sees it
            return answer;
        });
        engine.Run(DATA_OP_IMPORT, {tables.sample}, {}, &document);
        EXPECT_EQ(db->Rows(QStringLiteral("select id,name,note from sample order by id")),
                  QList<QStringList>({{"s1", "  张 三  ", "kept"}, {"s2", "李四", "kept"}, {"s3", "王 五", "kept"}}));
    }
}

// A table's columns its record does not list (a card's cardid: NOT NULL
// without a default, written only by statements of the card module's own)
// go out and come back with their rows: into empty tables, over existing
// rows, and in the detail rows; a NULL stays NULL.
TEST_F(DataManagerTest, ColumnsTheRecordDoesNotListTravelWithTheRow)
{
    StartModules();
    ASSERT_TRUE(db->Exec("CREATE TABLE card (id varchar(32) NOT NULL default '', name varchar(20) NOT NULL default '', "
                         "cardid char(32) NOT NULL, points int NULL default 0, PRIMARY KEY (id))"));
    ASSERT_TRUE(db->Exec("CREATE TABLE cardop (id varchar(32) NOT NULL default '', card varchar(32) NOT NULL default '', "
                         "cardid char(32) NOT NULL, fee decimal(10,2) NULL, PRIMARY KEY (id))"));
    ASSERT_TRUE(db->Exec("INSERT INTO card VALUES ('c1','甲','K1',5),('c2','乙','K2',NULL)"));
    ASSERT_TRUE(db->Exec("INSERT INTO cardop VALUES ('o1','c1','K1',12.50),('o2','c1','K1',NULL)"));
    auto *card = new TABLE_DESC;
    card->record = new CSampleRecord(QStringLiteral("card"), {{"id", "ID", FIELD_KEY}, {"name", "名称"}});
    card->detailRecord = new CSampleRecord(QStringLiteral("cardop"), {{"id", "ID", FIELD_KEY}, {"card", "卡"}});
    card->detailLink = "card";
    card->caption = "会员卡";
    card->flags = TABLE_FLAG_BASIC;
    CTestBus::BusSend(PM_TABLE_REGISTER, reinterpret_cast<intptr_t>(card), 0);
    // One row per card operation, and through the left join one for a card without any: c1 with
    // o1, c1 with o2, then c2 alone. ifnull turns NULL into a visible word, so a NULL that came
    // back as 0 would make a difference.
    const QString rows = QStringLiteral("select c.id, c.name, c.cardid, ifnull(c.points,'NULL'), ifnull(o.id,''), "
                                        "ifnull(o.cardid,''), ifnull(o.fee,'NULL') from card c "
                                        "left join cardop o on o.card=c.id order by c.id, o.id");
    const QList<QStringList> before = db->Rows(rows);

    CXmlDomOpt document;
    ASSERT_TRUE(CDataFile::Start(document, dir.filePath(QStringLiteral("card.xml")), nullptr).isEmpty());
    CDataOperation engine(&CTestBus::BusSend, {}, [](CTableRecord &, CTableRecord &) { return int(OVERWRITE_ALL); });
    engine.Run(DATA_OP_EXPORT, {card}, {}, &document);
    // With both tables empty the import has to insert, and cardid has no default to fall back on.
    ASSERT_TRUE(db->Exec("delete from card"));
    ASSERT_TRUE(db->Exec("delete from cardop"));
    engine.Run(DATA_OP_IMPORT, {card}, {}, &document);
    EXPECT_EQ(engine.Refused(), 0);
    EXPECT_EQ(db->Rows(rows), before);

    // Now the same keys exist with wrong values, so the import has to update. Only if it writes
    // the unlisted columns too do cardid and fee return and c2's points go from 9 back to NULL.
    ASSERT_TRUE(db->Exec("update card set cardid='X', points=9"));
    ASSERT_TRUE(db->Exec("update cardop set cardid='X', fee=1"));
    engine.Run(DATA_OP_IMPORT, {card}, {}, &document);
    EXPECT_EQ(engine.Refused(), 0);
    EXPECT_EQ(db->Rows(rows), before);
}

// Numbers and dates: a NULL goes out and comes back as NULL (an old file's
// empty text in a NULL column too); a row whose number does not read, or
// that the server refuses, is counted and told, never reported as imported.
TEST_F(DataManagerTest, ImportRefusesRowsItCannotStoreAndSaysWhy)
{
    StartModules();
    ASSERT_TRUE(db->Exec("CREATE TABLE measure (id varchar(32) NOT NULL default '', amount decimal(10,2) NOT NULL "
                         "default 0, dose int NULL default 0, taken date NULL, name varchar(4) NOT NULL default '', "
                         "PRIMARY KEY (id))"));
    ASSERT_TRUE(db->Exec("INSERT INTO measure VALUES ('m1',12.50,NULL,NULL,'甲'),('m2',-3,7,'2024-03-05','乙')"));
    auto *measure = new TABLE_DESC;
    measure->record = new CSampleRecord(QStringLiteral("measure"), {{"id", "ID", FIELD_KEY}, {"amount", "金额"},
                                                                    {"dose", "剂量"}, {"taken", "日期"}, {"name", "名称"}});
    measure->caption = "测量";
    measure->flags = TABLE_FLAG_BASIC;
    CTestBus::BusSend(PM_TABLE_REGISTER, reinterpret_cast<intptr_t>(measure), 0);
    const QString rows = QStringLiteral("select id,amount,ifnull(dose,'NULL'),ifnull(taken,'NULL'),name from measure order by id");
    const QList<QStringList> before = db->Rows(rows);

    CXmlDomOpt document;
    ASSERT_TRUE(CDataFile::Start(document, dir.filePath(QStringLiteral("measure.xml")), nullptr).isEmpty());
    QStringList lines;
    CDataOperation engine(&CTestBus::BusSend, [&](const QString &line) { lines << line; }, {});
    engine.Run(DATA_OP_EXPORT, {measure}, {}, &document);
    ASSERT_TRUE(db->Exec("delete from measure"));
    engine.Run(DATA_OP_IMPORT, {measure}, {}, &document);
    EXPECT_EQ(engine.Refused(), 0);
    EXPECT_EQ(db->Rows(rows), before);
    EXPECT_EQ(lines.last(), "测量(measure)表的导入操作已完成，操作结果：<<成功！>>");

    // Each row but the last has a single flaw, so the reasons can be told apart: a unit behind the
    // number, a comma for thousands, letters, 30 February, empty text in a NOT NULL column, five
    // characters for a four-character name. b7 passes: its empty texts stand in columns that allow
    // NULL.
    const struct {
        const char *id, *amount, *dose, *taken, *name;
        bool stored;
    } file[] = {
        {"b1", "50元", "1", "2024-01-02", "a", false},
        {"b2", "1,200", "1", "2024-01-02", "a", false},
        {"b3", "5", "abc", "2024-01-02", "a", false},
        {"b4", "5", "1", "2024-02-30", "a", false},
        {"b5", "", "1", "2024-01-02", "a", false},
        {"b6", "5", "2", "2024-01-02", "太长的名字", false},
        {"b7", "-0.5", "", "", "好", true},
    };
    QString xml = QStringLiteral("<Root><Varrick_INFO/><measure_list>");
    // The values go into the XML as they are, so a new row must not hold an ampersand or a
    // less-than sign.
    for (const auto &row : file)
        xml += QStringLiteral("<measure><id>%1</id><amount>%2</amount><dose>%3</dose><taken>%4</taken><name>%5</name></measure>")
                   .arg(QString::fromUtf8(row.id), QString::fromUtf8(row.amount), QString::fromUtf8(row.dose),
                        QString::fromUtf8(row.taken), QString::fromUtf8(row.name));
    const QString path = dir.filePath(QStringLiteral("typed.xml"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write((xml + QStringLiteral("</measure_list></Root>")).toUtf8());
    out.close();

    ASSERT_TRUE(db->Exec("delete from measure"));
    CDataLog log;
    CDataCommands(&CTestBus::BusSend, log).Import({{measure}, {}, path});
    EXPECT_EQ(BoxTexts(), QStringList({"数据导入没有全部完成：有6行数据没有导入，各表的原因见操作记录。"}));
    EXPECT_EQ(db->Rows(rows), QList<QStringList>({{"b7", "-0.50", "NULL", "NULL", "好"}}));

    CXmlDomOpt typed;
    ASSERT_TRUE(typed.LoadFile(path));
    lines.clear();
    // The same rows now go through the engine directly, to see the log line. b7 was stored by the
    // import above and this engine has no question callback, so the table is emptied before.
    ASSERT_TRUE(db->Exec("delete from measure"));
    engine.Run(DATA_OP_IMPORT, {measure}, {}, &typed);
    EXPECT_EQ(engine.Refused(), 6);
    ASSERT_EQ(lines.size(), 1);
    for (const char *reason : {"<<失败！>> 有6行没有导入：", "“金额”的值“50元”不是有效的数字或日期", "“金额”的值“1,200”",
                               "“剂量”的值“abc”", "“日期”的值“2024-02-30”", "“金额”的值“”", "内容过长：名称"})
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(reason))) << lines[0].toStdString() << " lacks " << reason;
}

// A start that makes a table says so, one that upgrades a table shows the
// step it runs, and nothing stays shown after.
TEST_F(DataManagerTest, StartShowsTheTableItMakesAndTheUpgradeStepItRuns)
{
    StartModules();
    // Static because the upgrade step's lambda and the handler below capture nothing; a static
    // local can be used there without a capture.
    static QStringList shown;
    const auto shownLabels = [] {
        QStringList texts;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *label = qobject_cast<QLabel *>(widget); label && label->isVisible())
                texts << label->text();
        }
        return texts;
    };
    // Two steps for one table: the first makes it, the second adds a column and has a callback
    // that collects the visible labels. The look happens inside the run, while the notice is still
    // up.
    static const CUpgradeSteps steps({
        {"slow", 1, {
            UpgradeStep::Create(1, 1, {"CREATE TABLE slow (id char(32) NOT NULL default '')"}),
            UpgradeStep::At(1, {"ALTER TABLE slow ADD a int NOT NULL default 0"}, [](IDbRecordset *) {
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    if (auto *label = qobject_cast<QLabel *>(widget); label && label->isVisible())
                        shown << label->text();
                }
                return true;
            }),
        }},
    });
    // Plays the module that owns the table. The recordset comes back through the pointer whose
    // address is sent, the version is changed in place, and the one who asked for the recordset
    // releases it. Without a recordset the version stays as it is.
    bus.AddHandler(PM_TABLE_UPGRADE, [](intptr_t a, intptr_t b) {
        IDbRecordset *recordset = nullptr;
        CTestBus::BusSend(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&recordset));
        auto *version = reinterpret_cast<int32_t *>(b);
        if (recordset)
            *version = steps.Upgrade(recordset, reinterpret_cast<const char *>(a), *version);
        if (recordset)
            recordset->Release();
    });
    auto *slow = new TABLE_DESC;
    slow->record = new CSampleRecord(QStringLiteral("slow"), {{"id", "ID", FIELD_KEY}});
    slow->caption = "慢表";
    slow->version = 1;
    CTestBus::BusSend(PM_TABLE_REGISTER, reinterpret_cast<intptr_t>(slow), 0);
    varrick->OnHostStart();   // a new table: made whole, told once
    EXPECT_EQ(shown, QStringList({"正在创建数据表慢表(slow)，请稍候……"}));
    EXPECT_TRUE(shownLabels().isEmpty());

    shown.clear();   // a table of an older release: each step told
    // Puts the table back to its earlier state in both places: the column goes, or adding it again
    // would fail as a duplicate, and the stored version is set to 1, so that the step from 1 is
    // due again.
    ASSERT_TRUE(db->Exec("ALTER TABLE slow DROP a"));
    ASSERT_TRUE(db->Exec("UPDATE parameter SET intValue=1 WHERE name='slow' AND type=0"));
    varrick->OnHostStart();
    EXPECT_EQ(shown, QStringList({"正在升级数据表慢表(slow)：从1到2，请稍候……"}));
    EXPECT_TRUE(shownLabels().isEmpty());
}

// Without a connection no command claims to be done.
TEST_F(DataManagerTest, NoConnectionIsToldByEveryCommand)
{
    // A send function that does nothing, so a request for a recordset leaves the caller's pointer
    // as it was. Without captures the lambda converts to the plain function pointer the commands
    // take.
    const PFN_BUS_SEND unanswered = [](int, intptr_t, intptr_t) {};
    const QString path = dir.filePath(QStringLiteral("none.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The Varrick_INFO node makes this a data file, so the import is stopped by the lack of a
    // connection and not by the file's format.
    file.write("<Root><Varrick_INFO/></Root>");
    file.close();
    CDataLog log;
    CDataCommands commands(unanswered, log);
    commands.Export({{}, {}, path});
    commands.Import({{}, {}, path});
    commands.CleanUp({{}, {}, path});
    EXPECT_EQ(BoxTexts(), QStringList(3, QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！")));
}

// The whole end day is in the range (18:30 on the last day); a clean-up with
// a range takes the details of the rows it deletes, one without takes the
// whole tables, and each statement is logged.
TEST_F(DataManagerTest, RangeExportAndCleanUpTakeTheSameDays)
{
    StartModules();
    MakeSampleTables(true);
    TABLES tables = RegisterSampleTables();
    const DATA_RANGE march{QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999))};
    CXmlDomOpt document;
    const QString path = dir.filePath(QStringLiteral("march.xml"));
    ASSERT_TRUE(CDataFile::Start(document, path, &march).isEmpty());
    CDataOperation(&CTestBus::BusSend, {}, {}).Run(DATA_OP_EXPORT, {tables.sample}, march, &document);
    // s1 and s2 go out, s3 of 1 April does not. The two details are d1 and d2 of s1; s2 has none.
    EXPECT_EQ(document.CountNodes(QStringLiteral("sample_list/sample")), 2);
    EXPECT_EQ(document.CountNodes(QStringLiteral("sampleitem_list/sampleitem")), 2);
    QString begin;
    document.GetValue(begin, QStringLiteral("Varrick_INFO/begin"));
    EXPECT_EQ(begin, QStringLiteral("2024-03-01"));

    QStringList lines;
    // kind has no date column, so the range cannot narrow it and the whole table is emptied;
    // sample loses just the rows of March.
    CDataOperation(&CTestBus::BusSend, [&](const QString &line) { lines << line; }, {})
        .Run(DATA_OP_CLEAN, {tables.sample, tables.kind}, march, nullptr);
    EXPECT_EQ(Ids("sample"), QStringList({"s3"}));
    EXPECT_EQ(Ids("sampleitem"), QStringList({"d3"}));
    EXPECT_TRUE(Ids("kind").isEmpty());
    EXPECT_EQ(lines, QStringList({"样本(sample)表的清理(删除)操作已完成，操作结果：<<成功！>>",
                                  "类别(kind)表的清理(删除)操作已完成，操作结果：<<成功！>>"}));
    // Details go first, since their subselect needs the sample rows still there. The dates are
    // compared as text: a closing brace sorts after a blank, so '2024-03-31 18:30:00' is below
    // '2024-03-31}' and counts, while '2024-04-01 09:00:00' is above it.
    EXPECT_EQ(logged, QStringList({"删除 数据管理器 delete from sampleitem where sample\tIN (select id from sample where "
                                   "stamp >= '2024-03-01' and stamp <= '2024-03-31}')",
                                   "删除 数据管理器 delete from sample where stamp >= '2024-03-01' and stamp <= '2024-03-31}'",
                                   "删除 数据管理器 delete from kind"}));

    // The file's range comes back as the import's range and limits it.
    ASSERT_TRUE(document.SaveFile(path));
    ASSERT_TRUE(db->Exec(QStringLiteral("delete from sample")));
    ASSERT_TRUE(db->Exec(QStringLiteral("delete from sampleitem")));
    QString dates;
    CDataWizard::SetRunner([&](CDataWizard &wizard) {
        wizard.show();
        wizard.FindPage<CPickFilename>()->PathEdit()->setText(path);
        wizard.next();
        wizard.next();
        TickAll(wizard.FindPage<CDBSortsCollection>());
        wizard.next();
        auto *date = wizard.FindPage<CPickDate>();
        // Read before the end is changed, to see what the file gave. The end of 30 March then
        // leaves out s2 of the 31st, so s1 with d1 and d2 is all that comes in.
        dates = date->StartEdit()->text() + QLatin1Char(' ') + date->EndEdit()->text();
        date->EndEdit()->setDate(QDate(2024, 3, 30));
        wizard.next();
        wizard.accept();
        return wizard.result() == QDialog::Accepted;
    });
    CVarrick_UI dialog(*varrick);
    dialog.Button(1)->click();
    EXPECT_EQ(dates, QStringLiteral("2024-03-01 2024-03-31"));
    EXPECT_EQ(Ids("sample"), QStringList({"s1"}));
    EXPECT_EQ(Ids("sampleitem"), QStringList({"d1", "d2"}));
}

// PM_TABLE_EXPORT_PATIENTS: only tables kept by patient get rows, with their
// details; the others keep an empty list; the file has no range.
TEST_F(DataManagerTest, PatientExportTakesTheRowsOfThePatientsOnly)
{
    StartModules();
    MakeSampleTables(true);
    RegisterSampleTables();
    const QString path = dir.filePath(QStringLiteral("patients.xml"));
    QString summary;
    // This wizard has three pages, categories, file and finish: the patients take the place of
    // class and dates.
    CDataWizard::SetRunner([&](CDataWizard &wizard) {
        wizard.show();
        TickAll(wizard.FindPage<CDBSortsCollection>());
        wizard.next();
        wizard.FindPage<CPickFilename>()->PathEdit()->setText(path);
        wizard.next();
        summary = wizard.FindPage<CCollectionFinish>()->Summary();
        wizard.accept();
        return wizard.result() == QDialog::Accepted;
    });
    const QStringList patients{QStringLiteral("s1"), QStringLiteral("s3")};
    varrick->OnExportPatients(nullptr);   // nobody to export: no wizard
    EXPECT_TRUE(summary.isEmpty());
    varrick->OnExportPatients(&patients);
    EXPECT_FALSE(summary.contains(QStringLiteral("日期范围")));
    EXPECT_EQ(BoxTexts(), QStringList({"数据导出操作完毕！"}));
    CXmlDomOpt document;
    ASSERT_TRUE(document.LoadFile(path));
    EXPECT_EQ(document.CountNodes(QStringLiteral("Varrick_INFO/*")), 0);
    // The chosen s1 and s3 bring all their details: d1, d2 and d3. kind has no patient column, so
    // its list node is written without a row.
    EXPECT_EQ(document.CountNodes(QStringLiteral("sample_list/sample")), 2);
    EXPECT_EQ(document.CountNodes(QStringLiteral("sampleitem_list/sampleitem")), 3);
    EXPECT_TRUE(document.NodeExists(QStringLiteral("kind_list")));
    EXPECT_EQ(document.CountNodes(QStringLiteral("kind_list/kind")), 0);
}

// Each module's handler runs to its end before the next one starts; the
// lines reach the dialog in order although they come from the worker.
TEST_F(DataManagerTest, MaintenanceAndRepairRunsShowTheirLinesInOrder)
{
    // Both modules are loaded before StartModules, so that the start-up reaches them too. Two
    // owners are needed to see whether one finishes before the other begins.
    ASSERT_TRUE(bus.Load(CTestBus::TestModulePath("TestTableOwner"))) << bus.LastError().toStdString();
    ASSERT_TRUE(bus.Load(CTestBus::TestModulePath("TestTableOwner2"))) << bus.LastError().toStdString();
    StartModules();
    varrick->OnHostStart();
    auto dialog = std::make_unique<CVarrick_UI>(*varrick);
    dialog->show();
    // Wait lets the worker finish; processEvents then delivers the lines it left for the dialog in
    // the main thread. The other way round, lines could still arrive after the check.
    auto settle = [&] {
        varrick->Runs().Wait();
        QCoreApplication::processEvents();
    };

    dialog->Button(4)->click();
    settle();
    EXPECT_EQ(dialog->LogLines(), QStringList({"开始数据库逻辑修复...", "owned_live 修复 1", "owned_live 修复 2",
                                               "owned_more 修复 1", "owned_more 修复 2", "数据库逻辑修复完成！"}));

    dialog->Button(5)->click();
    settle();
    EXPECT_EQ(dialog->LogLines(), QStringList({"测试表表修复完成!", "测试表表修复完成!"}));

    CTestBus::BusSend(PM_TABLE_PROGRESS, 0, 0);
    EXPECT_EQ(dialog->LogLines().size(), 2);
    dialog.reset();
    CTestBus::BusSend(PM_TABLE_PROGRESS, reinterpret_cast<intptr_t>("closed"), 0);   // dropped
    // A whole run without a dialog: nothing is compared afterwards, it just has to come to its
    // end.
    varrick->Runs().StartMaintenance();
    settle();
}

TEST_F(DataManagerTest, MenuEntryFollowsRightsAndTheCommandChecksRight695)
{
    int marker = 0;
    MODULE_HANDLE self = &marker;
    CVarrickModule module(&CTestBus::BusSend, self);
    CTestFakes fakes;
    // A reference into the fake, so that assigning to held changes the rights it answers with from
    // then on.
    QSet<int> &held = fakes.heldRights;
    fakes.Install(bus, CTestFakes::Rights);
    QStringList added;
    // The receiver of the message owns the bitmap and deletes it after its last use here. Texts,
    // group, command and b become one string, so that one comparison covers them.
    bus.AddHandler(PM_UI_ADD_NAV_ITEM, [&](intptr_t a, intptr_t b) {
        const auto *item = reinterpret_cast<const NAV_ITEM *>(a);
        added << QStringLiteral("%1 %2 %3 %4 %5").arg(QString::fromUtf8(item->text), QString::fromUtf8(item->tooltip))
                     .arg(item->group).arg(item->command).arg(b);
        EXPECT_EQ(item->owner, self);
        ASSERT_TRUE(item->bitmap);
        EXPECT_EQ(item->bitmap->size(), QSize(33, 32));
        delete item->bitmap;
    });
    // The entry is offered when right 695 is held or when no right is held at all: right 1 alone
    // leaves it out, 1 and 695 together bring it back.
    const struct {
        QSet<int> held;
        bool offered;
    } cases[] = {{{}, true}, {{1}, false}, {{1, 695}, true}, {{695}, true}};
    for (const auto &c : cases) {
        held = c.held;
        added.clear();
        module.OnUserLogin();
        EXPECT_EQ(added, c.offered ? QStringList({"数据管理器 数据管理器 3 1 1"}) : QStringList());
    }

    // The same empty set that got the menu entry above is refused when the command runs: seeing
    // the entry does not give the right to use it.
    held = {};
    module.OnHostCommand(1, self);
    ASSERT_EQ(capture.Boxes().size(), 1);
    EXPECT_EQ(capture.Boxes().at(0).text, QStringLiteral("对不起，您无此权限!"));
    EXPECT_EQ(capture.Boxes().at(0).caption, QStringLiteral("权限检查"));
}

} // namespace
