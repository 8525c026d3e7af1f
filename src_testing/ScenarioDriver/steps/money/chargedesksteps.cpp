// Pricing and charging at the checkout desk "收银台": the price list is put
// in by SQL (it has no editor yet); a receipt for 王晓梅 is priced from the
// category tree and the search box and discounted as a whole, the desk
// lists it unpaid, the cashier charges it there and it moves to today's
// paid list; the cash-out "现金出款" then counts the cashier's takings.
#include "chargemoves.h"
#include "stepparts.h"

#include "sqlquote.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace {

using namespace ChargeMoves;

const QString kChargeDeskDesk = QStringLiteral("收银台");
const QString kChargeDeskHistory = QStringLiteral("收费信息");
const QString kDiscounted = QStringLiteral("225.00");   // 250.00 at 90 %

// The print step removes this file, prints into it and then measures it, so all three must get the
// same path. The current directory serves only when the variable is not set.
QString VoucherFile()
{
    return QDir(qEnvironmentVariable("Q8_SCENARIO_SHOTS", QDir::currentPath()))
        .filePath(QStringLiteral("clinic-day-cash-out-voucher.pdf"));
}

const StepRegistrar priceList("put a price list into the database", [](Step &s) {
    s.act([](CDriver &d) {
        // The category goes in first because both price rows below name its id, walk-cat, as their
        // category; the tree can then offer them under it.
        d.sql(QStringLiteral("INSERT INTO category(id,name,code,type,parent) VALUES('walk-cat',%1,901,0,'')")
                  .arg(SqlQuote(kCategory)));
        const struct {
            const char *id;
            const QString &name;
            const char *spell;
            const char *price;
        } items[] = {{"walk-std-1", kScaling, "xy", "200"}, {"walk-std-2", kStitches, "cx", "50"}};
        // Raised before each use, so the two items get 901 and 902. The same number is written
        // twice per row: plain as code and quoted as No.
        int code = 900;
        for (const auto &item : items) {
            ++code;
            // The first arg call fills %1 to %5 in one pass; the two that follow each take the
            // lowest marker left, %6 and then %7. Their order therefore matters. The price goes in
            // unquoted, as a number.
            d.sql(QStringLiteral("INSERT INTO standard(id,name,spell,unit,price,checked,code,category,No,discount,bStop,"
                                 "section) VALUES(%1,%2,%3,%4,%5,1,%6,'walk-cat',%7,0,0,'')")
                      .arg(SqlQuote(QString::fromLatin1(item.id)), SqlQuote(item.name),
                           SqlQuote(QString::fromLatin1(item.spell)), SqlQuote(QStringLiteral("次")),
                           QString::fromLatin1(item.price))
                      .arg(code)
                      .arg(SqlQuote(QString::number(code))));
        }
    });
});

const StepRegistrar chargeDeskPrice("price a receipt for 王晓梅 from the tree and the search box, discounted as a whole",
                          [](Step &s) {
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kChargeDeskHistory), QStringLiteral("新收费"))); });
    // An open dialog is not enough: it must already show the patient's name, or the lines could be
    // added before it is known whose receipt this is.
    s.waitFor(QStringLiteral("the charge dialog for ") + Text(kPatients[2].name), [](CDriver &d) {
        QWidget *dialog = FindChargeDialog();
        return dialog && d.shows(dialog, Text(kPatients[2].name));
    });
    AddFromTree(s, kScaling);
    // The search text is the spell that the price list step stored for this item, so the two must
    // be changed together.
    AddFromSearch(s, QStringLiteral("cx"), kStitches);
    // The price list gives 200 + 50 = 250.00. Waiting for the sum makes sure both lines are in
    // before the discount is applied to the whole receipt.
    s.waitFor(QStringLiteral("250.00 due for both lines"), [](CDriver &d) {
        const QString due = EditText(d, ChargeDialog(), "3002");
        d.note(QStringLiteral("due %1").arg(due));
        return due == QStringLiteral("250.00");
    });
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(ChargeDialog(), "3030")); });
    s.waitFor(QStringLiteral("the dialog 整单打折"), [](CDriver &d) { return d.findWindow(QStringLiteral("整单打折")); });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(QStringLiteral("整单打折"));
        d.type(d.child<QLineEdit>(dialog, "1003"), QStringLiteral("90"));
        d.clickLater(d.button(dialog, QStringLiteral("确定")));
    });
    // Each line is checked as well as the sum: 200 at 90 % is 180.00, 50 at 90 % is 45.00,
    // together 225.00. A discount taken off the total alone would fail here. The discount dialog
    // must also be gone before the receipt is saved.
    s.waitFor(QStringLiteral("both lines at 90 % and 225.00 due"), [](CDriver &d) {
        QWidget *dialog = ChargeDialog();
        QWidget *lines = d.child<QWidget>(dialog, "2121");
        const QString due = EditText(d, dialog, "3002");
        d.note(QStringLiteral("due %1, lines %2 / %3")
                   .arg(due, CDriver::rowTexts(lines, 1).join(QLatin1Char(' ')),
                        CDriver::rowTexts(lines, 2).join(QLatin1Char(' '))));
        return !d.findWindow(QStringLiteral("整单打折")) && due == kDiscounted
               && RowWithAll(lines, {kScaling, QStringLiteral("180.00")}) > 0
               && RowWithAll(lines, {kStitches, QStringLiteral("45.00")}) > 0;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-7e-priced"), ChargeDialog()); });
    SavePriced(s);
    // The step ends only when the history lists the discounted total as unpaid, since the desk
    // step looks for a row with this same total.
    s.waitFor(kChargeDeskHistory + QStringLiteral(" to list the unpaid receipt"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.findView(kChargeDeskHistory), "2121");
        return RowWithAll(grid, {kDiscounted, QStringLiteral("未付费")}) > 0;
    });
});

const StepRegistrar desk("charge the priced receipt at 收银台 and see it move to the paid list", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kChargeDeskDesk);
    ClickGridRow(s, QStringLiteral("the unpaid row of ") + Text(kPatients[2].name),
                 [](CDriver &d) { return d.findView(kChargeDeskDesk); }, "2121", {Text(kPatients[2].name), kDiscounted}, true);
    ChargeInCash(s, kDiscounted);
    // All three conditions must hold in the same poll: the row is gone from the unpaid list, it is
    // in the paid list, and the count shown equals the paid rows without the heading. With two
    // paid receipts the grid has 3 rows and the count must read 2.
    s.waitFor(QStringLiteral("the receipt to leave the unpaid list for today's paid list"), [](CDriver &d) {
        QWidget *view = d.findView(kChargeDeskDesk);
        const QString name = Text(kPatients[2].name);
        QWidget *paid = d.child<QWidget>(view, "20005");
        const QString count = d.child<QWidget>(view, "5002")->property("text").toString();
        d.note(QStringLiteral("count %1").arg(count));
        return RowWithAll(d.child<QWidget>(view, "2121"), {name, kDiscounted}) < 0 && RowWithAll(paid, {name, kDiscounted}) > 0
               && count == QString::number(CDriver::rowCount(paid) - 1);
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-7f-desk-paid")); });
});

const StepRegistrar cashOut("cash out the takings of 李医生 at 收银台", [](Step &s) {
    OpenCashOut(s);
    s.waitFor(QStringLiteral("the takings of the day's cash receipts"), [](CDriver &d) {
        QWidget *dialog = d.window(kCashOut);
        // Worked out anew from the database at each poll. COALESCE turns the sum over no receipts
        // into 0, and the two fixed decimals make the text comparable with the field, so 225
        // becomes 225.00.
        const QString expected = QString::number(
            d.sqlValue(QStringLiteral("SELECT COALESCE(SUM(r.fact_cash),0) AS s FROM receipt r JOIN worker w ON "
                                      "w.id=r.Receiver WHERE w.name=%1 AND r.ispayed=1 AND r.iscancel=0")
                           .arg(SqlQuote(kCashier)),
                       "s")
                .toDouble(),
            'f', 2);
        const QString income = EditText(d, dialog, "2015");
        d.note(QStringLiteral("income %1, receipts %2").arg(income, expected));
        // The lower bound of 225 is the receipt charged in the step before; without it, a field
        // and a sum that are both 0.00 would pass.
        return income == expected && income.toDouble() >= 225 && EditText(d, dialog, "2010") == income;
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-7h-cash-out"), d.window(kCashOut));
        d.clickLater(d.button(d.window(kCashOut), QStringLiteral("出款")));
    });
    s.waitFor(QStringLiteral("the question of the cash-out"), [](CDriver &d) {
        QMessageBox *box = d.messageBox();
        d.note(CDriver::boxText(box));
        // Yes is clicked inside the wait, on the very box whose text was just checked. With no
        // box, or one that begins differently, nothing is clicked and the wait goes on.
        if (!box || !CDriver::boxText(box).startsWith(QStringLiteral("本次出款")))
            return false;
        d.clickLater(box->button(QMessageBox::Yes));
        return true;
    });
    s.waitFor(QStringLiteral("the voucher's print button after the cash-out"), [](CDriver &d) {
        QWidget *dialog = d.findWindow(kCashOut);
        // The question being closed is not enough: 1143, the print button, must have become
        // enabled and 1187 disabled before printing is tried.
        return dialog && !d.messageBox() && d.child<QWidget>(dialog, "1143")->isEnabled()
               && !d.child<QWidget>(dialog, "1187")->isEnabled();
    });
    // The voucher goes to a PDF in the shot folder: the machine has no printer.
    s.act([](CDriver &d) {
        // Removed before the click, so that a voucher left by an earlier run can't satisfy the
        // size check below. If there is no such file, remove just returns false.
        QFile::remove(VoucherFile());
        d.clickLater(d.button(d.window(kCashOut), QStringLiteral("打印")));
    });
    s.waitFor(QStringLiteral("the print dialog"), [](CDriver &) {
        // The print dialog is found by its type among the top-level windows, so its title doesn't
        // matter; a hidden one is passed over.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QPrintDialog *>(top);
            if (!dialog || !dialog->isVisible())
                continue;
            // The printer must be redirected while the dialog is still open, because printing goes
            // ahead once it is accepted.
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(VoucherFile());
            // The accept is queued, so this check returns true before the dialog ends. With the
            // dialog as the timer's context, the call is dropped should the dialog be destroyed
            // first.
            QTimer::singleShot(0, dialog, [dialog] { dialog->done(QDialog::Accepted); });
            return true;
        }
        return false;
    });
    s.waitFor(QStringLiteral("the voucher printed"), [](CDriver &d) {
        // Built afresh at each poll, so the size is the current one; a file that doesn't exist yet
        // counts as 0 bytes.
        const QFileInfo pdf(VoucherFile());
        d.note(QStringLiteral("%1: %2 bytes").arg(pdf.filePath()).arg(pdf.size()));
        // The cash-out dialog must be the modal window again, which shows that the print dialog is
        // gone before the cancel button is clicked.
        return pdf.size() > 0 && d.modal() == d.findWindow(kCashOut);
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kCashOut), QStringLiteral("取消"))); });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kCashOut); });
});

} // namespace
