// "咨询情况统计" against the fixture server.
#include "consultfixture.h"

#include "cdlgstatistic.h"

#include "gridctrl.h"

#include <QComboBox>
#include <QDateEdit>

namespace {

// Runs the statistics dialog on consultations inserted straight into the table and compares the
// whole grid, headings and total included. Add writes one row with a chosen date, doctor,
// consulter and outcome; Rows turns the dialog's grid into lists of texts. The date range has to
// be set before OnStatistic, which fills the grid anew.
class ConsultStatisticTest : public ConsultTest {
protected:
    void Add(const QString &id, const QString &date, const QString &doctor, const QString &consulter, int result)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into consult(id,date,patient,doctor,consulter,result) "
                                           "values('%1','%2','p1','%3','%4',%5)")
                                .arg(id, date, doctor, consulter)
                                .arg(result)));
    }

    static QList<QStringList> Rows(CDlgStatistic &dialog)
    {
        QList<QStringList> rows;
        CGridCtrl *grid = dialog.Grid();
        for (int row = 0; row < grid->GetRowCount(); ++row) {
            QStringList cells;
            for (int col = 0; col < grid->GetColumnCount(); ++col)
                cells << grid->GetItemText(row, col);
            rows << cells;
        }
        return rows;
    }
};

TEST_F(ConsultStatisticTest, CountsPerDoctorOrConsulterWithTruncatedRates)
{
    Add("a1", "20260301", "d1", "k1", 0);
    Add("a2", "20260302", "d1", "k1", 1);
    Add("a3", "20260303", "d1", "", 2);
    Add("a4", "20260304", "d2", "", 2);
    Add("a5", "20260304", "d2", "", 7);     // an unknown outcome counts nowhere
    Add("a6", "20260401", "d2", "k1", 0);   // after the range
    CDlgStatistic dialog(&CTestBus::BusSend, nullptr);
    dialog.From()->setDate(QDate(2026, 3, 1));
    dialog.To()->setDate(QDate(2026, 3, 31));
    dialog.OnStatistic();
    // d1 has three consultations, one of them treated: 1 of 3 is 33.3 and is shown as 33. For d2
    // only a4 counts, since a5 is left out of the number of consultations too. The total is 1 of
    // 4, or 25. A count of zero stays blank while a rate of zero is written as 0.
    const QList<QStringList> byDoctor{
        {"主诊医师", "咨询量", "治疗量", "成功率(%)", "关注中", "流失量", "流失率(%)"},
        {"李医生", "3", "1", "33", "1", "1", "33"},
        {"王医生", "1", "", "0", "1", "", "0"},
        {"合计", "4", "1", "25", "2", "1", "25"},
    };
    EXPECT_EQ(Rows(dialog), byDoctor);
    // A second run counts afresh.
    dialog.OnStatistic();
    EXPECT_EQ(Rows(dialog), byDoctor);

    dialog.Kind()->setCurrentIndex(1);
    dialog.OnStatistic();
    const QList<QStringList> byConsulter{
        {"咨询师", "咨询量", "治疗量", "成功率(%)", "关注中", "流失量", "流失率(%)"},
        {"", "2", "", "0", "2", "", "0"},
        {"赵咨询", "2", "1", "50", "", "1", "50"},
        {"合计", "4", "1", "25", "2", "1", "25"},
    };
    QList<QStringList> rows = Rows(dialog);
    // The order of the groups is not fixed, so the rows between the headings and the total are
    // sorted. The group without a consulter comes first.
    std::sort(rows.begin() + 1, rows.end() - 1);
    EXPECT_EQ(rows, byConsulter);
}

TEST_F(ConsultStatisticTest, EmptyOrReversedRangeAddsNoRows)
{
    Add("a1", "20260301", "d1", "k1", 0);
    CDlgStatistic dialog(&CTestBus::BusSend, nullptr);
    dialog.From()->setDate(QDate(2026, 2, 1));
    // February has no consultation, so only the headings remain and not even a total is added.
    dialog.To()->setDate(QDate(2026, 2, 28));
    dialog.OnStatistic();
    EXPECT_EQ(dialog.Grid()->GetRowCount(), 1);
    dialog.From()->setDate(QDate(2026, 3, 2));
    dialog.To()->setDate(QDate(2026, 3, 1));
    dialog.OnStatistic();
    // The reversed range is told to the user in a message box, and the grid stays at its headings.
    EXPECT_EQ(boxes, QStringList{"起始日期不能大于截止日期！"});
    EXPECT_EQ(dialog.Grid()->GetRowCount(), 1);
}

} // namespace
