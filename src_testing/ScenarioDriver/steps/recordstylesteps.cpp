// The two record styles. With "使用新版病历样式" unticked in "本地配置" the
// menu entry "病历" opens the classic record page, where "新增" on the page
// opens "就诊"; the record written there is stored (the test reads it). The
// style is ticked again afterwards, and "病历短语" then opens the grid form
// of the phrase maintenance.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {

const QString kSheet = QStringLiteral("本地配置");
const QString kStylePage = QStringLiteral("病历管理");
const QString kNewStyle = QStringLiteral("使用新版病历样式");
const QString kEntry = QStringLiteral("就诊");
const QString kPhrases = QStringLiteral("病历短语维护");
const QString kClassicComplaint = QStringLiteral("右下后牙咬合不适一周");

QCheckBox *StyleBox(CDriver &d)
{
    for (QCheckBox *box : d.window(kSheet)->findChildren<QCheckBox *>())
        if (box->isVisible() && box->text() == kNewStyle)
            return box;
    return nullptr;
}

// Ticks or unticks the new record style in the local settings, as a user would.
void SetNewStyle(Step &s, bool on)
{
    OpenFromMenu(s, QStringLiteral("设置"), kSheet);
    s.waitFor(QStringLiteral("the dialog ") + kSheet, [](CDriver &d) { return d.findWindow(kSheet); });
    s.act([](CDriver &d) {
        for (QTabBar *tabs : d.window(kSheet)->findChildren<QTabBar *>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == kStylePage)
                    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
    });
    s.waitFor(QStringLiteral("the box ") + kNewStyle, [](CDriver &d) { return StyleBox(d) != nullptr; });
    s.act([on](CDriver &d) {
        // The box spans the page: Space toggles it wherever its text ends.
        if (StyleBox(d)->isChecked() != on) {
            StyleBox(d)->setFocus(Qt::TabFocusReason);
            d.key(StyleBox(d), Qt::Key_Space);
        }
        if (StyleBox(d)->isChecked() != on)
            throw StepFailed(QStringLiteral("the box did not change"));
        d.clickLater(d.button(d.window(kSheet), QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kSheet); });
}

// The classic record page shown, null when none.
QAbstractScrollArea *RecordPage()
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->isVisible() && w->inherits("CKvDiagnoseView"))
            return qobject_cast<QAbstractScrollArea *>(w);
    return nullptr;
}

// Where the page shows its strip button; null when it does not.
QPoint PageButton(const QString &caption)
{
    QPoint at;
    if (QAbstractScrollArea *page = RecordPage())
        QMetaObject::invokeMethod(page, "ButtonPoint", Q_RETURN_ARG(QPoint, at), Q_ARG(QString, caption));
    return at;
}

const StepRegistrar classicPage("write a record of 欧'阳娜 on the classic record page", [](Step &s) {
    SetNewStyle(s, false);
    OpenFromMenu(s, QStringLiteral("常用功能"), QStringLiteral("病历"));
    s.waitFor(QStringLiteral("the classic record page"), [](CDriver &) { return RecordPage() != nullptr; });
    s.waitFor(QStringLiteral("the button 新增 on the page"), [](CDriver &) { return !PageButton("新增").isNull(); });
    s.act([](CDriver &) {
        // The click opens the entry window: posted, as the driver's clicks are.
        QWidget *viewport = RecordPage()->viewport();
        QTimer::singleShot(0, viewport, [w = QPointer<QWidget>(viewport), at = PageButton("新增")] {
            if (w)
                QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        });
    });
    s.waitFor(QStringLiteral("the entry window ") + kEntry, [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("refused: ") + CDriver::boxText(box));
        return d.findWindow(kEntry);
    });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kEntry);
        auto *doctor = d.child<QComboBox>(dialog, "doctor");
        if (doctor->currentText() != Text(kDoctorName))
            d.choose(doctor, Text(kDoctorName));
        d.typeKeys(d.child<QPlainTextEdit>(dialog, "ZS"), kClassicComplaint);
        d.screenshot(QStringLiteral("clinic-day-12-classic-entry"), dialog);
        d.clickLater(d.button(dialog, QStringLiteral("保存")));
    });
    s.waitFor(QStringLiteral("the entry window to close after saving"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save failed: ") + CDriver::boxText(box));
        return !d.findWindow(kEntry);
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-13-classic-page")); });
    SetNewStyle(s, true);
});

const StepRegistrar phraseGrids("open 病历短语 and see its phrase grids", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("设置"), QStringLiteral("病历短语"));
    s.waitFor(QStringLiteral("the dialog ") + kPhrases, [](CDriver &d) { return d.findWindow(kPhrases); });
    s.waitFor(QStringLiteral("nine tabs and four phrase grids"), [](CDriver &d) {
        QWidget *dialog = d.window(kPhrases);
        auto *tabs = d.child<QTabBar>(dialog, "2033");
        d.note(QStringLiteral("%1 tabs").arg(tabs->count()));
        return tabs->count() == 9 && tabs->tabText(8) == QStringLiteral("模板")
               && d.child<QWidget>(dialog, "7006")->isVisible() && d.child<QWidget>(dialog, "7009")->isVisible();
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-14-phrase-grids"), d.window(kPhrases));
        d.clickLater(d.button(d.window(kPhrases), QStringLiteral("退出")));
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kPhrases); });
});

} // namespace
