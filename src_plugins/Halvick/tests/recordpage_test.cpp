// The record page: its rows from the server, its buttons, printing.
#include "halvickfixture.h"

#include "ckvdiagnoseview.h"
#include "recordpagedata.h"
#include "treatmentbus.h"
#include "treatmentmodule.h"

#include "messagebox.h"

#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>

namespace {

class RecordPageTest : public HalvickDatabaseTest {
protected:
    void SetUp() override
    {
        HalvickDatabaseTest::SetUp();
        UpgradeAll();
        owner = std::make_unique<CTreatmentModule>(&CTestBus::BusSend, nullptr);
        CKvDiagnoseView::LayoutFolder() = QStringLiteral(Q8_BIN_DIR);
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(QColor(70, 130, 180));
        picturePath = dir.filePath("x.png");
        picture.save(picturePath);
        patientNames = {{"p1", "张三"}, {"p2", "李四"}};
        workerNames = {{"d1", "王医生"}, {"d2", "赵医生"}, {"n1", "刘护士"}};
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) {
            auto *out = reinterpret_cast<PATIENT_ID_NAME *>(b);
            out->id = patient;
            out->name = patientNames.value(patient);
        });
        bus.AddHandler(PM_PATIENT_GET_CURRENT_NUMBER,
                       [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("0001"); });
        bus.AddHandler(PM_IMAGE_GET_FILES, [this](intptr_t a, intptr_t b) {
            if (QString::fromUtf8(reinterpret_cast<const char *>(a)) == QLatin1String("pic1"))
                reinterpret_cast<PICTURE_FILES *>(b)->imagePath = picturePath;
        });
        bus.AddHandler(PM_RIGHT_CHECK, [this](intptr_t a, intptr_t b) {
            *reinterpret_cast<int32_t *>(b) = denied.contains(int(a)) ? 0 : 1;
        });
        bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = "d1"; });
        for (int message : {PM_STAFF_CAN_MODIFY, PM_STAFF_CAN_DELETE}) {
            bus.AddHandler(message, [this, message](intptr_t a, intptr_t b) {
                const auto *stamp = reinterpret_cast<const RECORD_STAMP *>(a);
                stamps << QStringLiteral("%1 %2 %3").arg(message).arg(stamp->owner, stamp->date);
                *reinterpret_cast<int32_t *>(b) = staffMay ? 1 : 0;
            });
        }
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            messages << request.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        SetMessageBoxAnswerer(nullptr);
        owner.reset();
        BindTreatmentBus(nullptr, nullptr);
        HalvickDatabaseTest::TearDown();
    }
    void SeedTwoRecords()
    {
        ASSERT_TRUE(db.Exec("INSERT INTO treatment(id,patient,doctor,assist_doctor,nurse,date,bOrigin,ZS,XBS,JWS,JC,"
                            "ZD,ZL,isMilkTooth,note,docnote,image,image2) VALUES"
                            "('r1','p1','d1','d2','n1','20240105',1,'牙痛#三天','夜间加重','无','叩痛','牙髓炎',"
                            "'开髓','0','勿咬硬物','复查','pic1','pic2'),"
                            "('r2','p1','d2','','','202401',0,'复诊','','','','','','1','','','','')"));
    }
    std::unique_ptr<CKvDiagnoseView> OpenView()
    {
        auto view = std::make_unique<CKvDiagnoseView>();
        view->resize(800, 700);
        view->Command().openEntry = [this](const QString &id, int row) {
            entries << QStringLiteral("%1@%2").arg(id).arg(row);
        };
        return view;
    }
    Block *BlockAt(CKvDiagnoseView &view, int i) { return static_cast<Block *>(view.GetPage()->At(i)); }

    QTemporaryDir dir;
    QString picturePath;
    std::unique_ptr<CTreatmentModule> owner;
    QString patient = QStringLiteral("p1");
    QSet<int> denied = {127};   // 127 limits adding to the user's own patients
    bool staffMay = true;
    QStringList stamps;
    QStringList messages;
    QStringList entries;
};

TEST_F(RecordPageTest, RowsCarryEveryKeyInOrder)
{
    SeedTwoRecords();
    auto view = OpenView();
    CRecord *rows = view->GetRecord();
    ASSERT_EQ(rows->GetSize(), 2);
    // Oldest first: "202401" sorts before "20240105".
    EXPECT_EQ(rows->Row(0), QStringLiteral("ID$r2#DvcBLH$0001#DvcBRMC$张三#DvcJZRQ$2024-01#DvcYGMC$赵医生#"
                                           "DvcAssist$#DvcNurse$#DnoteHZZS$复诊#DnoteXBS$#DnoteJWS$#DnoteJCQK$#"
                                           "DnoteZDJG$#DnoteZLJL$#DnRY$1#DnoteBZ$#DDocnoteBZ$#IsCZ$复诊#"));
    // "#" inside a value would cut the row; image2 cannot be fetched and has no key.
    EXPECT_EQ(rows->Row(1), QStringLiteral("ID$r1#DvcBLH$0001#DvcBRMC$张三#DvcJZRQ$2024-01-05#DvcYGMC$王医生#"
                                           "DvcAssist$赵医生#DvcNurse$刘护士#DnoteHZZS$牙痛＃三天#DnoteXBS$夜间加重#"
                                           "DnoteJWS$无#DnoteJCQK$叩痛#DnoteZDJG$牙髓炎#DnoteZLJL$开髓#DnRY$0#"
                                           "DnoteBZ$勿咬硬物#DDocnoteBZ$复查#IsCZ$初诊病历#image1$") +
                                picturePath + u'#');
    EXPECT_EQ(view->GetPage()->Size(), 2);

    owner->Settings().nOrder = true;
    view->LoadRecords();
    EXPECT_EQ(rows->GetRecord(0, "ID"), "r1");

    // The patient leaves: the page keeps its one empty block.
    patient.clear();
    owner->OnPatientChanged();
    EXPECT_EQ(rows->GetSize(), 0);
    EXPECT_EQ(view->GetPage()->Size(), 1);

    const QImage shot = view->viewport()->grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral(Q8_BIN_DIR "/../recordpage-empty.png")));
}

TEST_F(RecordPageTest, VisitDatesGetDashesOnlyWhereTheyAreLongEnough)
{
    const struct {
        const char *stored;
        const char *shown;
    } cases[] = {{"20240105", "2024-01-05"}, {"202401", "2024-01"}, {"2024", "2024"}, {"", ""}, {"2024010", "2024-01-0"}};
    for (const auto &c : cases)
        EXPECT_EQ(RecordPageData::FormatVisitDate(c.stored), QString::fromUtf8(c.shown)) << c.stored;
}

TEST_F(RecordPageTest, EmptyBlockOfAPatientWithoutRecordsAddsAtRowZero)
{
    patient = QStringLiteral("p2");
    auto view = OpenView();
    Block *empty = BlockAt(*view, 0);
    view->Command().ButtonClick(empty, nullptr, "新增");
    view->Command().ButtonClick(empty, nullptr, "修改");
    view->Command().ButtonClick(empty, nullptr, "删除");
    EXPECT_EQ(entries, QStringList({"@0", "@0"}));
    EXPECT_TRUE(stamps.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RecordPageTest, ButtonsCheckRightsAndTheStaffScope)
{
    SeedTwoRecords();
    auto view = OpenView();
    view->Command().ButtonClick(BlockAt(*view, 1), nullptr, "新增");
    view->Command().ButtonClick(BlockAt(*view, 1), nullptr, "修改");
    EXPECT_EQ(entries, QStringList({"@2", "r1@1"}));
    EXPECT_EQ(stamps, QStringList{"596 d1 20240105"});

    entries.clear();
    staffMay = false;
    view->Command().BlockDBClick(BlockAt(*view, 0), nullptr);
    view->Command().ButtonClick(BlockAt(*view, 0), nullptr, "删除");
    EXPECT_TRUE(entries.isEmpty());
    EXPECT_EQ(messages, QStringList({"对不起，未通过权限范围检查，您无权修改此病历!",
                                     "对不起，未通过权限范围检查，您无权删除此病历!"}));
    // Deleting asks the delete scope with the date as shown.
    EXPECT_EQ(stamps.last(), "597 d2 2024-01");
    EXPECT_EQ(db.Rows("SELECT id FROM treatment").size(), 2);

    // Someone else's patient, while the user may only add for his own.
    messages.clear();
    denied = {};
    bus.AddHandler(PM_PATIENT_GET_LAST_DOCTOR, [](intptr_t, intptr_t b) { reinterpret_cast<QString *>(b)[0] = "d2"; });
    view->Command().ButtonClick(BlockAt(*view, 0), nullptr, "新增");
    EXPECT_EQ(messages, QStringList{"对不起，您无此权限!"});
    EXPECT_TRUE(entries.isEmpty());

    // Without the right nothing is asked further.
    denied = {131};
    stamps.clear();
    view->Command().ButtonClick(BlockAt(*view, 0), nullptr, "修改");
    EXPECT_TRUE(stamps.isEmpty());

    staffMay = true;
    view->Command().ButtonClick(BlockAt(*view, 0), nullptr, "删除");
    EXPECT_EQ(db.Rows("SELECT id FROM treatment"), QList<QStringList>{{"r1"}});
    EXPECT_EQ(view->GetRecord()->GetSize(), 1);
    EXPECT_EQ(view->GetRecord()->GetRecord(0, "ID"), "r1");
    EXPECT_EQ(view->GetPage()->Size(), 1);
    EXPECT_EQ(broadcasts.size(), 1);
}

TEST_F(RecordPageTest, NoButtonActsWithoutAPatient)
{
    SeedTwoRecords();
    auto view = OpenView();
    patient.clear();
    view->Command().ButtonClick(BlockAt(*view, 0), nullptr, "删除");
    EXPECT_EQ(messages, QStringList{"请选择一个患者！"});
    EXPECT_EQ(db.Rows("SELECT id FROM treatment").size(), 2);
}

TEST_F(RecordPageTest, PagePrintsToPdfAndShows)
{
    SeedTwoRecords();
    auto view = OpenView();
    view->m_bPrintAll = 1;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = QStringLiteral(Q8_BIN_DIR "/../recordpage.pdf");
    printer.setOutputFileName(pdf);
    CGlyphView::FitPaper(&printer);
    EXPECT_GE(view->Print(&printer), 1);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    const QImage shot = view->viewport()->grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral(Q8_BIN_DIR "/../recordpage.png")));
}

} // namespace
