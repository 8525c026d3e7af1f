// The two patient queries: "患者高级查询" from "高级查询" of "常用功能", and
// "患者查询" from the quick-search bar's button "查 询". Each finds its
// patient and a click on the row makes him current. Nothing is stored.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QLineEdit>

namespace {

// Opens the two query windows, types a search and compares the result grid with the expected
// patient. QueryFound judges the grid, a click on row 1 chooses the patient, SeeCurrent looks for
// him in the work lists, and CloseQuery leaves with Escape. The amount step and the remote step
// choose no row, so they leave out SeeCurrent. Row 0 of the grid is its title row, which is why
// the row counts here are one higher than the number of patients found.
const QString kAdvancedQuery = QStringLiteral("患者高级查询");
const QString kPatientQuery = QStringLiteral("患者查询");

QWidget *QueryGrid(CDriver &d, const QString &title)
{
    return d.child<QWidget>(d.window(title), "patientQueryGrid");
}

// The grid holds exactly the one patient.
bool QueryFound(CDriver &d, const QString &title, const char *patient)
{
    QWidget *grid = QueryGrid(d, title);
    // Row 1 is the first patient row, below the titles.
    const QStringList first = CDriver::rowTexts(grid, 1);
    d.note(QStringLiteral("%1 row(s): %2").arg(CDriver::rowCount(grid) - 1).arg(first.join(u' ')));
    // Two rows are the titles and one patient, noted as "1 row(s)"; a second hit makes three and
    // fails the test. The name may stand in the grid either as Shown or as Text gives it.
    return CDriver::rowCount(grid) == 2 && (first.contains(Shown(patient)) || first.contains(Text(patient)));
}

// Passes as soon as one grid of the main window has the name in its focused row. It is not enough
// for the name to be listed: another row in focus means another patient is current.
void SeeCurrent(Step &s, const char *patient)
{
    const QString name = Shown(patient);
    s.waitFor(name + QStringLiteral(" as the current patient of the work lists"), [name](CDriver &d) {
        for (QWidget *grid : d.grids(d.mainWindow()))
            if (CDriver::rowTexts(grid, CDriver::focusRow(grid)).contains(name))
                return true;
        return false;
    });
}

void CloseQuery(Step &s, const QString &title)
{
    // Escape goes through keyLater because it closes the very window that receives it; the wait
    // below sees the result.
    s.act([title](CDriver &d) { d.keyLater(d.window(title), Qt::Key_Escape); });
    s.waitFor(QStringLiteral("the window to close"), [title](CDriver &d) { return !d.findWindow(title); });
}

const StepRegistrar advanced("find 欧'阳娜 in 高级查询 by a part of her name", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), QStringLiteral("高级查询"));
    s.waitFor(QStringLiteral("the window ") + kAdvancedQuery, [](CDriver &d) { return d.findWindow(kAdvancedQuery); });
    s.act([](CDriver &d) {
        // The typed part leaves out the last character of the name and holds its apostrophe, so
        // the query must cope with a partial name and with a quote in the text.
        d.type(d.child<QLineEdit>(d.window(kAdvancedQuery), "name"), QStringLiteral("欧'阳"));
        d.click(d.button(d.window(kAdvancedQuery), QStringLiteral("查  询")));
    });
    s.waitFor(QStringLiteral("one row and 共1"), [](CDriver &d) {
        // The grid and the total shown in the window must agree; either one alone does not end the
        // wait.
        return QueryFound(d, kAdvancedQuery, kPatients[1].name) && d.shows(d.window(kAdvancedQuery), QStringLiteral("共1"));
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("advanced-query"), d.window(kAdvancedQuery));
        ClickCell(QueryGrid(d, kAdvancedQuery), 1, 2);
    });
    SeeCurrent(s, kPatients[1].name);
    CloseQuery(s, kAdvancedQuery);
});

// An amount typed with its unit: the edit takes the digits and refuses the
// unit at the key, so the query never reads "50元" as 0.
const StepRegistrar advancedAmount("type 50元 as 欠费 in 高级查询 and see the unit refused", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), QStringLiteral("高级查询"));
    s.waitFor(QStringLiteral("the window ") + kAdvancedQuery, [](CDriver &d) { return d.findWindow(kAdvancedQuery); });
    s.act([](CDriver &d) { d.type(d.child<QLineEdit>(d.window(kAdvancedQuery), "debt"), QStringLiteral("50元")); });
    s.waitFor(QStringLiteral("欠费 showing 50 without the unit"), [](CDriver &d) {
        // The text is read back from the edit itself, so this checks what the keys left there; the
        // query is never run in this step.
        const QString shown = d.child<QLineEdit>(d.window(kAdvancedQuery), "debt")->text();
        d.note(shown);
        return shown == QStringLiteral("50");
    });
    CloseQuery(s, kAdvancedQuery);
});

void OpenQuickQuery(Step &s)
{
    s.act([](CDriver &d) {
        for (QWidget *bar : d.mainWindow()->findChildren<QWidget *>()) {
            // The bar is found by its class name, so its header is not needed here. Hidden bars
            // are passed over, and if no visible one is left the step fails at once.
            if (bar->inherits("CQuickSearchWnd") && bar->isVisible()) {
                d.clickLater(d.button(bar, QStringLiteral("查 询")));
                return;
            }
        }
        throw StepFailed(QStringLiteral("the quick search bar is not shown"));
    });
    s.waitFor(QStringLiteral("the dialog ") + kPatientQuery, [](CDriver &d) { return d.findWindow(kPatientQuery); });
}

const StepRegistrar quick("find 王小明 in 患者查询 of the quick-search bar by mobile digits", [](Step &s) {
    OpenQuickQuery(s);
    s.act([](CDriver &d) {
        // Only the last eight digits are typed, so the query has to match a part of the number:
        // 13900001111 would be cut to 00001111.
        d.type(d.child<QLineEdit>(d.window(kPatientQuery), "phone"), Text(kPatients[0].mobile).right(8));
        d.click(d.button(d.window(kPatientQuery), QStringLiteral("查 询")));
    });
    s.waitFor(QStringLiteral("王小明 alone"), [](CDriver &d) { return QueryFound(d, kPatientQuery, kPatients[0].name); });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("patient-query"), d.window(kPatientQuery));
        ClickCell(QueryGrid(d, kPatientQuery), 1, 2);
    });
    SeeCurrent(s, kPatients[0].name);
    CloseQuery(s, kPatientQuery);
});

// At a branch served by a transfer station: a patient of another branch is
// not found here, and "远程查询" brings him from the head office.
const StepRegistrar remoteQuick("find 张远方 of another branch through 远程查询 in 患者查询", [](Step &s) {
    const QString name = QStringLiteral("张远方");
    OpenQuickQuery(s);
    s.act([](CDriver &d) {
        d.type(d.child<QLineEdit>(d.window(kPatientQuery), "phone"), QStringLiteral("13900001111"));
        d.click(d.button(d.window(kPatientQuery), QStringLiteral("查 询")));
        // One row is the title row alone, that is, no local hit. If the patient were already known
        // here, the remote query would prove nothing, so the step stops.
        if (CDriver::rowCount(QueryGrid(d, kPatientQuery)) != 1)
            throw StepFailed(QStringLiteral("found here before the remote query"));
        d.click(d.button(d.window(kPatientQuery), QStringLiteral("远程查询")));
    });
    s.within(60).waitFor(QStringLiteral("\"远程查询完成！\" and 张远方 alone"), [name](CDriver &d) {
        // A message box means that the query ended in some other way; its text becomes the failure
        // at once, instead of the wait running out without a reason.
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the query said: ") + CDriver::boxText(box));
        QWidget *grid = QueryGrid(d, kPatientQuery);
        d.note(CDriver::rowTexts(grid, 1).join(u' '));
        // The message alone could come with an empty grid, so the row count and the name are
        // checked too.
        return d.shows(d.window(kPatientQuery), QStringLiteral("远程查询完成！")) && CDriver::rowCount(grid) == 2
               && CDriver::rowTexts(grid, 1).contains(name);
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("patient-query-remote"), d.window(kPatientQuery)); });
    CloseQuery(s, kPatientQuery);
});

} // namespace
