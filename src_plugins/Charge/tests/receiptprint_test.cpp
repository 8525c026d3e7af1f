// Printing receipts: the print data files a fake print service receives,
// and what a finished print changes in the database, the log and the net.
#include "chargefixture.h"
#include "logintransaction.h"
#include "testcapture.h"

#include "amountincapitals.h"
#include "receiptprint.h"
#include "systemtexts.h"
#include "xmldomopt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <pugixml.hpp>

namespace {

// Runs PrintReceipt against a real database while handlers on the bus play the print service, the
// patient module and the log. A test seeds rows with Receipt, Line and Repayment and calls Print;
// the handlers make the data files and copy their bytes into printed, which Var, HasVar and Rows
// then parse. What follows a finished print is read from the database, logs and Announced. The
// switches failAt, answerDone and refuseLog steer the handlers and must be set before Print.
// printed and logs grow over several prints, so a test that prints again clears printed or allows
// for the earlier entries.
class ReceiptPrintTest : public ChargeDatabaseTest {
protected:
    void SetUp() override
    {
        ChargeDatabaseTest::SetUp();
        UpgradeAll();
        ASSERT_TRUE(db.Exec("INSERT INTO category(id,name,code) VALUES('c1','检查',1),('c2','治疗',2)"));
        // A balance below zero, so that the sign shows in SumBalance as "-20.00".
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO charge_total(id,client,sum,balance) VALUES('t1','%1',500,-20)").arg(patient)));
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) {
            auto *out = reinterpret_cast<PATIENT_ID_NAME *>(b);
            out->id = patient;
            out->name = QStringLiteral("张 三");
        });
        // A staff name is this prefix and the id, so "staff-d2" in a file shows whose id was
        // looked up.
        fakes.staffNamePrefix = QStringLiteral("staff-");
        // Only these two fakes are installed; the log gets a handler of its own below, which can
        // refuse lines.
        fakes.Install(bus, CTestFakes::StaffNames | CTestFakes::NetSend);
        // The print service: 706 makes the file, 707 keeps copies and answers.
        bus.AddHandler(PM_PRINT_NEW_DATA_FILE, [this](intptr_t a, intptr_t b) {
            auto *doc = reinterpret_cast<CXmlDomOpt *>(a);
            const QString path = dir.filePath(QStringLiteral("data%1.xml").arg(++made));
            // Leaving b untouched is how a page fails here. The number is used up all the same,
            // and since made is raised before the comparison, failAt 0 matches no page.
            if (made == failAt)
                return;
            // The path is handed back only when the file, its root and the Project node are all
            // there; Project() looks for the fields under that node.
            if (doc->CreateDocument(path) && doc->CreateRoot(QStringLiteral("root"))
                && doc->AddRootChild(QStringLiteral("Project")))
                *reinterpret_cast<QString *>(b) = path;
        });
        bus.AddHandler(PM_PRINT_BATCH, [this](intptr_t a, intptr_t) {
            auto *batch = reinterpret_cast<PRINT_BATCH *>(a);
            kind = batch->kind;
            // The paths come joined by semicolons. Their bytes are read during the call, so the
            // checks do not depend on the files outliving the print.
            for (const QString &path : batch->dataFiles.split(u';', Qt::SkipEmptyParts)) {
                QFile f(path);
                f.open(QIODevice::ReadOnly);
                printed << f.readAll();
            }
            batch->done = answerDone;
        });
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            auto *log = reinterpret_cast<LOG_RECORD *>(a);
            // A null objId tells the sender that the line was refused.
            if (refuseLog)
                log->objId = nullptr;
            if (refuseLog || !LogLineInTransaction(log))
                return;
            logs << QStringLiteral("%1|%2|%3|%4|%5").arg(QString::fromUtf8(log->oper), QString::fromUtf8(log->obj),
                                                        QString::fromUtf8(log->objId), QString::fromUtf8(log->note))
                        .arg(log->token);
        });
    }

    // A paid receipt not yet printed, received by r1. What was paid is cash + card, which may be
    // less than need. Quotes are doubled in the id alone, for ids such as R'3.
    void Receipt(const QString &id, const QString &fid, const QString &time, double total, double need, double cash,
                 double card, const QString &server = QStringLiteral("d1"))
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt(id,fid,Client,Server,Receiver,oper_time,fee_total,fee_need,"
                                           "fee_fact,fact_cash,fact_card,type,ispayed,printnumber) VALUES('%1','%2','%3','%4',"
                                           "'r1','%5',%6,%7,%8,%9,%10,0,1,0)")
                                .arg(QString(id).replace(u'\'', QStringLiteral("''")), fid, patient, server, time)
                                .arg(total).arg(need).arg(cash + card).arg(cash).arg(card)));
    }
    // One item of quantity 1, so the fee is also the price, and discount is the amount left to
    // pay, not the reduction. The number is padded to two digits so that ids sort as text in
    // number order: R1-02 comes before R1-10.
    void Line(const QString &receipt, int n, const QString &category, double fee, double discount)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO detail(id,receipt,category,name,unit,price,quantity,fee,discount_fee,"
                                           "fact_pay) VALUES('%1-%2','%1','%3','项目 %2','次',%4,1,%4,%5,%5)")
                                .arg(receipt).arg(n, 2, 10, QChar(u'0')).arg(category).arg(fee).arg(discount)));
    }
    // A repayment carries a paid amount but no fee, so it adds nothing to the fee sums of a page.
    void Repayment(const QString &receipt, int n, double amount)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO repayment(id,receipt,name,category,fact_pay) VALUES('%1-r%2','%1',"
                                           "'还款 %2','c2',%3)").arg(receipt).arg(n).arg(amount)));
    }
    bool Print(const QStringList &ids)
    {
        return ReceiptPrint::PrintReceipt(&CTestBus::BusSend, Module().Cache(), ids, QStringLiteral("收费收据"));
    }

    // Reading the printed files.
    static pugi::xml_node Project(pugi::xml_document &doc, const QByteArray &bytes)
    {
        doc.load_buffer(bytes.constData(), size_t(bytes.size()));
        return doc.child("root").child("Project");
    }
    // A missing field and an empty one both give ""; HasVar tells them apart.
    QString Var(int file, const char *name)
    {
        pugi::xml_document doc;
        return QString::fromUtf8(Project(doc, printed[file]).child(name).text().get());
    }
    bool HasVar(int file, const char *name)
    {
        pugi::xml_document doc;
        return bool(Project(doc, printed[file]).child(name));
    }
    // Rows of a report as "cell=text" lists, an empty cell marked "!".
    QList<QStringList> Rows(int file, const char *report)
    {
        pugi::xml_document doc;
        QList<QStringList> rows;
        const pugi::xml_node r = Project(doc, printed[file]).find_child_by_attribute("Report", "id", report);
        for (pugi::xml_node rs : r.child("Record").children("Rs")) {
            QStringList cells;
            // The mark depends on the attribute being present, not on its value, and a marked cell
            // can still have text, as in "F4=0.00!".
            for (pugi::xml_node c : rs.children())
                cells << QStringLiteral("%1=%2%3").arg(QString::fromUtf8(c.name()), QString::fromUtf8(c.text().get()),
                                                       c.attribute("empty") ? QStringLiteral("!") : QString());
            rows << cells;
        }
        return rows;
    }

    QString patient = QStringLiteral("p0000000000000000001");
    QTemporaryDir dir;
    int made = 0;
    int failAt = 0;
    bool answerDone = true;
    QString kind;
    QList<QByteArray> printed;
    QStringList logs;
    bool refuseLog = false;
    // The data of each changed receipt announced.
    QList<QByteArray> Announced() const
    {
        QList<QByteArray> blocks;
        for (const CTestFakes::SentRecord &record : fakes.sent) {
            if (record.event == NET_CHARGE_RECEIPT_CHANGED)
                blocks << record.data;
        }
        return blocks;
    }
};

TEST_F(ReceiptPrintTest, PagesOfRowCountWithTotalsOnTheLast)
{
    params["ChargeRowCount"] = "10";
    Receipt("R1", "F001", "2026-12-14 09:30:00", 300, 300, 300, 0);
    // 12 items of c1 and 8 of c2, with 3 repayments after them, make 23 rows: pages of 10, 10 and
    // 3.
    for (int i = 0; i < 20; ++i)
        Line("R1", i, i < 12 ? "c1" : "c2", 10, 10);
    for (int i = 0; i < 3; ++i)
        Repayment("R1", i, 5);
    ASSERT_TRUE(Print({"R1"}));
    EXPECT_EQ(kind, "收费收据");
    ASSERT_EQ(printed.size(), 3);
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(HasVar(f, "TotalNum"), f == 2);
        EXPECT_EQ(Var(f, "Name"), "张 三");   // blanks kept
        EXPECT_EQ(Var(f, "BillNo"), "F001");
        // The repayment report is not split: every page has all three.
        EXPECT_EQ(Rows(f, "还款明细").size(), 3);
    }
    // Page sums from the page's own rows: 10 c1 / 2 c1 + 8 c2 / 2 c2 + 3 repayments of 0 fee.
    EXPECT_EQ(Rows(0, "收费大类").first(), (QStringList{"F1=检查", "F2=100.00", "F3=治疗!", "F4=0.00!", "F5=药品!", "F6=0.00!"}));
    EXPECT_EQ(Rows(1, "收费大类").first().mid(0, 4), (QStringList{"F1=检查", "F2=20.00", "F3=治疗", "F4=80.00"}));
    // The 20 items fill the first two pages, so the repayments stand alone on this one.
    ASSERT_EQ(Rows(2, "收费明细").size(), 3);
    EXPECT_EQ(Rows(2, "收费明细")[2][6], "F7=还款");
    // 300 is the amount paid on the receipt itself; the items add up to only 200, and the
    // repayments of 3 x 5 are not added either.
    EXPECT_EQ(Var(2, "FactPayFee_Case"), "叁佰元整");
    EXPECT_EQ(Var(2, "SumBalance"), "-20.00");
}

TEST_F(ReceiptPrintTest, NoRowCountGivesOneFileWithAllRows)
{
    for (const char *count : {"", "0"}) {
        params["ChargeRowCount"] = count;
        printed.clear();
        // The same ids are inserted again on the second pass, so the first pass's rows have to go.
        db.Exec("DELETE FROM receipt");
        db.Exec("DELETE FROM detail");
        Receipt("R1", "F001", "2026-12-14 09:30:00", 150, 150, 150, 0);
        for (int i = 0; i < 12; ++i)
            Line("R1", i, "c1", 10, 10);
        ASSERT_TRUE(Print({"R1"}));
        ASSERT_EQ(printed.size(), 1) << count;
        EXPECT_EQ(Rows(0, "收费明细").size(), 12) << count;
    }
}

TEST_F(ReceiptPrintTest, TwoReceiptsSecondsFieldsBothSums)
{
    Receipt("R1", "F001", "2026-12-13 09:30:00", 200, 170, 100, 0, "d1");
    Receipt("R2", "F002", "2026-12-14 10:00:00", 50, 50, 0, 50, "d2");
    Line("R1", 1, "c1", 200, 170);
    Line("R2", 1, "c2", 50, 50);
    ASSERT_TRUE(Print({"R1", "R2"}));
    ASSERT_EQ(printed.size(), 1);
    // The single fields such as number, date and doctor come from the second receipt, while the
    // sums cover both.
    EXPECT_EQ(Var(0, "BillNo"), "F002");
    EXPECT_EQ(Var(0, "Date"), "2026-12-14");
    EXPECT_EQ(Var(0, "D_MONTH"), "12");
    EXPECT_EQ(Var(0, "BillMan"), "staff-d2");
    EXPECT_EQ(Var(0, "RecvMan"), "staff-r1");
    EXPECT_EQ(Var(0, "TotalNum"), "250.00");
    EXPECT_EQ(Var(0, "PayMode"), "现金 会员卡 ");
    // (170 + 50) / (200 + 50) = 0.88, hence 8.8. It goes by the amounts due: the 150 actually paid
    // would give 6.
    EXPECT_EQ(Var(0, "DownRatio"), "8.8折");
    // Each category takes five cells: patient, category, fee, date and receiver. The date is the
    // second receipt's throughout, even beside the 200.00 of the first.
    EXPECT_EQ(Rows(0, "收费大类2").first(),
              (QStringList{"F1=张 三", "F2=检查", "F3=200.00", "F4=2026-12-14", "Rcver1=staff-r1", "F5=张 三", "F6=治疗",
                           "F7=50.00", "F8=2026-12-14", "Rcver2=staff-r1", "F9=张 三", "F10=药品!", "F11=0.00!",
                           "F12=2026-12-14", "Rcver3=staff-r1"}));
    // An item row names the doctor of its own receipt, d1 here, although BillMan shows d2. The
    // payment mode checked next likewise belongs to R2 alone.
    EXPECT_EQ(Rows(0, "收费明细")[0][10], "F11=staff-d1");
    EXPECT_EQ(Rows(0, "收费明细")[1][16], "F17=会员卡 ");
}

TEST_F(ReceiptPrintTest, DiscountRatioText)
{
    // 170 / 200 gives 8.5. Nothing taken off gives 无, and so does a total of 0, where there is
    // nothing to divide by. No items are seeded, so the ratio comes from the receipt's own
    // amounts.
    const struct { double total, need; const char *text; } cases[] = {{200, 170, "8.5折"}, {200, 200, "无"}, {0, 0, "无"}};
    for (const auto &c : cases) {
        db.Exec("DELETE FROM receipt");
        printed.clear();
        Receipt("R1", "F001", "2026-12-14 09:30:00", c.total, c.need, c.need, 0);
        ASSERT_TRUE(Print({"R1"}));
        EXPECT_EQ(Var(0, "DownRatio"), c.text) << c.total << " " << c.need;
    }
}

TEST_F(ReceiptPrintTest, PageWithoutItemsHasOneEmptyRow)
{
    Receipt("R1", "F001", "", 0, 0, 0, 0);
    ASSERT_TRUE(Print({"R1"}));
    const QList<QStringList> rows = Rows(0, "收费明细");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0], "F1=!");
    // The zero amount in the placeholder row is a plain value without the empty mark, unlike the
    // zeros of unused categories.
    EXPECT_EQ(rows[0][2], "F3=0.00");
    EXPECT_EQ(Var(0, "Date"), "");
    // Without items, 检查 and 治疗 get no cells in this report; 药品 is still there, marked empty.
    EXPECT_EQ(Rows(0, "收费大类2").first(), (QStringList{"F1=张 三", "F2=药品!", "F3=0.00!", "F4=", "Rcver1=staff-r1"}));
}

TEST_F(ReceiptPrintTest, DonePrintIsCountedAndAnnounced)
{
    Receipt("R1", "F001", "2026-12-14 09:30:00", 10, 10, 10, 0);
    Receipt("R2", "F002", "2026-12-14 09:40:00", 10, 10, 10, 0);
    Receipt("R'3", "F003", "2026-12-14 09:50:00", 10, 10, 10, 0);
    answerDone = false;
    // A print not answered as done returns false and leaves no count, log line or announcement.
    ASSERT_FALSE(Print({"R1", "R2"}));
    EXPECT_EQ(db.Value("SELECT sum(printnumber) FROM receipt"), "0");
    EXPECT_TRUE(logs.isEmpty());
    EXPECT_TRUE(Announced().isEmpty());

    // The count reaches the head office through its log lines: none, no
    // count, and the cashier is told the print went out uncounted.
    CTestCapture capture;
    answerDone = true;
    refuseLog = true;
    // The result is still true, because the paper went out; only the count is lost.
    ASSERT_TRUE(Print({"R1", "R2"}));
    EXPECT_EQ(db.Value("SELECT sum(printnumber) FROM receipt"), "0");
    EXPECT_TRUE(Announced().isEmpty());
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("收据已打印，打印次数没有保存：")
                                                  + QString::fromUtf8(SystemText::kOperationFailed)});

    refuseLog = false;
    // The unknown id is passed over without stopping the others, and R'3 shows that a quote in an
    // id survives the SQL.
    ASSERT_TRUE(Print({"R1", "unknown", "R'3"}));
    // R1 stands at 1 after three prints: the unanswered and the refused one left nothing behind.
    EXPECT_EQ(db.Rows("SELECT id, printnumber FROM receipt ORDER BY id"),
              (QList<QStringList>{{"R'3", "1"}, {"R1", "1"}, {"R2", "0"}}));
    EXPECT_EQ(logs, (QStringList{"打印|收费|R1|打印票据id：R1|20594", "打印|收费|R'3|打印票据id：R'3|20594"}));
    ASSERT_EQ(Announced().size(), 2);
    const QByteArray block = Announced()[0];
    // The block has fixed places: fields start at 0, 34, 68, 102 and 106. Each text ends at a NUL,
    // where the QByteArray built from the pointer stops.
    ASSERT_EQ(block.size(), 108);
    EXPECT_EQ(QByteArray(block.constData()), "R1");
    EXPECT_EQ(QByteArray(block.constData() + 34), patient.toUtf8());
    EXPECT_EQ(QByteArray(block.constData() + 68), "d1");
    EXPECT_EQ(QByteArray(block.constData() + 102), "0");
    EXPECT_EQ(QByteArray(block.constData() + 106), "1");
}

TEST_F(ReceiptPrintTest, NoTotalsOrNoReceiptFound)
{
    Receipt("R1", "F001", "2026-12-14 09:30:00", 10, 10, 10, 0);
    ASSERT_FALSE(Print({}));
    // Ids that match no receipt still print one page with blank fields, whereas an empty list is
    // refused.
    ASSERT_TRUE(Print({"nobody"}));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(Var(0, "BillNo"), "");
    EXPECT_TRUE(logs.isEmpty());
    db.Exec("DELETE FROM charge_total");
    printed.clear();
    EXPECT_FALSE(Print({"R1"}));
    EXPECT_TRUE(printed.isEmpty());
    // The one file is from the "nobody" print; neither the empty list nor the missing totals got
    // as far as asking for one.
    EXPECT_EQ(made, 1);
}

TEST_F(ReceiptPrintTest, PageThatCannotBeMadeStopsTheRun)
{
    params["ChargeRowCount"] = "2";
    Receipt("R1", "F001", "2026-12-14 09:30:00", 60, 60, 60, 0);
    for (int i = 0; i < 6; ++i)
        Line("R1", i, "c1", 10, 10);
    // Six items in pages of 2 need three files, so the failure comes with one page already made
    // and one still to come.
    failAt = 2;
    EXPECT_FALSE(Print({"R1"}));
    // No batch was sent, not even for the finished first page, and its file is removed again.
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("data1.xml")));
    EXPECT_EQ(db.Value("SELECT printnumber FROM receipt"), "0");
    EXPECT_TRUE(logs.isEmpty());
}

}
