// The stock sheet list "库存单据", opened from its button of the group
// "库存/药品": the month's sheets are listed under their header, each with
// its type and six-digit number.
#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QRegularExpression>

namespace {

const QString kSheets = QStringLiteral("库存单据");

const StepRegistrar sheetList("open 库存单据 and list the month's sheets", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("库存/药品"), kSheets);
    s.waitFor(QStringLiteral("the view ") + kSheets, [](CDriver &d) { return d.findView(kSheets); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kSheets), QStringLiteral("查询"))); });
    s.waitFor(QStringLiteral("the sheet list under its header"), [](CDriver &d) {
        QWidget *list = d.child<QWidget>(d.findView(kSheets), "grid3000");
        const QStringList header = CDriver::rowTexts(list, 0);
        const QRegularExpression number(QStringLiteral("^\\d{6}$"));
        int listed = 0;
        for (int row = 1; row < CDriver::rowCount(list); ++row) {
            const QStringList cells = CDriver::rowTexts(list, row);
            if (cells.value(0).endsWith(QStringLiteral("单据")) && number.match(cells.value(1)).hasMatch())
                ++listed;
        }
        d.note(QStringLiteral("header %1, %2 of %3 rows well formed").arg(header.join(QLatin1Char(' '))).arg(listed).arg(CDriver::rowCount(list) - 1));
        return header.value(0) == QStringLiteral("单据类型") && listed == CDriver::rowCount(list) - 1;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-10-stock-sheets")); });
});

} // namespace
