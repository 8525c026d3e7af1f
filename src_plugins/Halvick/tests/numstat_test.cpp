// The record statistics against records on the server, at a clinic and at
// the head office with a small branch tree.
#include "halvickfixture.h"

#include "cnumstat.h"
#include "treatmentbus.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "nettleby.h"
#include "testcapture.h"
#include "testunzip.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QSet>
#include <QStandardItem>
#include <QTemporaryDir>

namespace {

// Runs CNumStat against nine inserted treatment rows and compares the resulting grid texts, as a
// clinic and as the head office. SetUp inserts the rows and answers the bus questions from the
// fixture's members, so a test sets head, held or userSection before it builds a dialog. It then
// sets the range, ticks branches where the head office needs them, and calls Run; Rows turns the
// grid into text. The items of the branch tree point into domains, which must therefore keep its
// elements in place while a dialog lives.
constexpr int32_t kBranch = 4 << 16;

class NumStatTest : public HalvickDatabaseTest {
protected:
    void SetUp() override
    {
        HalvickDatabaseTest::SetUp();
        BindModuleCode();
        // doctor, nurse, date, first visit, branch
        const char *const rows[][5] = {
            {"d1", "n1", "20240105", "1", ""},   {"d1", "", "20240105", "1", ""},
            {"d1", "n1", "20240110", "0", ""},   {"d2", "", "20240131", "0", ""},
            {"d2", "", "20240201", "0", ""},     {"", "n1", "20240110", "1", ""},
            {"d1", "", "20240110", "1", "b1"},   {"d2", "", "20240111", "0", "b2"},
            {"d2", "", "20240112", "1", "b2"},
        };
        int id = 0;
        for (const auto &row : rows) {
            // The ids become r1 to r9. The number is put in first and the five texts together in
            // one call, so %2 to %6 are filled in a single pass and an inserted text is not
            // searched for further markers.
            ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO treatment(id,patient,doctor,nurse,date,bOrigin,section) "
                                               "VALUES('r%1','p','%2','%3','%4',%5,'%6')")
                                    .arg(++id)
                                    .arg(row[0], row[1], row[2], row[3], row[4])));
        }
        workerNames = {{"d1", "王医生"}, {"d2", "赵医生"}, {"n1", "李护士"}};
        // b2 and b4 lie under b1, and b3 stands beside it. s1 carries 2 instead of 4 in the upper
        // bits, and the tree is expected to drop it.
        domains = {{"b1", "", "北京", kBranch, 0, ""}, {"b2", "b1", "朝阳", kBranch, 0, ""},
                   {"b3", "", "上海", kBranch, 0, ""}, {"s1", "", "供应商", 2 << 16, 0, ""},
                   {"b4", "b1", "海淀", kBranch, 0, ""}};
        bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [this](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = head; });
        fakes.Install(bus, CTestFakes::Rights);
        bus.AddHandler(PM_STAFF_GET_USER_SECTION,
                       [this](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = userSection; });
        bus.AddHandler(PM_ORG_GET_DOMAINS, [this](intptr_t, intptr_t b) {
            // Rebuilt on each request, because a test may append to domains and the vector may
            // then move its elements.
            list.clear();
            for (DOMAIN_ITEM &domain : domains)
                list.push_back(&domain);
            *reinterpret_cast<DOMAIN_LIST **>(b) = &list;
        });
        bus.AddHandler(PM_ORG_GET_NAME, [this](intptr_t a, intptr_t b) {
            const QString id = QString::fromUtf8(reinterpret_cast<const char *>(a));
            // An empty id stands for the place itself and is named 本店, the caption under which
            // records without a branch appear; an unknown id gives an empty name.
            const DOMAIN_ITEM *domain = Find(id);
            *reinterpret_cast<QString *>(b) = id.isEmpty() ? QStringLiteral("本店") : domain ? domain->name : QString();
        });
        bus.AddHandler(PM_ORG_GET_PATH, [this](intptr_t a, intptr_t b) {
            QString path;
            const DOMAIN_ITEM *domain = Find(QString::fromUtf8(reinterpret_cast<const char *>(a)));
            // Walks up the parents and puts each name in front, so b4 gives 北京/海淀/. An empty
            // parent finds nothing and ends the walk; the limit of 31 levels ends it when branches
            // form a loop, as c1 and c2 do later.
            for (int level = 0; domain && level < 31; ++level, domain = Find(domain->parent))
                path.prepend(domain->name + u'/');
            *reinterpret_cast<QString *>(b) = path;
        });
    }
    const DOMAIN_ITEM *Find(const QString &id)
    {
        for (const DOMAIN_ITEM &domain : domains) {
            if (domain.id == id)
                return &domain;
        }
        return nullptr;
    }
    void Range(CNumStat &dialog, const QDate &from, const QDate &to)
    {
        dialog.fromDate()->setDate(from);
        dialog.toDate()->setDate(to);
    }
    static QList<QStringList> Rows(CNumStat &dialog)
    {
        QList<QStringList> rows;
        for (int row = 0; row < dialog.grid()->GetRowCount(); ++row)
            rows << dialog.grid()->RowTexts(row);
        return rows;
    }
    static QStringList Entries(Nettleby *tree)
    {
        QStringList entries;
        for (QStandardItem *item = tree->GetNextItem(nullptr); item; item = tree->GetNextItem(item)) {
            const auto *domain = reinterpret_cast<const DOMAIN_ITEM *>(tree->GetItemData(item));
            entries << item->text() + u'=' + (domain ? domain->id : QString());
        }
        return entries;
    }
    QStandardItem *Entry(Nettleby *tree, const QString &text)
    {
        for (QStandardItem *item = tree->GetNextItem(nullptr); item; item = tree->GetNextItem(item)) {
            if (item->text() == text)
                return item;
        }
        return nullptr;
    }

    int32_t head = 0;
    QSet<int> &held = fakes.heldRights;
    QString userSection;
    std::vector<DOMAIN_ITEM> domains;
    DOMAIN_LIST list;
    CTestCapture capture;
};

TEST_F(NumStatTest, CountsFirstAndReturnVisitsOfThisClinic)
{
    CNumStat dialog;
    // The dialog is never shown, so isVisible would be false in either case; isVisibleTo tells
    // whether the tree would appear with it.
    EXPECT_FALSE(dialog.branches()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.fromDate()->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    Range(dialog, QDate(2024, 1, 1), QDate(2024, 1, 31));
    dialog.Run();
    EXPECT_EQ(dialog.title()->text(),
              QStringLiteral("从2024年01月01日到2024年01月31日,医生的初复诊病历统计(注：无任何病历记录的不列出)"));
    // Other branches, an empty doctor and the day after the range are not counted;
    // a doctor with only return visits has no first-visit figure.
    EXPECT_EQ(Rows(dialog), QList<QStringList>({{"医生", "病历总数", "初诊病历数", "复诊病历数"},
                                                {"王医生", "3", "2", "1"},
                                                {"赵医生", "1", "", "1"},
                                                {"合计", "4", "2", "2"}}));
    EXPECT_EQ(dialog.grid()->GetItemBkColour(3, 2), QColor(253, 245, 151));
    EXPECT_EQ(dialog.grid()->GetItemFormat(1, 1) & GridFormat::Right, GridFormat::Right);

    // Nurses; one day; then start after end.
    dialog.staffKind()->setCurrentIndex(1);
    // On this day n1 has r3, a return visit, and r6, a first visit without a doctor, so the
    // expected line is 2, 1, 1.
    Range(dialog, QDate(2024, 1, 10), QDate(2024, 1, 10));
    dialog.Run();
    EXPECT_EQ(Rows(dialog), QList<QStringList>({{"护士", "病历总数", "初诊病历数", "复诊病历数"},
                                                {"李护士", "2", "1", "1"},
                                                {"合计", "2", "1", "1"}}));
    Range(dialog, QDate(2024, 1, 11), QDate(2024, 1, 10));
    dialog.Run();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({"开始日期应该小于等于结束日期！"}));
    // The three rows are those of the nurse run before: a refused range leaves the old table
    // standing.
    EXPECT_EQ(dialog.grid()->GetRowCount(), 3);

    // Nothing in the range: the total row alone, with zeros.
    Range(dialog, QDate(2020, 1, 1), QDate(2020, 1, 31));
    dialog.Run();
    EXPECT_EQ(Rows(dialog).mid(1), QList<QStringList>({{"合计", "0", "0", "0"}}));
}

TEST_F(NumStatTest, HeadOfficeCountsPerBranchWithSubtotals)
{
    head = 1;
    CNumStat dialog;
    EXPECT_TRUE(dialog.branches()->isVisibleTo(&dialog));
    // Every branch below the top, suppliers left out.
    EXPECT_EQ(Entries(dialog.branches()), QStringList({"请选择域...=", "北京=b1", "朝阳=b2", "海淀=b4", "上海=b3"}));
    Range(dialog, QDate(2024, 1, 1), QDate(2024, 1, 31));
    dialog.Run();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({"请选择域！"}));

    // Ticking the top entry covers the branches below it. r7 makes 北京, r8 and r9 make 朝阳, so the
    // totals are 4+1+2=7 records, 2+1+1=4 first visits and 2+0+1=3 return visits. A staff line
    // leaves a missing figure empty while subtotals and the total write 0; 海淀 and 上海 have no
    // records and get no group.
    dialog.branches()->SetCheck(Entry(dialog.branches(), "请选择域..."));
    dialog.Run();
    // Records without a branch are a group of their own.
    EXPECT_EQ(Rows(dialog), QList<QStringList>({{"域", "医生", "病历总数", "初诊病历数", "复诊病历数"},
                                                {"本店", "王医生", "3", "2", "1"},
                                                {"本店", "赵医生", "1", "", "1"},
                                                {"本店", "小计", "4", "2", "2"},
                                                {"北京", "王医生", "1", "1", ""},
                                                {"北京", "小计", "1", "1", "0"},
                                                {"朝阳", "赵医生", "2", "1", "1"},
                                                {"朝阳", "小计", "2", "1", "1"},
                                                {"合计", "", "7", "4", "3"}}));
    EXPECT_EQ(dialog.grid()->GetItemBkColour(3, 4), QColor(254, 250, 201));
    EXPECT_EQ(dialog.grid()->GetItemData(3, 0), 1);
    EXPECT_EQ(dialog.grid()->GetItemBkColour(8, 0), QColor(253, 245, 151));

    // One branch picked: its rows only.
    dialog.branches()->SetCheck(Entry(dialog.branches(), "请选择域..."), false);
    // Only after the top entry is unticked does one tick pick one branch; records without a branch
    // then fall out as well, leaving r8 and r9.
    dialog.branches()->SetCheck(Entry(dialog.branches(), "朝阳"));
    dialog.Run();
    EXPECT_EQ(Rows(dialog).mid(1), QList<QStringList>({{"朝阳", "赵医生", "2", "1", "1"},
                                                       {"朝阳", "小计", "2", "1", "1"},
                                                       {"合计", "", "2", "1", "1"}}));
}

TEST_F(NumStatTest, OwnBranchScopeAndLoopsInTheBranchTable)
{
    head = 1;
    held = {1862};
    userSection = "b2";
    {
        CNumStat dialog;
        // The user's branch and its ancestors; the rest of the tree is not offered.
        EXPECT_EQ(Entries(dialog.branches()), QStringList({"请选择域...=", "北京=b1", "朝阳=b2"}));
        EXPECT_EQ(dialog.branches()->GetSelectedItem()->text(), QStringLiteral("朝阳"));
    }
    userSection = "nowhere";
    {
        CNumStat dialog;
        EXPECT_EQ(Entries(dialog.branches()), QStringList({"请选择域...="}));
    }
    // A loop of two branches stops the filling with a message.
    domains.push_back({"c1", "c2", "环一", kBranch, 0, ""});
    // c1 and c2 name each other as parent, so climbing from c1 never meets an empty parent. The
    // earlier dialogs ended with their blocks, so no tree still points into domains when it grows.
    domains.push_back({"c2", "c1", "环二", kBranch, 0, ""});
    userSection = "c1";
    CNumStat dialog;
    // The capture has been collecting since the start of the test, so this single text also shows
    // that neither earlier dialog, not even the one for the unknown section, put up a message.
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({"数据损坏，请联系软件厂商!"}));
}

TEST_F(NumStatTest, ExportsAndPrintsTheTable)
{
    CNumStat dialog;
    Range(dialog, QDate(2024, 1, 1), QDate(2024, 1, 31));
    dialog.Run();
    const QString xlsx = configDir.filePath("stat.xlsx");
    // Stands in for the file dialog, which would wait for a user. It is reset after the export
    // because the setter belongs to the class, not to this dialog, and would serve later tests
    // too.
    CGridMgr::SetExportFileChooser([xlsx] { return xlsx; });
    dialog.ExportToExcel();
    CGridMgr::SetExportFileChooser({});
    const QString strings = WorkbookTexts(xlsx);
    for (const char *text : {"医生", "初诊病历数", "王医生", "赵医生", "合计"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(text))) << text;

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(configDir.filePath("stat.pdf"));
    EXPECT_TRUE(dialog.Print(&printer));
    // The content is not compared; the size only shows that more than a stub file was written.
    EXPECT_GT(QFileInfo(configDir.filePath("stat.pdf")).size(), 1000);
}

} // namespace
