// The annual statistics: the registry of kinds, the right and the button,
// the years the window asks the kind's owner for, and the value axis.
#include "annualmodule.h"
#include "annualticks.h"
#include "dlg_chart.h"

#include "messagebox.h"
#include "nettleby.h"
#include "testbus.h"
#include "testfakes.h"

#include <QComboBox>
#include <QStandardItem>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the annual statistics module and its window against a test bus on which the fixture itself
// plays the owners of the kinds. SetUp registers the income kind and the recording handlers; a
// chart test then ticks years and picks a kind in a CDlg_Chart, whose queries travel over the bus
// to the fixture's handler. That handler notes owner, kind and years and fills the month rows,
// which come back to the test through the window's graph. Kinds have to be registered before
// Window() is called, as the window receives the module's list when it is built.
MODULE_HANDLE const kChargeOwner = reinterpret_cast<MODULE_HANDLE>(0x1001);
MODULE_HANDLE const kPatientOwner = reinterpret_cast<MODULE_HANDLE>(0x1002);

} // namespace

class AnnualStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.caption + QLatin1Char('|') + request.text;
            return QMessageBox::Ok;
        });
        fakes.heldRights = {606};
        fakes.Install(bus);
        // The charge module answers kind 1 with a month's figure of year × 10 + month.
        bus.AddHandler(PM_STAT_QUERY_ANNUAL, [this](intptr_t a, intptr_t b) {
            const STAT_QUERY *query = BusArgA<PM_STAT_QUERY_ANNUAL>(a);
            STAT_MONTH_ROWS *rows = BusArgB<PM_STAT_QUERY_ANNUAL>(b);
            asked << QStringLiteral("%1/%2").arg(query->owner == kChargeOwner ? QStringLiteral("charge")
                                                                               : QStringLiteral("patient"))
                         .arg(query->kindId);
            // asked grows with every query, while askedYears holds the years of the latest one
            // alone.
            askedYears.clear();
            for (int i = 0; i < query->yearCount; ++i)
                askedYears << query->year[i];
            if (query->owner != kChargeOwner || !rows)
                return;
            for (int month = 1; month <= 12; ++month) {
                STAT_MONTH_ROW row{QStringLiteral("%1月").arg(month), {0, 0, 0}};
                // Only the last two digits of the year count: December 2025 gives 25 * 10 + 12 =
                // 262 and December 2026 gives 272. Neighbouring years overlap, as February 2026 is
                // 262 too, so check a value together with its month and its place among the years.
                for (int i = 0; i < query->yearCount; ++i)
                    row.value[i] = query->year[i] % 100 * 10 + month;
                rows->append(row);
            }
        });
        bus.AddHandler(PM_UI_ADD_NAV_ITEM, [this](intptr_t a, intptr_t) {
            buttons << QString::fromUtf8(BusArgA<PM_UI_ADD_NAV_ITEM>(a)->text);
        });
        module.RegisterKind(&incomeKind);
    }
    void TearDown() override
    {
        // Both hooks outlive the fixture. The answerer captures this and an open hook may capture
        // a test's local, so they are cleared here before those objects are gone.
        SetMessageBoxAnswerer({});
        CAnnualModule::SetOpenHook({});
        EXPECT_TRUE(bus.Exit());
    }
    // The fixed default day makes the tree offer 2016 to 2026 whatever the clock says; the tests
    // tick years from that range.
    std::unique_ptr<CDlg_Chart> Window(const QDate &today = QDate(2026, 12, 15))
    {
        return std::make_unique<CDlg_Chart>(&CTestBus::BusSend, module.Kinds(), today);
    }
    // Ticks or clears a year as the user does in the tree.
    static void Tick(CDlg_Chart &window, int year, bool on = true)
    {
        // Years are told by their item data, not their text. A year the tree lacks changes nothing
        // and raises no failure.
        Nettleby *tree = window.YearTree();
        for (QStandardItem *item = tree->GetNextItem(nullptr); item; item = tree->GetNextItem(item))
            if (tree->GetItemData(item) == year)
                item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    static void Choose(CDlg_Chart &window, const QString &title)
    {
        window.KindList()->setCurrentIndex(window.KindList()->findText(title));
    }
    static QList<int> Years(const CDlg_Chart &window)
    {
        QList<int> years;
        Nettleby *tree = window.YearTree();
        for (QStandardItem *item = tree->GetNextItem(nullptr); item; item = tree->GetNextItem(item))
            if (tree->GetItemData(item) != 0)
                years << int(tree->GetItemData(item));
        return years;
    }

    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    CAnnualModule module{&CTestBus::BusSend, reinterpret_cast<MODULE_HANDLE>(0x2000)};
    const STAT_KIND incomeKind{1, kChargeOwner, "实际收入总额统计", "月份", "元"};
    QStringList boxes;
    QStringList asked;
    QList<int> askedYears;
    QStringList buttons;
};

TEST_F(AnnualStatisticsTest, TicksNeverCutTheLargestValueOff)
{
    // Edges of each band: up to 100 the axis ends at 100, up to 150 at 200, up to 2000 at 2000.
    // Above that the end is rounded up to a full thousand with a tenth of it as step, so 12345
    // gives 13000 and 1300, while 3000 stays 3000.
    const struct {
        int largest;
        AnnualTicks ticks;
    } cases[] = {{60, {0, 100, 10}},    {100, {0, 100, 10}},     {101, {0, 200, 10}},     {150, {0, 200, 10}},
                 {151, {0, 2000, 100}}, {2000, {0, 2000, 100}}, {2001, {0, 3000, 300}}, {2500, {0, 3000, 300}},
                 {3000, {0, 3000, 300}}, {12345, {0, 13000, 1300}}};
    for (const auto &c : cases) {
        const AnnualTicks ticks = AnnualTicksFor(c.largest);
        EXPECT_EQ((QList<int>{ticks.minimum, ticks.maximum, ticks.step}),
                  (QList<int>{c.ticks.minimum, c.ticks.maximum, c.ticks.step}))
            << c.largest;
    }
}

TEST_F(AnnualStatisticsTest, YearsTickedBeforeAKindAreDrawnOnceItIsChosen)
{
    auto window = Window();
    Tick(*window, 2025);
    Tick(*window, 2026);
    EXPECT_TRUE(asked.isEmpty());
    Choose(*window, QStringLiteral("实际收入总额统计"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("charge/1")});
    EXPECT_EQ(askedYears, (QList<int>{2025, 2026}));
    const CGraph &chart = window->Graph();
    ASSERT_EQ(chart.GetGroupCount(), 12);
    EXPECT_EQ(chart.GetGroup(0)->GetLabel(), QStringLiteral("1月"));
    EXPECT_EQ(chart.GetGroup(11)->GetLabel(), QStringLiteral("12月"));
    EXPECT_EQ(chart.GetValue(QStringLiteral("12月"), 0), 262);
    EXPECT_EQ(chart.GetValue(QStringLiteral("12月"), 1), 272);
    EXPECT_EQ(chart.GetLegend(0), QStringLiteral("2025"));
    EXPECT_EQ(chart.GetColor(0), QColor(0, 192, 0));
    EXPECT_EQ(chart.GetColor(1), QColor(255, 153, 51));
    EXPECT_EQ(chart.GetLegendCount(), 2);
    EXPECT_EQ(chart.GetYAxisLabel(), QStringLiteral("单位：元"));
    EXPECT_EQ(chart.GetGraphTitle(), QStringLiteral("实际收入总额统计"));
    int low = 0, high = 0, step = 0;
    chart.GetTickLimits(&low, &high, &step);
    EXPECT_EQ(high, 2000);   // 272 lies in 151-2000

    // Choosing the same kind again asks nothing.
    Choose(*window, QStringLiteral("实际收入总额统计"));
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(AnnualStatisticsTest, AFourthYearIsRefusedAndUntickingAllKeepsTheChart)
{
    auto window = Window();
    Choose(*window, QStringLiteral("实际收入总额统计"));
    for (int year : {2026, 2020, 2023})
        Tick(*window, year);
    boxes.clear();
    Tick(*window, 2021);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("年度统计|最多只能选3个年份！")});
    // With four years ticked the window asks for the three earliest, in ascending order and not in
    // the order of ticking. 2026 is left out but keeps its tick, which is why it alone remains
    // once the other three are cleared below.
    EXPECT_EQ(askedYears, (QList<int>{2020, 2021, 2023}));
    // Index 2 is the third year asked, 2023: 23 * 10 + 1 = 231.
    EXPECT_EQ(window->Graph().GetValue(QStringLiteral("1月"), 2), 231);

    for (int year : {2020, 2021, 2023})
        Tick(*window, year, false);
    EXPECT_EQ(askedYears, QList<int>{2026});
    // Only the ticked year is drawn: no legend of zeros for the years cleared.
    EXPECT_EQ(window->Graph().GetLegendCount(), 1);
    EXPECT_EQ(window->Graph().GetLegend(0), QStringLiteral("2026"));
    const int asks = int(asked.size());
    Tick(*window, 2026, false);   // the last year: nothing asked, the chart stays
    EXPECT_EQ(asked.size(), asks);
    EXPECT_EQ(window->Graph().GetValue(QStringLiteral("3月"), 0), 263);
}

TEST_F(AnnualStatisticsTest, ElevenYearsEndingWithTheClocksYear)
{
    EXPECT_EQ(Years(*Window(QDate(2026, 1, 1))), (QList<int>{2016, 2017, 2018, 2019, 2020, 2021, 2022, 2023, 2024, 2025, 2026}));
    // An invalid date still yields a list, which then ends with 2000.
    EXPECT_EQ(Years(*Window(QDate())).last(), 2000);
}

TEST_F(AnnualStatisticsTest, TheRegistryCopiesEachKindAndListsItByTitle)
{
    // A writable buffer instead of a literal: overwriting it later would show up in the list if
    // the registry had kept the pointer.
    QByteArray title("新增病人数统计");
    const STAT_KIND patients{2, kPatientOwner, title.constData(), "月份", "位"};
    module.RegisterKind(&patients);
    module.RegisterKind(&patients);   // twice: listed twice
    module.RegisterKind(nullptr);
    title.fill('x');                  // the owner's text is gone after the call
    auto window = Window();
    QStringList listed;
    for (int i = 0; i < window->KindList()->count(); ++i)
        listed << window->KindList()->itemText(i);
    QStringList sorted = {QStringLiteral("实际收入总额统计"), QStringLiteral("新增病人数统计"),
                          QStringLiteral("新增病人数统计")};
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listed, sorted);
    Tick(*window, 2026);
    // Chosen by index because Choose would stop at the first of the two equal titles. Each change
    // of index sends one query, as a year is already ticked.
    for (int i = 0; i < window->KindList()->count(); ++i)
        if (window->KindList()->itemText(i) == QStringLiteral("新增病人数统计"))
            window->KindList()->setCurrentIndex(i);
    // Each entry is a kind of its own; both ask the same owner.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("patient/2"), QStringLiteral("patient/2")}));
}

TEST_F(AnnualStatisticsTest, TheRightGuardsTheWindowAndTheButton)
{
    int opened = 0;
    // The reject is posted, so it runs from the event loop after the hook has returned, and is
    // dropped if the window is destroyed first.
    CAnnualModule::SetOpenHook([&opened](CDlg_Chart *window) {
        ++opened;
        QTimer::singleShot(0, window, &QDialog::reject);
    });
    module.Open();
    EXPECT_EQ(opened, 1);
    module.OnUserLogin();
    EXPECT_EQ(buttons, QStringList{QStringLiteral("年度统计")});

    // Right 606 is gone from here on: Open shows the refusal instead of a window, so opened stays
    // 1, and the log-in adds no button.
    fakes.heldRights = {1};
    buttons.clear();
    module.Open();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("权限检查|对不起，您无此权限!")});
    module.OnUserLogin();
    EXPECT_TRUE(buttons.isEmpty());
}

// A year against the last, as a user sees it.
TEST_F(AnnualStatisticsTest, Screenshot)
{
    auto window = Window();
    Tick(*window, 2025);
    Tick(*window, 2026);
    Choose(*window, QStringLiteral("实际收入总额统计"));
    window->TypeList()->setCurrentIndex(1);
    window->resize(1000, 760);
    window->show();
    // save returns false when the folder is missing or not writable, which fails the test.
    EXPECT_TRUE(window->grab().save(QStringLiteral(Q8_BUILD_DIR "/annual-statistics.png")));
}
