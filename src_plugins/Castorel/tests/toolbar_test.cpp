// The report toolbar: the doctor tree's ticks under "全部", the filter checks
// before a report opens, and the compare of ticked report tabs.
#include "dlgchart.h"
#include "dlgtoolbar.h"
#include "reportfixture.h"
#include "reportpatlog.h"
#include "reportpatlogtime.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>

namespace {

// A toolbar on the test bus, with the surrounding program answered by handlers: the active
// doctors, the ticked report tabs and the opening of a view. Tests set checked to choose the tabs
// and read opened to see which reports were asked for.
class ToolbarTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // Must be in place before the toolbar is built below, as its tree is expected to hold
        // these three doctors from the start. The names differ from those in fakes.staffNames, so
        // a test can tell which source a name came from.
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
            WORKER_LIST *list = BusArgB<PM_STAFF_LIST_ACTIVE>(b);
            for (const char *id : {"a1", "b'2", "c3"})
                list->push_back({QString::fromUtf8(id), QStringLiteral("医生") + QString::fromUtf8(id)});
        });
        // Reads checked when the message arrives, so a test may change the tabs between two
        // compares. The views remain the test's own.
        bus.AddHandler(PM_VIEW_LIST_CHECKED, [this](intptr_t, intptr_t b) {
            for (QWidget *view : checked)
                BusArgB<PM_VIEW_LIST_CHECKED>(b)->push_back(view);
        });
        // Only notes the title; no view is created.
        bus.AddHandler(PM_VIEW_OPEN_EX, [this](intptr_t a, intptr_t) {
            opened << QString::fromUtf8(BusArgA<PM_VIEW_OPEN_EX>(a)->title);
        });
        toolbar = std::make_unique<CDlgToolbar>(&CTestBus::BusSend);
    }
    void TearDown() override
    {
        // The toolbar works through the bus, so it goes before the base class exits it.
        toolbar.reset();
        ReportTest::TearDown();
    }
    QTreeWidgetItem *Root() const { return toolbar->DoctorTree()->topLevelItem(0); }
    // The root's tick comes first, then the doctors' in tree order, so one list compares the whole
    // tree.
    QList<Qt::CheckState> Ticks() const
    {
        QList<Qt::CheckState> ticks{Root()->checkState(0)};
        for (int i = 0; i < Root()->childCount(); ++i)
            ticks << Root()->child(i)->checkState(0);
        return ticks;
    }

    std::unique_ptr<CDlgToolbar> toolbar;
    QList<QWidget *> checked;
    QStringList opened;
};

constexpr Qt::CheckState kOn = Qt::Checked;
constexpr Qt::CheckState kOff = Qt::Unchecked;

} // namespace

// Ticking the root reaches down to every doctor, and the root in turn is ticked only while all of
// them are. When one doctor is unticked the root goes off by itself, and this must not clear the
// others: off, on, off, on.
TEST_F(ToolbarTest, AllTicksEveryDoctorAndFollowsThem)
{
    ASSERT_EQ(Root()->text(0), QStringLiteral("全部"));
    ASSERT_EQ(Root()->childCount(), 3);
    EXPECT_EQ(Root()->child(1)->data(0, Qt::UserRole).toString(), QStringLiteral("b'2"));
    Root()->setCheckState(0, kOn);
    EXPECT_EQ(Ticks(), (QList<Qt::CheckState>{kOn, kOn, kOn, kOn}));
    Root()->child(1)->setCheckState(0, kOff);
    EXPECT_EQ(Ticks(), (QList<Qt::CheckState>{kOff, kOn, kOff, kOn}));
    Root()->child(1)->setCheckState(0, kOn);
    EXPECT_EQ(Ticks(), (QList<Qt::CheckState>{kOn, kOn, kOn, kOn}));

    // Without a1 the filter holds b'2 and c3 in tree order, so b'2 comes first.
    Root()->child(0)->setCheckState(0, kOff);
    const ReportFilter filter = toolbar->CurrentFilter();
    EXPECT_FALSE(filter.allDoctors);
    ASSERT_EQ(filter.doctors.size(), 2);
    EXPECT_EQ(filter.doctors[0].id, QStringLiteral("b'2"));
}

// A doctor who left, or who is not of the doctor category, still has his
// visits and receipts of the range in the reports: the tree offers him after
// the active ones, once, and leaves out an id the staff register cannot
// name. A new range offers its own doctors; the ticks stay with theirs.
TEST_F(ToolbarTest, EveryDoctorOfTheRangeIsOffered)
{
    fakes.staffNames[QStringLiteral("x9")] = QStringLiteral("离职医生");
    fakes.staffNames[QStringLiteral("r7")] = QStringLiteral("收费医生");
    fakes.staffNames[QStringLiteral("j6")] = QStringLiteral("六月医生");
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-01 09:00:00"), 1);
    AddVisit(QStringLiteral("x9"), QStringLiteral("2015-05-01 10:00:00"), 1);
    // This id has no entry in staffNames, so it must not appear in any of the lists below.
    AddVisit(QStringLiteral("gone"), QStringLiteral("2015-05-01 11:00:00"), 0);
    AddVisit(QStringLiteral("j6"), QStringLiteral("2015-06-03 11:00:00"), 0);
    // r7 has receipts only, and x9 a receipt as well as a visit, so both sources are read and x9
    // must still be listed once.
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt(id,Server,date) VALUES ('f1','r7','20150502'),('f2','x9','20150502')")));
    CDlgToolbar fresh(&CTestBus::BusSend);
    // Writes each doctor as id=name, with a plus when ticked.
    const auto offered = [&fresh] {
        QTreeWidgetItem *root = fresh.DoctorTree()->topLevelItem(0);
        QStringList ids;
        for (int i = 0; i < root->childCount(); ++i)
            ids << root->child(i)->data(0, Qt::UserRole).toString() + QLatin1Char('=') + root->child(i)->text(0)
                       + (root->child(i)->checkState(0) == Qt::Checked ? QStringLiteral("+") : QString());
        // The order of the active doctors is part of the check, so the first three stay put. Those
        // added for the range are sorted, as their order does not matter here. At least three
        // doctors must be in the tree.
        std::sort(ids.begin() + 3, ids.end());
        return ids;
    };
    // In the last range x9 is found by the receipt of 2 May alone, since his visit on 1 May lies
    // outside. j6 carries the plus from the tick given in the June range.
    const struct {
        QDate begin, end;
        QStringList offered;
    } ranges[] = {
        {QDate(2015, 5, 1), QDate(2015, 5, 31), {"a1=医生a1", "b'2=医生b'2", "c3=医生c3", "r7=收费医生", "x9=离职医生"}},
        {QDate(2015, 6, 1), QDate(2015, 6, 30), {"a1=医生a1", "b'2=医生b'2", "c3=医生c3", "j6=六月医生"}},
        {QDate(2015, 5, 2), QDate(2015, 6, 30), {"a1=医生a1", "b'2=医生b'2", "c3=医生c3", "j6=六月医生+", "r7=收费医生", "x9=离职医生"}},
    };
    for (const auto &range : ranges) {
        SCOPED_TRACE(range.begin.toString().toStdString());
        // The end is set first: going from May to June, the range in between is 1 May to 30 June.
        // The other way round it would start on 1 June and end on 31 May.
        fresh.EndDate()->setDate(range.end);
        fresh.BeginDate()->setDate(range.begin);
        EXPECT_EQ(offered(), range.offered);
        // Four doctors are listed only in the June range, where the fourth is j6.
        if (QTreeWidgetItem *root = fresh.DoctorTree()->topLevelItem(0); root->childCount() == 4)
            root->child(3)->setCheckState(0, Qt::Checked);   // 六月医生 stays ticked
    }
}

// However large the desktop's font, every caption of the panel (the third
// report kind, "到") is shown whole inside the panel at its smallest.
TEST_F(ToolbarTest, EveryCaptionHasItsRoomAtItsSmallest)
{
    // The font belongs to the whole application, so it is put back at the end; otherwise later
    // tests would run with 16 points.
    const QFont normal = QApplication::font();
    for (int points : {9, 12, 16}) {
        SCOPED_TRACE(points);
        QFont large = normal;
        large.setPointSize(points);
        QApplication::setFont(large);
        // Built anew after each font change, so its smallest height is worked out for that font.
        CDlgToolbar panel(&CTestBus::BusSend);
        panel.resize(1000, panel.minimumHeight());
        panel.show();
        QApplication::processEvents();
        for (QWidget *caption : panel.findChildren<QWidget *>()) {
            // Labels and radio buttons share no class with a text() method, hence the property
            // below.
            if (!qobject_cast<QLabel *>(caption) && !qobject_cast<QRadioButton *>(caption))
                continue;
            const QString text = caption->property("text").toString();
            EXPECT_GE(caption->width(), caption->sizeHint().width()) << text.toStdString();
            EXPECT_GE(caption->height(), caption->sizeHint().height()) << text.toStdString();
            EXPECT_TRUE(panel.rect().contains(caption->geometry())) << text.toStdString();
        }
    }
    QApplication::setFont(normal);
}

// The two refusals are tried one at a time: first a reversed range with all doctors ticked, then a
// proper range with none. Each gives its own message, in this order, and nothing is opened.
TEST_F(ToolbarTest, AReportOpensOnlyWithARangeAndADoctor)
{
    toolbar->BeginDate()->setDate(QDate(2015, 5, 14));
    toolbar->EndDate()->setDate(QDate(2015, 5, 1));
    Root()->setCheckState(0, kOn);
    EXPECT_FALSE(toolbar->OpenReport(0));
    toolbar->BeginDate()->setDate(QDate(2015, 5, 1));
    // Unticking the root by hand clears all doctors, unlike the root going off because one doctor
    // was unticked.
    Root()->setCheckState(0, kOff);
    EXPECT_FALSE(toolbar->OpenReport(0));
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("请重新设置日期条件，开始日期不能晚于结束日期！"),
                                  QStringLiteral("请至少选择一个医生！")}));
    EXPECT_TRUE(opened.isEmpty());
    // One doctor is enough.
    Root()->child(2)->setCheckState(0, kOn);
    EXPECT_TRUE(toolbar->OpenReport(0));
    EXPECT_EQ(opened, QStringList{QStringLiteral("初复诊统计表")});
    EXPECT_EQ(toolbar->Items().size(), 11);
    // The entry at index 8 is one of the reports that cannot be compared.
    EXPECT_EQ(toolbar->Items()[8].comparable, 0);
}

// A compare needs at least two ticked tabs of the same report, grouped the same way; the ranges
// may differ.
TEST_F(ToolbarTest, CompareTakesTwoTabsOfOneReportAndKind)
{
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-02 09:00:00"), 1);
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-06-02 09:00:00"), 0);
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-06-03 09:00:00"), 0);
    AddVisit(QStringLiteral("c3"), QStringLiteral("2015-06-03 10:00:00"), 1);
    auto may = Open<CReportPatlog>(Filter(QDate(2015, 5, 1), QDate(2015, 5, 31), ReportFilter::kByDoctor));
    auto june = Open<CReportPatlog>(Filter(QDate(2015, 6, 1), QDate(2015, 6, 30), ReportFilter::kByDoctor));
    auto byDay = Open<CReportPatlog>(Filter(QDate(2015, 6, 1), QDate(2015, 6, 30), ReportFilter::kByDay));
    auto hours = Open<CReportPatlogTime>(Filter(QDate(2015, 6, 1), QDate(2015, 6, 30), ReportFilter::kByDoctor));

    // One tab alone, then two different reports, then the same report by doctor and by day. The
    // last two share a message.
    const struct {
        QList<QWidget *> ticked;
        const char *message;
    } refused[] = {
        {{may.get()}, "请选择至少两个要比对的报表!"},
        {{may.get(), hours.get()}, "请选择同类型的报表!"},
        {{may.get(), byDay.get()}, "请选择同类型的报表!"},
    };
    for (const auto &c : refused) {
        boxes.clear();
        checked = c.ticked;
        // A refusal gives no dialog and exactly one box, which is why boxes is emptied before each
        // case.
        EXPECT_EQ(toolbar->Compare(), nullptr);
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.message)});
    }

    boxes.clear();
    checked = {may.get(), june.get()};
    // A QPointer turns null if the dialog is deleted elsewhere; the test only closes it.
    QPointer<CDlg_Chart> dialog = toolbar->Compare();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(boxes.isEmpty());
    CGraph *chart = dialog->Graph();
    EXPECT_EQ(chart->GetGraphTitle(), QStringLiteral("初复诊统计表"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("报表分析"));
    // c3 has visits in June only and still gets a legend beside a1.
    ASSERT_EQ(chart->GetLegendCount(), 2);   // one per doctor
    const int zhang = chart->GetLegendIndex(QStringLiteral("张医生"));
    ASSERT_GE(zhang, 0);
    // Both reports' visits of one doctor under one legend.
    EXPECT_EQ(chart->GetValue(QStringLiteral("挂号数量"), zhang, 0), 1);
    // The last argument is the report's place among the ticked tabs: 0 is May with one visit, 1 is
    // June with two. Both June visits were stored with bOrigin 0, so the return visits below are 2
    // as well.
    EXPECT_EQ(chart->GetValue(QStringLiteral("挂号数量"), zhang, 1), 2);
    EXPECT_EQ(chart->GetValue(QStringLiteral("复诊数"), zhang, 1), 2);
    dialog->close();
}

// The toolbar, a report in chart mode and a compare, as a user sees them.
TEST_F(ToolbarTest, Screenshots)
{
    // Day n gets n visits for each doctor, so the bars rise from 1 May to 5 May.
    for (int day = 1; day <= 5; ++day)
        for (int i = 0; i < day; ++i) {
            AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-0%1 09:00:00").arg(day), i % 2);
            // First and return visits alternate the opposite way to a1's: on 5 May a1 has 2 first
            // visits of 5 and c3 has 3.
            AddVisit(QStringLiteral("c3"), QStringLiteral("2015-05-0%1 14:00:00").arg(day), (i + 1) % 2);
        }
    toolbar->resize(1100, 92);
    Root()->setCheckState(0, kOn);
    toolbar->show();
    EXPECT_TRUE(toolbar->grab().save(QStringLiteral(Q8_BUILD_DIR "/report-toolbar.png")));

    auto byDay = Open<CReportPatlog>(Filter(QDate(2015, 5, 1), QDate(2015, 5, 5), ReportFilter::kByDay));
    byDay->resize(900, 560);
    byDay->ShowChart(true);
    byDay->show();
    EXPECT_TRUE(byDay->grab().save(QStringLiteral(Q8_BUILD_DIR "/report-chart.png")));

    // The same five days in two parts: 3 visits per doctor in the first report and 12 in the
    // second.
    auto first = Open<CReportPatlog>(Filter(QDate(2015, 5, 1), QDate(2015, 5, 2), ReportFilter::kByDoctor));
    auto second = Open<CReportPatlog>(Filter(QDate(2015, 5, 3), QDate(2015, 5, 5), ReportFilter::kByDoctor));
    // Compare asks the bus for the ticked tabs, so they must be set before it is called, and both
    // views must live until the dialog is done.
    checked = {first.get(), second.get()};
    QPointer<CDlg_Chart> dialog = toolbar->Compare();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->grab().save(QStringLiteral(Q8_BUILD_DIR "/report-compare.png")));
    dialog->close();
}
