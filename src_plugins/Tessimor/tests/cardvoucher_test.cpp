// The voucher of a card operation: what the data file carries for each kind
// of operation, and nothing printed or left behind without the card.
#include "cardfixture.h"

#include "cardoperation.h"
#include "cardvoucher.h"
#include "plancache.h"
#include "xmldomopt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test starts with one card, M1, on the plan gold. Bus handlers stand in for the patient and
// print modules: one creates the data file that the voucher code fills, the other reads it back
// into `printed`, so tests compare the file's content and not a printout.
class CardVoucherTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        AddPlan("gold", "金卡", 10, 90);
        AddCard("c1", "M1", "p1", "gold", 250, 30, 120);
        // Only p1 has a name; for another id the caller's string is left untouched.
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            if (QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a)) == QStringLiteral("p1"))
                *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("王晓梅");
        });
        // Numbering the files gives each request its own path, so the files left in the folder can
        // be counted. The root and its "Project" child must exist here, because ProjectOf reads
        // the voucher's fields from under that child.
        bus.AddHandler(PM_PRINT_NEW_DATA_FILE, [this](intptr_t a, intptr_t b) {
            auto *doc = BusArgA<PM_PRINT_NEW_DATA_FILE>(a);
            const QString path = folder.filePath(QStringLiteral("voucher%1.xml").arg(++files));
            doc->CreateDocument(path);
            doc->CreateRoot(QStringLiteral("Print"));
            doc->AddChild(doc->GetRoot(), QStringLiteral("Project"));
            *BusArgB<PM_PRINT_NEW_DATA_FILE>(b) = path;
        });
        // `jobs` grows with each print, while `printed` holds the last document only. The
        // message's second argument is kept after the bar, hence the "|0" in the expectations.
        bus.AddHandler(PM_PRINT_DOCUMENT, [this](intptr_t a, intptr_t b) {
            const PRINT_JOB *job = BusArgA<PM_PRINT_DOCUMENT>(a);
            jobs << job->kind + QStringLiteral("|%1").arg(b);
            printed = ProjectOf(job->dataFile);
        });
    }

    void AddOperation(const QString &id, const QString &code, int type, double fee, double consumed, int points,
                      const QString &patient)
    {
        // The card id c1 and the bonus 5 are fixed, so only `code` can point away from the card.
        // Each single arg() fills the lowest placeholder left, so the chain must follow the column
        // order, with points before consumed. A failed assertion ends this helper only, not the
        // calling test.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into tessimoroper(id,cardid,code,operdate,opertype,operfee,operbonus,"
                                           "points,consumefee,patientid) values('%1','c1','%2','2024-03-01 09:05:33',"
                                           "%3,%4,5,%5,%6,'%7')")
                                .arg(id, code)
                                .arg(type)
                                .arg(fee)
                                .arg(points)
                                .arg(consumed)
                                .arg(patient)))
            << db.LastError().toStdString();
    }

    // "element=text" of every child of "Project", in order.
    static QStringList ProjectOf(const QString &path)
    {
        CXmlDomOpt doc;
        QStringList out;
        // An unreadable file gives an empty list, which fails a comparison with expected fields.
        if (!doc.LoadFile(path))
            return out;
        const XmlNode project = doc.FindChild(doc.GetRoot(), QStringLiteral("Project"));
        for (XmlNode node = doc.GetFirstChild(project); !node.isNull(); node = doc.GetNextSibling(node)) {
            QString name, text;
            doc.GetName(node, name);
            doc.GetText(node, text);
            out << name + u'=' + text;
        }
        return out;
    }

    void Print(const QString &operationId)
    {
        CardVoucher::PrintCardOperation(&CTestBus::BusSend, cache, operationId);
    }

    CPlanCache cache{&CTestBus::BusSend};
    // Deleted with its contents when the fixture is destroyed, so file counts start from zero in
    // each test.
    QTemporaryDir folder;
    int files = 0;
    QStringList jobs;
    QStringList printed;
};

TEST_F(CardVoucherTest, ConsumptionCarriesThePatientAndTheTakeOff)
{
    AddOperation("o1", "M1", CARD_OP_CONSUME, 80, 100, 80, "p1");
    Print("o1");
    EXPECT_EQ(jobs, QStringList{"会员卡打印|0"});
    // List equality also checks the order of the elements. The take-off is the consumed amount
    // less the fee, 100 - 80 = 20.00, and the time loses its seconds, 09:05:33 becoming 09:05.
    const QStringList expected{"code=M1",          "opertime=2024-03-01,09:05", "opertype=消费",      "operfee=80.00",
                               "operbonus=5.00",   "points=80",                 "patient=王晓梅",     "consumefee=100.00",
                               "takeoff=20.00",    "name=持卡人M1",             "membercat=金卡",     "curcurrency=250.00",
                               "curbonus=30.00",   "npoints=120"};
    EXPECT_EQ(printed, expected);
}

TEST_F(CardVoucherTest, OtherTypesNameTheirKindWithoutConsumptionFields)
{
    const struct {
        int type;
        const char *text;
    } cases[] = {{CARD_OP_ADD_POINTS, "消费积分"}, {CARD_OP_REFUND, "其他"}, {CARD_OP_EDIT, "其他"},
                 {CARD_OP_RECHARGE, "充值"},      {CARD_OP_VOID_REFUND, "作废补款"}};
    for (const auto &c : cases) {
        // The type makes the id unique, so the cases can share one table.
        const QString id = QStringLiteral("o%1").arg(c.type);
        AddOperation(id, "M1", c.type, 50, 0, 0, "p1");
        // Without this, a type that printed nothing would be checked against the previous case's
        // fields.
        printed.clear();
        Print(id);
        EXPECT_TRUE(printed.contains(QStringLiteral("opertype=") + QString::fromUtf8(c.text))) << c.type;
        for (const QString &only : {QStringLiteral("patient="), QStringLiteral("consumefee="), QStringLiteral("takeoff=")})
            EXPECT_TRUE(printed.filter(only).isEmpty()) << c.type << " " << only.toStdString();
        // The 14 fields of a consumption less the three checked above.
        EXPECT_EQ(printed.size(), 11) << c.type;
    }
}

TEST_F(CardVoucherTest, NothingPrintedOrLeftWithoutOperationOrCard)
{
    // The row still carries card id c1, which exists; the unmatched code alone must stop the
    // print.
    AddOperation("o1", "GONE", CARD_OP_RECHARGE, 50, 0, 0, QString());
    Print("o1");
    Print("missing");
    // A type no longer in the plan list prints without one.
    ASSERT_TRUE(db.Exec("update tessimorbase set membercat='old'"));
    AddOperation("o2", "M1", CARD_OP_RECHARGE, 50, 0, 0, QString());
    Print("o2");
    EXPECT_EQ(jobs, QStringList{"会员卡打印|0"});
    EXPECT_TRUE(printed.filter(QStringLiteral("membercat=")).isEmpty());
    // The one file belongs to o2; the two calls that print nothing must leave none.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

} // namespace
