// The category statistics, the commission sheet and the financial report on
// the day's receipts: "大类统计" counts 李医生's lines per top-level category,
// "统计设置" ticks 洗牙 which "分类统计" then counts for him, "结算中心"
// settles the month (李医生's achievement, the formulas file written) and
// "财务日报告" shows the day's takings.
#include "stepparts.h"

#include "sqlquote.h"

#include <QDateEdit>

namespace {

const QString kCategoryTab = QStringLiteral("大类统计");
const QString kItemTab = QStringLiteral("分类统计");
const QString kSheetTab = QStringLiteral("结算中心");
// The view's title differs from its menu entry, 财务日报告. Waiting, finding and closing use this
// title, while opening uses the menu text.
const QString kReportTab = QStringLiteral("财务报告");
const QString kOptions = QStringLiteral("统计设置");
const QString kScalingItem = QStringLiteral("洗牙");

// Turns a missing view into a failed step, so callers can pass the result on without a null check.
// The steps wait for the view first and call this afterwards.
QWidget *CategoryView(CDriver &d, const QString &title)
{
    if (QWidget *view = d.findView(title))
        return view;
    throw StepFailed(QStringLiteral("the view ") + title + QStringLiteral(" is not shown"));
}

// Gives database text the two decimals the grids show: "80" becomes "80.00". Empty or non-numeric
// text converts to 0 and so becomes "0.00".
QString CategoryAmount(const QString &value) { return QString::asprintf("%.2f", value.toDouble()); }

// 李医生's paid, not voided lines of this branch on the day the view counts,
// summed as the view's basis says; lines picks them.
QString DoctorLines(CDriver &d, QWidget *view, const QString &lines, bool paidOnly)
{
    // The day is read from the view's own date field, so the stored sum covers the day the view is
    // set to, even if that is not today.
    const QString day = d.child<QDateEdit>(view, "1142")->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The received basis applies only if the combo box is visible and stands on its first entry. A
    // hidden box means the discounted fee is summed, whatever its index.
    const bool received = d.child<QComboBox>(view, "2132")->isVisible()
                          && d.child<QComboBox>(view, "2132")->currentIndex() == 0;
    // Times are compared as text from the bare day up to the day plus }, which sorts after the
    // space before the clock time. "2024-05-10 23:59:59" is thus inside the range of 2024-05-10
    // and "2024-05-11 00:00:00" outside it. With paidOnly the receipt must be marked paid;
    // otherwise it must have an empty original.
    const QString receipts = QStringLiteral("r.Server=(SELECT id FROM worker WHERE name='李医生') AND r.iscancel=0 "
                                            "AND r.section='' %1 AND r.oper_time>=%2 AND r.oper_time<=%3")
                                 .arg(paidOnly ? QStringLiteral("AND r.ispayed=1") : QStringLiteral("AND r.original=''"),
                                      SqlQuote(day), SqlQuote(day + QLatin1Char('}')));
    // The detail table has the alias x, and lines must refer to its columns through that alias.
    double sum = d.sqlValue(QStringLiteral("SELECT COALESCE(SUM(x.%1),0) AS v FROM receipt r JOIN detail x ON "
                                           "x.receipt=r.id WHERE %2 AND %3")
                                .arg(received ? QStringLiteral("fact_pay") : QStringLiteral("discount_fee"), receipts, lines),
                            "v")
                     .toDouble();
    // On the received basis, repayments count as well: 100 paid on the lines and 50 repaid give
    // "150.00". The repayment table takes the same alias x so that lines fits both queries, which
    // means a column named in lines has to exist in both tables.
    if (received)
        sum += d.sqlValue(QStringLiteral("SELECT COALESCE(SUM(x.fact_pay),0) AS v FROM receipt r JOIN repayment x ON "
                                         "x.receipt=r.id WHERE %1 AND %2")
                              .arg(receipts, lines),
                          "v")
                   .toDouble();
    return QString::asprintf("%.2f", sum);
}

// The cell of 李医生's line (his name in nameColumn) under the heading found in headerRow.
QString DoctorCell(QWidget *grid, int headerRow, const QString &heading, int nameColumn = 0)
{
    // A heading that is not found gives -1, and value() then returns an empty string, the same
    // result as for a missing row. Callers therefore cannot tell the two cases apart.
    const int column = CDriver::rowTexts(grid, headerRow).indexOf(heading);
    // Data rows start right below the heading row, and the first row with the doctor's name
    // decides.
    for (int row = headerRow + 1; row < CDriver::rowCount(grid); ++row)
        if (CDriver::rowTexts(grid, row).value(nameColumn) == QStringLiteral("李医生"))
            return CDriver::rowTexts(grid, row).value(column);
    return {};
}

const StepRegistrar categoryStatistics("count the day by category in 大类统计", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("财务中心"), kCategoryTab);
    s.waitFor(QStringLiteral("the view ") + kCategoryTab, [](CDriver &d) { return d.findView(kCategoryTab); });
    s.act([](CDriver &d) { d.click(d.button(CategoryView(d, kCategoryTab), QStringLiteral("统计"))); });
    s.waitFor(QStringLiteral("李医生's total as his lines sum it"), [](CDriver &d) {
        QWidget *view = CategoryView(d, kCategoryTab);
        const QString shown = DoctorCell(d.child<QWidget>(view, "2121"), 0, QStringLiteral("合计"));
        // Picks lines of the categories 0 and 1 and of those without a parent whose type is not
        // -1. Together they should make up the view's 合计 column.
        const QString stored = DoctorLines(
            d, view, QStringLiteral("(x.category IN ('0','1') OR x.category IN (SELECT id FROM category WHERE "
                                    "parent='' AND type<>-1))"),
            true);
        d.note(QStringLiteral("shown \"%1\", stored %2").arg(shown, stored));
        // An empty text means that the row or its total is not there yet, so it never counts as a
        // match.
        return !shown.isEmpty() && shown == stored;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-category-statistics"), CategoryView(d, kCategoryTab)); });
    CloseView(s, kCategoryTab);
});

const StepRegistrar itemStatistics("tick 洗牙 in 统计设置 and count it in 分类统计", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("财务中心"), kItemTab);
    s.waitFor(QStringLiteral("the view ") + kItemTab, [](CDriver &d) { return d.findView(kItemTab); });
    s.act([](CDriver &d) { d.clickLater(d.button(CategoryView(d, kItemTab), QStringLiteral("设置"))); });
    s.waitFor(QStringLiteral("the dialog ") + kOptions, [](CDriver &d) { return d.findWindow(kOptions); });
    s.act([](CDriver &d) {
        auto *tree = d.child<QTreeWidget>(d.window(kOptions), "options");
        // The search covers the whole tree, so a category of the same name could be found too. The
        // check below accepts the first hit only if it has a parent, that is, if it lies under a
        // category.
        const QList<QTreeWidgetItem *> found = tree->findItems(kScalingItem, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty() || !found.first()->parent())
            throw StepFailed(QStringLiteral("no item 洗牙 under a category"));
        found.first()->setCheckState(0, Qt::Checked);
        // The picture has to be taken before 确定, since the next wait expects the dialog to be
        // gone.
        d.screenshot(QStringLiteral("clinic-day-fee-statistic-options"), d.window(kOptions));
        d.click(d.button(d.window(kOptions), QStringLiteral("确定")));
    });
    // The count is started only after the dialog has closed, so that the ticked item is part of
    // the settings by then.
    s.waitFor(QStringLiteral("the dialog closed"), [](CDriver &d) { return !d.findWindow(kOptions); });
    s.act([](CDriver &d) { d.click(d.button(CategoryView(d, kItemTab), QStringLiteral("统计"))); });
    s.waitFor(QStringLiteral("李医生's 洗牙 as his 洗牙 lines sum it"), [](CDriver &d) {
        QWidget *view = CategoryView(d, kItemTab);
        // The item headings stand in row 1 here, not in row 0 as in 大类统计, so the search for the
        // doctor begins at row 2.
        const QString shown = DoctorCell(d.child<QWidget>(view, "2121"), 1, kScalingItem);
        const QString stored = DoctorLines(d, view, QStringLiteral("x.name='洗牙'"), false);
        d.note(QStringLiteral("shown \"%1\", stored %2").arg(shown, stored));
        // A blank cell stands for no amount. It is read as "0.00" to match what DoctorLines
        // returns when no line fits.
        return (shown.isEmpty() ? QStringLiteral("0.00") : shown) == stored;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-item-statistics"), CategoryView(d, kItemTab)); });
    CloseView(s, kItemTab);
});

const StepRegistrar settleMonth("settle the month in 结算中心", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("财务中心"), kSheetTab);
    s.waitFor(QStringLiteral("the view ") + kSheetTab, [](CDriver &d) { return d.findView(kSheetTab); });
    s.act([](CDriver &d) { d.click(d.button(CategoryView(d, kSheetTab), QStringLiteral("结算"))); });
    s.waitFor(QStringLiteral("李医生's 完成指标 as his month's receipts sum it"), [](CDriver &d) {
        QWidget *view = CategoryView(d, kSheetTab);
        // This sheet has its headings in row 2 and the names in column 1, hence the explicit name
        // column.
        const QString shown = DoctorCell(d.child<QWidget>(view, "2121"), 2, QStringLiteral("完成指标"), 1);
        // The month serves as a text prefix for the range. For "2024-05", every time from
        // "2024-05-01" to "2024-05-31 23:59:59" sorts below "2024-05}", because - comes before },
        // while "2024-06-01" sorts above it.
        const QString month = d.child<QDateEdit>(view, "2000")->date().toString(QStringLiteral("yyyy-MM"));
        // Sums the receipts' own fee_fact, not their lines, and leaves out only voided receipts;
        // neither the paid mark nor the section is tested, unlike in DoctorLines.
        const QString stored = CategoryAmount(d.sqlValue(
            QStringLiteral("SELECT COALESCE(SUM(fee_fact),0) AS v FROM receipt WHERE Server=(SELECT id FROM worker "
                           "WHERE name='李医生') AND iscancel=0 AND oper_time>=%1 AND oper_time<=%2")
                .arg(SqlQuote(month), SqlQuote(month + QLatin1Char('}'))),
            "v"));
        d.note(QStringLiteral("shown \"%1\", stored %2").arg(shown, stored));
        return !shown.isEmpty() && shown == stored;
    });
    // The file is looked for in the directory of the running executable. If it cannot be opened
    // the text stays empty and the first key is already missing, so the condition is simply not
    // met yet.
    s.waitFor(QStringLiteral("the four formulas in account_math_set.ini"), [](CDriver &d) {
        QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/account_math_set.ini"));
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        d.note(text);
        // Only the presence of the four keys is tested; the text of the formulas goes into the
        // note.
        for (const char *key : {"E3=", "G3=", "H3=", "I3="})
            if (!text.contains(QLatin1String(key)))
                return false;
        return true;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-commission-sheet"), CategoryView(d, kSheetTab)); });
    CloseView(s, kSheetTab);
});

const StepRegistrar dayReport("make the day's report in 财务日报告", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("财务中心"), QStringLiteral("财务日报告"));
    s.waitFor(QStringLiteral("the view ") + kReportTab, [](CDriver &d) { return d.findView(kReportTab); });
    s.act([](CDriver &d) { d.click(d.button(CategoryView(d, kReportTab), QStringLiteral("生成报告"))); });
    s.waitFor(QStringLiteral("实收总额 as today's paid receipts sum it"), [](CDriver &d) {
        QWidget *view = CategoryView(d, kReportTab);
        QWidget *grid = d.child<QWidget>(view, "2121");
        QString shown;
        // The label is in column 1 and its amount in column 2. The loop does not stop at a hit, so
        // the last row with this label would win.
        for (int row = 1; row < CDriver::rowCount(grid); ++row)
            if (CDriver::rowTexts(grid, row).value(1) == QStringLiteral("实收总额"))
                shown = CDriver::rowTexts(grid, row).value(2);
        const QString day = d.child<QDateEdit>(view, "2009")->date().toString(QStringLiteral("yyyy-MM-dd"));
        // The cell carries the currency sign, so it is put before the stored sum: 1250.5 is
        // compared as "￥1250.50". The sum covers the receipts of all staff, with no condition on
        // the doctor.
        const QString stored = QStringLiteral("￥") + CategoryAmount(d.sqlValue(
            QStringLiteral("SELECT COALESCE(SUM(fee_fact),0) AS v FROM receipt WHERE iscancel=0 AND ispayed=1 AND "
                           "section='' AND oper_time>=%1 AND oper_time<=%2")
                .arg(SqlQuote(day), SqlQuote(day + QLatin1Char('}'))),
            "v"));
        d.note(QStringLiteral("shown \"%1\", stored %2").arg(shown, stored));
        return !shown.isEmpty() && shown == stored;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-financial-report"), CategoryView(d, kReportTab)); });
    CloseView(s, kReportTab);
});

} // namespace
