/*
 * Shows the current patient's visit records as cards in a CTarrow list and runs the commands on
 * them. Both constructors end in Build, which creates the widgets, connects them and starts the
 * first LoadRecords. LoadRecords refills the list through a background read; after that
 * OnNetRecord keeps it up to date one card at a time. m_row carries the captions and the patient's
 * details into inserted cards, while m_selected points at a row handed over by the list and is
 * cleared before that row goes. Changed view options are written to the shared settings and saved.
 */
#include "cformtreatment.h"

#include "cdlg_diagnose2.h"
#include "cdlg_template.h"
#include "treatmentbus.h"
#include "treatmentcards.h"
#include "treatmentdata.h"
#include "treatmenthelpers.h"
#include "treatmentmodule.h"
#include "treatmentrecord.h"
#include "treatmentsettings.h"

#include "checkright.h"
#include "messagebox.h"
#include "savewait.h"
#include "remoterefresh.h"
#include "selectedpatient.h"
#include "tarrow.h"
#include "viewlook.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int kRightNew = 123;
constexpr int kRightOwnPatientsOnly = 127;
constexpr int kRightModify = 131;
constexpr int kRightDelete = 125;
constexpr int kRightPrint = 126;
constexpr int kRightTemplates = 711;
constexpr int kSyncTimeout = 35000;
// Added and changed records carry the record id in the first 34 bytes and the patient id from byte
// 34 on, see OnNetRecord.
constexpr int kIdField = 34;   // record id field of the workstation records

// Returns a reference because the form keeps it in m_settings for its whole life. The fallback is
// static for that reason, and forms made without a module share it.
TreatmentSettings &TreatmentModuleSettings()
{
    static TreatmentSettings defaults;
    return CTreatmentModule::Instance() ? CTreatmentModule::Instance()->Settings() : defaults;
}

// Folds the separate flags of the settings into the one bit mask that SetOptions takes.
// SetPickMulti later changes a single bit of this mask.
uint16_t Options(const TreatmentSettings &s)
{
    return (s.bHideEmpty ? CTarrow::HideEmpty : 0) | (s.bBigFont ? CTarrow::BigFont : 0) |
           (s.bPickMulti ? CTarrow::PickMulti : 0) | (s.bPrintTail ? CTarrow::PrintTail : 0) |
           (s.bPenThick ? CTarrow::PenThick : 0) | (s.bPrintImage ? CTarrow::PrintImage : 0) |
           (s.bRoman ? CTarrow::Roman : 0) | (s.bNoteInfo ? CTarrow::NoteInfo : 0) |
           (s.bMorePat ? CTarrow::MorePatient : 0) | (s.bDocBZ ? CTarrow::DoctorRemark : 0) |
           (s.bContact ? CTarrow::Contact : 0);
}

bool IsSelfMode()
{
    // Starts at zero, so if nothing fills it in, the answer is "not stand-alone".
    int32_t selfMode = 0;
    BusSend<PM_HOST_GET_SELFMODE>(TreatmentBus(), 0, &selfMode);
    return selfMode != 0;
}

// A text field of a workstation record, read within the record's length.
QString DataText(const NET_RECORD *record, int from, int length)
{
    // A record without data counts as length 0, so the next test returns before the pointer is
    // used.
    const int size = record->data ? int(record->len) : 0;
    if (from >= size)
        return QString();
    // The length may ask for more than there is and is cut to the rest: with a 50-byte record,
    // from 34 and length 50, min(50, 16) reads 16 bytes. Callers use this to say "up to the end".
    const QByteArray bytes(static_cast<const char *>(record->data) + from, qMin(length, size - from));
    // A field shorter than its slot ends at its first zero byte; one that fills the slot has none
    // and is taken whole.
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

} // namespace

CFormTreatment::CFormTreatment(QWidget *parent)
    : QWidget(parent)
    , m_settings(TreatmentModuleSettings())
{
    Build();
}

CFormTreatment::CFormTreatment(TreatmentSettings &settings, CTreatmentCache *cache, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_cache(cache)
{
    Build();
}

CFormTreatment::~CFormTreatment() = default;

// Runs once per form, from the constructors, after m_settings and m_cache are set. The order
// inside matters: widgets first, then their initial states, then the connections, and the first
// load last.
void CFormTreatment::Build()
{
    setWindowTitle(QStringLiteral("病历信息"));
    ViewLook::PaintPage(this);

    m_name = new QLineEdit(this);
    m_number = new QLineEdit(this);
    m_name->setReadOnly(true);
    m_number->setReadOnly(true);
    m_status = new QLabel(this);
    m_pickMulti = new QCheckBox(QStringLiteral("多选"), this);
    m_foldAll = new QCheckBox(QStringLiteral("全部打开/折叠"), this);
    m_showOuter = new QCheckBox(QStringLiteral("显示远程记录"), this);
    m_remoteRefresh = new QPushButton(QStringLiteral("远程刷新"), this);
    // m_status has to exist by now because the pointer is passed in. The patient id is given as a
    // function, so it is looked up when needed and not fixed to the patient of this moment.
    m_remote = new CRemoteRefresh(
        TreatmentBus(), NET_TREAT_ADDED, m_status, [this] { return CurrentPatientId(); }, [this] { LoadRecords(); },
        kSyncTimeout, this);

    struct Command {
        const char *caption;
        std::function<void()> run;
        bool hiddenAlone;   // hidden in stand-alone mode
    };
    const Command commands[] = {
        {"新 增", [this] { NewRecord(); }, true},
        {"修 改", [this] { ModifyRecord(); }, true},
        {"删 除", [this] { DeleteRecord(); }, true},
        {"打印全部病历", [this] { PrintRecords(0); }, false},
        {"打印选中病历", [this] { PrintRecords(1); }, false},
        {"病历保存为模板", [this] { SaveAsTemplate(); }, true},
        {"设置回访", [this] { Revisit(); }, true},
    };
    const bool alone = IsSelfMode();
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("姓 名:"), this));
    top->addWidget(m_name);
    top->addWidget(new QLabel(QStringLiteral("病历号:"), this));
    top->addWidget(m_number);
    auto *buttons = new QHBoxLayout;
    for (const Command &command : commands) {
        auto *button = new QPushButton(QString::fromUtf8(command.caption), this);
        // Hidden only when both hold: the form runs stand-alone and the command is marked for it.
        // The two print commands therefore stay visible in either mode.
        button->setVisible(!(alone && command.hiddenAlone));
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, command.run);
    }
    m_remoteRefresh->setVisible(false);
    // Disabled as well as hidden, since the chain branch code below and SetShowOuter can make the
    // button visible again.
    if (alone)
        m_remoteRefresh->setEnabled(false);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_pickMulti, m_foldAll, m_showOuter, m_remoteRefresh})
        buttons->addWidget(widget);
    buttons->addStretch();
    top->addLayout(buttons, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_status);

    m_cases = new CTarrow(this);
    m_cases->Create(this, 6004);
    m_cases->SetOptions(Options(m_settings));
    m_cases->title = m_settings.bPrintTitle ? m_settings.strTitle : QString();
    m_cases->tailNote = m_settings.strNote;
    m_cases->marginLeft = m_settings.marginLeft;
    m_cases->marginTop = m_settings.marginTop;
    m_cases->marginRight = m_settings.marginRight;
    m_cases->marginBottom = m_settings.marginBottom;
    m_cases->lineSpacing = float(m_settings.fPrintLineTimes);
    layout->addSpacing(20);
    layout->addWidget(m_cases, 1);
    m_pickMulti->setChecked(m_settings.bPickMulti);
    // The box means "open" and the setting means "folded", hence the negation here and in
    // SetFoldAll.
    m_foldAll->setChecked(!m_settings.bFoldAll);
    // The order must match the texts array in FillDataRow, as caption i belongs to text i. Index 8
    // is the custom text, whose caption comes from the settings.
    static const char *const kCaptions[] = {"主  诉", "现病史", "既往史", "检  查", "辅助检查",
                                            "诊  断", "治  疗", "医  嘱"};
    for (int i = 0; i < 8; ++i)
        m_row.caption[i] = QString::fromUtf8(kCaptions[i]);
    m_row.caption[8] = m_settings.customName;
    m_row.caption[kDoctorRemarkText] = QStringLiteral("医生备注");
    // The choice to show remote records is offered only in chain mode and outside the head office.
    const bool chainBranch = GetParameter("IsChainMode").toInt() != 0 && !IsHeadOffice();
    m_showOuter->setVisible(chainBranch);
    if (chainBranch) {
        m_showOuter->setChecked(m_settings.bShowOuter);
        m_remoteRefresh->setVisible(m_settings.bShowOuter);
    }

    // Connected only after the boxes got their initial states. Earlier, each setChecked that
    // changes a box would run its slot, which saves the settings and, for m_showOuter, loads the
    // records too.
    connect(m_pickMulti, &QCheckBox::toggled, this, &CFormTreatment::SetPickMulti);
    connect(m_foldAll, &QCheckBox::toggled, this, &CFormTreatment::SetFoldAll);
    connect(m_showOuter, &QCheckBox::toggled, this, &CFormTreatment::SetShowOuter);
    connect(m_remoteRefresh, &QPushButton::clicked, this, &CFormTreatment::RemoteRefresh);
    connect(m_cases, &CTarrow::notify, this, &CFormTreatment::OnCaseNotify);
    LoadRecords();
}

// Empty when no patient is selected; OnNetRecord relies on that to ignore records.
QString CFormTreatment::CurrentPatientId() const
{
    PATIENT_ID_NAME patient;
    return GetSelectedPatient(TreatmentBus(), &patient, false) ? patient.id : QString();
}

// Empties the list at once, fills in name and number, and leaves the cards to a background read.
// Called at start, by SetShowOuter and by the remote refresh, so it has to work from any earlier
// state.
void CFormTreatment::LoadRecords()
{
    m_cases->DeleteAllItems();
    // The selected row belonged to the list just emptied, so the pointer must not outlive it.
    m_selected = nullptr;
    m_status->clear();
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(TreatmentBus(), &patient, false)) {
        m_read.Read(QString(), [](const QString &) { return CBackgroundRead::Apply(); });   // drops one under way
        m_cases->Refresh();
        m_name->clear();
        m_number->clear();
        return;
    }
    QString number;
    BusSend<PM_PATIENT_GET_CURRENT_NUMBER>(TreatmentBus(), 0, &number);
    m_number->setText(number);
    m_name->setText(patient.name);
    m_row.recordNumber = number;
    m_row.patientName = patient.name;
    m_row.folded = m_settings.bFoldAll ? 1 : 0;
    // Cleared so that the previous patient's details don't show up on the new cards when bMorePat
    // is off or the details can't be read.
    m_row.sex = m_row.age = m_row.address = m_row.phones = m_row.birthDate = QString();
    // Read on a worker: a held table leaves the window alive, and the rows of
    // a patient switched away from meanwhile are dropped.
    const bool morePat = m_settings.bMorePat, outer = m_settings.bShowOuter;
    // The worker gets copies of the settings and of m_row, because the form may change both while
    // the read runs.
    const _DATA_ROW base = m_row;
    m_read.Read(patient.id, [this, morePat, outer, base](const QString &patientId) -> CBackgroundRead::Apply {
        _DATA_ROW row = base;
        TreatmentData::PatientDetails details;
        if (morePat && TreatmentData::ReadPatientDetails(patientId, details)) {
            row.sex = details.sex;
            const int born = details.birthday.toInt();
            // Counts the birth year itself as year one: born 1980, seen in 2024, gives 2024 - 1980
            // + 1 = 45. A missing or non-numeric year converts to 0 and leaves the age empty.
            row.age = born == 0 ? QString() : QString::number(QDate::currentDate().year() - born + 1);
            row.address = details.address;
            row.phones = details.phone + QLatin1Char(' ') + details.mobile;
            // Eight characters are taken as a full date, 19800521 becoming 1980-05-21. Other
            // lengths are shown as stored.
            row.birthDate = details.birthdaydate.size() == 8
                                ? details.birthdaydate.left(4) + u'-' + details.birthdaydate.mid(4, 2) + u'-'
                                      + details.birthdaydate.mid(6)
                                : details.birthdaydate;
        }
        // Kept before the loop below writes record fields into row, so that m_row can go back to
        // patient data alone.
        const _DATA_ROW patientRow = row;
        QList<_DATA_ROW> cards;
        TreatmentData::ForEachPatientRecord(patientId, outer, [&](CTreatmentRecord &record) {
            // The same row is filled again for each record: FillDataRow overwrites the record
            // fields and leaves the patient's details, so each appended copy has both.
            FillDataRow(record, row);
            cards.append(row);
        });
        // The worker only collects; the widgets and m_row are touched in this returned function,
        // which owns its copies of the cards.
        return [this, patientRow, cards] {
            m_row = patientRow;
            for (const _DATA_ROW &card : cards) {
                m_row = card;
                m_cases->InsertRow(&m_row, !m_settings.nOrder);
            }
            // Without this, m_row would keep the last card's record, although it serves as the
            // template for cards added later.
            m_row = patientRow;
            m_cases->Refresh();
        };
    });
}

// An added record goes in as a new card, a changed one refreshes its card.
bool CFormTreatment::Insert(const QString &recordId, bool added)
{
    bool done = false;
    TreatmentData::ForOneRecord(recordId, [&](CTreatmentRecord &record) {
        // A new card is built in m_row, which already has the patient's details; a changed record
        // is written straight into the row of its existing card.
        _DATA_ROW *target = added ? &m_row : m_cases->GetRow(recordId);
        if (!target)
            return;
        FillDataRow(record, *target);
        if (added)
            m_cases->InsertRow(&m_row, !m_settings.nOrder);
        done = true;
    });
    m_cases->Refresh();
    return done;
}

// Handles announcements of added, changed and deleted records; other codes are ignored.
// DeleteRecord also calls it with a record of its own making, so that cards are removed in one
// place.
void CFormTreatment::OnNetRecord(const NET_RECORD *record, intptr_t)
{
    if (!record)
        return;
    const QString patient = CurrentPatientId();
    if (patient.isEmpty())
        return;
    const uint16_t code = NetEventCode(record->flags);
    if (code == NET_TREAT_ADDED || code == NET_TREAT_CHANGED) {
        // Records of other patients are dropped here, before anything is read from storage.
        if (DataText(record, kIdField, int(record->len)) != patient)
            return;
        Insert(DataText(record, 0, kIdField), code == NET_TREAT_ADDED);
    } else if (code == NET_TREAT_DELETED) {
        // A deletion carries the record id alone, so there is no patient to compare and the id
        // decides which card goes.
        const QString id = DataText(record, 0, int(record->len));
        // Must come before DeleteRow, since m_selected may point at the row about to be removed.
        if (m_selected && m_selected->id == id)
            m_selected = nullptr;
        m_cases->DeleteRow(id);
        m_cases->Refresh();
    }
}

void CFormTreatment::OnCaseNotify(int code, _DATA_ROW *row)
{
    // Set before the double click is handled, because ModifyRecord works on m_selected.
    m_selected = row;
    if (code == CTarrow::kDoubleClicked)
        ModifyRecord();
}

void CFormTreatment::NewRecord()
{
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(TreatmentBus(), &patient, true))
        return;
    if (!CheckRight(TreatmentBus(), kRightNew, true))
        return;
    // This right restricts rather than permits: whoever holds it may create records only when
    // IsReturnVisitDoctor is true. Without the right the first test doesn't matter.
    if (!IsReturnVisitDoctor(false) && CheckRight(TreatmentBus(), kRightOwnPatientsOnly, false)) {
        ShowMessageBox(QStringLiteral("该患者未挂号给您，您无权为他新建病历!"), QStringLiteral("权限检查"));
        return;
    }
    OpenEntryDialog(QString());
}

void CFormTreatment::ModifyRecord()
{
    // Hiding the button isn't enough, as a double click on a card also leads here.
    if (IsSelfMode())
        return;
    if (!m_selected) {
        ShowMessageBox(QStringLiteral("请选择一个病历！"), QString());
        return;
    }
    if (!CheckRight(TreatmentBus(), kRightModify, true))
        return;
    if (!StaffMay<PM_STAFF_CAN_MODIFY>(m_selected->doctorId, m_selected->date)) {
        ShowMessageBox(QStringLiteral("对不起，未通过权限范围检查，您无权修改此病历!"), QStringLiteral("权限检查"));
        return;
    }
    if (m_selected->remote) {
        ShowMessageBox(QStringLiteral("非本地记录，不能修改！"), QString());
        return;
    }
    OpenEntryDialog(m_selected->id);
}

void CFormTreatment::DeleteRecord()
{
    if (!m_selected) {
        ShowMessageBox(QStringLiteral("请选择一个病历！"), QString());
        return;
    }
    if (!AskYesNo(QStringLiteral("确定要删除该病历吗?"), QStringLiteral("提示")))
        return;
    if (!CheckRight(TreatmentBus(), kRightDelete, true))
        return;
    if (!StaffMay<PM_STAFF_CAN_DELETE>(m_selected->doctorId, m_selected->date)) {
        ShowMessageBox(QStringLiteral("对不起，未通过权限范围检查，您无权删除此病历!"), QStringLiteral("权限检查"));
        return;
    }
    // Copied because the row, and with it m_selected, can disappear before the id is last used.
    const QString id = m_selected->id;
    if (m_selected->remote) {
        CSaveWait wait(this, TreatmentBus());
        if (!wait.Run([&id] { return TreatmentData::DeleteRemoteRecord(id); })) {
            ShowMessageBox(wait.FailureText(), QString());
            // Reached when a remote deletion didn't succeed; the card stays.
            return;
        }
    } else if (DeleteRecordWaiting(this, id) != TreatmentData::DeleteResult::Gone) {
        // The broadcast comes back as the local echo and removes the card; a
        // record another desk deleted first goes from here at once.
        return;
    }
    // A successful remote deletion and a local record that was already gone both end here. The
    // bytes stay in this variable because the record holds only a pointer to them.
    const QByteArray data = id.toUtf8();
    const NET_RECORD record{NET_TREAT_DELETED, data.constData(), uint32_t(data.size())};
    OnNetRecord(&record, 1);
}

void CFormTreatment::PrintRecords(int mode, QPrinter *printer)
{
    if (CheckRight(TreatmentBus(), kRightPrint, true))
        m_cases->Print(mode, printer);
}

void CFormTreatment::SaveAsTemplate()
{
    if (!m_selected) {
        ShowMessageBox(QStringLiteral("请选择一个病历！"), QString());
        return;
    }
    // The dialog needs a cache by reference, so without one the command ends here silently.
    if (!CheckRight(TreatmentBus(), kRightTemplates, true) || !Cache())
        return;
    CDlg_Template dialog(*Cache(), *m_selected, this);
    dialog.exec();
}

void CFormTreatment::Revisit()
{
    AskRevisit(m_selected);
}

void CFormTreatment::SetPickMulti(bool on)
{
    m_settings.bPickMulti = on;
    const uint16_t options = m_cases->GetOptions();
    // Starts from the list's present options so that the other bits survive.
    m_cases->SetOptions(on ? (options | CTarrow::PickMulti) : (options & ~CTarrow::PickMulti));
    m_settings.Save();
}

void CFormTreatment::SetFoldAll(bool open)
{
    m_settings.bFoldAll = !open;
    m_cases->SetAllFold(m_settings.bFoldAll);
    m_settings.Save();
}

void CFormTreatment::SetShowOuter(bool on)
{
    // Must be set before LoadRecords, which copies the setting into its read.
    m_settings.bShowOuter = on;
    m_remoteRefresh->setVisible(on);
    LoadRecords();
    m_settings.SaveShowOuter();
}

void CFormTreatment::RemoteRefresh()
{
    m_remote->Start();
}

// The cache given to the constructor wins over the module's. The result is null when there is
// neither, so callers test it before dereferencing.
CTreatmentCache *CFormTreatment::Cache() const
{
    if (m_cache)
        return m_cache;
    return CTreatmentModule::Instance() ? &CTreatmentModule::Instance()->Cache() : nullptr;
}

// The entry dialog is a window of its own, as tall as the main window.
void CFormTreatment::OpenEntryDialog(const QString &recordId)
{
    CDlg_Diagnose2 *dialog = Cache() ? CDlg_Diagnose2::Open(recordId, *Cache(), m_settings, this) : nullptr;
    if (!dialog)
        return;
    const QRect frame = dialog->geometry();
    // Placed at the top edge, 15 less than the main window's height but at least 200: a height of
    // 900 gives 885, one of 150 gives 200.
    dialog->setGeometry(frame.x(), 0, frame.width(), qMax(200, window()->height() - 15));
    dialog->showNormal();
}

QStringList CFormTreatment::CardTexts() const
{
    return ::CardTexts(m_cases);
}
