// The two patient query windows on a handful of patients with their
// spending, at a clinic of a chain and at the head office.
#include "patienttestbase.h"
#include "workbookcells.h"
#include "gridselect.h"

#include "cdlgsearch.h"
#include "cdlgsearchpatient.h"
#include "patientbus.h"

#include "gridctrl.h"
#include "messagebox.h"
#include "remoterefresh.h"
#include "testunzip.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// One patient and the matching charge_total row. A negative balance is money owed, and birthday is
// a year as text, with "0" for unknown.
struct QueryPatient {
    const char *name, *str1, *mobile, *phone, *birthday, *firstDoctor;
    double balance, sum;
};
// The order matters: a patient's position, counted from 1, gives the id and the house number. The
// backtick is how an apostrophe is stored in a name, and the tests search for it with the
// apostrophe typed.
const QueryPatient kQueryPatients[] = {
    {"王小明", "0001", "13800000001", "", "1990", "d1", -150, 500},
    {"欧`阳娜", "0002", "", "62100002", "2010", "", -50, 100},
    {"王晓梅", "0003", "13900000003", "", "0", "d1", 0, 0},
    {"赵临时", "0004", "13700000004", "", "1980", "", 0, 0},
};

// Fills the database with the four patients and replaces what the windows talk to: message boxes
// are collected in boxes, and the selection and refresh messages in sent as plain text, so a test
// can compare both as lists.
class PatientQueryTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        PatientTestBase::SetUp();
        if (HasFatalFailure())
            return;
        StartDatabaseModule();
        CreateTables({});
        ASSERT_TRUE(db.Exec("CREATE TABLE charge_total(client char(32) NOT NULL PRIMARY KEY, balance double NOT NULL "
                            "default 0, sum double NOT NULL default 0)"));
        int n = 0;
        for (const QueryPatient &p : kQueryPatients) {
            const QString id = PatientId(++n);
            // The seven texts go into one arg() call, so a percent sign in a value is not replaced
            // again; the second arg() then fills the remaining %8.
            ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patient(id,name,str1,mobile,phone,birthday,birthdaydate,"
                                               "first_doctor,address,start_patient) VALUES('%1','%2','%3','%4','%5',"
                                               "'%6','19900307','%7','某路%8号','20240301')")
                                    .arg(id, QString::fromUtf8(p.name), p.str1, p.mobile, p.phone, p.birthday,
                                         p.firstDoctor)
                                    .arg(n)));
            ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO charge_total(client,balance,sum) VALUES('%1',%2,%3)")
                                    .arg(id)
                                    .arg(p.balance)
                                    .arg(p.sum)));
        }
        // Answers at once, since a real modal box would stop the test. The function captures this,
        // so TearDown removes it before the fixture is gone.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes.append(request.text);
            return QMessageBox::Ok;
        });
        fakes.staffNames = {{"d1", QStringLiteral("李医生")}};
        fakes.Install(bus, CTestFakes::StaffNames);
        bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) {
            sent << QStringLiteral("84 ") + QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        // Records key, statement and flags, the flags in hexadecimal: 0x40000000 reads as
        // 40000000. The leading 84 and 536 tell the two kinds of message apart.
        bus.AddHandler(PM_SYNC_REFRESH, [this](intptr_t a, intptr_t) {
            const auto *request = reinterpret_cast<const SYNC_REQUEST *>(a);
            sent << QStringLiteral("536 %1 %2 %3")
                        .arg(QString::fromUtf8(request->key), QString::fromUtf8(request->where))
                        .arg(request->flags, 0, 16);
        });
        // Reads head at the time of the call, so a test can become the head office by setting it
        // before building a dialog.
        bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [this](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = head; });
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
            reinterpret_cast<WORKER_LIST *>(b)->push_back({QStringLiteral("d1"), QStringLiteral("李医生")});
        });
    }
    void TearDown() override
    {
        SetMessageBoxAnswerer(nullptr);
        PatientTestBase::TearDown();
    }

    // Row 0 holds the headings, so the patients start at row 1; column 2 is the name.
    static QStringList Names(CGridCtrl *grid, int column = 2)
    {
        QStringList names;
        for (int row = 1; row < grid->GetRowCount(); ++row)
            names << grid->GetItemText(row, column);
        return names;
    }
    static void Select(CGridCtrl *grid, int row) { SelectGridCell(grid, row, 1); }
    // Inserts count patients with one statement; count must be positive, because VALUES needs a
    // row. The ids start with m, so the test can delete them again without touching the four fixed
    // patients. They get no spending rows.
    void AddPatients(int count)
    {
        QStringList values;
        for (int n = 0; n < count; ++n)
            values << QStringLiteral("('m%1','多%1','M%1','20240301')").arg(n);
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patient(id,name,str1,start_patient) VALUES ") +
                            values.join(u',')));
    }

    int head = 0;
    QStringList boxes;
    QStringList sent;
    QTemporaryDir dir;
};

TEST_F(PatientQueryTest, AdvancedConditionsFindTheirPatients)
{
    struct Case {
        const char *caption;
        const char *text;
        QStringList names;
    };
    // A caption with a bar names the second edit behind a label, such as the upper age. Amount
    // limits are inclusive: a spending of exactly 100 is found from both sides. The debt is
    // compared without its sign, so 100 finds -150 but not -50. An unknown birth year matches
    // neither age limit.
    const Case cases[] = {
        {"姓名", "欧'阳", {"欧'阳娜"}},
        {"姓名", "王", {"王小明", "王晓梅"}},
        {"手机/电话", "621", {"欧'阳娜"}},
        {"手机/电话", "1390", {"王晓梅"}},
        {"年龄", "20", {"王小明", "赵临时"}},          // born in 2005 or before, a known year
        {"年龄|到", "30", {"欧'阳娜"}},                // born in 1995 or later
        {"欠费", "100", {"王小明"}},
        {"总消费从", "100", {"王小明", "欧'阳娜"}},
        {"总消费到", "100", {"欧'阳娜", "王晓梅", "赵临时"}},
        {"地址", "某路3", {"王晓梅"}},
    };
    CDlgSearch window;
    for (const Case &c : cases) {
        // Without this the conditions of earlier cases would add up.
        window.Clear();
        window.edit(QString::fromUtf8(c.caption))->setText(QString::fromUtf8(c.text));
        window.Search();
        // The grid shows the name as stored, with the backtick; the copy is changed to match the
        // apostrophe in the expected names.
        QStringList names = Names(window.grid());
        for (QString &name : names)
            name.replace(u'`', u'\'');
        EXPECT_EQ(names, c.names) << c.caption << " " << c.text << " " << window.clause().toStdString();
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u',').toStdString();

    window.Clear();
    window.edit(QStringLiteral("病历号从"))->setText(QStringLiteral("0001"));
    window.edit(QStringLiteral("病历号从|到"))->setText(QStringLiteral("0003"));
    window.Search();
    EXPECT_EQ(Names(window.grid()).size(), 3);
    EXPECT_EQ(window.countLabel()->text(), "共3");
    EXPECT_FALSE(window.clause().contains(QStringLiteral("start_patient"))) << "equal dates add nothing";
    // Age, masked contacts and amounts of the first row.
    const QStringList first = window.grid()->RowTexts(1);
    // The first patient has no phone, yet that column is masked like the mobile, so the mask does
    // not tell an empty number. The age counts the year of birth as one: 2024 - 1990 + 1 = 35.
    EXPECT_EQ(first.mid(3, 4), (QStringList{"******", "******", "", "35"}));
    EXPECT_EQ(first.value(16), "-150.00");
    EXPECT_EQ(first.value(20), "******");
    EXPECT_EQ(window.grid()->RowTexts(3).value(6), "");   // birthday "0"

    Select(window.grid(), 2);
    EXPECT_EQ(sent, QStringList{"84 " + PatientId(2)});
}

// A refused value stops the search: no statement, grid, clause and count stay.
TEST_F(PatientQueryTest, AdvancedRefusesInvalidValues)
{
    CDlgSearch window;
    window.edit(QStringLiteral("姓名"))->setText(QStringLiteral("王"));
    window.Search();
    // The valid search leaves a clause and two rows, against which each refusal below is compared.
    const QString clause = window.clause();
    ASSERT_EQ(Names(window.grid()).size(), 2);
    // "nan" and "inf" are listed because a usual text-to-double conversion accepts them; "2O" ends
    // in the letter O, not a zero.
    const struct {
        const char *caption, *text, *message;
    } refused[] = {
        {"生日起始月", "13", "请填写有效的起始时间的月份！"},
        {"欠费", "abc", "请填写有效的金额！"},
        {"总消费到", "1e2x", "请填写有效的金额！"},
        {"欠费", "nan", "请填写有效的金额！"},
        {"总消费从", "inf", "请填写有效的金额！"},
        {"总消费到", "1,000", "请填写有效的金额！"},
        {"欠费", "-5", "请填写有效的金额！"},
        {"年龄", "2O", "请填写有效的年龄！"},
    };
    for (const auto &r : refused) {
        boxes.clear();
        // A different name from the first search: if the search went on despite the bad value, the
        // clause would change and the two rows would be replaced.
        window.edit(QStringLiteral("姓名"))->setText(QStringLiteral("欧"));
        window.edit(QString::fromUtf8(r.caption))->setText(QString::fromUtf8(r.text));
        window.Search();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(r.message)}) << r.caption;
        EXPECT_EQ(window.clause(), clause);
        EXPECT_EQ(Names(window.grid()).size(), 2);
        EXPECT_EQ(window.countLabel()->text(), "共2");
        // The bad value must go, or the next case would be refused for this one's reason.
        window.edit(QString::fromUtf8(r.caption))->clear();
    }
    // Across the year end: December into January.
    window.Clear();
    // From 12-20 to 03-07 the start lies after the end, so a plain between would find nobody. All
    // four were born on 03-07, the last day of the range, which must be included.
    const char *const birthday[][2] = {{"生日起始月", "12"}, {"生日起始日", "20"}, {"生日结束月", "3"}, {"生日结束日", "7"}};
    for (const auto &part : birthday)
        window.edit(QString::fromUtf8(part[0]))->setText(QString::fromUtf8(part[1]));
    window.Search();
    EXPECT_EQ(Names(window.grid()).size(), 4);
}

TEST_F(PatientQueryTest, AdvancedOwnPatientsPagesAndWorkbook)
{
    // With this right the window shows the patients of the current user; d1 is first doctor of
    // patients 1 and 3.
    rights = {CDlgSearch::kRightOwnPatients};
    userId = QStringLiteral("d1");
    {
        CDlgSearch own;
        own.Search();
        EXPECT_EQ(Names(own.grid()), (QStringList{"王小明", "王晓梅"}));
    }
    rights = {CDlgSearch::kRightPhones};
    CDlgSearch window;
    // Exported before any search, the workbook has its heading row and nothing below it.
    ASSERT_TRUE(window.ExportTo(dir.filePath("empty.xlsx")));
    EXPECT_FALSE(UnzipMember(dir.filePath("empty.xlsx"), "xl/worksheets/sheet1.xml").contains("<row r=\"2\""));

    window.Search();
    ASSERT_TRUE(window.ExportTo(dir.filePath("all.xlsx")));
    // Numbers stand directly in the sheet's XML, while texts are looked up through WorkbookTexts.
    const QString sheet = UnzipMember(dir.filePath("all.xlsx"), "xl/worksheets/sheet1.xml");
    const QString strings = WorkbookTexts(dir.filePath("all.xlsx"));
    for (const char *text : {"序号", "患者姓名", "欠费金额", "国籍", "13800000001", "某路1号"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(text))) << text;
    // Each value's cell type by its column: numbers and dates as such, a
    // phone or a record number as text.
    const QMap<QString, WorkbookCell> cells = WorkbookCells(dir.filePath("all.xlsx"));
    // The letters follow the grid's columns counted from A = 0: Q is column 16, the balance
    // checked in the grid above.
    const struct {
        const char *value;
        char column;
        WorkbookCell::Kind kind;
    } typed[] = {{"1990-03-07", 'H', WorkbookCell::Date}, {"2024-03-01", 'L', WorkbookCell::Date},
                 {"35", 'G', WorkbookCell::Number},
                 {"-150", 'Q', WorkbookCell::Number},     {"500", 'R', WorkbookCell::Number},
                 {"13800000001", 'D', WorkbookCell::Text}};
    for (const auto &t : typed) {
        QStringList refs;
        for (auto cell = cells.cbegin(); cell != cells.cend(); ++cell)
            if (cell.value().value == QLatin1String(t.value))
                refs << cell.key();
        // Without a match the loop below would run zero times and pass unnoticed.
        ASSERT_FALSE(refs.isEmpty()) << t.value;
        for (const QString &ref : refs) {
            EXPECT_EQ(ref.at(0), QLatin1Char(t.column)) << t.value;
            EXPECT_EQ(cells.value(ref).kind, t.kind) << t.value;
        }
    }
    EXPECT_FALSE(strings.contains("******"));
    for (const char *value : {"<v>-150</v>", "<v>500</v>", "<v>35</v>"})
        EXPECT_TRUE(sheet.contains(QString::fromLatin1(value))) << value;
    EXPECT_TRUE(sheet.contains("width=\"8.7109375\"") && sheet.contains("width=\"5.7109375\""));

    // With the four fixed patients these are 999 and 1000 rows. A page holds 1000, and a full page
    // enables the next button even when no row follows.
    const struct {
        int more;
        bool next;
    } pages[] = {{995, false}, {996, true}};
    for (const auto &page : pages) {
        AddPatients(page.more);
        window.Search();
        EXPECT_EQ(window.nextButton()->isEnabled(), page.next);
        EXPECT_FALSE(window.previousButton()->isEnabled());
        EXPECT_EQ(window.pageLabel()->text(), "第1页");
        // Each count starts again from the four fixed patients.
        ASSERT_TRUE(db.Exec("DELETE FROM patient WHERE id LIKE 'm%'"));
    }
    AddPatients(1000);
    window.Search();
    window.NextPage();
    EXPECT_EQ(window.pageLabel()->text(), "第2页");
    EXPECT_EQ(Names(window.grid()).size(), 4);
    EXPECT_TRUE(window.previousButton()->isEnabled());
    EXPECT_FALSE(window.nextButton()->isEnabled());
    // The label gives the total of 1004, not the 4 rows on this page.
    EXPECT_EQ(window.countLabel()->text(), "共1004");
}

TEST_F(PatientQueryTest, QuickQueryLocally)
{
    CDlgSearchPatient dialog;
    // isVisibleTo tells whether the button would show with its dialog; isVisible would be false
    // here in either case, since the dialog is not open.
    EXPECT_FALSE(dialog.remoteButton()->isVisibleTo(&dialog));
    dialog.Search();
    EXPECT_EQ(boxes, QStringList{"请填写查询条件！"});
    // The number must match whole, so "000" finds nobody, while name and phone match in part and
    // are combined with "and". Seven zeros occur in the three mobiles but not in 62100002.
    const struct {
        const char *name, *phone, *number;
        QStringList names;
    } cases[] = {
        {"", "", "000", {}},
        {"", "", "0002", {"欧`阳娜"}},
        {"欧'", "", "", {"欧`阳娜"}},
        {"王", "138", "", {"王小明"}},
        {"", "0000000", "", {"王小明", "王晓梅", "赵临时"}},
    };
    for (const auto &c : cases) {
        dialog.nameEdit()->setText(QString::fromUtf8(c.name));
        dialog.phoneEdit()->setText(QString::fromUtf8(c.phone));
        dialog.numberEdit()->setText(QString::fromUtf8(c.number));
        dialog.Search();
        EXPECT_EQ(Names(dialog.grid()), c.names) << c.name << c.phone << c.number;
    }
    EXPECT_EQ(dialog.grid()->RowTexts(1).value(3), "******");
    Select(dialog.grid(), 1);
    EXPECT_EQ(sent, QStringList{"84 " + PatientId(1)}) << "no card refresh outside chain mode";
}

TEST_F(PatientQueryTest, QuickQueryAsksTheHeadOffice)
{
    parameters["IsChainMode"] = "1";
    // Makes 499 matching names; m999 below is the 500th and m998 later the 501st. The ids m0 to
    // m498 leave both free.
    AddPatients(499);
    CDlgSearchPatient dialog;
    ASSERT_TRUE(dialog.remoteButton()->isVisibleTo(&dialog));
    // 500 patients by that name part are sent, 501 refused.
    dialog.nameEdit()->setText(QStringLiteral("多"));
    ASSERT_TRUE(db.Exec("INSERT INTO patient(id,name,str1) VALUES('m999','多x','X')"));
    dialog.RemoteSearch();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], "536 patient select * from patient where 1=1 and instr(binary name,'多') > 0 40000000");
    // The button stays off until an answer or the timeout, so a second request cannot overlap the
    // first.
    EXPECT_FALSE(dialog.remoteButton()->isEnabled());
    EXPECT_EQ(dialog.status()->text(), "远程查询中，请稍后！");
    // Plays the head office's answer by calling the slot directly; the dialog then searches
    // locally and shows the 500 rows.
    dialog.syncRefreshDone(QStringLiteral("patient"), 1);
    EXPECT_TRUE(dialog.remoteButton()->isEnabled());
    EXPECT_EQ(dialog.status()->text(), "远程查询完成！");
    EXPECT_EQ(Names(dialog.grid()).size(), 500);

    ASSERT_TRUE(db.Exec("INSERT INTO patient(id,name,str1) VALUES('m998','多y','Y')"));
    dialog.RemoteSearch();
    EXPECT_EQ(boxes, QStringList{"查询范围过大，请精确查询条件！"});
    // The range is checked before sending, so the refused query leaves the list at one message.
    EXPECT_EQ(sent.size(), 1);

    boxes.clear();
    dialog.nameEdit()->setText(QStringLiteral("欧'阳"));
    // Shortens the wait for an answer to a millisecond, because none will come in this part.
    dialog.remoteRefresh()->SetGuardMs(1);
    dialog.RemoteSearch();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1], "536 patient select * from patient where 1=1 and instr(binary name,'欧`阳') > 0 40000000");
    QElapsedTimer clock;
    clock.start();
    // The timeout needs a running event loop to fire. The limit of 5 seconds turns a missing
    // timeout into a failed check instead of a hang.
    while (!dialog.remoteButton()->isEnabled() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(dialog.status()->text(), "连接超时，无法查询！");
    EXPECT_EQ(boxes, QStringList{"连接超时，无法查询！"});

    sent.clear();
    // The name is still in the edit, so row 1 is patient 2. In chain mode a selection sends a
    // second message, which asks for that patient's card rows.
    dialog.Search();
    Select(dialog.grid(), 1);
    EXPECT_EQ(sent, (QStringList{"84 " + PatientId(2),
                                 "536 tessimorbase select * from tessimorbase where patientid='" + PatientId(2) + "' 0"}));

    // Chain mode is still on, so it is the head office role alone that hides the button in the new
    // dialog.
    head = 1;
    CDlgSearchPatient office;
    EXPECT_FALSE(office.remoteButton()->isVisibleTo(&office));
}

} // namespace
