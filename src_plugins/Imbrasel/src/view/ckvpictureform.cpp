/*
 * Runs the picture page of the current patient: it lists the stored pictures as thumbnails and
 * carries out the actions on them. RefreshImages reads the rows, and AddPicture fetches each file
 * to a local path, which from then on is the item's key in the box. Buttons and box notices lead
 * to handlers that write the row first and change the thumbnail after the write has succeeded.
 * Such writes run inside a CSaveWait, which also supplies the failure text. Records from the
 * network enter at OnNetRecord. SetModuleBus has to come before a form that is constructed without
 * a bus of its own.
 */
#include "ckvpictureform.h"

#include "cdlg_fullimage.h"
#include "cdlgalterpat.h"
#include "cdlgcompareimage.h"
#include "cdlgfillprintinfo.h"
#include "imbraselmodule.h"
#include "picturearchive.h"
#include "pictureencoding.h"
#include "picturereport.h"
#include "picturereportdevice.h"
#include "picturesettings.h"
#include "picturestorage.h"
#include "pictureviewdata.h"

#include "checkright.h"
#include "columnlimits.h"
#include "configxml.h"
#include "hostnow.h"
#include "listdate.h"
#include "messagebox.h"
#include "patientlock.h"
#include "savewait.h"
#include "qznimagebox.h"
#include "remoterefresh.h"
#include "selectedpatient.h"
#include "systemtexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A form copies the bus pointer when it is constructed, so a later SetModuleBus does not reach it;
// the module handle is read by Acquire at the time of the call.
PFN_BUS_SEND pictureViewBus = nullptr;
MODULE_HANDLE pictureViewModule = nullptr;

QString ChooseExportFolder(QWidget *parent)
{
    return QFileDialog::getExistingDirectory(parent, QString(), QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

// The function-local static is built at first use, and the reference lets the setter and
// ExportMarked work on the same object.
std::function<QString(QWidget *)> &ExportFolderChooser()
{
    static std::function<QString(QWidget *)> chooser = ChooseExportFolder;
    return chooser;
}

const char kPictureStoreFailed[] = "图像没有操作成功,请确定您正确安装了文件服务器并且已经配置正确!";
// Set by AddPicture on pictures that come from another branch. It shares the state word with the
// marked bit, so both are changed with OR or XOR and not by plain assignment.
constexpr quint32 kRemoteState = 0x10;
constexpr quint32 kMarkedState = 0x1;
// OnNetRecord drops a picture record with fewer bytes than this before it looks at the ids.
constexpr uint32_t kImageRecordMinimum = 36;
constexpr int32_t kSchickDevice = 5;
constexpr int32_t kVendorViewerDevice = 7;
constexpr intptr_t kXraySource = 1;
constexpr intptr_t kCameraSource = 0;
constexpr intptr_t kSchickSource = 0x10006;

// Cuts one id field out of a record: at most NET_ID_FIELD_SIZE bytes from the offset, fewer if the
// record ends sooner, and up to the first NUL if there is one. A 40-byte record read at offset 36
// yields at most 4 bytes; a record that ends at or before the offset yields an empty string.
QString NulTerminated(const NET_RECORD &record, uint32_t offset)
{
    if (!record.data || record.len <= offset)
        return QString();
    const QByteArray field(static_cast<const char *>(record.data) + offset, int(qMin<uint32_t>(NET_ID_FIELD_SIZE, record.len - offset)));
    const qsizetype end = field.indexOf('\0');
    return QString::fromUtf8(end < 0 ? field : field.left(end));
}

} // namespace

void CKvPictureForm::SetModuleBus(PFN_BUS_SEND busSend, MODULE_HANDLE module)
{
    pictureViewBus = busSend;
    pictureViewModule = module;
}

// An empty function puts the built-in folder dialog back.
void CKvPictureForm::SetExportFolderChooser(std::function<QString(QWidget *)> chooser)
{
    ExportFolderChooser() = chooser ? std::move(chooser) : ChooseExportFolder;
}

CKvPictureForm::CKvPictureForm(QWidget *parent) : CKvPictureForm(nullptr, parent)
{
}

// Build has to come first, since the later steps use the widgets it creates. RefreshImages comes
// last and sends on the bus at once, so the bus must be ready when a form is constructed. A null
// busSend falls back to the shared one.
CKvPictureForm::CKvPictureForm(PFN_BUS_SEND busSend, QWidget *parent)
    : QWidget(parent), m_busSend(busSend ? busSend : pictureViewBus)
{
    setWindowTitle(QStringLiteral("患者影像"));
    Build();
    DisableUnserved();
    SetUpDeviceButtons();
    SetUpChainControls();
    RefreshImages();
}

// The object name is more than a label: Build and DisableUnserved find buttons again by it, so a
// name changed in one place has to change in the others too.
QPushButton *CKvPictureForm::AddButton(const QString &text, const char *name)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

void CKvPictureForm::Build()
{
    m_box = new CQZNImageBox(this);
    const QSize thumbnail(150, 150), gap(10, 30);
    m_box->SetMode(2, 0);
    m_box->SetNoteShown(&ListDate);   // a picture's note starts as its day
    m_box->SetImage(&thumbnail, nullptr, &gap);
    m_box->setObjectName(QStringLiteral("imageBox"));
    m_markOnClick = new QCheckBox(QStringLiteral("选择图像"), this);
    m_stage = new QComboBox(this);
    m_stage->setEditable(true);
    m_stage->addItems({QStringLiteral("治疗前"), QStringLiteral("治疗中1"), QStringLiteral("治疗中2"), QStringLiteral("治疗中3"), QStringLiteral("治疗后")});
    // Index -1 leaves the editable text empty. The five entries are suggestions, and other text
    // can be typed.
    m_stage->setCurrentIndex(-1);
    m_stage->setObjectName(QStringLiteral("stage"));
    CColumnLimits::Apply(m_busSend, QStringLiteral("picture"), {std::pair{m_stage->lineEdit(), "type"}});
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setObjectName(QStringLiteral("date"));
    m_name = new QLabel(this);
    m_number = new QLabel(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_showOuter = new QCheckBox(QStringLiteral("显示远程记录"), this);
    m_showOuter->setObjectName(QStringLiteral("showOuter"));
    m_showOuter->hide();
    // The first function hands out the current m_remoteKey, which RequestRemoteImages sets and
    // RefreshImages clears; the second turns a reported state into the status text.
    m_remote = new CRemoteRefresh([this] { return m_remoteKey; },
                                  [this](CRemoteRefresh::State state, int) { m_status->setText(CRemoteRefresh::StatusText(state)); },
                                  120000, this);

    auto *buttons = new QHBoxLayout;
    QPushButton *insert = AddButton(QStringLiteral("插入图像"), "insert");
    QPushButton *paste = AddButton(QStringLiteral("粘贴图像"), "paste");
    QPushButton *remove = AddButton(QStringLiteral("删除"), "delete");
    // A braced list is evaluated from left to right, so m_schick and m_vendorOpen are assigned
    // while the row is put together; SetUpDeviceButtons needs both later.
    for (QWidget *w : std::initializer_list<QWidget *>{insert, paste, AddButton(QStringLiteral("修改"), "changeOwner"), remove,
                                                      m_markOnClick, AddButton(QStringLiteral("图像对比"), "compare"),
                                                      AddButton(QStringLiteral("导出图像"), "export"), AddButton(QStringLiteral("打印图像"), "print"),
                                                      AddButton(QStringLiteral("测量"), "measure"), AddButton(QStringLiteral("X光机"), "xray"),
                                                      AddButton(QStringLiteral("内窥镜"), "camera"), m_schick = AddButton(QStringLiteral("Schick图像"), "schick"),
                                                      m_vendorOpen = AddButton(QStringLiteral("EasyDent打开"), "vendorOpen"),
                                                      AddButton(QStringLiteral("上传图像"), "upload")})
        buttons->addWidget(w);
    buttons->addStretch();
    auto *info = new QHBoxLayout;
    info->addWidget(new QLabel(QStringLiteral("姓名:"), this));
    info->addWidget(m_name);
    info->addWidget(new QLabel(QStringLiteral("病历号:"), this));
    info->addWidget(m_number);
    info->addWidget(m_date);
    info->addWidget(m_stage);
    QPushButton *save = AddButton(QStringLiteral("保存"), "save");
    info->addWidget(save);
    m_remoteRefresh = AddButton(QStringLiteral("远程刷新"), "remoteRefresh");
    m_remoteRefresh->hide();
    info->addWidget(m_showOuter);
    info->addWidget(m_remoteRefresh);
    info->addWidget(m_status, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(info);
    layout->addWidget(m_box, 1);

    connect(m_box, &CQZNImageBox::notify, this, &CKvPictureForm::OnBoxNotice);
    connect(insert, &QPushButton::clicked, this, [this] {
        IMAGE_IMPORT import;
        ::BusSend<PM_IMAGE_IMPORT_FILES>(m_busSend, 1, &import);
    });
    connect(paste, &QPushButton::clicked, this, [this] { ::BusSend<PM_IMAGE_IMPORT_CLIPBOARD>(m_busSend, nullptr, nullptr); });
    connect(save, &QPushButton::clicked, this, &CKvPictureForm::SavePictureInfo);
    connect(remove, &QPushButton::clicked, this, &CKvPictureForm::DeleteMarked);
    connect(findChild<QPushButton *>(QStringLiteral("upload")), &QPushButton::clicked, this, &CKvPictureForm::UploadPicture);
    connect(m_remoteRefresh, &QPushButton::clicked, this, &CKvPictureForm::RequestRemoteImages);
    connect(m_showOuter, &QCheckBox::toggled, this, &CKvPictureForm::OnShowOuterToggled);
    // The handler is passed on to connect as it is, so member functions and lambdas both fit.
    const auto clicked = [this](const char *name, auto handler) {
        connect(findChild<QPushButton *>(QString::fromLatin1(name)), &QPushButton::clicked, this, handler);
    };
    clicked("changeOwner", &CKvPictureForm::ChangeOwner);
    clicked("compare", &CKvPictureForm::CompareMarked);
    clicked("export", &CKvPictureForm::ExportMarked);
    clicked("print", &CKvPictureForm::PrintImages);
    clicked("measure", &CKvPictureForm::MeasureSelected);
    clicked("xray", [this] { Acquire(kXraySource, false); });
    // The camera is the one source that insists on a current patient before it starts; the other
    // two go ahead without one.
    clicked("camera", [this] { Acquire(kCameraSource, true); });
    clicked("schick", [this] { Acquire(kSchickSource, false); });
    clicked("vendorOpen", &CKvPictureForm::OpenVendorPicture);
}

// The Schick button and the vendor viewer's button belong to their devices.
void CKvPictureForm::SetUpDeviceButtons()
{
    // Starts at -1 so that an unanswered request matches neither device and both buttons stay
    // hidden. An answer of 5 shows the Schick button, 7 the vendor viewer's.
    m_deviceType = -1;
    ::BusSend<PM_XRAY_GET_DEVICE_TYPE>(m_busSend, 0, &m_deviceType);
    m_schick->setVisible(m_deviceType == kSchickDevice);
    m_vendorOpen->setVisible(m_deviceType == kVendorViewerDevice);
    // Stays off until ShowPictureInfo finds an image id for the viewer.
    m_vendorOpen->setEnabled(false);
}

// The right is tested before the patient, so a user without it is not prompted for a patient
// first. This just starts the device: no picture is added to the box here.
void CKvPictureForm::Acquire(intptr_t source, bool needsPatient)
{
    if (!CheckRight(m_busSend, CImbraselModule::kRightInsert, true) || (needsPatient && !HasPatient(true)))
        return;
    ::BusSend<PM_XRAY_ACQUIRE>(m_busSend, pictureViewModule, source);
}

void CKvPictureForm::OpenVendorPicture()
{
    if (m_vendorImageId.isEmpty())
        return;
    const QByteArray name = m_vendorImageId.toUtf8();
    ::BusSend<PM_XRAY_OPEN_DEVICE_PATIENT>(m_busSend, name.constData(), 0);
}

// Other branches' pictures are a branch's choice in a chain; the head
// office always sees them.
void CKvPictureForm::SetUpChainControls()
{
    QString chainMode;
    ::BusSend<PM_SETTING_GET>(m_busSend, "IsChainMode", &chainMode);
    int32_t headOffice = 0;
    ::BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    // An unanswered IsChainMode leaves the text empty, which converts to 0, so the checkbox stays
    // hidden. A chain mode of 1 with headOffice 0 goes on and shows it.
    if (chainMode.toInt() == 0 || headOffice != 0)
        return;
    const bool on = PictureSettings::Current().bShowOuter;
    // Build has already connected toggled, so without the blocker restoring the stored choice
    // would run OnShowOuterToggled, which reloads the pictures and writes the configuration back.
    const QSignalBlocker quiet(m_showOuter);
    m_showOuter->setChecked(on);
    m_showOuter->show();
    m_remoteRefresh->setVisible(on);
}

void CKvPictureForm::OnShowOuterToggled(bool on)
{
    PictureSettings settings = PictureSettings::Current();
    settings.bShowOuter = on;
    // Has to happen before RefreshImages, which takes bShowOuter from PictureSettings::Current()
    // and not from the checkbox.
    PictureSettings::SetCurrent(settings);
    m_remoteRefresh->setVisible(on);
    RefreshImages();
    WriteConfigValues(QStringLiteral("Picture"), {{QStringLiteral("bShowOuter"), on ? QStringLiteral("true") : QStringLiteral("false")}});
}

void CKvPictureForm::SetRemoteTimeout(int ms)
{
    m_remote->SetGuardMs(ms);
}

// Without remote ids the request is the bare patient id. Otherwise it is a fixed field with the
// patient id, cut to NET_ID_FIELD_SIZE - 1 bytes so that a NUL ends it, then the ids in quotes
// with commas between them, then two NUL bytes.
QByteArray CKvPictureForm::RemoteRequest(const QString &patientId, const QStringList &remoteIds)
{
    const QByteArray patient = patientId.toUtf8();
    if (remoteIds.isEmpty())
        return patient;
    QByteArray list;
    // What the record limit leaves for the list after the patient field and the two closing NULs.
    // From the first id that no longer fits the rest is dropped, so a long list gets shorter but
    // is not cut inside an id.
    const qsizetype room = qsizetype(NET_RECORD_MAX_LEN) - NET_ID_FIELD_SIZE - 2;
    for (const QString &id : remoteIds) {
        // The comma counts towards the size: ids a1 and b2 take 4 and then 5 bytes, so the list is
        // 9 bytes long and data becomes NET_ID_FIELD_SIZE + 11.
        const QByteArray quoted = (list.isEmpty() ? QByteArray() : QByteArray(",")) + '\'' + id.toUtf8() + '\'';
        if (list.size() + quoted.size() > room)
            break;
        list += quoted;
    }
    // Filled with NULs up front. Both replacements put in as many bytes as they take out, so the
    // padding of the patient field and the two closing NULs survive.
    QByteArray data(NET_ID_FIELD_SIZE + list.size() + 2, '\0');
    data.replace(0, qMin<qsizetype>(patient.size(), NET_ID_FIELD_SIZE - 1), patient.left(NET_ID_FIELD_SIZE - 1));
    data.replace(NET_ID_FIELD_SIZE, list.size(), list);
    return data;
}

// Asks for other branches' pictures of the current patient and sends along the ids of the remote
// pictures already in the box. It does not wait: the reply arrives through OnNetRecord.
void CKvPictureForm::RequestRemoteImages()
{
    PATIENT_ID_NAME patient;
    if (!HasPatient(false, &patient))
        return;
    // Set before Begin, because the refresh object gets the key through the function it was given
    // in Build.
    m_remoteKey = patient.id;
    m_remote->Begin();
    QStringList remoteIds;
    for (const QZNIMAGE *item : m_box->GetPicList()) {
        if (item->state & kRemoteState)
            remoteIds << item->id;
    }
    const QByteArray data = RemoteRequest(patient.id, remoteIds);
    // The record just points at the bytes of data, so data has to stay alive and unchanged until
    // the send returns.
    NET_RECORD record{NET_FLAG_REQUEST | NET_IMAGE_REFRESH, data.constData(), uint32_t(data.size())};
    ::BusSend<PM_NET_SEND>(m_busSend, &record, 0);
}

// Works on the selected picture, not on the marked ones, and refuses one that carries the remote
// bit. It hands the id to the sync queue and returns without looking at a result.
void CKvPictureForm::UploadPicture()
{
    QString key;
    if (!m_box->GetSelectedStr(key) || key.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择要传送到总部的影像！"), QStringLiteral("提示"));
        return;
    }
    if (m_box->GetState(key) & kRemoteState) {
        ShowMessageBox(QStringLiteral("不能传送非本域的影像！"), QStringLiteral("提示"));
        return;
    }
    const QString id = m_box->GetID(key);
    if (id.isEmpty()) {
        ShowMessageBox(QStringLiteral("无法得到影像的ID！"), QStringLiteral("提示"));
        return;
    }
    const QByteArray idBytes = id.toUtf8();
    int32_t code = NET_IMAGE_UPLOAD;
    ::BusSend<PM_SYNC_QUEUE>(m_busSend, idBytes.constData(), &code);
}

// Buttons whose window comes later, or whose message no module serves, stay disabled.
void CKvPictureForm::DisableUnserved()
{
    // The three device buttons hang on the same message, so they are switched together. An answer
    // that stays 0 counts as unserved; buttons missing from this table are not tested.
    const std::pair<const char *, int> served[] = {
        {"xray", PM_XRAY_ACQUIRE}, {"camera", PM_XRAY_ACQUIRE}, {"schick", PM_XRAY_ACQUIRE},
        {"upload", PM_SYNC_QUEUE}};
    for (const auto &[name, message] : served) {
        int32_t answer = 0;
        ::BusSend<PM_SERVICE_IS_SERVED>(m_busSend, message, &answer);
        findChild<QPushButton *>(QString::fromLatin1(name))->setEnabled(answer != 0);
    }
}

// Without an out parameter the patient goes into a local that is dropped, so callers can ask
// merely whether there is one.
bool CKvPictureForm::HasPatient(bool prompt, PATIENT_ID_NAME *patient) const
{
    PATIENT_ID_NAME current;
    return GetSelectedPatient(m_busSend, patient ? patient : &current, prompt);
}

// Tests for a patient without prompting, because RefreshImages does prompt; with none current the
// page is emptied quietly.
void CKvPictureForm::FollowPatient()
{
    if (HasPatient(false)) {
        RefreshImages();
        return;
    }
    m_number->clear();
    m_name->clear();
    m_vendorOpen->setEnabled(false);
    m_box->Clear();
}

// Reads the rows before any widget is touched. If the reading fails the box is cleared all the
// same, so the previous patient's pictures do not stay under the new name. With no current patient
// it returns and leaves the page as it was.
void CKvPictureForm::RefreshImages()
{
    PATIENT_ID_NAME patient;
    if (!HasPatient(true, &patient))
        return;
    std::vector<PictureViewData::ListedPicture> rows;
    // Read off the interface thread with the saving notice: pictures another
    // client holds must not stop the program at a patient switch.
    const bool showOuter = PictureSettings::Current().bShowOuter;
    CSaveWait wait(this, m_busSend);
    const bool listed = wait.Run([&] { return PictureViewData::ListForOwner(m_busSend, patient.id, showOuter, rows); });
    if (!listed && wait.ServerTrouble())
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
    // Override cursors stack, so each one set needs its restore. There is no return between here
    // and the restore at the end; one added in between would leave the wait cursor on.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString number;
    ::BusSend<PM_PATIENT_GET_CURRENT_NUMBER>(m_busSend, 0, &number);
    m_number->setText(number);
    m_vendorOpen->setEnabled(false);
    m_name->setText(patient.name);
    m_stage->setCurrentIndex(-1);
    m_stage->setEditText(QString());
    m_box->Clear();
    // Allows one message for this load: if 20 files cannot be fetched, AddPicture tells it for the
    // first and stays quiet for the other 19.
    m_storeToldThisLoad = false;
    if (listed) {
        for (const PictureViewData::ListedPicture &row : rows)
            AddPicture(row.path, row.note, row.id, row.graph, row.remote);
    }
    // An earlier remote request may have been for another patient, so its key and its status text
    // go with the old pictures.
    m_remoteKey.clear();
    m_status->clear();
    QGuiApplication::restoreOverrideCursor();
}

// Here key names the stored picture, and path is the local copy fetched for it. The box is given
// the path, and that is what its notices bring back as their key.
void CKvPictureForm::AddPicture(const QString &key, const QString &note, const QString &id, const QString &graphKey, bool remote)
{
    const QString path = PictureStorage::FetchLocal(m_busSend, key);
    if (path.isEmpty()) {
        if (!m_storeToldThisLoad)
            ShowMessageBox(QString::fromUtf8(kPictureStoreFailed), QStringLiteral("提示"));
        m_storeToldThisLoad = true;
        return;
    }
    // Real drawing keys are longer than 9 characters.
    const QString graphPath = graphKey.size() > 9 ? PictureStorage::FetchLocal(m_busSend, graphKey) : QString();
    // The item has to be in the box before its state can be changed. The remote bit is then OR-ed
    // in, which keeps bits already set.
    m_box->AddImage(path, note, id, graphPath);
    if (remote)
        m_box->SetState(path, m_box->GetState(path) | kRemoteState);
}

// Passes the box's notices on by code. The value field means different things: with code 1 it
// holds flags for ShowPictureInfo, with code 32 the direction, where 1 is clockwise and anything
// else counter-clockwise. Unlisted codes are ignored.
void CKvPictureForm::OnBoxNotice(const QZNIMAGE_NOTIFY &nm)
{
    switch (nm.code) {
    case 1:
        ShowPictureInfo(nm.key, nm.value);
        break;
    case 2:
        ShowFullImage(nm.key);
        break;
    // Deletes the one picture the notice names; marked pictures are not touched.
    case 3:
        if (const QZNIMAGE *item = m_box->GetImageInfo(nm.key); item && !item->id.isEmpty())
            DeletePictures({item->id});
        break;
    case 4:
        SaveNote(nm.key, nm.text);
        break;
    case 32:
        RotatePicture(nm.key, nm.value == 1);
        break;
    default:
        break;
    }
}

void CKvPictureForm::ShowPictureInfo(const QString &key, quint32 keys)
{
    // XOR flips the mark and leaves the other bits alone: a remote picture at 0x10 becomes 0x11,
    // and the next time 0x10 again. Flag 8 in keys marks even while the checkbox is off.
    if (m_markOnClick->isChecked() || (keys & 8))
        m_box->SetState(key, m_box->GetState(key) ^ kMarkedState);
    const QZNIMAGE *item = m_box->GetImageInfo(key);
    PictureViewData::PictureInfo info;
    if (!item)
        return;
    // When the row cannot be read the form keeps its texts, but the viewer's id is dropped, so
    // OpenVendorPicture does nothing instead of opening the previous picture.
    if (!PictureViewData::Info(m_busSend, item->id, info)) {
        m_vendorImageId.clear();
        return;
    }
    // The id and the info are kept as a pair. SavePictureInfo passes this copy on as what the user
    // saw, and uses it only while the id is still the selected one.
    m_shownInfoId = item->id;
    m_shownInfo = info;
    m_stage->setEditText(info.type);
    const QDate date = QDate::fromString(info.date, QStringLiteral("yyyyMMdd"));
    // Text that does not parse as yyyyMMdd leaves the date edit at its previous value.
    if (date.isValid())
        m_date->setDate(date);
    QString branch;
    if (!info.section.isEmpty()) {
        const QByteArray section = info.section.toUtf8();
        ::BusSend<PM_ORG_GET_NAME>(m_busSend, section.constData(), &branch);
    }
    // param1 serves as the viewer's image id with this device only; an empty one keeps the button
    // disabled.
    if (m_deviceType == kVendorViewerDevice) {
        m_vendorImageId = info.param1;
        m_vendorOpen->setEnabled(!m_vendorImageId.isEmpty());
    }
    m_status->setText(branch.isEmpty() ? QString() : QStringLiteral("域:") + branch);
}

// Saves the stage and date together with the values the user was shown, so a row that changed
// meanwhile can be reported as changed elsewhere.
void CKvPictureForm::SavePictureInfo()
{
    const QString id = m_box->GetSelectedID();
    if (id.isEmpty() || !HasPatient(true) || !CheckRight(m_busSend, CImbraselModule::kRightSaveInfo, true))
        return;
    PictureViewData::PictureInfo shown = m_shownInfo;
    // The selected picture may not be the one whose info was shown last. Its row is then read now,
    // and a failed read is told as a change elsewhere.
    if (m_shownInfoId != id && !PictureViewData::Info(m_busSend, id, shown)) {
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QStringLiteral("提示"));
        return;
    }
    const QString type = m_stage->currentText(), date = m_date->date().toString(QStringLiteral("yyyyMMdd"));
    // The form stays painted while the row waits for the server.
    CSaveWait wait(this, m_busSend);
    switch (wait.RunWrite([&] { return PictureViewData::SaveStageAndDate(m_busSend, id, shown, type, date); })) {
    case CTableRecord::WriteResult::Done:
        // What was written becomes the new baseline, so a second save of the same picture is
        // compared with the present row and not with the old one. The type is kept in its stored
        // form, as that can differ from the typed text.
        m_shownInfoId = id;
        m_shownInfo = shown;
        m_shownInfo.type = CTableRecord::StoredForm(type);
        m_shownInfo.date = date;
        break;
    case CTableRecord::WriteResult::ChangedElsewhere:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QStringLiteral("提示"));
        break;
    case CTableRecord::WriteResult::Failed:
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
        break;
    }
}

// Serves the notes edited in this view and, through noteEdited, those edited in the full-size
// window. The item's note changes only after the archive has taken it, so a failure leaves the old
// text in the item.
void CKvPictureForm::SaveNote(const QString &key, const QString &note)
{
    QZNIMAGE *item = m_box->GetImageInfo(key);
    if (!item || !HasPatient(true))
        return;
    const QString id = item->id;
    CSaveWait wait(this, m_busSend);
    if (wait.Run([&] { return PictureArchive::SetNote(m_busSend, id, note); }))
        item->note = note;
    else
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
}

void CKvPictureForm::DeleteMarked()
{
    if (!CheckRight(m_busSend, CImbraselModule::kRightDelete, true))
        return;
    if (ShowMessageBox(QStringLiteral("确定删除该图片吗?"), QStringLiteral("提示"), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Question) != QMessageBox::Ok)
        return;
    // The marks are read after the question, so the list is what stands marked once the user has
    // agreed. It holds ids and not paths, because DeletePictures works on rows.
    QStringList marked;
    for (const QZNIMAGE *entry : m_box->GetPicList()) {
        if (entry->state & QZNIMAGE_MARKED)
            marked << entry->id;
    }
    if (marked.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择要删除的图片！"), QStringLiteral("提示"));
        return;
    }
    DeletePictures(marked);
}

// A thumbnail goes only with its row (or a row already gone); the files,
// announcements and log lines follow the rows.
void CKvPictureForm::DeletePictures(const QStringList &ids)
{
    std::vector<PictureArchive::DeletedPicture> deleted;
    QStringList gone;
    // The shown patient's pictures: one owner, named for the log here.
    const QString ownerName = ids.isEmpty() ? QString() : PictureArchive::OwnerNameOf(m_busSend, ids.front());
    CSaveWait wait(this, m_busSend);
    // A failure does not stop the loop. With three ids of which the second fails, the first and
    // third land in gone and lose their thumbnails, the second stays, and the message is shown
    // because all turned false.
    const bool allGone = wait.Run([&] {
        bool all = true;
        for (const QString &id : ids) {
            if (PictureArchive::DeletePictureRows(m_busSend, id, ownerName, deleted))
                gone << id;
            else
                all = false;
        }
        return all;
    });
    // Runs after a partial failure too, with just the pictures that were collected in deleted.
    PictureArchive::FinishDeletedPictures(m_busSend, deleted);
    for (const QString &id : gone)
        m_box->DeleteImage(id);
    m_box->Refresh();
    if (!allGone)
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
}

// Takes in records from the network. It does not prompt for a patient, since records arrive
// without the user having asked for anything, and with none current they are ignored.
void CKvPictureForm::OnNetRecord(const NET_RECORD &record)
{
    PATIENT_ID_NAME patient;
    if (!HasPatient(false, &patient))
        return;
    // This reply carries the bare patient id as its whole data, without the two-field layout of
    // the picture records, so it has to be recognised before the length and owner test below.
    if (NetEventCode(record.flags) == NET_IMAGE_REFRESH && (record.flags & NET_FLAG_REPLY) && record.data
        && QByteArray(static_cast<const char *>(record.data), int(record.len)) == patient.id.toUtf8()) {
        m_remote->syncRefreshDone(patient.id, 1);
        return;
    }
    // A picture record holds the picture's id at offset 0 and its owner's id at NET_ID_FIELD_SIZE.
    // Records about other patients stop here, so the box holds one patient's pictures.
    if (record.len < kImageRecordMinimum || NulTerminated(record, NET_ID_FIELD_SIZE) != patient.id)
        return;
    const QString id = NulTerminated(record, 0);
    switch (NetEventCode(record.flags)) {
    case NET_IMAGE_DELETED:
        m_box->DeleteImage(id);
        break;
    case NET_IMAGE_ADDED: {
        PictureViewData::ListedPicture row;
        // The record brings no path or note, so they are looked up by id. A picture that is not
        // found or has no path yet is passed over.
        if (PictureViewData::Find(m_busSend, id, row) && !row.path.isEmpty())
            AddPicture(row.path, row.note, id, QString(), row.remote);
        break;
    }
    default:
        break;
    }
}

// The old stored copy and the drawing stay: other workstations may show them.
void CKvPictureForm::RotatePicture(const QString &key, bool clockwise)
{
    const QZNIMAGE *item = m_box->GetImageInfo(key);
    // The extension goes along to the archive with the turned image, so a key without one ends
    // here before the file is read.
    const QString ext = PictureEncoding::ExtensionOf(key);
    if (!item || ext.isEmpty())
        return;
    QImageReader reader(key);
    // Applies the orientation stored in the file, so the quarter turn starts from the picture as
    // it is meant to be seen.
    reader.setAutoTransform(true);
    // A failed read gives a null image, and that stays null when transformed, so the one test
    // below covers both steps.
    const QImage turned = reader.read().transformed(QTransform().rotate(clockwise ? 90 : -90));
    if (turned.isNull())
        return;
    QString newPath;
    const QString pictureId = item->id;
    // The view stays painted while the copy and the row wait for the server.
    CSaveWait wait(this, m_busSend);
    const PictureArchive::PictureWrite written = wait.RunFor<PictureArchive::PictureWrite>(
        [&] { return PictureArchive::ReplacePicture(m_busSend, pictureId, key, turned, ext, newPath); },
        {PictureArchive::PictureWrite::Failed});
    switch (written) {
    case PictureArchive::PictureWrite::Saved:
        // The item is switched from the old local path to that of the turned copy.
        m_box->ReplaceImage(key, newPath);
        break;
    // The row changed under the user. On Yes the turned image is stored as a picture of its own
    // and the changed one is left alone; on any other answer the turn is dropped.
    case PictureArchive::PictureWrite::ChangedElsewhere: {
        if (ShowMessageBox(QString::fromUtf8(PictureArchive::kKeepEditQuestion), QStringLiteral("提示"),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
            != QMessageBox::Yes)
            return;
        QString id;
        if (!wait.Run([&] {
                id = PictureArchive::AddEditedCopy(m_busSend, pictureId, turned, ext, newPath);
                return !id.isEmpty();
            })) {
            ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
            return;
        }
        // The copy is new to the box, so it is added instead of replacing the item; its note is
        // just the host's current day.
        m_box->AddImage(newPath, HostNow(m_busSend).toString(QStringLiteral("yyyyMMdd")), id);
        break;
    }
    case PictureArchive::PictureWrite::StoreFailed:
        return;
    case PictureArchive::PictureWrite::Failed:
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
        return;
    }
    m_box->Refresh();
}

// Moves the selected picture, not the marked ones, to the patient chosen in CDlgAlterPat. The
// shown patient's id is fetched before the dialog opens and goes to the archive along with the new
// owner's.
void CKvPictureForm::ChangeOwner()
{
    const QString id = m_box->GetSelectedID();
    if (id.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择要修改的影像！"), QStringLiteral("提示"));
        return;
    }
    PATIENT_ID_NAME shown;
    if (!HasPatient(false, &shown) || !CheckRight(m_busSend, CImbraselModule::kRightSaveInfo, true))
        return;
    CDlgAlterPat dialog(m_busSend, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString newOwner = dialog.PatientId();
    CSaveWait wait(this, m_busSend);
    bool patientGone = false;
    if (!wait.Run([&] { return PictureArchive::ChangeOwner(m_busSend, id, shown.id, newOwner, patientGone); })) {
        // Server trouble outranks the other causes, then comes a patient that is gone; whatever
        // remains is told as a change elsewhere.
        ShowMessageBox(wait.ServerTrouble() ? wait.FailureText()
                       : patientGone      ? QString::fromUtf8(kPatientGoneText)
                                          : QString::fromUtf8(SystemText::kChangedElsewhere),
                       QStringLiteral("提示"));
        return;
    }
    // The picture now belongs to someone else, so its thumbnail leaves this patient's box without
    // a reload.
    m_box->DeleteImage(id);
}

// Files of one name: the later one is kept.
void CKvPictureForm::ExportMarked()
{
    if (!CheckRight(m_busSend, CImbraselModule::kRightExport, true))
        return;
    const QString folder = ExportFolderChooser()(this);
    if (folder.isEmpty())
        return;
    for (const QString &path : MarkedPaths()) {
        // Takes what follows the last separator of either kind: pics/a\b.jpg first becomes a\b.jpg
        // and then b.jpg.
        const QString target = QDir(folder).filePath(path.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1));
        // QFile::copy does not overwrite, so a file of that name in the folder has to go first.
        QFile::remove(target);
        QFile::copy(path, target);
    }
}

// With nothing marked no window opens, and no message is shown either.
void CKvPictureForm::CompareMarked()
{
    QStringList paths, notes, ids;
    if (m_box->GetSelectedImgs(paths, notes, ids) == 0)
        return;
    CDlgCompareImage dialog(paths, notes, ids, this);
    dialog.exec();
}

void CKvPictureForm::MeasureSelected()
{
    QString key;
    if (!m_box->GetSelectedStr(key) || key.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择要测量的影像！"), QStringLiteral("提示"));
        return;
    }
    ShowFullImage(key, true);
}

// The window gets m_box as the caller's box, so what is saved there can reach these thumbnails.
// The tool choice and the connection must come before exec(), which returns only when the window
// has closed.
void CKvPictureForm::ShowFullImage(const QString &key, bool measure)
{
    CDlg_FullImage dialog(m_busSend, key, m_box, this);
    if (measure)
        dialog.StartMeasuring();
    connect(&dialog, &CDlg_FullImage::noteEdited, this, [this](const QZNIMAGE_NOTIFY &nm) { SaveNote(nm.key, nm.text); });
    dialog.exec();
    m_box->Refresh();
}

QStringList CKvPictureForm::MarkedPaths() const
{
    QStringList paths, notes, ids;
    m_box->GetSelectedImgs(paths, notes, ids);
    return paths;
}

void CKvPictureForm::PrintImages()
{
    if (!CheckRight(m_busSend, CImbraselModule::kRightPrint, true))
        return;
    QStringList marked = MarkedPaths();
    if (marked.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择要打印的图像!"), QStringLiteral("提示"));
        return;
    }
    // This only tells the user; the list is cut further down. Of 6 marked pictures the first 4 are
    // printed, in the order the box gives them.
    if (marked.size() > CPictureReport::kMaxPictures)
        ShowMessageBox(QStringLiteral("一次最多打印4张图像，您选择的图像数已超出，本次打印将只打印前4张！"), QStringLiteral("提示"));
    const PictureSettings settings = PictureSettings::Current();
    // Cleared for each print, so the texts of an earlier one do not appear on this page when
    // addInfo is off.
    m_diagnosis.clear();
    m_plan.clear();
    if (settings.addInfo) {
        CDlgFillPrintInfo info(m_busSend, &m_diagnosis, &m_plan, this);
        info.exec();
    }
    if (!PictureReportDevice::HasDefaultPrinter()) {
        ShowMessageBox(QStringLiteral("您需要安装打印机才能打印!"), QStringLiteral("提示"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!PictureReportDevice::Prepare(printer, this))
        return;
    PATIENT_ID_NAME patient;
    QPainter painter;
    // A painter that cannot start on the printer has drawn nothing, so there is no page to end.
    if (!painter.begin(&printer))
        return;
    // Without a current patient the page stays empty.
    if (HasPatient(false, &patient)) {
        QString number;
        ::BusSend<PM_PATIENT_GET_CURRENT_NUMBER>(m_busSend, 0, &number);
        // A list within the limit passes through mid() unchanged.
        marked = marked.mid(0, CPictureReport::kMaxPictures);
        CPictureReport report({settings.printTitle, settings.printEnd, patient.name, number,
                               QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), m_diagnosis, m_plan, marked});
        report.Draw(painter);
    }
    painter.end();
}
