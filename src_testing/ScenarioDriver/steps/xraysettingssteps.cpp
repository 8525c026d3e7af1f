// The imaging device on "数字化X光机" of "本地配置": a kind chosen with its
// program path and applied, which the test then finds in the run's
// Config.xml.
#include "driver.h"
#include "stepparts.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

namespace {

const QString kXRaySheet = QStringLiteral("本地配置");
const QString kXRayPage = QStringLiteral("数字化X光机");

// The page's control of that object name when the page is shown; null otherwise.
template <typename T>
T *XRayControl(CDriver &d, const char *objectName)
{
    QWidget *sheet = d.findWindow(kXRaySheet);
    if (!sheet)
        return nullptr;
    T *control = sheet->findChild<T *>(QString::fromLatin1(objectName));
    return control && control->isVisible() ? control : nullptr;
}

// Opens the sheet from the menu and brings the page forward with its tab.
void OpenXRayPage(Step &s)
{
    OpenFromMenu(s, QStringLiteral("设置"), kXRaySheet);
    s.waitFor(QStringLiteral("the dialog ") + kXRaySheet, [](CDriver &d) { return d.findWindow(kXRaySheet); });
    s.act([](CDriver &d) {
        for (QTabBar *tabs : d.window(kXRaySheet)->findChildren<QTabBar *>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == kXRayPage)
                    tabs->setCurrentIndex(i);   // the bar may scroll the tab out of sight; a click there is the same
    });
    s.waitFor(QStringLiteral("the page ") + kXRayPage, [](CDriver &d) { return XRayControl<QRadioButton>(d, "kind2") != nullptr; });
}

const StepRegistrar kodakChosen("choose 柯达 with its program on 数字化X光机 of 本地配置", [](Step &s) {
    OpenXRayPage(s);
    s.act([](CDriver &d) {
        d.click(XRayControl<QRadioButton>(d, "kind2"));
        d.type(XRayControl<QLineEdit>(d, "Kodak"), QStringLiteral("/opt/kodak/KODAK.exe"));
        if (!XRayControl<QRadioButton>(d, "kind2")->isChecked())
            throw StepFailed(QStringLiteral("柯达 is not chosen"));
        d.screenshot(QStringLiteral("xray-settings"), d.window(kXRaySheet));
        d.clickLater(d.button(d.window(kXRaySheet), QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kXRaySheet); });
});

} // namespace
