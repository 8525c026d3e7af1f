// The prescriptions view "处方管理" walked for the current patient: a
// prescription of a drug written in the prescription dialog, listed, reopened
// with its line, handed to the print service, billed in the charge dialog, dispensed with its line split
// onto a second batch, and then listed in "患者用药". The drug and its two
// batches are put in place by SQL, batch management is switched on.
#include "clinicdata.h"
#include "stockitemsteps.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// Takes one prescription through its whole life: written, reopened, printed, charged, dispensed
// from two batches and listed for the patient. The steps share the data in the database and the
// open view, so they have to run in that order after the drug was put in place. ExpectSheet checks
// the lines inside a dialog, ExpectPrescriptionRow the state in the list after each save. One
// drug, 10 pieces and one price run through all of it, so the total is 35.00 throughout. The last
// steps serve a second workstation that watches the prescription arrive.
const QString kPrescriptionView = QStringLiteral("处方管理");
const QString kWriting = QStringLiteral("处方操作");
const QString kDispensing = QStringLiteral("库存管理 >> 出库");
const QString kLineForm = QStringLiteral("库存操作 >> 出库");
const QString kPrescriptionCharge = QStringLiteral("收费");
const QString kDrugs = QStringLiteral("患者用药");
const QString kDrug = QStringLiteral("阿莫西林胶囊");
// The key the inserted batch and sheet rows use to refer to the drug.
const char kDrugId[] = "rx-walk-drug";
// Goes into the SQL and the computed totals: 10 * 3.5 = 35. The amount typed in the charge dialog,
// the fee in the print data and some step texts hold 35 as plain text and must be changed along
// with it.
constexpr double kPrice = 3.5;

// Sheet columns of the stock dialog the steps read.
enum { kPrescriptionName = 0, kBatch = 1, kQuantity = 7 };

// Allows less than half a cent: 34.996 passes for 35, 35.01 does not. Text that is no number fails
// through ok, so an empty field is never taken for 0.
bool Near(const QString &text, double value)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && qAbs(number - value) < 0.005;
}

// Throws when the view is not open, so the helpers built on it need no null check.
QWidget *PrescriptionView(CDriver &d)
{
    QWidget *view = d.findView(kPrescriptionView);
    if (!view)
        throw StepFailed(QStringLiteral("the view ") + kPrescriptionView + QStringLiteral(" is not open"));
    return view;
}

// The list of prescriptions. Its row 0 is the header, so a row count of 2 means one prescription
// and 1 means none.
QWidget *Prescriptions(CDriver &d) { return d.child<QWidget>(PrescriptionView(d), "grid3000"); }
// The lines of the prescription clicked in the list, again with a header in row 0.
QWidget *Lines(CDriver &d) { return d.child<QWidget>(PrescriptionView(d), "grid2001"); }

// The upper grid of a stock dialog lists the items, the lower one is the sheet.
QWidget *DialogGrid(CDriver &d, const QString &title, bool upper)
{
    QWidget *dialog = d.window(title);
    const QList<QWidget *> grids = d.grids(dialog);
    if (grids.size() < 2)
        throw StepFailed(QStringLiteral("the dialog shows %1 grid(s)").arg(grids.size()));
    // The positions are compared in the dialog's coordinates because the grids may have different
    // parents. Their order in the list is not relied on.
    const bool firstUpper = grids[0]->mapTo(dialog, QPoint()).y() < grids[1]->mapTo(dialog, QPoint()).y();
    // With grids[0] at y 300 and grids[1] at y 40, firstUpper is false: asking for the upper grid
    // gives grids[1], asking for the sheet gives grids[0].
    return firstUpper == upper ? grids[0] : grids[1];
}

// The sheet rows as "name batch quantity".
QStringList SheetRows(CDriver &d, const QString &title)
{
    QWidget *sheet = DialogGrid(d, title, false);
    QStringList rows;
    for (int row = 1; row < CDriver::rowCount(sheet); ++row) {
        const QStringList cells = CDriver::rowTexts(sheet, row);
        // The quantity goes through a number, so "10.0" becomes "10". A line without a batch keeps
        // both spaces around the empty text, which is why expected lines read "阿莫西林胶囊  10" with
        // two spaces.
        rows << QStringLiteral("%1 %2 %3").arg(cells.value(kPrescriptionName), cells.value(kBatch),
                                                QString::number(cells.value(kQuantity).toDouble()));
    }
    return rows;
}

// The rows must match in number, order and text, so an extra or swapped line keeps the wait from
// ending.
void ExpectSheet(Step &s, const QString &title, const QStringList &expected)
{
    s.waitFor(QStringLiteral("the lines ") + expected.join(QStringLiteral(" / ")), [title, expected](CDriver &d) {
        const QStringList rows = SheetRows(d, title);
        d.note(rows.join(QStringLiteral(" / ")));
        return rows == expected;
    });
}

// The row of the prescription list; its texts once it shows them.
void ExpectPrescriptionRow(Step &s, const QString &paid, const QString &given)
{
    s.waitFor(QStringLiteral("the prescription listed as %1, %2").arg(paid, given), [paid, given](CDriver &d) {
        const QStringList cells = CDriver::rowTexts(Prescriptions(d), 1);
        d.note(QStringLiteral("%1 row(s); first: %2").arg(CDriver::rowCount(Prescriptions(d)) - 1).arg(cells.join(u' ')));
        // Exactly one prescription may be listed. Cell 2 must hold the doctor, cell 3 the payment
        // state and cell 4 the dispensing state.
        return CDriver::rowCount(Prescriptions(d)) == 2 && cells.value(2) == Text(kDoctorName) && cells.value(3) == paid
               && cells.value(4) == given;
    });
}

void ClickViewButton(Step &s, const QString &text)
{
    s.act([text](CDriver &d) {
        // The row is clicked first so that the button works on this prescription.
        ClickCell(Prescriptions(d), 1, 0);
        d.clickLater(d.button(PrescriptionView(d), text));
    });
}

// Fills the stock line form: the batch picked in its list, the quantity typed.
void FillLineForm(Step &s, const QString &batch, const QString &quantity)
{
    s.waitFor(QStringLiteral("the line form listing the batch ") + batch, [batch](CDriver &d) {
        QWidget *form = d.findWindow(kLineForm);
        // The form being open is not enough: its first grid must already list the batch, or the
        // click below would have no row to hit.
        return form && !d.grids(form).isEmpty() && GridRow(d.grids(form).first(), 0, batch) > 0;
    });
    s.act([batch, quantity](CDriver &d) {
        QWidget *form = d.window(kLineForm);
        QWidget *batches = d.grids(form).first();
        ClickCell(batches, GridRow(batches, 0, batch), 0);
        // Checks that the click really put the batch into its field; otherwise the quantity would
        // be booked on whatever batch stood there.
        if (d.child<QLineEdit>(form, "batch")->text() != batch)
            throw StepFailed(QStringLiteral("picking the batch left ") + d.child<QLineEdit>(form, "batch")->text());
        d.type(d.child<QLineEdit>(form, "quantity"), quantity);
        d.clickLater(d.button(form, QStringLiteral("确定")));
    });
    // The form closes when it accepts the line. A box means it refused, and its text ends the step
    // instead of a long wait.
    s.waitFor(QStringLiteral("the line form to take the line"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the line form refused: ") + CDriver::boxText(box));
        return !d.findWindow(kLineForm);
    });
}

const StepRegistrar drug("put 阿莫西林胶囊 in two batches of 10 by SQL and switch batch management on", [](Step &s) {
    s.act([](CDriver &d) {
        const QString item = SqlText(kDrugId);
        // The 20 in stock is the sum of the two batches of 10 inserted below, so item and batches
        // agree. The multi-argument arg fills %1 and %2, the second call then fills %3 with the
        // price.
        d.sql(QStringLiteral("INSERT INTO resCode (id, name, unit, size, price_in, price_out, class, spell, CheckDate, bShow, "
                             "quantity, price) VALUES (%1, %2, '盒', '0.25g', 2, %3, '0', 'amxljn', 0, 1, 20, 2)")
                  .arg(item, SqlQuote(kDrug))
                  .arg(kPrice));
        // The total of 40 is the 20 pieces at the purchase price of 2. Both stock-in rows below
        // refer to this sheet by its id.
        d.sql(QStringLiteral("INSERT INTO store_sheet (id, serial, date, type, total, operator) "
                             "VALUES ('rx-walk-in', 'RXIN01', DATE_FORMAT(CURDATE(), '%Y%m%d'), 1, 40, '')"));
        // Each batch gets a stock row and a stock-in row, with ids built from its name, such as
        // "rx-walk-RX01" and "rx-walk-in-RX01".
        for (const char *batch : {"RX01", "RX02"}) {
            d.sql(QStringLiteral("INSERT INTO rescode_mx (id, resid, no, unit, size, quantity, price, price_out, validdate) "
                                 "VALUES (%1, %2, %3, '盒', '0.25g', 10, 2, %4, '20301231')")
                      .arg(SqlQuote(QStringLiteral("rx-walk-%1").arg(QLatin1String(batch))), item, SqlText(batch))
                      .arg(kPrice));
            // The %Y, %m and %d of the date format survive, as QString::arg replaces only a
            // percent sign followed by a digit. The calls fill the lowest free number first: texts
            // %1 to %3, then the price %4, then the batch %5.
            d.sql(QStringLiteral("INSERT INTO resInfo (id, res, name, size, unit, type, quantity, price, price_out, batch, sheet, "
                                 "date) VALUES (%1, %2, %3, '0.25g', '盒', 1, 10, 2, %4, %5, 'rx-walk-in', "
                                 "DATE_FORMAT(CURDATE(), '%Y%m%d'))")
                      .arg(SqlQuote(QStringLiteral("rx-walk-in-%1").arg(QLatin1String(batch))), item, SqlQuote(kDrug))
                      .arg(kPrice)
                      .arg(SqlText(batch)));
        }
        d.setting("StoreBatchMode", QStringLiteral("1"));
    });
    // Called last, when all rows and the batch setting are in place.
    RunDataMaintenance(s);
});

void PrescriptionOpenView(Step &s)
{
    OpenFromMenu(s, QStringLiteral("库存/药品"), kPrescriptionView);
    s.waitFor(QStringLiteral("the view ") + kPrescriptionView + QStringLiteral(" with the current patient"), [](CDriver &d) {
        QWidget *view = d.findView(kPrescriptionView);
        // Waits until the view shows the first patient's name, as the prescription is written for
        // whoever is shown there. The view is tested first because it may not be open yet.
        return view && d.child<QLineEdit>(view, "edit1101")->text() == Text(kPatients[0].name);
    });
}

const StepRegistrar write("write a prescription of 10 阿莫西林胶囊 in 处方管理", [](Step &s) {
    PrescriptionOpenView(s);
    s.act([](CDriver &d) { d.clickLater(d.button(PrescriptionView(d), QStringLiteral("新处方"))); });
    s.waitFor(QStringLiteral("the dialog ") + kWriting, [](CDriver &d) { return d.findWindow(kWriting); });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kWriting);
        d.choose(d.child<QComboBox>(dialog, "receiver"), Text(kDoctorName));
        QLineEdit *search = nullptr;
        // The search field is found by its class name and by being visible; should several match,
        // the last one is kept.
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
            if (edit->inherits("CPindlow") && edit->isVisible())
                search = edit;
        if (!search)
            throw StepFailed(QStringLiteral("no quick search in the dialog"));
        d.click(search);
        TypeIntoSearch(d, search, QStringLiteral("amxl"));
    });
    // The drug is found by its initials.
    s.waitFor(QStringLiteral("the search list to offer ") + kDrug, [](CDriver &d) {
        QWidget *list = d.searchList();
        const QStringList entries = CDriver::listEntries(list);
        d.note(entries.join(QStringLiteral("; ")));
        // The first part of an entry before "|" is the drug's name and must match fully. Picking
        // happens inside the wait, which ends right there, so the drug is added only once.
        for (int row = 0; row < entries.size(); ++row)
            if (entries[row].split(QLatin1Char('|')).value(0) == kDrug) {
                PickSearchEntry(d, list, row);
                return true;
            }
        return false;
    });
    // A picked drug starts with quantity 1 and no batch.
    ExpectSheet(s, kWriting, {kDrug + QStringLiteral("  1")});
    // The quantity is typed into its cell.
    s.act([](CDriver &d) {
        QWidget *sheet = DialogGrid(d, kWriting, false);
        ClickCell(sheet, 1, kQuantity);
        // F2 opens the editor in the current cell, so the click on the quantity cell has to come
        // first.
        QTest::keyClick(GridCells(sheet, 1, kQuantity), Qt::Key_F2);
    });
    // The editor is a visible line edit inside the sheet. It is filled and committed in the same
    // pass that finds it, since Return closes it.
    s.waitFor(QStringLiteral("the quantity editor"), [](CDriver &d) {
        for (QLineEdit *edit : DialogGrid(d, kWriting, false)->findChildren<QLineEdit *>())
            if (edit->isVisible()) {
                d.type(edit, QStringLiteral("10"));
                d.key(edit, Qt::Key_Return);
                return true;
            }
        return false;
    });
    ExpectSheet(s, kWriting, {kDrug + QStringLiteral("  10")});
    s.waitFor(QStringLiteral("the total 35.00"), [](CDriver &d) {
        const QString total = d.child<QLineEdit>(d.window(kWriting), "total")->text();
        d.note(total);
        // 10 pieces at 3.5 make 35; with the first quantity of 1 the total would still be 3.50.
        return Near(total, 10 * kPrice);
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-prescription-written"), d.window(kWriting));
        d.clickLater(d.button(d.window(kWriting), QStringLiteral("保存")));
    });
    s.waitFor(QStringLiteral("the dialog to close after saving"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save said: ") + CDriver::boxText(box));
        return !d.findWindow(kWriting);
    });
    // Saving alone neither charges nor dispenses, so both states must still be open.
    ExpectPrescriptionRow(s, QStringLiteral("未缴费"), QStringLiteral("未领药"));
});

const StepRegistrar reopen("see the prescription's line in 处方管理 and reopen it", [](Step &s) {
    s.act([](CDriver &d) { ClickCell(Prescriptions(d), 1, 0); });
    s.waitFor(QStringLiteral("its line below"), [](CDriver &d) {
        const QStringList cells = CDriver::rowTexts(Lines(d), 1);
        d.note(cells.join(u' '));
        // The view's lines have their own columns: the price is in cell 4 and the quantity in cell
        // 5, unlike the dialog sheet with its quantity in column 7.
        return CDriver::rowCount(Lines(d)) == 2 && cells.value(0) == kDrug && Near(cells.value(4), kPrice)
               && Near(cells.value(5), 10);
    });
    s.act([](CDriver &d) { DoubleClickCellLater(Prescriptions(d), 1, 0); });
    s.waitFor(QStringLiteral("the dialog ") + kWriting, [](CDriver &d) { return d.findWindow(kWriting); });
    // Reads the quantity back as stored: 10, not the 1 the line started with.
    ExpectSheet(s, kWriting, {kDrug + QStringLiteral("  10")});
    // Left through "关闭" without saving, so the prescription stays as it was for the next steps.
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kWriting), QStringLiteral("关闭"))); });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kWriting); });
});

// The print data file of the prescription, while the print dialog has it.
QString PrintData()
{
    // The print step reads an empty text as "no data for this drug", both while waiting for the
    // data and after cancelling.
    return PrintDataWith(kDrug);
}

const StepRegistrar print("print the prescription from 处方管理 and cancel in the print dialog", [](Step &s) {
    // Static, so the lambdas can use it without capturing it.
    static const QString dialog = QStringLiteral("打印");
    s.act([](CDriver &d) { ClickCell(Prescriptions(d), 1, 0); });
    s.waitFor(QStringLiteral("its line below"), [](CDriver &d) { return CDriver::rowCount(Lines(d)) == 2; });
    s.act([](CDriver &d) { d.clickLater(d.button(PrescriptionView(d), QStringLiteral("打印"))); });
    // Quantities in the stock precision a new database stores: one decimal.
    s.waitFor(QStringLiteral("the print dialog offering 处方打印-标准 with the prescription's data"), [](CDriver &d) {
        QWidget *shown = d.findWindow(dialog);
        // The data is read only while the dialog is shown; until then the text is empty and the
        // wait goes on.
        const QString data = shown ? PrintData() : QString();
        d.note(data.left(400));
        // The number 000001 holds only while this is the first prescription. The patient's record
        // number must have been remembered by an earlier step, and the line joins name, size and
        // quantity in one text.
        return !data.isEmpty() && OffersPrintFormat(shown, QStringLiteral("处方打印-标准"))
               && data.contains(QStringLiteral("<BillNo>000001</BillNo>"))
               && data.contains(QStringLiteral("<PatientNo>%1</PatientNo>")
                                    .arg(d.recall(QStringLiteral("record number of ") + Text(kPatients[0].name))))
               && data.contains(kDrug + QStringLiteral(" 0.25g X 10.0盒")) && data.contains(QStringLiteral("<Fee>35.00</Fee>"));
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(dialog), QStringLiteral("取消"))); });
    // Waits for the data as well as the dialog to be gone, so that no old print data is left for a
    // later look at it.
    s.waitFor(QStringLiteral("the dialog gone with its data file"),
              [](CDriver &d) { return !d.findWindow(dialog) && PrintData().isEmpty(); });
});

const StepRegistrar bill("bill the prescription from 处方管理 and charge it", [](Step &s) {
    ClickViewButton(s, QStringLiteral("收费"));
    s.waitFor(QStringLiteral("the dialog ") + kPrescriptionCharge, [](CDriver &d) { return d.findWindow(kPrescriptionCharge); });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kPrescriptionCharge);
        // The amount is typed into 3005 further down, so 3050 is clicked first if that field is
        // disabled. An enabled field is left alone, as a click could change its state.
        if (!d.child<QLineEdit>(dialog, "3005")->isEnabled())
            d.click(d.child<QWidget>(dialog, "3050"));
        // Fills only the boxes without a choice; one that already names somebody keeps it.
        for (const char *staff : {"3043", "3060"}) {
            auto *combo = d.child<QComboBox>(dialog, staff);
            if (combo->currentIndex() < 0 || combo->currentText().isEmpty())
                d.choose(combo, Text(kDoctorName));
        }
    });
    // The amount due is checked before paying, so a wrong price shows here and not in the saved
    // charge.
    s.waitFor(QStringLiteral("35.00 due"), [](CDriver &d) {
        const QString due = d.child<QLineEdit>(d.window(kPrescriptionCharge), "3002")->text();
        d.note(due);
        return Near(due, 10 * kPrice);
    });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kPrescriptionCharge);
        d.type(d.child<QLineEdit>(dialog, "3005"), QStringLiteral("35"));
        d.screenshot(QStringLiteral("clinic-day-prescription-charge"), dialog);
        d.clickLater(d.child<QWidget>(dialog, "1181"));
    });
    AnswerBox(s, QStringLiteral("确信收费记录填写正确"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("the charge dialog to close after saving"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save failed: ") + CDriver::boxText(box));
        return !d.findWindow(kPrescriptionCharge);
    });
    // Charging changes the payment state only; the drug is still to be handed out.
    ExpectPrescriptionRow(s, QStringLiteral("已缴费/划价"), QStringLiteral("未领药"));
});

const StepRegistrar dispense("dispense the prescription, 4 of its 10 from a second batch", [](Step &s) {
    ClickViewButton(s, QStringLiteral("领药"));
    s.waitFor(QStringLiteral("the dialog ") + kDispensing, [](CDriver &d) { return d.findWindow(kDispensing); });
    ExpectSheet(s, kDispensing, {kDrug + QStringLiteral("  10")});
    s.act([](CDriver &d) { DoubleClickCellLater(DialogGrid(d, kDispensing, false), 1, kPrescriptionName); });
    // Taking 4 of the 10 from RX02 splits the line: the first row keeps the other 6 without a
    // batch, and the 4 become a second row.
    FillLineForm(s, QStringLiteral("RX02"), QStringLiteral("4"));
    ExpectSheet(s, kDispensing, {kDrug + QStringLiteral("  6"), kDrug + QStringLiteral(" RX02 4")});
    // Row 1 is now the remaining 6, which get the batch RX01, so no line is left without a batch.
    s.act([](CDriver &d) { DoubleClickCellLater(DialogGrid(d, kDispensing, false), 1, kPrescriptionName); });
    FillLineForm(s, QStringLiteral("RX01"), QStringLiteral("6"));
    ExpectSheet(s, kDispensing, {kDrug + QStringLiteral(" RX01 6"), kDrug + QStringLiteral(" RX02 4")});
    s.waitFor(QStringLiteral("the total 35.00"), [](CDriver &d) {
        const QString total = d.child<QLineEdit>(d.window(kDispensing), "total")->text();
        d.note(total);
        // Splitting must not change the sum: 6 * 3.5 + 4 * 3.5 = 21 + 14 = 35.
        return Near(total, 10 * kPrice);
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-prescription-dispensing"), d.window(kDispensing));
        d.clickLater(d.button(d.window(kDispensing), QStringLiteral("保存")));
    });
    AnswerBox(s, QStringLiteral("请仔细检查物品操作填写正确"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("the dialog to close after saving"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save failed: ") + CDriver::boxText(box));
        return !d.findWindow(kDispensing);
    });
    // The payment state stays as it was and only the dispensing state changes.
    ExpectPrescriptionRow(s, QStringLiteral("已缴费/划价"), QStringLiteral("已领药"));
});

const StepRegistrar drugs("see the dispensed 阿莫西林胶囊 in 患者用药", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("库存/药品"), kDrugs);
    ClickCellWhenShown(s, QStringLiteral("the dispensing sheet in ") + kDrugs, [](CDriver &d) {
        QWidget *view = d.findView(kDrugs);
        if (!view)
            return ShownCell{};
        QWidget *sheets = d.child<QWidget>(view, "grid3000");
        d.note(QStringLiteral("%1 sheet(s)").arg(CDriver::rowCount(sheets) - 1));
        // Exactly one sheet is expected, header included in the count of 2. With more, row 1 might
        // not be the one just dispensed.
        if (CDriver::rowCount(sheets) != 2)
            return ShownCell{};
        return ShownCell{sheets, 1, 0};
    });
    s.waitFor(QStringLiteral("its two lines"), [](CDriver &d) {
        QWidget *lines = d.child<QWidget>(d.findView(kDrugs), "grid2001");
        QStringList seen;
        for (int row = 1; row < CDriver::rowCount(lines); ++row) {
            const QStringList cells = CDriver::rowTexts(lines, row);
            // Here the batch is in cell 6 and the quantity in cell 5. They are put together in the
            // order SheetRows uses, so the texts compare alike.
            seen << QStringLiteral("%1 %2 %3").arg(cells.value(0), cells.value(6), QString::number(cells.value(5).toDouble()));
        }
        // Sorted, so the order of the lines in the view does not matter; RX01 comes before RX02.
        seen.sort();
        d.note(seen.join(QStringLiteral(" / ")));
        return seen == QStringList{kDrug + QStringLiteral(" RX01 6"), kDrug + QStringLiteral(" RX02 4")};
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-patient-drugs")); });
});

// Two workstations: the second desk's open view lists what the first writes.
const StepRegistrar openView("open 处方管理 for 王小明 with no prescription yet", [](Step &s) {
    PrescriptionOpenView(s);
    // Only the header row may be there. This makes sure that the prescription seen later really
    // arrived while the view was open.
    s.waitFor(QStringLiteral("an empty list"), [](CDriver &d) { return CDriver::rowCount(Prescriptions(d)) == 1; });
});

const StepRegistrar viewOpen("tell the other workstation 处方管理 is open",
                             [](Step &s) { TellOtherDesk(s, QStringLiteral("rxview-open")); });

// Waits for the signal of the step above; both must use the same name "rxview-open".
const StepRegistrar awaitView("wait for the other workstation's 处方管理",
                              [](Step &s) { AwaitOtherDesk(s, QStringLiteral("rxview-open")); });

const StepRegistrar arrival("see the other workstation's prescription arrive in the open 处方管理", [](Step &s) {
    // Nothing is clicked at this desk to bring the row in, so the wait gets a limit of its own
    // through within.
    s.within(90).waitFor(QStringLiteral("the prescription listed"), [](CDriver &d) {
        const QStringList cells = CDriver::rowTexts(Prescriptions(d), 1);
        d.note(cells.join(u' '));
        // The doctor's name is not checked: a worker added at another desk is
        // known to this one's staff list only after its next start.
        return CDriver::rowCount(Prescriptions(d)) == 2 && cells.value(0) == QStringLiteral("000001")
               && cells.value(3) == QStringLiteral("未缴费") && cells.value(4) == QStringLiteral("未领药");
    });
    // The lines below belong to the row clicked, so the prescription is selected before its line
    // is checked.
    s.act([](CDriver &d) { ClickCell(Prescriptions(d), 1, 0); });
    s.waitFor(QStringLiteral("its line"), [](CDriver &d) {
        const QStringList cells = CDriver::rowTexts(Lines(d), 1);
        d.note(cells.join(u' '));
        return cells.value(0) == kDrug && Near(cells.value(5), 10);
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("second-desk-prescription")); });
});

} // namespace
