// Finding patients through the quick search bar: type, read the list, choose
// the patient's row with the keyboard, and see him as the current patient
// in the work lists.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Fields of a quick-lookup record as the list shows them: 1 sealed,
// 2 record number, 3 initials, 4 name, 5 phone, 6 mobile, ...
constexpr int kNameField = 3;

QLineEdit *SearchEdit(CDriver &d)
{
    for (QWidget *w : d.mainWindow()->findChildren<QWidget *>())
        if (w->inherits("CQuickSearchWnd") && w->isVisible())
            if (auto *edit = w->findChild<QLineEdit *>(); edit && edit->inherits("CPindlow"))
                return edit;
    throw StepFailed(QStringLiteral("the quick search bar is not shown"));
}

int RowOf(const QStringList &entries, const QString &name)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).split(QLatin1Char('|')).value(kNameField) == name)
            return i;
    return -1;
}

// typed gives what to type (it may come from an earlier step).
void FindByQuickSearch(Step &s, std::function<QString(CDriver &)> typed, const QString &name)
{
    s.within(15).act([typed](CDriver &d) {
        QLineEdit *edit = SearchEdit(d);
        d.click(edit);
        QTest::keyClick(edit, Qt::Key_End);
        for (int i = edit->text().size(); i > 0; --i)
            QTest::keyClick(edit, Qt::Key_Backspace);
        TypeIntoSearch(d, edit, typed(d));
    });
    s.waitFor(QStringLiteral("the search list to show ") + name, [name](CDriver &d) {
        QWidget *list = d.searchList();
        const QStringList entries = CDriver::listEntries(list);
        d.note(list ? QStringLiteral("%1 row(s): %2").arg(entries.size()).arg(entries.join(QStringLiteral("; ")))
                    : QStringLiteral("no list"));
        const int row = RowOf(entries, name);
        if (row < 0)
            return false;
        PickSearchEntry(d, list, row);
        return true;
    });
    s.waitFor(name + QStringLiteral(" as the current patient of the work lists"), [name](CDriver &d) {
        QStringList seen;
        for (QWidget *grid : d.grids(d.mainWindow())) {
            const QStringList row = CDriver::rowTexts(grid, CDriver::focusRow(grid));
            if (row.contains(name))
                return true;
            seen.append(row.join(QLatin1Char(' ')));
        }
        d.note(QStringLiteral("focused rows: ") + seen.join(QStringLiteral(" / ")));
        return false;
    });
}

QString NumberOf(CDriver &d, const char *name)
{
    return d.recall(QStringLiteral("record number of ") + Text(name));
}

const StepRegistrar byInitials("find 王晓梅 by initials wxm", [](Step &s) {
    FindByQuickSearch(s, [](CDriver &) { return QStringLiteral("wxm"); }, Shown(kPatients[2].name));
});

const StepRegistrar byMobile("find 王小明 by mobile digits", [](Step &s) {
    FindByQuickSearch(s, [](CDriver &) { return Text(kPatients[0].mobile); }, Shown(kPatients[0].name));
});

// At a second workstation, which never saw her record number.
const StepRegistrar herMobile("find 欧'阳娜 by mobile digits", [](Step &s) {
    FindByQuickSearch(s, [](CDriver &) { return Text(kPatients[1].mobile); }, Shown(kPatients[1].name));
});

const StepRegistrar byNumber("find 欧'阳娜 by record number", [](Step &s) {
    FindByQuickSearch(s, [](CDriver &d) { return NumberOf(d, kPatients[1].name); }, Shown(kPatients[1].name));
});

// A wrong expectation on purpose: the scenario's own check that it fails here.
const StepRegistrar missing("find 查无此人 by the quick search", [](Step &s) {
    FindByQuickSearch(s, [](CDriver &) { return QStringLiteral("cwcr"); }, QStringLiteral("查无此人"));
});

} // namespace
