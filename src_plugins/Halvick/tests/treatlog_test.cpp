// The outpatient log against records and patients on the server.
#include "halvickfixture.h"

#include "cdlg_treatlog.h"
#include "treatmentbus.h"
#include "treatmentsettings.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "testunzip.h"
#include "xmldomopt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QPrinter>
#include <QSet>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Runs the outpatient log dialog over four seeded records and reads its grid back cell by cell.
// SetUp creates the patients and records and answers the bus messages for the doctor list, the
// rights and the current time. A test sets the date range, calls Query, and compares the title,
// the header in row 0, the record rows and the total in the last row. The settings object is
// shared with the dialog, so a column switch made there can be read from it.
class TreatLogTest : public HalvickDatabaseTest {
protected:
    void SetUp() override
    {
        HalvickDatabaseTest::SetUp();
        BindModuleCode();
        CreatePatientTable();
        // The age is expected to be 1 for a birth in the running year, so the year is taken when
        // the test runs; a fixed one would give a higher age with time.
        const int year = QDate::currentDate().year();
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patient(id,str1,name,sex,birthday,first_doctor) VALUES"
                                           "('p1','0001','张三','男',%1,'d2'),('p2','0002','李四','女',0,'')")
                                .arg(year)));
        // r3 names a patient who has no row, and r4 lies outside January, so a query of January
        // shows r1 and r2 alone.
        ASSERT_TRUE(db.Exec("INSERT INTO treatment(id,patient,doctor,date,bOrigin,ZS,XBS,JC,ZD,ZL) VALUES"
                            "('r1','p1','d1','20240105',1,'牙痛','三天','叩痛','牙髓炎','开髓'),"
                            "('r2','p2','d2','20240106',0,'','','','',''),"
                            "('r3','gone','d1','20240107',0,'','','','',''),"
                            "('r4','p1','d1','20240301',0,'','','','','')"));
        workerNames = {{"d1", "王医生"}, {"d2", "赵医生"}};
        // The order matters: index 0 of the doctor box stands for all doctors, so d1 becomes index
        // 1.
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
            auto *list = reinterpret_cast<WORKER_LIST *>(b);
            list->push_back({"d1", "王医生"});
            list->push_back({"d2", "赵医生"});
        });
        fakes.Install(bus, CTestFakes::Rights);
        // The host's clock stands on 6 January 2024, the day of r2 alone, which the test of the
        // today-only right builds on.
        bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t) {
            *reinterpret_cast<QDateTime *>(a) = QDateTime(QDate(2024, 1, 6), QTime(9, 0));
        });
    }
    void Range(CDlg_TreatLog &dialog, const QDate &from, const QDate &to)
    {
        dialog.fromDate()->setDate(from);
        dialog.toDate()->setDate(to);
    }
    QStringList Row(CDlg_TreatLog &dialog, int row)
    {
        QStringList cells;
        for (int col = 0; col < dialog.grid()->GetColumnCount(); ++col)
            cells << dialog.grid()->GetItemText(row, col);
        return cells;
    }

    TreatmentSettings settings;
    // A reference to the set inside fakes, so assigning to it changes the rights that are answered
    // on the bus.
    QSet<int> &held = fakes.heldRights;
};

TEST_F(TreatLogTest, ListsRecordsWithChosenColumnsAndTheTotal)
{
    // Set before the dialog is built, since its boxes start from these bits. columnBox takes the
    // bit's value, not a position: 4 is ticked here and 2 is not.
    settings.bTreatLog = 4 | 128 | 256 | 2048;   // age, symptoms, diagnosis, first doctor
    CDlg_TreatLog dialog(settings);
    EXPECT_EQ(dialog.doctors()->count(), 3);
    EXPECT_TRUE(dialog.columnBox(4)->isChecked());
    EXPECT_FALSE(dialog.columnBox(2)->isChecked());
    Range(dialog, QDate(2024, 1, 1), QDate(2024, 1, 31));
    dialog.Query();
    EXPECT_EQ(dialog.title()->text(), QStringLiteral("查询2024年01月01日到2024年01月31日全部医生门诊日志"));
    EXPECT_EQ(Row(dialog, 0), QStringList({"就诊日期", "病历号", "患者姓名", "年龄", "接诊医生", "初复诊", "症状体征",
                                           "诊断", "初诊医生"}));
    // The record of a patient that is gone is left out.
    ASSERT_EQ(dialog.grid()->GetRowCount(), 4);
    // Some cells join two fields: 牙痛 and 三天 make the symptoms, 叩痛 and 牙髓炎 the diagnosis. The last
    // cell is the patient's first doctor d2, although d1 treated him here.
    EXPECT_EQ(Row(dialog, 1),
              QStringList({"20240105", "0001", "张三", "1", "王医生", "初诊", "牙痛三天", "叩痛牙髓炎", "赵医生"}));
    // A birth year of 0 gives an empty age rather than a huge one.
    EXPECT_EQ(Row(dialog, 2).mid(0, 6), QStringList({"20240106", "0002", "李四", "", "赵医生", "复诊"}));
    EXPECT_EQ(Row(dialog, 3).mid(0, 2), QStringList({"合 计", "2位"}));

    // One doctor; then an empty range.
    dialog.doctors()->setCurrentIndex(1);
    Range(dialog, QDate(2024, 1, 1), QDate(2024, 12, 31));
    dialog.Query();
    EXPECT_EQ(dialog.title()->text(), QStringLiteral("查询2024年01月01日到2024年12月31日王医生的门诊日志"));
    // Header, r1, r4 and total. r3 is of the same doctor and within the year, but its patient is
    // gone.
    EXPECT_EQ(dialog.grid()->GetRowCount(), 4);
    dialog.doctors()->setCurrentIndex(0);
    Range(dialog, QDate(2020, 1, 1), QDate(2020, 12, 31));
    dialog.Query();
    // An empty range still gets its total row under the header.
    ASSERT_EQ(dialog.grid()->GetRowCount(), 2);
    EXPECT_EQ(Row(dialog, 1).mid(0, 2), QStringList({"合 计", "0位"}));
}

TEST_F(TreatLogTest, TodayOnlyRightAndColumnSwitches)
{
    // With this right held, the query covers the host's current day whatever the pickers say.
    held = {1880};
    CDlg_TreatLog dialog(settings);
    Range(dialog, QDate(2024, 1, 1), QDate(2024, 12, 31));
    dialog.Query();
    EXPECT_EQ(dialog.title()->text(), QStringLiteral("查询2024年01月06日到2024年01月06日全部医生门诊日志"));
    EXPECT_EQ(dialog.grid()->GetItemText(1, 2), QStringLiteral("李四"));
    // Header, r2 and total.
    EXPECT_EQ(dialog.grid()->GetRowCount(), 3);
    EXPECT_EQ(dialog.fromDate()->date(), QDate(2024, 1, 1));   // the pickers keep the choice

    // A column switch empties the grid, keeps the choice and stores it.
    dialog.columnBox(2)->setChecked(true);
    // No other column was chosen before, so ticking this box leaves its bit alone in the settings.
    EXPECT_EQ(settings.bTreatLog, 2);
    EXPECT_EQ(dialog.grid()->GetRowCount(), 1);
    // The first chosen column follows the three fixed ones: date, number and name.
    EXPECT_EQ(dialog.grid()->GetItemText(0, 3), QStringLiteral("性别"));
    // A second settings object reads the file, which shows that the choice reached the disk and
    // not just the shared object.
    TreatmentSettings saved;
    CXmlDomOpt xml;
    ASSERT_TRUE(xml.LoadFile(configDir.filePath("Config.xml")));
    saved.Load(xml, false);
    EXPECT_EQ(saved.bTreatLog, 2);
}

TEST_F(TreatLogTest, ExportsAndPrintsTheGrid)
{
    CDlg_TreatLog dialog(settings);
    Range(dialog, QDate(2024, 1, 1), QDate(2024, 1, 31));
    dialog.Query();
    const QString xlsx = configDir.filePath("log.xlsx");
    // Gives the path directly, so no file dialog waits for an answer. The chooser is set for the
    // whole class, not for one grid, and must be cleared again before other tests run.
    CGridMgr::SetExportFileChooser([xlsx] { return xlsx; });
    dialog.ExportToExcel();
    CGridMgr::SetExportFileChooser({});
    ASSERT_TRUE(QFile::exists(xlsx));
    const QString strings = WorkbookTexts(xlsx);
    for (const char *text : {"就诊日期", "患者姓名", "张三", "李四", "合 计", "2位"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(text))) << text;

    QPrinter printer(QPrinter::HighResolution);
    // Printing into a PDF file needs no printer on the machine.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(configDir.filePath("log.pdf"));
    EXPECT_TRUE(dialog.Print(&printer));
    // Only the size is looked at, as a sign that something was drawn; the page's contents are not
    // compared.
    EXPECT_GT(QFileInfo(configDir.filePath("log.pdf")).size(), 1000);
}

} // namespace
