// The imaging device on "数字化X光机" of "本地配置": a kind chosen with its
// program path and applied, which the test then finds in the run's
// Config.xml; then SIDEXIS with its two mailbox files, played by the step: it
// announces a new person in the local mailbox, the bridge creates the
// patient and answers in the command file.
#include "driver.h"
#include "stepparts.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringEncoder>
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

// The mailbox files in a folder of the run's own.
QString SidexisFile(const char *name)
{
    return QDir::temp().filePath(QStringLiteral("sidexis/") + QString::fromLatin1(name));
}

// An N record as SIDEXIS writes it: length, kind, zero, the fields in GB18030 each ended by a zero, CR LF.
QByteArray SidexisAnnouncement()
{
    const QStringList fields = {QStringLiteral("萧西诺"), QStringLiteral("S-1001"), QStringLiteral("05.06.1975"), QString(),
                                QStringLiteral("M"), QStringLiteral("张医生"), QStringLiteral("\\\\*\\SIDEXIS"),
                                QStringLiteral("\\\\ws\\PM")};
    QByteArray bytes(2, '\0');
    bytes.append('N').append('\0');
    QStringEncoder encoder("GB18030");
    for (const QString &field : fields)
        bytes.append(QByteArray(encoder(field))).append('\0');
    bytes.append("\r\n");
    bytes[0] = char(bytes.size() & 0xFF);
    bytes[1] = char(bytes.size() >> 8);
    return bytes;
}

const StepRegistrar sidexisPatient("create the patient SIDEXIS announces through its mailbox on 数字化X光机", [](Step &s) {
    s.act([](CDriver &) {
        QDir::temp().mkpath(QStringLiteral("sidexis"));
        for (const char *name : {"siomin.sdx", "Partner.sdx"}) {
            QFile file(SidexisFile(name));
            if (!file.open(QIODevice::WriteOnly))
                throw StepFailed(QStringLiteral("cannot make ") + file.fileName());
        }
    });
    OpenXRayPage(s);
    s.act([](CDriver &d) {
        d.click(XRayControl<QRadioButton>(d, "kind3"));
        d.type(XRayControl<QLineEdit>(d, "MailBoxFile_SIDEXIS"), SidexisFile("siomin.sdx"));
        d.type(XRayControl<QLineEdit>(d, "MailBoxFile_PM"), SidexisFile("Partner.sdx"));
        if (!XRayControl<QCheckBox>(d, "Receive_New")->isChecked())
            d.click(XRayControl<QCheckBox>(d, "Receive_New"));
        d.clickLater(d.button(d.window(kXRaySheet), QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kXRaySheet); });
    s.act([](CDriver &) {
        QFile mailbox(SidexisFile("Partner.sdx"));
        if (!mailbox.open(QIODevice::WriteOnly | QIODevice::Append) || mailbox.write(SidexisAnnouncement()) <= 0)
            throw StepFailed(QStringLiteral("cannot write the local mailbox"));
    });
    s.waitFor(QStringLiteral("the answer in the command file"), [](CDriver &d) {
        QFile command(SidexisFile("siomin.sdx"));
        const QByteArray answer = command.open(QIODevice::ReadOnly) ? command.readAll() : QByteArray();
        d.note(QStringLiteral("%1 bytes").arg(answer.size()));
        return answer.size() > 4 && answer[2] == 'N' && answer.endsWith("\r\n");
    });
});

} // namespace
