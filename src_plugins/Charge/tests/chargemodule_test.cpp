// The built charge module on a bus of fakes: what it registers at start-up
// under the system parameters, the menu-bar entries after a login, the
// right check of its commands; and the options and payment methods.
#include "chargecache.h"
#include "testfakes.h"
#include "chargemodule.h"
#include "chargeoptions.h"
#include "tablerecord.h"
#include "testbus.h"
#include "testcapture.h"
#include "xmldomopt.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

// Loads the built module on the process-wide test bus and keeps what it registers. A test calls
// Start() first, as SetUp() loads nothing, then Login() as often as it likes. The test may change
// held between two logins.
class ChargeModuleTest : public ::testing::Test {
protected:
    // The handlers go in before Load(), so that whatever the module sends while loading or in
    // RunHostInit() is already recorded. A failed ASSERT_TRUE here leaves Start() alone, not the
    // calling test.
    void Start(const QMap<QString, QString> &parameters, bool headOffice = false)
    {
        params = parameters;
        // Parameter a is the UTF-8 key and b the QString to fill. A key the test did not pass
        // reads as an empty string, so Start({}) is a host with no parameter set.
        bus.AddHandler(PM_SETTING_GET, [this](intptr_t a, intptr_t b) {
            *reinterpret_cast<QString *>(b) = params.value(QString::fromUtf8(reinterpret_cast<const char *>(a)));
        });
        bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [headOffice](intptr_t, intptr_t b) {
            *reinterpret_cast<int32_t *>(b) = headOffice ? 1 : 0;
        });
        bus.AddHandler(PM_RIGHT_REGISTER, [this](intptr_t a, intptr_t) {
            const auto *right = reinterpret_cast<const RIGHT_ITEM *>(a);
            rights << right->id;
            rightGroups[right->id] = QString::fromUtf8(right->groupName);
        });
        fakes.Install(bus, CTestFakes::Rights);
        bus.AddHandler(PM_TERM_REGISTER_CLASS, [this](intptr_t a, intptr_t) {
            const auto *termClass = reinterpret_cast<const TERM_CLASS *>(a);
            termClasses << QStringLiteral("%1 %2").arg(termClass->classId).arg(QString::fromUtf8(termClass->caption));
        });
        bus.AddHandler(PM_TABLE_REGISTER,
                       [this](intptr_t a, intptr_t) { descriptors.push_back(reinterpret_cast<TABLE_DESC *>(a)); });
        bus.AddHandler(PM_UI_ADD_NAV_ITEM, [this](intptr_t a, intptr_t) {
            const auto *item = reinterpret_cast<const NAV_ITEM *>(a);
            commands << item->command;
            EXPECT_EQ(item->owner, module);
        });
        module = bus.Load(CTestBus::ModulePath("Charge"));
        ASSERT_TRUE(module) << bus.LastError().toStdString();
        bus.RunHostInit();
    }

    void TearDown() override
    {
        // PM_TABLE_REGISTER kept the pointers themselves, so they are deleted here, before
        // bus.Exit(), while the module that registered them is still loaded. A null detail record
        // is fine for delete.
        for (TABLE_DESC *desc : descriptors) {
            delete desc->record;
            delete desc->detailRecord;
            delete desc->detailRecord2;
            delete desc;
        }
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }

    // Clears the list first, so that the result is the entries of this login alone, in the order
    // sent, and a test can log in repeatedly under different rights.
    QList<int> Login()
    {
        commands.clear();
        bus.Send(PM_USER_LOGIN);
        return commands;
    }

    CTestBus &bus = CTestBus::Instance();
    MODULE_HANDLE module = nullptr;
    QMap<QString, QString> params;
    CTestFakes fakes;
    // Refers into fakes and so must stay declared after it. Assigning a new set replaces all
    // rights held before.
    QSet<int> &held = fakes.heldRights;
    QList<int> rights;
    QMap<int, QString> rightGroups;
    QStringList termClasses;
    std::vector<TABLE_DESC *> descriptors;
    QList<int> commands;
};

// The host's start-up flag is one byte: a wider store would write past it.
static_assert(std::is_same_v<decltype(&CChargeModule::OnHostInit), void (CChargeModule::*)(uint8_t *)>);

TEST_F(ChargeModuleTest, StartUpRegistersRightsClassesAndTablesInOrder)
{
    CTestCapture capture;
    Start({{"ChargePayment3", "支付宝"}});
    EXPECT_EQ(rights.size(), 44);   // refund rights before refunds are on; no item rights
    // Checks that 260 is registered directly after 249. indexOf() gives -1 for a missing right, so
    // without 260 the comparison is at least 0 against -1 and fails.
    EXPECT_EQ(rights.indexOf(249) + 1, rights.indexOf(260));
    EXPECT_FALSE(rights.contains(258));
    EXPECT_EQ(rights.first(), 240);
    EXPECT_EQ(rights.last(), 1024);
    EXPECT_EQ(rightGroups[236], QStringLiteral("查询"));
    EXPECT_EQ(rightGroups[811], QStringLiteral("财务"));
    // 55 takes its caption from the ChargePayment3 passed above; the other payment classes have no
    // parameter here and show their built-in names. The two spaces in 赠  券 belong to the name.
    EXPECT_EQ(termClasses, QStringList({"17 收费备注信息", "46 治疗计划分类", "52 银行卡收费说明", "53 医保卡的收费说明",
                                        "54 赠  券的收费说明", "55 支付宝的收费说明", "56 其他2的收费说明",
                                        "57 其他3的收费说明", "58 其他4的收费说明", "59 其他5的收费说明"}));

    QStringList tables;
    QList<int> versions;
    for (TABLE_DESC *desc : descriptors) {
        tables << desc->record->GetTableName();
        versions << desc->version;
    }
    EXPECT_EQ(tables, QStringList({"receipt", "detail", "standard", "category", "treat_plan", "tp_detail",
                                   "account_stand", "charge_package", "charge_total", "charge_out", "repayment",
                                   "std_right"}));
    EXPECT_EQ(versions, QList<int>({57, 31, 18, 3, 2, 8, 2, 1, 4, 4, 9, 0}));
    const TABLE_DESC &receipt = *descriptors.front();
    EXPECT_EQ(receipt.flags, 1537);
    EXPECT_STREQ(receipt.dateColumn, "date");
    EXPECT_EQ(receipt.dateFormat, 1);
    EXPECT_EQ(receipt.detailRecord->GetTableName(), QStringLiteral("detail"));
    EXPECT_EQ(receipt.detailRecord2->GetTableName(), QStringLiteral("repayment"));
    EXPECT_STREQ(receipt.patientColumn, "Client");
    EXPECT_EQ(receipt.addCode, 20593);
    EXPECT_EQ(receipt.deleteCode, 20595);
    // Indexes follow the table list above: 10 is repayment and, below, 4 is treat_plan. A table
    // added earlier in the order shifts both.
    const TABLE_DESC &repayment = *descriptors[10];
    EXPECT_EQ(repayment.changeCode, 0);
    EXPECT_EQ(repayment.deleteCode, 20606);
    EXPECT_EQ(descriptors[4]->dateFormat, 2);
    EXPECT_TRUE(capture.HasLine("CHARGE.DLL Initializing!"));
}

TEST_F(ChargeModuleTest, RefundsAndItemRightsAddTheirRightsAndEntries)
{
    Start({{"ChargeRefund", "1"}, {"ChargeStdRight", "2"}, {"ChargeCompact", "1"}});
    EXPECT_EQ(rights.size(), 45);
    EXPECT_EQ(rights.indexOf(250) + 1, rights.indexOf(258));
    // Every entry but 17 without right 1; 17 needs its own right whatever the mode.
    QList<int> all = Login();
    EXPECT_EQ(all.size(), 20);
    EXPECT_FALSE(all.contains(17));
    EXPECT_TRUE(all.contains(18));
    EXPECT_TRUE(all.contains(22));
    // Rights and commands are separate numbers: right 258 brings in entry 17, making 20 + 1 = 21.
    held = {258};
    EXPECT_EQ(Login().size(), 21);
    // Right 1: only what the role holds.
    held = {1, 240, 249, 1024};
    // The result lists commands, not rights, in the order they are added: 1, 18, 14 is not numeric
    // order. Right 1 in held switches the checking on and is not the same thing as command 1.
    EXPECT_EQ(Login(), QList<int>({1, 18, 14}));
}

TEST_F(ChargeModuleTest, EntriesNeedTheirParameters)
{
    Start({});
    const QList<int> entries = Login();
    EXPECT_EQ(entries.size(), 18);
    for (int command : {17, 18, 22})
        EXPECT_FALSE(entries.contains(command)) << command;
    EXPECT_EQ(entries.mid(0, 5), QList<int>({1, 16, 3, 11, 4}));
}

TEST_F(ChargeModuleTest, CommandsCheckTheirRightForTheirOwnerOnly)
{
    Start({});
    CTestCapture capture;
    // The command number goes in a and the module that owns the entry in b. No right is held yet,
    // so the command must end in the message box.
    bus.Send(PM_HOST_COMMAND, 4, reinterpret_cast<intptr_t>(module));
    ASSERT_EQ(capture.Boxes().size(), 1);
    EXPECT_EQ(capture.Boxes().front().text, QStringLiteral("对不起，您无此权限!"));
    EXPECT_EQ(capture.Boxes().front().caption, QStringLiteral("权限检查"));
    capture.Clear();
    held = {230};   // with the right, command 4 opens its window (ChargeStatisticsTest)
    bus.Send(PM_HOST_COMMAND, 4, 0);     // the host's own command 4
    bus.Send(PM_HOST_COMMAND, 99, reinterpret_cast<intptr_t>(module));
    EXPECT_TRUE(capture.Boxes().isEmpty());
}

TEST(ChargeOptions, OnlyTrueIsTrueAndMissingKeysKeepDefaults)
{
    CXmlDomOpt xml;
    ASSERT_TRUE(xml.LoadXml("<Root><Charge><bShowCanceled>true</bShowCanceled><bFeeOpen>1</bFeeOpen>"
                            "<bShowOuter>false</bShowOuter><CheckOutWidth>620px</CheckOutWidth></Charge></Root>"));
    ChargeOptions options;
    options.Load(xml, false);
    EXPECT_TRUE(options.bShowCanceled);
    EXPECT_FALSE(options.bFeeOpen);   // "1" is not "true"
    EXPECT_TRUE(options.bSequence);   // missing: default
    EXPECT_FALSE(options.bShowOuter);
    EXPECT_EQ(options.CheckOutWidth, 620);
    ChargeOptions headOffice;
    headOffice.Load(xml, true);
    // The same XML says false, but the head office flag passed to Load() overrides it.
    EXPECT_TRUE(headOffice.bShowOuter);
}

// Saving writes the flags in their order, keeps other groups, leaves
// CheckOutWidth to the checkout desk and bShowOuter alone at the head office.
TEST(ChargeOptions, SaveWritesTheFlagsAndKeepsOtherGroups)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.xml"));
    // Save() finds its file through this variable, which keeps the test inside the temporary
    // directory.
    qputenv("Q8_CONFIG_XML", path.toLocal8Bit());
    const QStringList flags = {"bFeeOpen", "bShowCanceled", "bSequence", "bSequence_Nopay", "bShowAlias",
                               "bShowCard", "bShowStopStd", "bShowOne", "bHideNo"};
    for (const bool headOffice : {false, true}) {
        SCOPED_TRACE(headOffice);
        // Without this the head office pass would find the bShowOuter that the branch pass had
        // saved, because Save() keeps what it does not write.
        QFile::remove(path);
        ChargeOptions options;
        options.bShowCanceled = true;
        ASSERT_TRUE(options.Save(headOffice));
        CXmlDomOpt xml;
        ASSERT_TRUE(xml.LoadFile(path));
        QStringList keys;
        for (const QString &key : flags + QStringList{"bShowOuter", "CheckOutWidth"}) {
            if (xml.NodeExists("Charge/" + key))
                keys << key;
        }
        EXPECT_EQ(keys, headOffice ? flags : flags + QStringList{"bShowOuter"});
        QString text;
        EXPECT_TRUE(xml.GetValue(text, QStringLiteral("Charge/bShowCanceled")));
        EXPECT_EQ(text, QStringLiteral("true"));
    }
    {
        // A file with another group and a flag opposite to its default: Other/Key must survive,
        // and the true of bHideNo must be overwritten by the default false.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<Root><Other><Key>x</Key></Other><Charge><bHideNo>true</bHideNo></Charge></Root>");
    }
    ASSERT_TRUE(ChargeOptions().Save(false));
    CXmlDomOpt xml;
    ASSERT_TRUE(xml.LoadFile(path));
    QString text;
    EXPECT_TRUE(xml.GetValue(text, QStringLiteral("Other/Key")));
    EXPECT_EQ(text, QStringLiteral("x"));
    EXPECT_TRUE(xml.GetValue(text, QStringLiteral("Charge/bHideNo")));
    EXPECT_EQ(text, QStringLiteral("false"));
    // Otherwise later tests in this process would look for a file in the directory deleted with
    // dir.
    qunsetenv("Q8_CONFIG_XML");
}

TEST(ChargePaymentMethods, MaskEnablesAndParametersNameThem)
{
    CTestBus &bus = CTestBus::Instance();
    QMap<QString, QString> params{{"ChargePayment3", "支付宝"}};
    // params is captured by reference, so the rename further down is seen at the next read;
    // bus.Exit() comes before params goes out of scope.
    bus.AddHandler(PM_SETTING_GET, [&params](intptr_t a, intptr_t b) {
        *reinterpret_cast<QString *>(b) = params.value(QString::fromUtf8(reinterpret_cast<const char *>(a)));
    });
    CChargeCache cache(&CTestBus::BusSend);
    // Bit n of the mask enables method n: 5 is 1 + 4, so methods 0 and 2 are on and method 1 is
    // off.
    cache.SetPaymentMask(5);
    const QList<PAY_METHOD> &methods = cache.GetPaymentMethods(false);
    ASSERT_EQ(methods.size(), 7);
    EXPECT_TRUE(methods[0].enabled);
    EXPECT_FALSE(methods[1].enabled);
    EXPECT_TRUE(methods[2].enabled);
    EXPECT_EQ(methods[1].name, QStringLiteral("赠  券"));
    EXPECT_EQ(methods[2].name, QStringLiteral("支付宝"));
    EXPECT_EQ(methods[6].column, QStringLiteral("other5"));
    EXPECT_EQ(methods[6].noteColumn, QStringLiteral("other5note"));
    EXPECT_EQ(methods[6].number, 59);
    // The lookup takes the method's bit, not its index: 4 is the bit of methods[2]. 3 is 1 + 2,
    // two bits at once, and gives an empty method.
    EXPECT_EQ(cache.GetPaymentMethod(4).name, QStringLiteral("支付宝"));
    EXPECT_EQ(cache.GetPaymentMethod(3).id, 0);   // not a method's bit
    EXPECT_TRUE(cache.GetPaymentMethod(3).name.isEmpty());
    // The settings page saves, then rebuilds.
    params["ChargePayment3"] = "微信";
    // Setting the mask does not bring the new name in by itself. GetPaymentMethods(true) rebuilds
    // the list, after which bit 4 is named 微信 and bit 2 is enabled.
    cache.SetPaymentMask(2);
    EXPECT_EQ(cache.GetPaymentMethod(4).name, QStringLiteral("支付宝"));
    cache.GetPaymentMethods(true);
    EXPECT_EQ(cache.GetPaymentMethod(4).name, QStringLiteral("微信"));
    EXPECT_TRUE(cache.GetPaymentMethod(2).enabled);
    EXPECT_TRUE(bus.Exit());
}

} // namespace
