// Kind 4: the Planmeca dialog over a stand-in bridge library, found by the
// real dlopen path in <Dimaxis folder>/Program/PmBridge.so, which writes each
// call it gets into a log.
#include "devicefixture.h"

#include "cdlgplanmeca.h"
#include "messagebox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

QString FakePmBridgePath(const char *name)
{
    return QStringLiteral(Q8_TEST_PLUGIN_DIR "/") + QString::fromLatin1(name) + QStringLiteral(".so");
}

} // namespace

class PlanmecaTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // Only d1 has a name. The row's first_doctor is d1, which is how 张医生 gets into the insert
        // line.
        bus.AddHandler(PM_STAFF_GET_NAME, [](intptr_t a, intptr_t b) {
            if (QString::fromUtf8(BusArgA<PM_STAFF_GET_NAME>(a)) == QStringLiteral("d1"))
                *BusArgB<PM_STAFF_GET_NAME>(b) = QStringLiteral("张医生");
        });
        // Records text and icon of each message and answers Ok, since a real box would stop the
        // test.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            icons << request.icon;
            return QMessageBox::Ok;
        });
        UseLibrary("FakePmBridge");
        log = QDir(home.path()).filePath(QStringLiteral("pm.log"));
        qputenv("FAKE_PM_LOG", QFile::encodeName(log));
        qputenv("FAKE_PM_KNOWN", "A1");
        qputenv("FAKE_PM_IMAGES", "3");
        // The environment belongs to the process, so a code left by the update test would
        // otherwise reach the tests after it.
        qunsetenv("FAKE_PM_UPDATE");
        receive = QDir(home.path()).filePath(QStringLiteral("Camera/pm"));
        QDir().mkpath(receive);
    }
    // The stand-in library as the Planmeca folder's bridge.
    void UseLibrary(const char *name)
    {
        const QString program = QDir(dimaxis.path()).filePath(QStringLiteral("Program"));
        QDir().mkpath(program);
        // QFile::link fails when the name is taken, so a former link has to go first.
        QFile::remove(CPmBridge::LibraryPath(dimaxis.path()));
        ASSERT_TRUE(QFile::link(FakePmBridgePath(name), CPmBridge::LibraryPath(dimaxis.path())));
    }
    // An empty sex makes a row from which no patient can be created.
    QHash<QString, QString> Row(const QString &number, const QString &sex = QStringLiteral("男"))
    {
        return {{QStringLiteral("str1"), number}, {QStringLiteral("name"), QStringLiteral("王小明")},
                {QStringLiteral("sex"), sex}, {QStringLiteral("birthdaydate"), QStringLiteral("19900102")},
                {QStringLiteral("first_doctor"), QStringLiteral("d1")}};
    }
    // When this returns, the calls made on opening are already in the log.
    std::unique_ptr<CDlgPlanmeca> Open(const QHash<QString, QString> &row)
    {
        auto dialog = std::make_unique<CDlgPlanmeca>(row, receive, dimaxis.path(), &CTestBus::BusSend);
        dialog->show();
        return dialog;
    }
    static void Click(CDlgPlanmeca &dialog, const char *objectName)
    {
        // click() does nothing on a disabled button, so a message that follows also shows that the
        // button was enabled.
        dialog.findChild<QPushButton *>(QString::fromLatin1(objectName))->click();
    }
    static QStringList Lines(CDlgPlanmeca &dialog)
    {
        QStringList lines;
        auto *list = dialog.findChild<QComboBox *>(QStringLiteral("imageList"));
        for (int i = 0; i < list->count(); ++i)
            lines << list->itemText(i);
        return lines;
    }
    static bool Enabled(CDlgPlanmeca &dialog, const char *objectName)
    {
        return dialog.findChild<QPushButton *>(QString::fromLatin1(objectName))->isEnabled();
    }
    QStringList Logged() const
    {
        QFile file(log);
        // Before the first logged call there is no file, which counts as an empty log.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dimaxis;
    QString log;
    QString receive;
    QList<QMessageBox::Icon> icons;
};

TEST_F(PlanmecaTest, AKnownPatientOpensWithHisImagesListed)
{
    // The last line belongs to index count - 1: three images end at index 2 with date 20240103. A
    // count of 250 is cut to kMaxImages, so that list ends at index 199.
    struct Case {
        const char *images;
        qsizetype lines;
        const char *last;
    } cases[] = {
        {"3", 3, "序号： 2   图像类型：口内   日期： 20240103"},
        {"7", 7, "序号： 6   图像类型：6   日期： 20240107"},   // a kind without a name shows its number
        {"250", CDlgPlanmeca::kMaxImages, "序号： 199   图像类型：199   日期： 20240300"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.images);
        // Set before opening, because the count is fetched when the patient is selected.
        qputenv("FAKE_PM_IMAGES", c.images);
        auto dialog = Open(Row(QStringLiteral("A1")));
        const QStringList lines = Lines(*dialog);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines.first(), QStringLiteral("序号： 0   图像类型：全景   日期： 20240101"));
        EXPECT_EQ(lines.last(), QString::fromUtf8(c.last));
        // A patient who is found is selected at once, so neither selecting nor creating is
        // offered.
        EXPECT_FALSE(Enabled(*dialog, "selectPatient"));
        EXPECT_FALSE(Enabled(*dialog, "newPatient"));
        EXPECT_TRUE(boxes.isEmpty());
    }
}

TEST_F(PlanmecaTest, AnUnknownPatientIsCreatedOnOpeningAndListedOnRefresh)
{
    // B7 is not among the known ids, so the selection returns 3 and the dialog goes on to insert
    // him.
    auto dialog = Open(Row(QStringLiteral("B7")));
    EXPECT_EQ(Logged(), (QStringList{QStringLiteral("select:B7"), QStringLiteral("insert:B7,王小明,男,19900102,张医生")}));
    // Inserting does not select, so the list stays empty until the refresh selects B7, whom the
    // library now knows.
    EXPECT_TRUE(Lines(*dialog).isEmpty());
    EXPECT_TRUE(Enabled(*dialog, "newPatient"));
    Click(*dialog, "refreshImages");
    EXPECT_EQ(Lines(*dialog).size(), 3);

    // Removes the first dialog's lines, so the log below belongs to the second dialog alone.
    QFile::remove(log);
    auto withoutSex = Open(Row(QStringLiteral("C8"), QString()));
    EXPECT_EQ(Logged(), QStringList{QStringLiteral("select:C8")});   // nothing to create him from
}

TEST_F(PlanmecaTest, ImportSavesTheChosenImageIntoTheReceiveFolder)
{
    auto dialog = Open(Row(QStringLiteral("A1")));
    dialog->findChild<QRadioButton *>(QStringLiteral("jpeg"))->click();
    // The second entry has index 1, the first number in the logged get call.
    dialog->findChild<QComboBox *>(QStringLiteral("imageList"))->setCurrentIndex(1);
    dialog->resize(640, 560);
    dialog->grab().save(QStringLiteral(Q8_BUILD_DIR "/planmeca-dialog.png"));
    Click(*dialog, "importImage");
    EXPECT_EQ(boxes, QStringList{QStringLiteral("导入图像成功！")});
    // Image 1, eight bits on, enhancement off, and format 1, which goes with the JPEG button and
    // the .JPG name.
    EXPECT_EQ(Logged().last(), QStringLiteral("get:1,1,0,1"));
    QFile saved(QDir(receive).filePath(QStringLiteral("planmeca.JPG")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("picture"));

    boxes.clear();
    auto unwritable = std::make_unique<CDlgPlanmeca>(Row(QStringLiteral("A1")), QStringLiteral("/nonexistent/Camera/pm"),
                                                     dimaxis.path(), &CTestBus::BusSend);
    unwritable->show();
    // Counted after opening, so that the selection's own log line is left out of the comparison.
    const qsizetype calls = Logged().size();
    Click(*unwritable, "importImage");
    // No format was clicked in this dialog, so the name ends in BMP, the preset one.
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("/nonexistent/Camera/pm/planmeca.BMP"), QStringLiteral("The file could not be created")}));
    // icons is not cleared along with boxes, and the success message above left one too, so only
    // the last two are compared.
    EXPECT_EQ(icons.mid(icons.size() - 2), (QList<QMessageBox::Icon>{QMessageBox::Critical, QMessageBox::Critical}));
    EXPECT_EQ(Logged().size(), calls);   // nothing asked of the library
}

TEST_F(PlanmecaTest, WithoutTheLibraryNothingIsSelected)
{
    // Three ways to be without a bridge, each with its own message: the file is missing, the
    // folder is not set, or the library loads but lacks a needed function.
    struct Case {
        const char *name;
        const char *library;      // "" leaves the folder without one
        bool set;                 // false: the setting empty; true: the folder of this test
        QStringList boxes;
    } cases[] = {
        {"no library", "", true,
         {QStringLiteral("不能加载普兰梅卡接口库%1：请检查系统设置“数字化X光机”页的“普兰梅卡软件目录”！")
              .arg(CPmBridge::LibraryPath(dimaxis.path()))}},
        {"no setting", "", false, {QStringLiteral("未设置普兰梅卡软件目录：请在系统设置“数字化X光机”页填写“普兰梅卡软件目录”！")}},
        {"no DxSelectPatient", "FakePmBridgeNoSelect", true, {QStringLiteral("Failed to register the PmBridge functions")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // SetUp has already linked a working library, which must go before the case sets up its
        // own state.
        QFile::remove(CPmBridge::LibraryPath(dimaxis.path()));
        if (*c.library)
            UseLibrary(c.library);
        const QString folder = c.set ? dimaxis.path() : QString();
        auto dialog = std::make_unique<CDlgPlanmeca>(Row(QStringLiteral("A1")), receive, folder, &CTestBus::BusSend);
        dialog->show();
        EXPECT_EQ(boxes, c.boxes);
        // -1 means that no patient is selected, as distinct from 0 for a patient without images.
        EXPECT_EQ(dialog->ImageCount(), -1);
        boxes.clear();
        for (const char *button : {"pano", "importImage", "openImage"})
            Click(*dialog, button);
        // One message for each of the three buttons; none of them may reach for the library.
        EXPECT_EQ(boxes, QStringList(3, QStringLiteral("未选择患者！")));
        EXPECT_TRUE(Lines(*dialog).isEmpty());
    }
}

TEST_F(PlanmecaTest, EachUpdateCodeHasItsText)
{
    // 9 stands for the codes without a text of their own; the message then shows the number.
    struct Case {
        const char *code;
        const char *box;
    } cases[] = {
        {"0", "患者信息更新成功！"},
        {"2", "普兰梅卡系统不在运行，或无法登陆到数据库。"},
        {"3", "数据库中无法找到该患者！"},
        {"5", "更新患者失败！"},
        {"9", "意外错误，返回码: 9"},
    };
    auto dialog = Open(Row(QStringLiteral("A1")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        boxes.clear();
        // The library reads the code at each call, so one open dialog serves all the cases.
        qputenv("FAKE_PM_UPDATE", c.code);
        Click(*dialog, "updatePatient");
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.box)});
    }
    boxes.clear();
    dialog->findChild<QLineEdit *>(QStringLiteral("sex"))->clear();
    Click(*dialog, "updatePatient");
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请输入姓名")});
}

TEST_F(PlanmecaTest, TheHandOffOpensTheDialogAndTheWatcherImportsWhatItSaves)
{
    // The module takes the Planmeca folder from the Dimaxis setting, so it must be stored before
    // Start.
    Configure({{QStringLiteral("Device_Type"), QStringLiteral("4")}, {QStringLiteral("Dimaxis"), dimaxis.path()}});
    Start();
    AddPatient(QStringLiteral("pm"), QStringLiteral("王小明"), QStringLiteral("男"), QStringLiteral("19900102"), QStringLiteral("A1"));
    SelectPatient(QStringLiteral("pm"), QStringLiteral("王小明"));
    QString shownId;
    // Takes the place of running the dialog for a user: it is shown, read and clicked here, inside
    // the Acquire call below. The id is copied out while the dialog still exists.
    module->SetPlanmecaRun([&](CDlgPlanmeca &dialog) {
        dialog.show();
        shownId = dialog.findChild<QLineEdit *>(QStringLiteral("patientId"))->text();
        dialog.findChild<QRadioButton *>(QStringLiteral("jpeg"))->click();
        Click(dialog, "importImage");
    });
    Acquire();
    EXPECT_EQ(shownId, QStringLiteral("A1"));
    // The import does not happen within the click; the watcher has to notice the saved file first,
    // so the test waits for the announcement.
    ASSERT_TRUE(WaitUntil([this] { return !acquired.isEmpty(); }));
    EXPECT_TRUE(imports.first().endsWith(QStringLiteral(" planmeca.JPG")));
    // The image is announced to the requester of the original request, although it came in through
    // the folder.
    EXPECT_EQ(acquired.first().first, requester);
}
