// The treatment settings as Config.xml holds them, the two "病历管理" pages,
// and the branch condition of a branch picker.
#include "cconfig.h"
#include "cconfigsys.h"
#include "treatmentbus.h"
#include "treatmenthelpers.h"
#include "treatmentsettings.h"

#include "messagebox.h"
#include "nettleby.h"
#include "nettlebydroplist.h"
#include "testbus.h"
#include "xmldomopt.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Parses the text and loads it into default-constructed settings, so a field the text does not
// name keeps its default. A text that does not parse is reported, but the load still runs, because
// a function that returns a value cannot use ASSERT_TRUE.
TreatmentSettings Read(const QString &xmlText, bool headOffice = false)
{
    CXmlDomOpt xml;
    EXPECT_TRUE(xml.LoadXml(xmlText));
    TreatmentSettings settings;
    settings.Load(xml, headOffice);
    return settings;
}

TEST(TreatmentSettings, FlagsReadTheirOwnWayAndMissingKeysKeepDefaults)
{
    const TreatmentSettings defaults = Read("<Root/>");
    EXPECT_TRUE(defaults.bNewVersion);
    EXPECT_EQ(defaults.strTitle, QStringLiteral("门诊病历"));
    EXPECT_EQ(defaults.marginLeft, 20);
    EXPECT_DOUBLE_EQ(defaults.fPrintLineTimes, 1.2);
    EXPECT_FALSE(defaults.bShowOuter);

    // The spellings are chosen to tell the parsing rules apart: "no" and "TRUE" fall on different
    // sides depending on whether a flag tests for "false" or for "true", and nOrder accepts "yes".
    const TreatmentSettings read = Read(
        "<Root><SysConfig><nOrder>yes</nOrder><nTreatTermTab>3</nTreatTermTab></SysConfig><Treatment>"
        "<bNewVersion>no</bNewVersion><bHideEmpty>false</bHideEmpty><bMorePat>TRUE</bMorePat>"
        "<bContact>true</bContact><strTitle></strTitle><marginTop>15mm</marginTop><fPrintLineTimes>1.5"
        "</fPrintLineTimes><strNote>第一行%[br]%第二行</strNote><bShowOuter>true</bShowOuter>"
        "<bTreatLog>6</bTreatLog></Treatment></Root>");
    EXPECT_TRUE(read.nOrder);
    EXPECT_EQ(read.nTreatTermTab, 3);
    EXPECT_TRUE(read.bNewVersion);    // anything but "false" is on
    EXPECT_FALSE(read.bHideEmpty);
    EXPECT_FALSE(read.bMorePat);      // only "true" is on
    EXPECT_TRUE(read.bContact);
    EXPECT_EQ(read.strTitle, QString());   // an empty element stays empty
    // The leading digits of "15mm" count when read from the file, while the settings page refuses
    // such a text.
    EXPECT_EQ(read.marginTop, 15);
    EXPECT_DOUBLE_EQ(read.fPrintLineTimes, 1.5);
    // A line break is held in the file as %[br]% and comes back as CR LF.
    EXPECT_EQ(read.strNote, QStringLiteral("第一行\r\n第二行"));
    EXPECT_TRUE(read.bShowOuter);
    EXPECT_EQ(read.bTreatLog, 6);
    // The head office always shows the records of other branches.
    EXPECT_TRUE(Read("<Root><Treatment><bShowOuter>false</bShowOuter></Treatment></Root>", true).bShowOuter);
}

class TreatmentConfigFile : public ::testing::Test {
protected:
    // Save() takes no path, so the environment variable is what sends it to the temporary file. It
    // must be set before a test body saves anything.
    void SetUp() override { qputenv("Q8_CONFIG_XML", path.toUtf8()); }
    void TearDown() override { qunsetenv("Q8_CONFIG_XML"); }
    // A failed ASSERT_TRUE leaves only this method, not the calling test. The file is closed when
    // the method returns, so the bytes are on disk before a later LoadFile.
    void Write(const char *text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Loads the file through a new parser into new settings, so a test compares what was stored
    // and not what the saved object still holds in memory.
    TreatmentSettings Reread()
    {
        CXmlDomOpt xml;
        EXPECT_TRUE(xml.LoadFile(path));
        TreatmentSettings settings;
        settings.Load(xml, false);
        return settings;
    }
    // Reads one raw value by its group/key path, which shows the stored spelling before any
    // conversion. An unreadable file and an absent key both give the marker.
    QString Value(const QString &key)
    {
        CXmlDomOpt xml;
        QString value;
        return xml.LoadFile(path) && xml.GetValue(value, key) ? value : QStringLiteral("<missing>");
    }

    QTemporaryDir dir;
    // Members are initialised in the order they are declared, so dir must stay above path, whose
    // initialiser uses it.
    QString path = dir.filePath("Config.xml");
};

TEST_F(TreatmentConfigFile, SaveWritesEveryKeyButTheBranchSwitchAndKeepsOtherGroups)
{
    // DBConnect stands for a group the settings do not own; SysConfig is there, though empty,
    // because nOrder is stored only when its group exists.
    Write("<Root><DBConnect><Host>db</Host></DBConnect><SysConfig/></Root>");
    TreatmentSettings settings;
    settings.nOrder = true;
    settings.strNote = QStringLiteral("第一行\r\n第二行");
    settings.marginRight = 7;
    // Spacing is written with one decimal, so 1.24 ends up as "1.2".
    settings.fPrintLineTimes = 1.24;
    // Set on purpose although it is not to be written: the key must still be missing after the
    // save.
    settings.bShowOuter = true;
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(Value("Treatment/strNote"), QStringLiteral("第一行%[br]%第二行"));
    EXPECT_EQ(Value("SysConfig/nOrder"), QStringLiteral("true"));
    EXPECT_EQ(Value("Treatment/fPrintLineTimes"), QStringLiteral("1.2"));
    EXPECT_EQ(Value("Treatment/bShowOuter"), QStringLiteral("<missing>"));
    EXPECT_EQ(Value("DBConnect/Host"), QStringLiteral("db"));
    const TreatmentSettings back = Reread();
    EXPECT_EQ(back.strNote, settings.strNote);
    EXPECT_EQ(back.marginRight, 7);
    EXPECT_TRUE(back.nOrder);

    // Without a SysConfig group the two keys of it are not stored; a missing file is made.
    QFile::remove(path);
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(Value("SysConfig/nOrder"), QStringLiteral("<missing>"));
    EXPECT_EQ(Value("Treatment/marginRight"), QStringLiteral("7"));
}

TEST_F(TreatmentConfigFile, LocalPageShowsAndKeepsTheSettings)
{
    Write("<Root><SysConfig/></Root>");
    TreatmentSettings settings;
    settings.strNote = QStringLiteral("甲\r\n乙");
    // The page works on the caller's settings: OnApply updates this object as well as the file,
    // and both are checked below.
    CConfig page(settings);
    page.Load();
    EXPECT_FALSE(page.dateOrder()->isChecked());
    EXPECT_TRUE(page.flag("bNewVersion")->isChecked());
    // The edit box uses bare LF. CR LF becomes LF for display and is restored on apply, so the
    // typed "一\n二" is read back as "一\r\n二".
    EXPECT_EQ(page.note()->toPlainText(), QStringLiteral("甲\n乙"));
    EXPECT_EQ(page.lineSpacing()->text(), QStringLiteral("1.2"));
    page.dateOrder()->setChecked(true);
    page.flag("bRoman")->setChecked(true);
    page.title()->setText(QStringLiteral("口腔病历"));
    page.note()->setPlainText(QStringLiteral("一\n二"));
    EXPECT_TRUE(page.IsModified());
    ASSERT_TRUE(page.OnApply());
    EXPECT_TRUE(settings.nOrder);
    EXPECT_TRUE(settings.bRoman);
    const TreatmentSettings back = Reread();
    EXPECT_TRUE(back.nOrder);
    EXPECT_TRUE(back.bRoman);
    EXPECT_EQ(back.strTitle, QStringLiteral("口腔病历"));
    EXPECT_EQ(back.strNote, QStringLiteral("一\r\n二"));
}

// Margins and spacing are whole numbers of 0 to 999: anything else is
// refused at the page, which then saves nothing.
TEST_F(TreatmentConfigFile, TypedMarginsThatAreNoWholeNumbersSaveNothing)
{
    Write("<Root><SysConfig/></Root>");
    QStringList boxes;
    // Answers each message box at once and notes its text. The lambda holds boxes by reference, so
    // it has to be removed before boxes goes out of scope.
    SetMessageBoxAnswerer([&boxes](const MessageBoxRequest &request) {
        boxes << request.text;
        return QMessageBox::Ok;
    });
    TreatmentSettings settings;
    settings.marginTop = 15;
    CConfig page(settings);
    page.Load();
    auto *top = page.findChild<QLineEdit *>(QStringLiteral("marginTop"));
    ASSERT_TRUE(top);
    // The file names neither margin nor title, so this holds the defaults that every refused apply
    // must leave in place.
    const TreatmentSettings before = Reread();
    // "1000" is one past the upper limit, "-3" lies below the lower one, and an empty box is
    // refused as well instead of counting as 0.
    for (const char *typed : {"12.5", "-3", "1,0", "5mm", "abc", "", "1000"}) {
        boxes.clear();
        top->setText(QString::fromUtf8(typed));
        // The title is valid by itself. Changing it along with the margin shows that one bad field
        // keeps the good ones from being saved too.
        page.title()->setText(QString::fromUtf8(typed));
        EXPECT_FALSE(page.OnApply()) << typed;
        EXPECT_EQ(boxes, QStringList{QStringLiteral("请输入正确的金额！")}) << typed;
        EXPECT_EQ(Reread().marginTop, before.marginTop) << typed;
        EXPECT_EQ(Reread().strTitle, before.strTitle) << typed;
    }
    top->setText(QStringLiteral("25"));
    ASSERT_TRUE(page.OnApply());
    EXPECT_EQ(Reread().marginTop, 25);
    SetMessageBoxAnswerer({});
}

TEST(TreatmentConfigSys, ApplyWritesOnlyWhatChangedButTheClassRule)
{
    CTestBus &bus = CTestBus::Instance();
    QMap<QString, QString> stored{{"CustomName", "过敏史"}, {"TreatOver", "1"}, {"TreatMustType", "Yes"}};
    QStringList written;
    // The key arrives as UTF-8 text and the answer goes into the QString behind b; an unknown key
    // answers an empty string.
    bus.AddHandler(PM_SETTING_GET, [&](intptr_t a, intptr_t b) {
        *reinterpret_cast<QString *>(b) = stored.value(QString::fromUtf8(reinterpret_cast<const char *>(a)));
    });
    bus.AddHandler(PM_SETTING_SET, [&](intptr_t a, intptr_t b) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(a));
        stored[name] = QString::fromUtf8(reinterpret_cast<const char *>(b));
        written << name + u'=' + stored[name];
    });
    // The page is given no bus of its own, so the bus has to be bound before the page is made and
    // loaded.
    BindTreatmentBus(&CTestBus::BusSend, nullptr);
    TreatmentSettings settings;
    // Name and TreatOver start out equal to the stored values, so the first apply finds no change
    // in them and writes the class rule alone.
    settings.customName = stored["CustomName"];
    settings.treatOver = 1;
    CConfigSys page(settings);
    page.Load();
    EXPECT_EQ(page.customName()->text(), QStringLiteral("过敏史"));
    EXPECT_TRUE(page.treatOver()->isChecked());
    EXPECT_TRUE(page.mustType()->isChecked());
    ASSERT_TRUE(page.OnApply());
    EXPECT_EQ(written, QStringList({"TreatMustType=Yes"}));
    written.clear();
    page.customName()->setText(QStringLiteral("家族史"));
    page.treatOver()->setChecked(false);
    page.mustType()->setChecked(false);
    ASSERT_TRUE(page.OnApply());
    // The two check boxes are stored differently: TreatOver as 0 or 1, TreatMustType as Yes or No.
    // The order of the writes is part of the check.
    EXPECT_EQ(written, QStringList({"CustomName=家族史", "TreatOver=0", "TreatMustType=No"}));
    EXPECT_EQ(settings.customName, QStringLiteral("家族史"));
    EXPECT_EQ(settings.treatOver, 0);
    // The handlers refer to stored and written, which end with this test, so the binding is taken
    // back first.
    BindTreatmentBus(nullptr, nullptr);
    EXPECT_TRUE(bus.Exit());
}

TEST(TreatmentSectionCondition, RootAllBranchesOrNone)
{
    // The items are declared before the tree because it keeps only their addresses. The apostrophe
    // in the second id tests the quoting.
    DOMAIN_ITEM first{"b1", "", "一店", 2, 0, ""};
    DOMAIN_ITEM second{"b'2", "", "二店", 2, 0, ""};
    DOMAIN_ITEM region{"g1", "", "华东", 1, 0, ""};
    Nettleby tree;
    tree.SetHasCheckboxes(true);
    QStandardItem *root = tree.AddString(QStringLiteral("全部"));
    QStandardItem *items[] = {tree.AddString(QStringLiteral("全部/华东")), tree.AddString(QStringLiteral("全部/华东/一店")),
                              tree.AddString(QStringLiteral("全部/华东/二店"))};
    tree.AddString(QStringLiteral("全部/华南/三店"));   // stays unchecked, so the root does too
    tree.SetItemData(items[0], reinterpret_cast<intptr_t>(&region));
    tree.SetItemData(items[1], reinterpret_cast<intptr_t>(&first));
    tree.SetItemData(items[2], reinterpret_cast<intptr_t>(&second));
    EXPECT_EQ(BuildSectionCondition(&tree), QString());
    tree.SetCheck(items[1]);
    tree.SetCheck(items[2]);
    // Only branch ids are listed: the region's id g1 is absent although both its branches are
    // checked. The apostrophe is escaped with one backslash.
    EXPECT_EQ(BuildSectionCondition(&tree), QStringLiteral("section IN('b1','b\\'2')"));
    // A checked root gives a condition true for every row instead of a list of ids; with nothing
    // checked, or no tree, the condition is empty.
    tree.SetCheck(root);
    EXPECT_EQ(BuildSectionCondition(&tree), QStringLiteral("1=1"));
    EXPECT_EQ(BuildSectionCondition(nullptr), QString());
}

} // namespace
