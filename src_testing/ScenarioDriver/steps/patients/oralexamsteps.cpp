// The oral-examination page of "病历首页": mark a tooth in the first row's
// chart, save, and see the save confirmed; the test then reads the row.
#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTabBar>
#include <QTest>

namespace {

const QString kOralExamView = QStringLiteral("病历首页");
const QString kExamTab = QStringLiteral("口腔检查");

QTabBar *PageTabs(CDriver &d)
{
    for (QTabBar *tabs : d.findView(kOralExamView)->findChildren<QTabBar *>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == kExamTab)
                return tabs;
    throw StepFailed(QStringLiteral("no tab ") + kExamTab);
}

// The tooth chart of the first row under "龋齿" (control 6001).
QWidget *CavityChart(CDriver &d)
{
    for (QWidget *w : d.findView(kOralExamView)->findChildren<QWidget *>())
        if (w->inherits("CTrevassa") && w->isVisible() && w->property("controlId").toInt() == 6001)
            return w;
    return nullptr;
}

const StepRegistrar fillExam("fill and save the oral-examination page", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kOralExamView);
    s.waitFor(QStringLiteral("the view ") + kOralExamView, [](CDriver &d) { return d.findView(kOralExamView); });
    // The patient's page is read on a worker; saving waits for it.
    s.waitFor(QStringLiteral("the patient's page read"), [](CDriver &d) {
        return d.button(d.findView(kOralExamView), QStringLiteral("保存修改"))->isEnabled();
    });
    s.act([](CDriver &d) {
        QTabBar *tabs = PageTabs(d);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == kExamTab)
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
    });
    s.waitFor(QStringLiteral("the tooth chart of the first row"), [](CDriver &d) { return CavityChart(d) != nullptr; });
    s.act([](CDriver &d) {
        // A tooth of the upper right quadrant.
        QWidget *chart = CavityChart(d);
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, QPoint(chart->width() / 4, chart->height() / 4));
        d.screenshot(QStringLiteral("clinic-day-6-oral-exam"));
        d.clickLater(d.button(d.findView(kOralExamView), QStringLiteral("保存修改")));
    });
    s.waitFor(QStringLiteral("the box \"保存成功！\""), [](CDriver &d) {
        QMessageBox *box = d.messageBox();
        d.note(CDriver::boxText(box));
        if (CDriver::boxText(box) == QStringLiteral("保存失败！"))
            throw StepFailed(QStringLiteral("the page was not saved"));
        if (CDriver::boxText(box) != QStringLiteral("保存成功！"))
            return false;
        d.keyLater(box, Qt::Key_Return);
        return true;
    });
    s.waitFor(QStringLiteral("the box to close"), [](CDriver &d) { return !d.messageBox(); });
});

} // namespace
