// What a field cannot take is refused as it is typed: in "现金出款" a unit,
// a sign or letters never reach the amount, a sum beyond the drawer is told
// at 出款; in "初诊挂号" a name or an address longer than its column stops
// at the column's length. Nothing is stored either way.
#include "chargemoves.h"
#include "stepparts.h"

#include "sqlquote.h"

#include <functional>

namespace TypedRefusalSteps {
namespace {

using namespace ChargeMoves;

// Types unacceptable input into two dialogs and checks both what the field keeps and that the
// tables gain nothing. For the cash-out, pairs of typed and kept text are tried on the amount
// field, then two amounts are submitted and each must be refused with its own message while the
// row count stays at the remembered value. For the new patient, the column's length is read from
// the database, and a text one character longer must be cut to it. Both steps leave their dialog
// without storing.
struct TypedAmount {
    const char *typed;
    const char *kept;   // what the field holds after typing it
};

// 本次出款现金 keeps only what the shared amount rule allows.
const TypedAmount kCashOutTyped[] = {
    {"50元", "50"}, {"-100", "100"}, {"1,200", "1200"}, {"abc", ""}, {"12.345", "12.34"},
};

// The count stays text, because it is only remembered and compared for equality.
QString CashOutRows(CDriver &d)
{
    return d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM charge_out"), "n");
}

QLineEdit *CashOutField(CDriver &d)
{
    return d.child<QLineEdit>(d.window(kCashOut), "2010");
}

// Types the amount, presses 出款 and expects the refusal; nothing is asked
// or stored.
void CashOutRefused(Step &s, std::function<QString(CDriver &)> typed, const QString &told)
{
    // The amount comes from a function called inside the action, so it can depend on something
    // remembered earlier in the step, such as the drawer's cash.
    s.act([typed](CDriver &d) {
        d.type(CashOutField(d), typed(d));
        d.clickLater(d.button(d.window(kCashOut), QStringLiteral("出款")));
    });
    AnswerBox(s, told, QMessageBox::Ok);
    s.waitFor(QStringLiteral("the dialog back, nothing stored"), [](CDriver &d) {
        // The refusal is over only when no message box is left and the cash-out dialog is again
        // the modal window; rows are counted after that.
        if (d.messageBox() || d.modal() != d.findWindow(kCashOut))
            return false;
        // A changed count throws at once instead of returning false, since waiting longer would
        // not undo a stored row.
        if (CashOutRows(d) != d.recall(QStringLiteral("cash-outs before")))
            throw StepFailed(QStringLiteral("a refused cash-out was stored"));
        return true;
    });
}

const StepRegistrar cashOutRefused("type 50元, -100 and abc as 出款 of 李医生 and see them refused with nothing paid out", [](Step &s) {
    // Counted before the dialog opens, so cash-outs stored by earlier steps do not matter.
    s.act([](CDriver &d) { d.remember(QStringLiteral("cash-outs before"), CashOutRows(d)); });
    OpenCashOut(s);
    s.waitFor(QStringLiteral("the drawer's cash offered"), [](CDriver &d) {
        const QString offered = CashOutField(d)->text();
        d.note(offered);
        if (offered.isEmpty() || offered.toDouble() <= 0)
            return false;
        // Kept for the second refusal, which adds 0.01 and formats two decimals: with 500.00
        // offered, 500.01 is typed.
        d.remember(QStringLiteral("drawer"), offered);
        return true;
    });
    s.act([](CDriver &d) {
        QStringList wrong;
        // Mismatches are collected rather than thrown one by one, so a failure names every input
        // that was kept wrongly. For 12.345 the field must hold 12.34: the third decimal is
        // dropped, not rounded.
        for (const TypedAmount &amount : kCashOutTyped) {
            d.type(CashOutField(d), Text(amount.typed));
            if (CashOutField(d)->text() != Text(amount.kept))
                wrong << QStringLiteral("%1 kept as \"%2\"").arg(Text(amount.typed), CashOutField(d)->text());
        }
        if (!wrong.isEmpty())
            throw StepFailed(QStringLiteral("本次出款现金 took ") + wrong.join(QStringLiteral(", ")));
        d.screenshot(QStringLiteral("cash-out-refused"), d.window(kCashOut));
    });
    // The table above expects abc to leave the field empty, so this refusal is the one for a
    // missing amount.
    CashOutRefused(s, [](CDriver &) { return QStringLiteral("abc"); }, QStringLiteral("请输入正确的金额！"));
    // One cent beyond the drawer.
    CashOutRefused(
        s, [](CDriver &d) { return QString::number(d.recall(QStringLiteral("drawer")).toDouble() + 0.01, 'f', 2); },
        QStringLiteral("本次出款现金不能大于现有现金"));
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kCashOut), QStringLiteral("取消"))); });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kCashOut); });
});

// A text one character longer than its column of patient.
struct OverlongText {
    const char *field;    // the edit's object name in 新增患者
    const char *column;
    QChar filler;
};

// Each filler is a single UTF-16 unit, so QString's length equals the number of characters the
// column counts. The name must stay first, because the final query builds its pattern from entry
// 0.
const OverlongText kOverlong[] = {{"name", "name", QChar(0x738B)}, {"address", "address", QChar(0x8857)}};

int ColumnLength(CDriver &d, const char *column)
{
    // character_maximum_length counts characters, not bytes, and DATABASE() limits the lookup to
    // the schema in use. An answer that is no number becomes 0, which the caller reports as a
    // failure.
    return d.sqlValue(QStringLiteral("SELECT character_maximum_length AS n FROM information_schema.columns WHERE "
                                     "table_schema = DATABASE() AND table_name = 'patient' AND column_name = %1")
                          .arg(SqlQuote(QLatin1String(column))),
                      "n")
        .toInt();
}

const StepRegistrar overlongName("type a name and an address past their columns in 初诊挂号 and see them stop at the column", [](Step &s) {
    const QString dialogTitle = QStringLiteral("新增患者");
    OpenFromMenu(s, QStringLiteral("常用功能"), QStringLiteral("初诊挂号"));
    s.waitFor(QStringLiteral("the new-patient dialog"), [dialogTitle](CDriver &d) { return d.findWindow(dialogTitle); });
    s.act([dialogTitle](CDriver &d) {
        QWidget *dialog = d.window(dialogTitle);
        QStringList wrong;
        for (const OverlongText &text : kOverlong) {
            const int length = ColumnLength(d, text.column);
            if (length <= 0)
                throw StepFailed(QStringLiteral("patient.%1 has no length").arg(QLatin1String(text.column)));
            // One character too many is enough to show the limit: for a column of 50, 51 are typed
            // and the first 50 must remain.
            const QString typed(length + 1, text.filler);
            auto *edit = d.child<QLineEdit>(dialog, text.field);
            d.type(edit, typed);
            if (edit->text() != typed.left(length))
                wrong << QStringLiteral("%1 holds %2 of %3 characters typed, its column %4")
                             .arg(QLatin1String(text.field)).arg(edit->text().size()).arg(typed.size()).arg(length);
        }
        if (!wrong.isEmpty())
            throw StepFailed(wrong.join(QStringLiteral("; ")));
        d.screenshot(QStringLiteral("new-patient-overlong"), dialog);
        // Escape leaves the dialog without saving; it is sent later so that this action can finish
        // first.
        d.keyLater(dialog, Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close with nobody stored"), [dialogTitle](CDriver &d) {
        if (d.findWindow(dialogTitle))
            return false;
        // Three fillers and a wildcard also match a name that was cut to the column's length, so a
        // shortened copy would be noticed too.
        const QString stored = d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM patient WHERE name LIKE %1")
                                              .arg(SqlQuote(QString(3, kOverlong[0].filler) + QLatin1Char('%'))),
                                          "n");
        if (stored != QStringLiteral("0"))
            throw StepFailed(QStringLiteral("a patient of the long name was stored"));
        return true;
    });
});

} // namespace
} // namespace TypedRefusalSteps
