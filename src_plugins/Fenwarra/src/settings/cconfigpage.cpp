// See cconfigpage.h.
#include "cconfigpage.h"

#include "devicesettings.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Builds the device settings page and moves values between its widgets and the shared
// DeviceSettings. Each path field is tied to its setting by a member pointer and each radio button
// to its kind number, so Load and OnApply simply walk m_paths and m_kinds. Load has to come before
// OnApply: the constructor leaves the fields empty, and apply would take that for the user's
// input. Browse and OnApply both record differences in m_changed, which decides whether the
// settings are saved and the module is told.
struct XRayKindCaption {
    int kind;
    const char *caption;
};

// Shown in this order, two rows of six.
const XRayKindCaption kXRayKindCaptions[] = {
    {DeviceKind::kSidexis, "西诺德"}, {DeviceKind::kPlanmeca, "普兰梅卡"}, {DeviceKind::kEzBridge, "怡友"},
    {DeviceKind::kKodak, "柯达"}, {DeviceKind::kSchick, "Schick"}, {DeviceKind::kVixWin, "VixWin"},
    {DeviceKind::kCliniview, "CLINIVIEW"}, {DeviceKind::kDbswin, "迪尔(Duerr)"}, {DeviceKind::kApixia, "Apixia"},
    {DeviceKind::kSmartV, "朗视仪器"}, {DeviceKind::kMeyer, "美亚"}, {DeviceKind::kNone, "其他"},
};

// UTF-8 bytes, decoded in AddPathRow. A row with no filter at all gets a folder chooser instead of
// a file chooser.
const char *const kSdxFilter = "sdx文件(*.sdx)";
const char *const kProgramFilter = "程序路径(*.exe)";
const char *const kExecutableFilter = "可执行文件(*.exe)";
const char *const kLibraryFilter = "动态链接库文件(*.so)";

} // namespace

CConfigPage::CConfigPage(DeviceSettings &settings, QWidget *parent)
    : CSettingsPage(parent)
    , m_settings(settings)
{
    setWindowTitle(QStringLiteral("数字化X光机"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BuildKinds());
    // Called before the rows below, so the three SIDEXIS paths stand first in m_paths.
    layout->addWidget(BuildSironaGroup());
    auto *programs = new QWidget(this);
    auto *grid = new QGridLayout(programs);
    grid->setContentsMargins(0, 0, 0, 0);
    AddPathRow(grid, 0, "柯达程序路径", &DeviceSettings::Kodak, "Kodak", "exe", kExecutableFilter);
    AddPathRow(grid, 1, "VixWin程序路径", &DeviceSettings::VixWin, "VixWin", "exe", kProgramFilter);
    AddPathRow(grid, 2, "CLINIVIEW程序路径", &DeviceSettings::CLINIVIEW, "CLINIVIEW", "exe", kProgramFilter);
    AddPathRow(grid, 3, "迪尔(Duerr)程序路径", &DeviceSettings::DBSWIN, "DBSWIN", "so", kLibraryFilter);
    AddPathRow(grid, 4, "Apixia程序路径", &DeviceSettings::APIXIA, "APIXIA", "exe", kProgramFilter);
    AddPathRow(grid, 5, "朗视仪器程序路径", &DeviceSettings::SMARTV, "SMARTV", "exe", kProgramFilter);
    AddPathRow(grid, 6, "美亚程序路径", &DeviceSettings::MEYER, "MEYER", "exe", kProgramFilter);
    // The null filter becomes an empty string in the PathField, which makes Browse ask for a
    // directory; the suffix is then not used.
    AddPathRow(grid, 7, "普兰梅卡软件目录", &DeviceSettings::Dimaxis, "Dimaxis", "", nullptr);
    layout->addWidget(programs);
    layout->addStretch();
}

QWidget *CConfigPage::BuildKinds()
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("设备类型："), box), 0, 0);
    int column = 0;
    for (const XRayKindCaption &entry : kXRayKindCaptions) {
        auto *button = new QRadioButton(QString::fromUtf8(entry.caption), box);
        // The name carries the kind number, not the position: SIDEXIS is kind3 and the last button
        // is kind-1.
        button->setObjectName(QStringLiteral("kind%1").arg(entry.kind));
        // Column 0 is kept for the label. Index 5 lands in row 0, column 6, and index 6,
        // CLINIVIEW, starts row 1 at column 1.
        grid->addWidget(button, column / 6, 1 + column % 6);
        ++column;
        m_kinds << KindButton{entry.kind, button};
        // The clicked signal comes from the user's action and not from setChecked, so Load can set
        // the buttons without marking the page modified.
        connect(button, &QRadioButton::clicked, this, [this] { SetModified(); });
    }
    return box;
}

QWidget *CConfigPage::BuildSironaGroup()
{
    auto *group = new QGroupBox(QStringLiteral("西诺德(SIRONA)"), this);
    auto *grid = new QGridLayout(group);
    AddPathRow(grid, 0, "发送指令文件", &DeviceSettings::MailBoxFile_SIDEXIS, "MailBoxFile_SIDEXIS", "sdx", kSdxFilter);
    AddPathRow(grid, 1, "本机邮箱文件", &DeviceSettings::MailBoxFile_PM, "MailBoxFile_PM", "sdx", kSdxFilter);
    AddPathRow(grid, 2, "西诺德程序路径", &DeviceSettings::Sirona, "Sirona", "exe", kProgramFilter);
    m_receiveNew = new QCheckBox(QStringLiteral("接收西诺德系统发出的新建患者指令，并在Morvex系统中新建患者"), group);
    m_receiveNew->setObjectName(QStringLiteral("Receive_New"));
    grid->addWidget(m_receiveNew, 3, 0, 1, 3);
    connect(m_receiveNew, &QCheckBox::clicked, this, [this] { SetModified(); });
    return group;
}

// Makes one row of label, field and browse button, and registers the field in m_paths. Without
// that entry Load would not fill the field and OnApply would not read it.
void CConfigPage::AddPathRow(QGridLayout *grid, int row, const char *label, QString DeviceSettings::*setting,
                             const char *objectName, const char *suffix, const char *filter)
{
    // The grid must already be installed on a widget, since the parent of all three parts is taken
    // from it.
    auto *edit = new QLineEdit(grid->parentWidget());
    edit->setObjectName(QString::fromLatin1(objectName));
    auto *browse = new QPushButton(QStringLiteral("..."), grid->parentWidget());
    browse->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Browse"));
    browse->setFixedWidth(32);
    grid->addWidget(new QLabel(QString::fromUtf8(label), grid->parentWidget()), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(browse, row, 2);
    const PathField field{setting, edit, QString::fromLatin1(suffix), filter ? QString::fromUtf8(filter) : QString()};
    m_paths << field;
    // Unlike textChanged, textEdited stays silent on setText, so filling the field from Load or
    // Browse does not count as an edit.
    connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    // The lambda keeps its own copy of field: a reference to the local would dangle, and one into
    // m_paths could be invalidated as later rows are appended.
    connect(browse, &QPushButton::clicked, this, [this, field] { Browse(field); });
}

// Lets the user pick a file or folder and puts the choice into the settings at once, ahead of
// OnApply.
void CConfigPage::Browse(const PathField &field)
{
    QString &setting = m_settings.*field.setting;
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (field.filter.isEmpty()) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        // AnyFile accepts a name that does not exist yet, such as a mailbox file still to be
        // created. The default suffix completes a bare name: Partner becomes Partner.sdx.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(field.suffix);
        dialog.setNameFilter(field.filter);
    }
    if (!setting.isEmpty())
        dialog.selectFile(setting);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen != setting) {
        setting = chosen;
        // By the time of OnApply the field and the setting agree, so its comparison finds nothing;
        // this flag is what gets the choice saved.
        m_changed = true;
        SetModified();
    }
    // Also done when the choice equals the setting, so that text typed by hand before browsing
    // gives way to the chosen path.
    field.edit->setText(setting);
}

void CConfigPage::Load()
{
    for (const PathField &field : m_paths)
        field.edit->setText(m_settings.*field.setting);
    for (const KindButton &entry : m_kinds) {
        // Radio buttons of one parent uncheck only through a sibling: lift that for a kind none shows.
        entry.button->setAutoExclusive(false);
        // Kind 6 or 0 matches no entry, and every button ends up unchecked.
        entry.button->setChecked(entry.kind == m_settings.Device_Type);
        entry.button->setAutoExclusive(true);
    }
    m_receiveNew->setChecked(m_settings.Receive_New);
    // Clears the page's modified mark only; m_changed is left as it was.
    SetModified(false);
}

// Collects all differences first and saves them together, so one apply causes at most one save and
// one call of m_onSaved.
bool CConfigPage::OnApply()
{
    for (const PathField &field : m_paths) {
        QString &setting = m_settings.*field.setting;
        if (field.edit->text() != setting) {
            setting = field.edit->text();
            m_changed = true;
        }
    }
    for (const KindButton &entry : m_kinds) {
        // When no button is checked the loop runs out without touching Device_Type, so a kind that
        // has no button, such as 6, survives an apply.
        if (!entry.button->isChecked())
            continue;
        if (entry.kind != m_settings.Device_Type) {
            m_settings.Device_Type = entry.kind;
            m_changed = true;
        }
        break;
    }
    if (m_receiveNew->isChecked() != m_settings.Receive_New) {
        m_settings.Receive_New = m_receiveNew->isChecked();
        m_changed = true;
    }
    if (m_changed) {
        m_settings.Save();
        // Called after the new values are in m_settings, because the watcher's restart reads the
        // kind from there.
        if (m_onSaved)
            m_onSaved();
    }
    SetModified(false);
    return true;
}
