// "收费明细日志" on the day's receipts: one row per line of a paid, not
// voided receipt and per repayment on one, and its workbook written through
// the save dialog; then, with strict charging switched on in 收费管理 of
// 系统配置, "欠费统计" lists the lines still owing.
#include "statwindowparts.h"

#include "sqlquote.h"

#include <QCheckBox>
#include <QTabBar>
#include <QTest>

namespace {

const QString kDetailLog = QStringLiteral("收费明细日志");
const QString kDebtLog = QStringLiteral("欠费明细统计");
const QString kSettingsSheet = QStringLiteral("系统配置");
const QString kChargePage = QStringLiteral("收费管理");

// Gives the SQL condition for the day shown in the window, which must therefore be open. Times are
// compared as text: for a day D, "D 09:30" lies between "D" and "D}", because the brace comes
// after the space in ASCII. Queries using it must name the receipt table a.
QString DetailDayRange(CDriver &d, const QString &window)
{
    const QString day = StatDayShown(d, window, "1185");
    return QStringLiteral("a.oper_time >= %1 AND a.oper_time <= %2").arg(SqlQuote(day), SqlQuote(day + QLatin1Char('}')));
}

const StepRegistrar listDetailLog("list the day's charged items in 收费明细日志", [](Step &s) {
    RunStatistic(s, kDetailLog, kDetailLog, QStringLiteral("查 询"));
    s.waitFor(QStringLiteral("a row per line and per repayment of the paid receipts"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(kDetailLog), "2121");
        const QString paid = QStringLiteral("a.ispayed = 1 AND a.iscancel = 0 AND a.section = '' AND ") +
                             DetailDayRange(d, kDetailLog);
        // Lines and repayments are counted by separate queries. Joined in one, they would
        // multiply: 3 lines and 2 repayments on a receipt would give 6 rows, not the 5 the log
        // shows.
        const int lines = d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM receipt a JOIN detail c ON c.receipt = a.id "
                                                    "JOIN patient b ON b.id = a.Client WHERE %1").arg(paid),
                                     "n")
                              .toInt();
        const int repayments = d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM receipt a JOIN repayment r ON "
                                                         "r.receipt = a.id JOIN patient b ON b.id = a.Client WHERE %1")
                                              .arg(paid),
                                          "n")
                                   .toInt();
        const int rows = CDriver::rowCount(grid) - 1;
        d.note(QStringLiteral("%1 rows, %2 lines and %3 repayments stored").arg(rows).arg(lines).arg(repayments));
        // At least one line is required, as an empty grid would otherwise agree with an empty day.
        return lines > 0 && rows == lines + repayments;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-detail-log"), d.window(kDetailLog)); });
});

const StepRegistrar exportDetailLog("export 收费明细日志", [](Step &s) {
    // The export needs the statistic's window, so closing it comes last.
    ExportThroughSaveDialog(s, kDetailLog, ShotsFile(QStringLiteral("clinic-day-detail-log.xlsx")));
    CloseStatistic(s, kDetailLog, QStringLiteral("clinic-day-detail-log-exported"));
});

const StepRegistrar strictCharging("switch on 启用严谨型收费 in 收费管理", [](Step &s) {
    OpenSettingsPage(s, kSettingsSheet, kChargePage);
    s.waitFor(QStringLiteral("启用严谨型收费 ticked"), [](CDriver &d) {
        // Several boxes may bear this object name; the first visible one is taken, and with none
        // visible the wait goes on.
        for (auto *box : d.window(kSettingsSheet)->findChildren<QCheckBox *>(QStringLiteral("2128"))) {
            if (!box->isVisible())
                continue;
            // Space toggles the box, so it is sent only while the box is unticked; a later poll,
            // or a setting that was already on, is left as it is.
            if (!box->isChecked()) {
                box->setFocus(Qt::TabFocusReason);
                d.key(box, Qt::Key_Space);
            }
            return box->isChecked();
        }
        return false;
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kSettingsSheet), QStringLiteral("确定"))); });
    s.waitFor(QStringLiteral("the sheet to close"), [](CDriver &d) {
        // A message box here means the page did not accept the settings, so the step fails at once
        // with its text instead of waiting for a sheet that stays open.
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the page refused: ") + CDriver::boxText(box));
        return !d.findWindow(kSettingsSheet);
    });
    // The stored parameter is read back, since a closed sheet alone doesn't prove that the setting
    // was saved.
    s.waitFor(QStringLiteral("ChargeCompact stored"), [](CDriver &d) {
        const QString value = d.sqlValue(QStringLiteral("SELECT strValue FROM parameter WHERE name = 'ChargeCompact'"),
                                         "strValue");
        d.note(value);
        return value == QStringLiteral("1");
    });
});

const StepRegistrar listDebts("list the open debts in 欠费统计", [](Step &s) {
    RunStatistic(s, QStringLiteral("欠费统计"), kDebtLog, QStringLiteral("查 询"));
    s.waitFor(QStringLiteral("a row per line owing more than 0.00001"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(kDebtLog), "2121");
        // A line owes its discounted fee less what was paid and less its debt column: 50 with 30
        // paid and no debt leaves 20 and counts, while 50 fully paid leaves 0 and doesn't. The
        // small threshold keeps rounding remainders out.
        const int owing = d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM receipt a JOIN detail c ON c.receipt = a.id "
                                                    "WHERE a.ispayed = 1 AND a.iscancel = 0 AND a.type <> 3 AND "
                                                    "a.section = '' AND c.discount_fee - c.fact_pay - c.debt > 0.00001 "
                                                    "AND %1")
                                         .arg(DetailDayRange(d, kDebtLog)),
                                     "n")
                             .toInt();
        const int rows = CDriver::rowCount(grid) - 1;
        d.note(QStringLiteral("%1 rows, %2 lines owing").arg(rows).arg(owing));
        // Unlike the detail log, no minimum is asked for: an empty list passes when the database
        // has no line owing that day.
        return rows == owing;
    });
    CloseStatistic(s, kDebtLog, QStringLiteral("clinic-day-debt-log"));
});

} // namespace
