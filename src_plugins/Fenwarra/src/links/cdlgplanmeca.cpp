// See cdlgplanmeca.h.
#include "cdlgplanmeca.h"

#include "messagebox.h"
#include "workername.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstring>
#include <functional>

namespace {

// The dialog's texts by number; a code message is "<text>: <code>".
const char *const kPlanmecaTexts[] = {
    "",
    "数据库操作失败！请检查数据库服务器和网络连接。",
    "普兰梅卡客户端连接不到数据库, 状态码",
    "请输入姓名",
    "操作失败！返回码",
    "普兰梅卡系统不在运行，或无法登陆到数据库。",
    "该患者在数据库中有图像，因此不允许删除该患者！",
    "删除患者失败！",
    "数据库中无法找到该患者！",
    "该患者已经被成功删除！",
    "意外错误，返回码",
    "更新患者失败！",
    "患者信息更新成功！",
    "未选择患者！",
    "当前选中的患者没有图像！",
    "导入图像成功！",
};

// Runs the dialog that manages the current patient in the vendor's imaging system and fetches his
// images from it. The first show starts the bridge, selects the patient or inserts him, and fills
// the image list. Button handlers mostly copy the edit fields into members, call the bridge and
// turn its return code into a message, zero meaning success. m_imageCount links them: it is
// negative while no patient is selected, and the capture and image handlers check it first.
// m_imageIds runs parallel to the rows of the image list.
QString PlanmecaText(int id)
{
    // The id indexes the table unchecked, so it must lie between 0 and 15. New texts belong at the
    // end, because callers use the bare numbers.
    return QString::fromUtf8(kPlanmecaTexts[id]);
}

void TellPlanmeca(int id, QMessageBox::Icon icon = QMessageBox::Warning)
{
    ShowMessageBox(PlanmecaText(id), QString(), QMessageBox::Ok, icon);
}

// The position is the capture kind, so the order must stay. Kind 7, which the device group also
// uses, is outside the table and would be listed as "7".
const char *const kCaptureKindNames[] = {"全景", "侧位", "口内", "口内CAM", "TWAIN", "CR Scanner"};

// A kind outside the table shows its number.
QString CaptureKindName(int32_t kind)
{
    if (kind >= 0 && kind < int32_t(std::size(kCaptureKindNames)))
        return QString::fromUtf8(kCaptureKindNames[kind]);
    return QString::number(kind);
}

// Copies the bytes instead of casting the pointer, because a field in the raw record need not be
// aligned for T. The caller must keep at + sizeof(T) within the record.
template <typename T>
T PmRecordField(const unsigned char *record, std::size_t at)
{
    T value;
    std::memcpy(&value, record + at, sizeof value);
    return value;
}

// Indexed by m_fileFormat, in the same order as the format buttons: 0 TIFF, 1 JPEG, 2 BMP. The
// same number goes to the bridge, so the three must change together.
const char *const kPlanmecaFileSuffix[] = {"/planmeca.TIF", "/planmeca.JPG", "/planmeca.BMP"};

} // namespace

CDlgPlanmeca::CDlgPlanmeca(const QHash<QString, QString> &row, const QString &receiveFolder,
                           const QString &dimaxisFolder, PFN_BUS_SEND busSend, QWidget *parent)
    : QDialog(parent)
    , m_receiveFolder(receiveFolder)
    , m_patientId(row.value(QStringLiteral("str1")))
    , m_birthDate(row.value(QStringLiteral("birthdaydate")))
    , m_doctor(GetWorkerName(busSend, row.value(QStringLiteral("first_doctor"))))
    , m_name(row.value(QStringLiteral("name")))
    , m_sex(row.value(QStringLiteral("sex")))
    , m_bridge(dimaxisFolder)
{
    // -1 marks a row without a known image id.
    m_imageIds.fill(-1);
    setWindowTitle(QStringLiteral("普兰梅卡"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BuildPatientGroup());
    auto *middle = new QHBoxLayout;
    middle->addWidget(BuildDeviceGroup());
    middle->addWidget(BuildWindowGroup());
    layout->addLayout(middle);
    layout->addWidget(BuildImportGroup());
    // Must be built although it stays invisible: it creates m_showVendor, m_enhance and
    // m_overview, which the handlers use without a null check.
    layout->addWidget(BuildHiddenControls());
    auto *close = new QPushButton(QStringLiteral("退 出"), this);
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(close);
    layout->addLayout(closeRow);
}

// The button is created as a child of the dialog, but adding it to the grid moves it under the
// widget that owns the grid. That is how the buttons of the hidden group disappear with their
// group.
QPushButton *CDlgPlanmeca::AddButton(QGridLayout *grid, int row, int column, const char *objectName, const QString &caption,
                                     void (CDlgPlanmeca::*handler)())
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(objectName));
    connect(button, &QPushButton::clicked, this, handler);
    grid->addWidget(button, row, column);
    return button;
}

// Text beyond maxLength is cut for display, and TakeFields later reads the field back, so from
// then on the cut text is what goes to the bridge.
QLineEdit *CDlgPlanmeca::AddField(QGridLayout *grid, int row, const QString &caption, const char *objectName,
                                  const QString &text, int maxLength)
{
    auto *edit = new QLineEdit(text.left(maxLength), this);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setMaxLength(maxLength);
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

QWidget *CDlgPlanmeca::BuildPatientGroup()
{
    auto *group = new QGroupBox(QStringLiteral("在普兰梅卡系统中,对当前患者进行......"), this);
    auto *grid = new QGridLayout(group);
    m_patientIdEdit = AddField(grid, 0, QStringLiteral("患者ID: "), "patientId", m_patientId, 20);
    m_nameEdit = AddField(grid, 1, QStringLiteral("姓名:"), "name", m_name, 32);
    m_sexEdit = AddField(grid, 2, QStringLiteral("性别:"), "sex", m_sex, 32);
    m_birthEdit = AddField(grid, 3, QStringLiteral("生日: "), "birthDate", m_birthDate, 10);
    m_doctorEdit = AddField(grid, 4, QStringLiteral("医生:  "), "doctor", m_doctor, 32);
    // Select and New are kept as members because InitDialog disables them once the patient is
    // found; Update and Delete stay enabled.
    m_select = AddButton(grid, 0, 2, "selectPatient", QStringLiteral("选定患者"), &CDlgPlanmeca::OnSelectPatient);
    m_new = AddButton(grid, 1, 2, "newPatient", QStringLiteral("新建患者"), &CDlgPlanmeca::OnNewPatient);
    AddButton(grid, 2, 2, "updatePatient", QStringLiteral("更新患者"), &CDlgPlanmeca::OnUpdatePatient);
    AddButton(grid, 3, 2, "deletePatient", QStringLiteral("删除患者"), &CDlgPlanmeca::OnDeletePatient);
    return group;
}

QWidget *CDlgPlanmeca::BuildDeviceGroup()
{
    auto *group = new QGroupBox(QStringLiteral("设备操作"), this);
    auto *grid = new QGridLayout(group);
    struct CaptureButton {
        const char *objectName;
        const char *caption;
        std::function<void()> capture;
    };
    // The numbers are the vendor's capture kinds, not positions in this table. The intraoral entry
    // has a handler of its own because it uses a different bridge call.
    const CaptureButton captures[] = {
        {"pano", "全景片", [this] { Capture(0); }},
        {"ceph", "侧位片", [this] { Capture(1); }},
        {"intraoral", "口内", [this] { OnCaptureIntra(); }},
        {"intracam", "Intracam", [this] { Capture(3); }},
        {"twain", "TWAIN ...", [this] { Capture(4); }},
        {"crScanner", "CR Scanner...", [this] { Capture(5); }},
        {"cbct", "CBCT 3D", [this] { Capture(7); }},
    };
    int at = 0;
    for (const CaptureButton &entry : captures) {
        auto *button = new QPushButton(QString::fromUtf8(entry.caption), this);
        button->setObjectName(QString::fromLatin1(entry.objectName));
        connect(button, &QPushButton::clicked, this, entry.capture);
        // Fills two columns row by row; the seventh button, at = 6, lands in row 3, column 0.
        grid->addWidget(button, at / 2, at % 2);
        ++at;
    }
    return group;
}

QWidget *CDlgPlanmeca::BuildWindowGroup()
{
    auto *group = new QGroupBox(QStringLiteral("普兰梅卡窗口控制"), this);
    auto *grid = new QGridLayout(group);
    AddButton(grid, 0, 0, "bigWindow", QStringLiteral("显示大窗口"), &CDlgPlanmeca::OnBigWindow);
    AddButton(grid, 1, 0, "sideBySide", QStringLiteral("并排显示"), &CDlgPlanmeca::OnSideBySide);
    AddButton(grid, 2, 0, "imageSelection", QStringLiteral("显示图像选择窗口"), &CDlgPlanmeca::OnShowImageSelection);
    return group;
}

QWidget *CDlgPlanmeca::BuildImportGroup()
{
    auto *group = new QGroupBox(QStringLiteral("导入图像"), this);
    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("当前患者的图像列表："), this), 0, 0, 1, 3);
    m_images = new QComboBox(this);
    m_images->setObjectName(QStringLiteral("imageList"));
    m_images->setMinimumContentsLength(40);
    grid->addWidget(m_images, 1, 0, 1, 3);
    auto *formats = new QGroupBox(QStringLiteral("图像格式"), this);
    auto *formatRow = new QHBoxLayout(formats);
    const char *const names[] = {"TIFF", "JPEG", "BMP"};
    for (int i = 0; i < 3; ++i) {
        m_formats[i] = new QRadioButton(QString::fromLatin1(names[i]), formats);
        m_formats[i]->setObjectName(QString::fromLatin1(names[i]).toLower());
        // Switching formats emits the signal twice, for the button going off and the one going on.
        // Only the latter may set the format, whatever order they arrive in.
        connect(m_formats[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                m_fileFormat = i;
        });
        formatRow->addWidget(m_formats[i]);
    }
    grid->addWidget(formats, 2, 0, 1, 3);
    AddButton(grid, 3, 0, "refreshImages", QStringLiteral("刷新图像列表"), &CDlgPlanmeca::OnRefreshImages);
    AddButton(grid, 3, 1, "importImage", QStringLiteral("导入图像到Morvex系统"), &CDlgPlanmeca::OnImportImage);
    AddButton(grid, 3, 2, "openImage", QStringLiteral("打开图像"), &CDlgPlanmeca::OnOpenImage);
    return group;
}

// The vendor's test controls: present and working, not shown in this layout.
QWidget *CDlgPlanmeca::BuildHiddenControls()
{
    auto *hidden = new QWidget(this);
    auto *grid = new QGridLayout(hidden);
    m_showVendor = AddButton(grid, 0, 0, "showVendor", QStringLiteral("Show Dimaxis/Romexis"), &CDlgPlanmeca::OnShowVendor);
    AddButton(grid, 0, 1, "setUser", QStringLiteral("Set User"), &CDlgPlanmeca::OnSetUser);
    AddButton(grid, 0, 2, "deselectPatient", QStringLiteral("Deselect Patient"), &CDlgPlanmeca::OnDeselectPatient);
    AddButton(grid, 0, 3, "setWorklist", QStringLiteral("Set Worklist"), &CDlgPlanmeca::OnSetWorklist);
    struct Fixed {
        // These entries call the bridge directly, without checking for a selected patient.
        const char *objectName;
        const char *caption;
        std::function<void()> call;
    };
    const Fixed fixed[] = {
        {"retrievalSmall", "Small", [this] { m_bridge.DxSetImageRetrievalWindowSize(0); }},
        {"retrievalFull", "Full", [this] { m_bridge.DxSetImageRetrievalWindowSize(1); }},
        {"retrievalClose", "Close", [this] { m_bridge.DxSetImageRetrievalWindowSize(-1); }},
        {"toolbarHide", "Hide", [this] { m_bridge.DxShowToolbar(-1), m_bridge.DxShowStatusbar(-1); }},
        {"toolbarShow", "Show", [this] { m_bridge.DxShowToolbar(1), m_bridge.DxShowStatusbar(1); }},
    };
    int column = 0;
    for (const Fixed &entry : fixed) {
        auto *button = new QPushButton(QString::fromLatin1(entry.caption), hidden);
        button->setObjectName(QString::fromLatin1(entry.objectName));
        connect(button, &QPushButton::clicked, this, entry.call);
        grid->addWidget(button, 1, column++);
    }
    auto *eightBits = new QCheckBox(QStringLiteral("Force to 8 bits/pixel"), hidden);
    eightBits->setChecked(true);
    eightBits->setEnabled(false);
    m_enhance = new QCheckBox(QStringLiteral("Enhance"), hidden);
    m_enhance->setObjectName(QStringLiteral("enhance"));
    m_overview = new QCheckBox(QStringLiteral("Overview"), hidden);
    m_overview->setObjectName(QStringLiteral("overview"));
    grid->addWidget(eightBits, 2, 0);
    grid->addWidget(m_enhance, 2, 1);
    grid->addWidget(m_overview, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Image File Name:"), hidden), 3, 0);
    grid->addWidget(new QLineEdit(hidden), 3, 1, 1, 3);
    hidden->setVisible(false);
    return hidden;
}

// Runs the start-up once, on the first show rather than in the constructor, so its messages appear
// over a visible dialog and later shows do not repeat the selection. The flag is set before the
// call, so a show event arriving during start-up does not begin it again.
void CDlgPlanmeca::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_initialised) {
        m_initialised = true;
        InitDialog();
    }
}

void CDlgPlanmeca::InitDialog()
{
    // Fires the toggled handler, which sets m_fileFormat to 2, so BMP is the initial format.
    m_formats[2]->setChecked(true);
    // Moves the dialog to the left edge and keeps its height on the screen, which leaves room on
    // the right for OnSideBySide.
    move(20, y());
    m_showVendor->setEnabled(false);
    m_bridge.DxStart();
    // A non-zero status ends the start-up here: no patient is selected or inserted, and Select and
    // New stay enabled for another try.
    if (const int16_t status = m_bridge.DxGetDBStatus()) {
        CodeMessage(2, status, QMessageBox::Warning);
        return;
    }
    if (m_patientId.isEmpty())
        return;
    // A patient the vendor cannot select is inserted without asking, provided name and sex are
    // known. The buttons below still follow the selection result, so after an insert Select and
    // New remain available.
    const bool selected = SelectVendorPatient() == 0;
    if (!selected && !m_name.isEmpty() && !m_sex.isEmpty())
        m_bridge.DxInsertPatientW(m_patientId, m_name, m_sex, m_birthDate, m_doctor);
    m_showVendor->setEnabled(selected);
    m_select->setEnabled(!selected);
    m_new->setEnabled(!selected);
    // Selects the patient a second time and then reads his image list.
    if (selected)
        OnRefreshImages();
}

// Returns the vendor's code, 0 when the patient is selected. Callers must test the code and not
// m_imageCount, which may still hold the count of an earlier selection.
int16_t CDlgPlanmeca::SelectVendorPatient()
{
    // The count changes only with a selection that succeeded.
    int16_t count = -1;
    const int16_t code = m_bridge.DxSelectPatient(m_patientId, &count);
    if (code == 0)
        m_imageCount = count;
    return code;
}

// Handlers call this before using the patient members, so that the user's edits reach the bridge.
// It overwrites what the constructor took from the row.
void CDlgPlanmeca::TakeFields()
{
    m_patientId = m_patientIdEdit->text();
    m_name = m_nameEdit->text();
    m_sex = m_sexEdit->text();
    m_birthDate = m_birthEdit->text();
    m_doctor = m_doctorEdit->text();
}

// For texts that end in a code: text 4 with code 3 shows "操作失败！返回码: 3".
void CDlgPlanmeca::CodeMessage(int text, int code, QMessageBox::Icon icon)
{
    ShowMessageBox(QStringLiteral("%1: %2").arg(PlanmecaText(text)).arg(code), QString(), QMessageBox::Ok, icon);
}

bool CDlgPlanmeca::HasPatient()
{
    // Zero is a valid count: the patient is selected but has no images yet, which is enough for
    // capturing.
    if (m_imageCount >= 0)
        return true;
    TellPlanmeca(13);
    return false;
}

bool CDlgPlanmeca::HasImages()
{
    // Checked first, so that the user gets one message, either for the missing patient or for the
    // missing images.
    if (!HasPatient())
        return false;
    if (m_imageCount > 0)
        return true;
    TellPlanmeca(14);
    return false;
}

void CDlgPlanmeca::OnSelectPatient()
{
    TakeFields();
    m_bridge.DxStart();
    if (const int16_t status = m_bridge.DxGetDBStatus())
        CodeMessage(2, status, QMessageBox::Warning);
    else
        OnRefreshImages();
}

// Shared opening of New and Update. It returns false after telling the user when name or sex is
// empty, and the bridge has not been started in that case.
bool CDlgPlanmeca::StartWithNamedPatient()
{
    TakeFields();
    if (m_name.isEmpty() || m_sex.isEmpty()) {
        TellPlanmeca(3);
        return false;
    }
    m_bridge.DxStart();
    return true;
}

void CDlgPlanmeca::OnNewPatient()
{
    if (!StartWithNamedPatient())
        return;
    // Inserting does not select the patient here, so m_imageCount stays as it was until Select or
    // Refresh runs.
    if (const int16_t code = m_bridge.DxInsertPatientW(m_patientId, m_name, m_sex, m_birthDate, m_doctor))
        CodeMessage(4, code, QMessageBox::Warning);
    else
        m_showVendor->setEnabled(true);
}

void CDlgPlanmeca::OnUpdatePatient()
{
    if (!StartWithNamedPatient())
        return;
    // Known codes get a text of their own; any other is shown with its number. The codes are the
    // vendor's and differ from the text numbers: code 3, for example, shows text 8, patient not
    // found.
    switch (const int16_t code = m_bridge.DxUpdatePatientW(m_patientId, m_name, m_sex, m_birthDate, m_doctor)) {
    case 0: TellPlanmeca(12, QMessageBox::Information); break;
    case 2: TellPlanmeca(5); break;
    case 3: TellPlanmeca(8); break;
    case 5: TellPlanmeca(11); break;
    default: CodeMessage(10, code, QMessageBox::Warning);
    }
}

void CDlgPlanmeca::OnDeletePatient()
{
    TakeFields();
    m_bridge.DxStart();
    // Mind the crossed numbers: code 6 shows text 7, deletion failed, while code 7 shows text 6,
    // deletion refused because the patient has images.
    switch (const int16_t code = m_bridge.DxDeletePatient(m_patientId)) {
    case 0:
        TellPlanmeca(9, QMessageBox::Information);
        // Closes the dialog, since the patient it was opened for no longer exists in the vendor's
        // database.
        accept();
        break;
    case 2: TellPlanmeca(5); break;
    case 3: TellPlanmeca(8); break;
    case 6: TellPlanmeca(7); break;
    case 7: TellPlanmeca(6); break;
    default: CodeMessage(10, code, QMessageBox::Warning);
    }
}

// Both the Refresh button and the selection end up here: it selects the patient by the id in the
// field and rebuilds the list. Ids and rows are cleared first, so a failed selection leaves an
// empty list and not the images of someone else.
void CDlgPlanmeca::OnRefreshImages()
{
    TakeFields();
    m_bridge.DxStart();
    m_imageIds.fill(-1);
    m_images->clear();
    if (const int16_t code = SelectVendorPatient()) {
        CodeMessage(4, code, QMessageBox::Warning);
        return;
    }
    m_showVendor->setEnabled(true);
    if (!HasImages())
        return;
    // Limits the list to kMaxImages rows, however many images the vendor counts.
    const int listed = std::min<int>(m_imageCount, kMaxImages);
    for (int16_t index = 0; index < listed; ++index) {
        // Fresh zeroed buffers for each image, so nothing carries over from the one before. The
        // call fills two records; only the first is read here.
        std::array<unsigned char, PmImageRecord::kSize> record{};
        std::array<unsigned char, PmImageRecord::kSize> second{};
        // An error ends the listing, but the rows already added stay usable with their ids.
        if (const int16_t code = m_bridge.DxInquireImage(index, record.data(), second.data())) {
            CodeMessage(4, code, QMessageBox::Critical);
            return;
        }
        const int32_t kind = PmRecordField<int32_t>(record.data(), PmImageRecord::kCaptureKindAt);
        const int32_t date = PmRecordField<int32_t>(record.data(), PmImageRecord::kDateAt);
        m_images->addItem(QStringLiteral("序号： %1   图像类型：%2   日期： %3").arg(index).arg(CaptureKindName(kind)).arg(date));
        // Row and image index are the same number, because rows are added in order to a cleared
        // list. OnOpenImage depends on this when it looks up the id by the selected row.
        m_imageIds[index] = PmRecordField<int16_t>(record.data(), PmImageRecord::kImageIdAt);
    }
    if (m_images->count() > 0)
        m_images->setCurrentIndex(0);
}

void CDlgPlanmeca::OnImportImage()
{
    // With no format chosen the import ends without a message; the check also keeps the suffix
    // table from being indexed with a negative number.
    if (!HasImages() || m_fileFormat < 0)
        return;
    const QString path = QDir::cleanPath(m_receiveFolder) + QString::fromLatin1(kPlanmecaFileSuffix[m_fileFormat]);
    // Tries to create the file before the vendor is asked to write it, so a missing or protected
    // folder is reported with its path. Truncating also removes the previous import, since the
    // name is the same for each image of a format.
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ShowMessageBox(path, QString(), QMessageBox::Ok, QMessageBox::Critical);
        ShowMessageBox(QStringLiteral("The file could not be created"), QString(), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    // Closed before the bridge call, so that our handle does not stand in the way of the vendor's
    // writing.
    probe.close();
    // An empty list has the current index -1, which becomes 0, the first image.
    const int16_t index = int16_t(std::max(0, m_images->currentIndex()));
    // The overview call has no parameters for bit depth or enhancement, so the Enhance box matters
    // only for the full image.
    const int16_t code = m_overview->isChecked()
                             ? m_bridge.DxGetOverviewImage(index, int16_t(m_fileFormat), path)
                             : m_bridge.DxGetImage(index, m_eightBits, m_enhance->isChecked() ? 1 : 0, int16_t(m_fileFormat), path);
    if (code)
        CodeMessage(4, code, QMessageBox::Warning);
    else
        TellPlanmeca(15, QMessageBox::Information);
}

void CDlgPlanmeca::OnOpenImage()
{
    if (!HasImages())
        return;
    const int index = std::max(0, m_images->currentIndex());
    // The bridge gets both the position and the vendor's image id, and the two must belong to the
    // same row.
    if (const int16_t code = m_bridge.DxOpenImage(int16_t(index), m_imageIds[index]))
        CodeMessage(4, code, QMessageBox::Warning);
}

void CDlgPlanmeca::OnShowImageSelection()
{
    if (HasImages())
        m_bridge.DxSelectImage();
}

// Needs a selected patient but no images. The kind goes to the bridge unchanged, and its result is
// not shown.
void CDlgPlanmeca::Capture(int16_t captureKind)
{
    if (HasPatient())
        m_bridge.DxCaptureImage(captureKind);
}

void CDlgPlanmeca::OnCaptureIntra()
{
    if (HasPatient())
        m_bridge.DxCaptureImageIntra(0, 1);
}

void CDlgPlanmeca::OnBigWindow()
{
    // Uses the screen the dialog is on, so the vendor's window opens on the same monitor.
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = shown ? shown->availableGeometry() : QRect();
    // The order is top, bottom, left, right. For a 1920 x 1040 area at the origin the values are
    // 20, 1009, 20 and 1919, since QRect's bottom and right are the last pixel inside.
    m_bridge.DxSetMaxLimits(area.top() + 20, area.bottom() - 30, area.left() + 20, area.right());
    m_bridge.DxSetWindowPlacement(1);
    m_bridge.DxSetWindowPlacement(3);
}

void CDlgPlanmeca::OnSideBySide()
{
    // Same size and top as this dialog, shifted by its full width including the frame: a dialog at
    // x = 20 and 600 wide puts the vendor's window at x = 620.
    const QRect beside = frameGeometry().translated(frameGeometry().width(), 0);
    m_bridge.DxMoveWindow(beside.left(), beside.top(), beside.width(), beside.height());
}

void CDlgPlanmeca::OnShowVendor()
{
    m_bridge.DxSetWindowPlacement(1);
}

void CDlgPlanmeca::OnSetUser()
{
    m_bridge.DxSetUser(QStringLiteral("PmBridge"), 7);
}

void CDlgPlanmeca::OnDeselectPatient()
{
    m_bridge.DxDeselectPatient();
}

void CDlgPlanmeca::OnSetWorklist()
{
    TakeFields();
    m_bridge.DxStart();
    // The id is the only field checked here; name and sex may be empty.
    if (m_patientId.isEmpty()) {
        ShowMessageBox(QStringLiteral("Please Enter the Patient ID"), QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    std::array<unsigned char, kPmWorklistBufferSize> buffer{};
    buffer[2] = 1;
    // Only the patient id comes from the dialog; the entry's other values are fixed. The buffer
    // has to live until the call returns.
    m_bridge.DxSetWorklistEntry(m_patientId,
                                {QStringLiteral("20021128"), QStringLiteral("0930"), QStringLiteral("CR"), QStringLiteral("101"),
                                 QStringLiteral("..."), QStringLiteral("202"), QStringLiteral("proc.desc"),
                                 QStringLiteral("1.124.4322.930.2002128"), QStringLiteral("1000001")},
                                buffer.data());
}
