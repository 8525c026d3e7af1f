// See cview1.h. The remote refresh has a 35 s guard of its own: without an
// answer the status reads as a timed-out request.
#include "cview1.h"

#include "buttonrow.h"
#include "consultstore.h"

#include "asktext.h"
#include "configxml.h"
#include "gridctrl.h"
#include "listgrid.h"
#include "messagebox.h"
#include "patientlock.h"
#include "savewait.h"
#include "remoterefresh.h"
#include "selectedpatient.h"
#include "systemtexts.h"
#include "textlimit.h"
#include "viewlook.h"
#include "waitedread.h"
#include "workername.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Fallbacks shared by all views, for one made through the constructor that takes only a parent and
// so gets no bus of its own.
PFN_BUS_SEND consultViewBus = nullptr;
CView1::Opener openConsultStatistics = nullptr;

constexpr int kConsultGridId = 2001;
constexpr int kConsultSyncTimeout = 35000;
constexpr int kAimTermClass = 9;
// Pixels available to one line of aim boxes; BuildAimBoxes wraps by it.
constexpr int kAimRowWidth = 560;
// The consultation's id is kept as the cell name of column 0, and the mark for another branch's
// row as the item data of column 2. Column 7 exists only in chain mode.
constexpr int kColConsultId = 0, kColConsultDoctor = 2, kColConsultBranch = 7;

const ListGridColumn kConsultViewColumns[] = {
    {"日期", 80},     {"就诊目的", 100}, {"主诊医师", 70},     {"咨询师", 65},
    {"咨询结果", 70}, {"原因备注", 110}, {"下次拜访日期", 100}, {"域", 80},
};

// Months are plain day counts, not calendar months: "一个月后" adds 30 days whatever the month.
const struct {
    const char *text;
    int days;
} kNextVisitIntervals[] = {
    {"一周后", 7}, {"两周后", 14}, {"一个月后", 30}, {"两个月后", 60}, {"三个月后", 90}, {"半年后", 183},
};

const QColor kConsultOtherBranch(224, 224, 224);

// The id of a received consultation record: the NUL-terminated first field
// of an add or change, the whole data of a deletion. Empty when malformed.
QString ReceivedConsultId(const NET_RECORD &record, bool withPatient, QString *patient)
{
    if (!record.data)
        return QString();
    const char *data = static_cast<const char *>(record.data);
    if (!withPatient)
        return QString::fromUtf8(data, int(record.len));
    // The NUL must be found inside the field before the id is read as a C string; without it the
    // read would run on into the patient id or past the end of the data.
    if (record.len < NET_ID_FIELD_SIZE || !std::memchr(data, '\0', NET_ID_FIELD_SIZE))
        return QString();
    *patient = QString::fromUtf8(data + NET_ID_FIELD_SIZE, int(record.len - NET_ID_FIELD_SIZE));
    return QString::fromUtf8(data);
}

// No choice is an empty id, and it is stored as such.
QString ConsultWorkerId(const QComboBox *box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

// An id that no entry carries gives -1 from findData, the same as an empty one: the box then shows
// nobody.
void SelectConsultWorker(QComboBox *box, const QString &id)
{
    box->setCurrentIndex(id.isEmpty() ? -1 : box->findData(id));
}

} // namespace

// Has to be called before a view is made without a bus, because the constructor takes the pointer
// over at that moment.
void CView1::SetModuleBus(PFN_BUS_SEND busSend)
{
    consultViewBus = busSend;
}

void CView1::SetStatisticsOpener(Opener opener)
{
    openConsultStatistics = opener;
}

CView1::CView1(QWidget *parent)
    : CView1(nullptr, parent)
{
}

// A bus passed in wins over the shared one. Build already sends messages, so m_busSend must be set
// before it.
CView1::CView1(PFN_BUS_SEND busSend, QWidget *parent)
    : QWidget(parent)
    , m_busSend(busSend ? busSend : consultViewBus)
{
    // Another module's view has this class name too.
    setObjectName(QStringLiteral("ConsultView"));
    setWindowTitle(QStringLiteral("导医咨询"));
    Build();
}

CView1::~CView1() = default;

// The order matters. The scope comes first, because the chain mode decides the number of grid
// columns. The buttons come before the form, whose change signals switch m_save. Reload comes
// last, as it uses the grid, the form and the status label.
void CView1::Build()
{
    ViewLook::PaintPage(this, true);
    QString stored;
    // Only the exact text "true" turns remote records on; a missing setting counts as off.
    ReadConfigValue(QStringLiteral("Consult"), QStringLiteral("bShowOuter"), stored);
    const ViewLook::Scope scope = ViewLook::ReadScope(m_busSend, stored == QStringLiteral("true"));
    const bool headOffice = scope.headOffice;
    m_showOuter = scope.showOuter;
    m_chainMode = scope.chainMode;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(BuildButtons());
    layout->addWidget(new QLabel(QStringLiteral("咨询记录"), this));
    BuildGrid();
    layout->addWidget(m_grid, 1);
    layout->addWidget(BuildEditArea());
    layout->addWidget(BuildRemoteBar(headOffice));
    m_treated->setChecked(true);
    // An enabled save button means unsaved input, so it has to be off here, or Reload would ask
    // whether to save an untouched form.
    m_save->setEnabled(false);
    Reload();
}

QWidget *CView1::BuildButtons()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // The save button is the second entry, hence at(1); a button put before it shifts that index.
    // Its handler is left out of the table and connected below through a lambda that drops the
    // bool OnSave returns.
    m_save = AddButtons<CView1>(row, bar, this,
                                {{"新 增", "button1005", &CView1::OnNew},
                                 {"保 存", "button1004", nullptr},
                                 {"删 除", "button1006", &CView1::OnDelete},
                                 {"统 计", "button2011", &CView1::OnStatistics}})
                 .at(1);
    connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
    row->addStretch();
    return bar;
}

void CView1::BuildGrid()
{
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(), this, kConsultGridId);
    m_grid->setObjectName(QStringLiteral("grid"));
    ListGrid::SetLook(m_grid, &m_mgr);
    m_grid->SetHeaderSort(true);
    m_grid->SetDefCellHeight(22);
    // The eighth column, the branch, is shown only in chain mode; the loop below goes by the
    // grid's own column count, so it never sets a header that is not there.
    ListGrid::SetHeaderSize(m_grid, m_chainMode ? 8 : 7);
    for (int col = 0; col < m_grid->GetColumnCount(); ++col)
        ListGrid::SetHeaderCell(m_grid, col, kConsultViewColumns[col].header, kConsultViewColumns[col].width);
    connect(m_grid, &CGridCtrl::notify, this, &CView1::OnGridNotice);
}

// Creates the inputs and ties them to MarkModified. The combo boxes report through activated,
// which Qt sends only for a choice by the user, while the text fields also signal when the program
// fills them; m_filling exists for that second kind.
QWidget *CView1::BuildEditArea()
{
    auto *area = new QWidget(this);
    auto *columns = new QHBoxLayout(area);
    columns->setContentsMargins(0, 0, 0, 0);
    auto *form = new QFormLayout;
    m_patient = new QLineEdit(area);
    m_patient->setObjectName(QStringLiteral("edit1003"));
    m_patient->setReadOnly(true);
    m_doctor = new QComboBox(area);
    m_doctor->setObjectName(QStringLiteral("combo2001"));
    m_consulter = new QComboBox(area);
    m_consulter->setObjectName(QStringLiteral("combo2007"));
    FillWorkers(m_doctor, WORKER_SORT_DOCTOR);
    FillWorkers(m_consulter, WORKER_SORT_COUNSELLOR);
    m_date = new QDateEdit(QDate::currentDate(), area);
    m_date->setObjectName(QStringLiteral("date2000"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    form->addRow(QStringLiteral("患者"), m_patient);
    form->addRow(QStringLiteral("主诊医师"), m_doctor);
    form->addRow(QStringLiteral("咨询师"), m_consulter);
    form->addRow(QStringLiteral("日期"), m_date);
    columns->addLayout(form);
    auto *middle = new QVBoxLayout;
    auto *aimBox = new QGroupBox(QStringLiteral("就诊目的"), area);
    auto *aimRows = new QVBoxLayout(aimBox);
    BuildAimBoxes(aimRows);
    middle->addWidget(aimBox);
    auto *texts = new QFormLayout;
    const struct {
        const char *label;
        const char *name;
        QPlainTextEdit **edit;
    } edits[] = {
        {"咨询内容", "edit2003", &m_question},
        {"回答", "edit2004", &m_answer},
        {"原因备注", "edit2005", &m_reason},
    };
    // The table holds the addresses of the member pointers, so each new editor is stored in its
    // member on the way through the loop.
    for (const auto &e : edits) {
        *e.edit = new QPlainTextEdit(area);
        (*e.edit)->setObjectName(QLatin1String(e.name));
        (*e.edit)->setMaximumHeight(60);
        connect(*e.edit, &QPlainTextEdit::textChanged, this, &CView1::MarkModified);
        texts->addRow(QString::fromUtf8(e.label), *e.edit);
    }
    // Each editor is paired with the column it is saved to, so the names must be those of the
    // table, "reson" included.
    CTextLimit::Apply(m_busSend, QStringLiteral("consult"),
                      {{m_question, "consult_question"}, {m_answer, "consult_answer"}, {m_reason, "reson"}});
    middle->addLayout(texts);
    columns->addLayout(middle, 1);
    columns->addWidget(BuildResultBox());
    connect(m_doctor, &QComboBox::activated, this, &CView1::MarkModified);
    connect(m_consulter, &QComboBox::activated, this, &CView1::MarkModified);
    return area;
}

// Outcome and next visit belong together: the interval and the date can be used only while "需要关注"
// is checked.
QWidget *CView1::BuildResultBox()
{
    auto *box = new QGroupBox(QStringLiteral("咨询结果"), this);
    auto *rows = new QVBoxLayout(box);
    m_treated = new QRadioButton(QStringLiteral("已治疗"), box);
    m_treated->setObjectName(QStringLiteral("radio2015"));
    m_attention = new QRadioButton(QStringLiteral("需要关注，下次拜访日期"), box);
    m_attention->setObjectName(QStringLiteral("radio2012"));
    m_lost = new QRadioButton(QStringLiteral("不再关注（已流失）"), box);
    m_lost->setObjectName(QStringLiteral("radio2013"));
    m_interval = new QComboBox(box);
    m_interval->setObjectName(QStringLiteral("combo2014"));
    for (const auto &interval : kNextVisitIntervals)
        m_interval->addItem(QString::fromUtf8(interval.text), interval.days);
    m_interval->setCurrentIndex(0);
    m_nextDate = new QDateEdit(QDate::currentDate(), box);
    m_nextDate->setObjectName(QStringLiteral("date2008"));
    m_nextDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_nextDate->setCalendarPopup(true);
    auto *group = new QButtonGroup(box);
    for (QRadioButton *radio : {m_treated, m_attention, m_lost}) {
        group->addButton(radio);
        // The signal clicked comes only from the user, so ShowConsult can set the radios without
        // marking the form as changed.
        connect(radio, &QRadioButton::clicked, this, [this] {
            UpdateNextVisit();
            MarkModified();
        });
    }
    connect(m_interval, &QComboBox::activated, this, &CView1::OnInterval);
    // This also fires when OnInterval sets the date, which is how choosing an interval marks the
    // form as changed.
    connect(m_nextDate, &QDateEdit::dateChanged, this, &CView1::MarkModified);
    rows->addWidget(m_treated);
    rows->addWidget(m_attention);
    auto *next = new QHBoxLayout;
    next->addWidget(m_interval);
    next->addWidget(m_nextDate);
    rows->addLayout(next);
    rows->addWidget(m_lost);
    rows->addStretch();
    return box;
}

// The remote controls appear only in chain mode outside the head office, and the refresh button
// only while remote records are shown.
QWidget *CView1::BuildRemoteBar(bool headOffice)
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    m_showOuterBox = new QCheckBox(QStringLiteral("显示远程记录"), bar);
    m_showOuterBox->setObjectName(QStringLiteral("showOuter"));
    m_showOuterBox->setChecked(m_showOuter);
    m_showOuterBox->setVisible(m_chainMode && !headOffice);
    connect(m_showOuterBox, &QCheckBox::toggled, this, &CView1::OnShowOuter);
    m_remoteButton = new QPushButton(QStringLiteral("远程刷新"), bar);
    m_remoteButton->setObjectName(QStringLiteral("remoteRefresh"));
    m_remoteButton->setVisible(m_chainMode && !headOffice && m_showOuter);
    connect(m_remoteButton, &QPushButton::clicked, this, &CView1::OnRemoteRefresh);
    m_status = new QLabel(bar);
    m_status->setObjectName(QStringLiteral("status"));
    // The patient is passed as a function, so it can be asked for when needed; at this point in
    // Build another patient may be selected than later.
    m_remote = new CRemoteRefresh(
        m_busSend, NET_CONSULT_ADDED, m_status, [this] { return CurrentPatientId(); }, [this] { Reload(); },
        kConsultSyncTimeout, this);
    row->addWidget(m_showOuterBox);
    row->addWidget(m_remoteButton);
    row->addWidget(m_status);
    row->addStretch();
    return bar;
}

// One box per phrase of the aims, wrapped into a new line when the row is full;
// a short phrase still gets a box wide enough to click.
void CView1::BuildAimBoxes(QVBoxLayout *into)
{
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(m_busSend, kAimTermClass, &terms);
    QFont font(QStringLiteral("宋体"), 9);
    const QFontMetrics metrics(font);
    QHBoxLayout *line = nullptr;
    int right = 0;
    for (const TERM_ITEM *term : terms) {
        if (!term)
            continue;
        // A phrase 40 pixels wide gets max(40, 60) + 20 = 80. Six such boxes fit one line: each
        // moves right on by 85, so the seventh would end at 510 + 80 = 590, beyond 560, and starts
        // a new line.
        const int width = std::max(metrics.horizontalAdvance(term->name), 60) + 20;
        // A box wider than the whole line is still placed, alone at the start of a new one.
        if (!line || right + width > kAimRowWidth) {
            line = new QHBoxLayout;
            line->setAlignment(Qt::AlignLeft);
            into->addLayout(line);
            right = 0;
        }
        auto *box = new QCheckBox(term->name, this);
        // Numbered by the boxes made so far: "aim6001", "aim6002" and so on. Skipped null terms
        // leave no gap.
        box->setObjectName(QStringLiteral("aim%1").arg(6001 + int(m_aims.size())));
        box->setFont(font);
        box->setMinimumWidth(width);
        connect(box, &QCheckBox::clicked, this, &CView1::MarkModified);
        line->addWidget(box);
        m_aims.push_back(box);
        right += width + 5;
    }
}

// Appends without clearing, so it is meant to run once per box. Qt selects the first entry added
// to an empty box; the last line takes that choice back.
void CView1::FillWorkers(QComboBox *box, int mask)
{
    WORKER_LIST workers;
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, mask, &workers);
    for (const WORKER_ITEM &worker : workers)
        box->addItem(worker.name, worker.id);
    box->setCurrentIndex(-1);
}

// Empty when no patient is selected.
QString CView1::CurrentPatientId() const
{
    PATIENT_ID_NAME patient;
    return GetSelectedPatient(m_busSend, &patient, false) ? patient.id : QString();
}

// Rebuilds the list for the selected patient and opens the first row. It ends either with a
// consultation in the form or with the form disabled.
void CView1::Reload()
{
    // Asked before anything is cleared, while the list and m_record still belong to the previous
    // consultation. If saving fails, the old view stays as it is.
    if (!ConfirmPending())
        return;
    m_grid->DeleteNonFixedRows();
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, false)) {
        m_grid->Refresh();
        EnableEditing(false);
        m_patient->clear();
        return;
    }
    m_status->clear();
    m_record.SetPatient(patient.id);
    m_patient->setText(AskText<PM_PATIENT_GET_NAME>(m_busSend, patient.id));
    // A patient switch waits for rows another client holds off the interface thread.
    for (const auto &consult :
         ReadWaiting(this, m_busSend, [&] { return ConsultStore::OfPatient(m_busSend, patient.id, m_showOuter); }))
        FillRow(*consult, -1);
    m_grid->Refresh();
    // A draft not saved until now is given up.
    m_isNew = false;
    // Only the header is left, so the patient has no consultations to show.
    if (m_grid->GetRowCount() <= m_grid->GetFixedRowCount()) {
        EnableEditing(false);
        return;
    }
    // Row 1 is the first below the header and holds the newest consultation, since the list was
    // read by falling date.
    m_grid->SetFocusCell(1, 0);
    if (!OpenConsult(m_grid->GetCellName(1, kColConsultId)))
        EnableEditing(false);
}

// A negative row inserts a new one; otherwise that row is overwritten. The id is attached only on
// insertion, because a row keeps its consultation for life.
void CView1::FillRow(CConsultRecord &consult, int row)
{
    if (row < 0) {
        row = m_grid->InsertRow(QString());
        m_grid->SetRowHeight(row, 23);
        m_grid->SetCellName(row, kColConsultId, consult.GetId());
    }
    const bool otherBranch = !consult.GetSection().isEmpty();
    const QString texts[] = {consult.GetDate(),
                             consult.GetAim(),
                             GetWorkerName(m_busSend, consult.GetDoctor()),
                             GetWorkerName(m_busSend, consult.GetConsulter()),
                             consult.GetResultText(),
                             consult.GetReson(),
                             consult.GetNextDate()};
    // These seven columns exist in both layouts; the branch is handled apart below.
    for (int col = 0; col < 7; ++col)
        m_grid->SetItemText(row, col, texts[col]);
    m_grid->SetItemData(row, kColConsultDoctor, otherBranch ? 1 : 0);
    // Own rows get an empty branch cell; the name is asked only for a filled section.
    if (m_grid->GetColumnCount() > kColConsultBranch) {
        QString branch;
        if (otherBranch) {
            const QByteArray section = consult.GetSection().toUtf8();
            BusSend<PM_ORG_GET_NAME>(m_busSend, section.constData(), &branch);
        }
        m_grid->SetItemText(row, kColConsultBranch, branch);
    }
    for (int col = 0; col < m_grid->GetColumnCount(); ++col)
        m_grid->SetItemBkColour(row, col, otherBranch ? kConsultOtherBranch : QColor());
}

// Reads the consultation anew from the database instead of from the grid, so the form starts from
// the current values. The form is cleared first, then filled, and only then does m_record take
// over the new record. On false the callers disable the form.
bool CView1::OpenConsult(const QString &id)
{
    std::unique_ptr<CConsultRecord> consult = ConsultStore::ById(m_busSend, id);
    if (!consult) {
        // Without an id OnSave refuses to write, and a click on the same row is not mistaken for
        // the one already open.
        m_record.SetId(QString());
        return false;
    }
    EnableEditing(true);
    ShowConsult(*consult);
    m_record = *consult;
    m_save->setEnabled(false);
    return true;
}

// Fills the form from a record. While m_filling is set, the change signals this sets off do not
// enable the save button.
void CView1::ShowConsult(CConsultRecord &consult)
{
    m_filling = true;
    SelectConsultWorker(m_doctor, consult.GetDoctor());
    SelectConsultWorker(m_consulter, consult.GetConsulter());
    m_question->setPlainText(consult.GetQuestion());
    m_answer->setPlainText(consult.GetAnswer());
    m_reason->setPlainText(consult.GetReson());
    // A date that does not parse leaves the picker without a value.
    const QDate date = QDate::fromString(consult.GetDate(), QStringLiteral("yyyyMMdd"));
    m_date->setDate(date.isValid() ? date : m_date->minimumDate());
    const int result = consult.GetResult();
    // The radios form an exclusive group, so the call with true does the work and unchecks the
    // others.
    m_treated->setChecked(result == CConsultRecord::kTreated);
    m_lost->setChecked(result == CConsultRecord::kLost);
    m_attention->setChecked(result == CConsultRecord::kNeedsAttention);
    // UpdateNextVisit is not used here, because it would also enable the save button.
    m_interval->setEnabled(result == CConsultRecord::kNeedsAttention);
    m_nextDate->setEnabled(result == CConsultRecord::kNeedsAttention);
    if (result == CConsultRecord::kNeedsAttention && !consult.GetNextDate().isEmpty())
        m_nextDate->setDate(QDate::fromString(consult.GetNextDate(), Qt::ISODate));
    // Only the parts closed by ";" count.
    QStringList aims = consult.GetAim().split(u';');
    // The text "A;B;" splits into "A", "B" and an empty part, which is dropped here. An empty aim
    // still gives one empty part, so there is always something to remove.
    aims.removeLast();
    for (QCheckBox *box : m_aims)
        box->setChecked(aims.contains(box->text()));
    m_filling = false;
}

// Empties the inputs and switches them on or off. In both cases the save button ends up disabled,
// so a caller holding unsaved input must go through ConfirmPending first. The outcome and the two
// dates keep their values.
void CView1::EnableEditing(bool on)
{
    m_filling = true;
    for (QPlainTextEdit *edit : {m_question, m_answer, m_reason}) {
        edit->clear();
        edit->setEnabled(on);
    }
    for (QComboBox *box : {m_interval, m_doctor, m_consulter}) {
        box->setCurrentIndex(-1);
        box->setEnabled(on);
    }
    for (QWidget *widget : std::initializer_list<QWidget *>{m_treated, m_attention, m_lost, m_nextDate, m_date})
        widget->setEnabled(on);
    // The lines above enabled the interval and the next date without regard to the outcome; this
    // limits them again to "需要关注". It also enables the save button, which is why that is switched
    // off only at the end.
    if (on)
        UpdateNextVisit();
    for (QCheckBox *box : m_aims) {
        box->setChecked(false);
        box->setEnabled(on);
    }
    m_filling = false;
    m_save->setEnabled(false);
}

// Enables the save button without looking at m_filling, so it is for clicks, or for callers that
// disable the button afterwards.
void CView1::UpdateNextVisit()
{
    const bool attention = m_attention->isChecked();
    m_interval->setEnabled(attention);
    m_nextDate->setEnabled(attention);
    m_save->setEnabled(true);
}

// The state of the save button is the view's only mark for unsaved input.
void CView1::MarkModified()
{
    if (!m_filling)
        m_save->setEnabled(true);
}

// Counts from today, not from the date of the consultation: "两周后" chosen on 1 March gives 15
// March. No choice gives today.
void CView1::OnInterval(int index)
{
    const int days = index < 0 ? 0 : m_interval->itemData(index).toInt();
    m_nextDate->setDate(QDate::currentDate().addDays(days));
}

// True means the caller may go on and replace the form: nothing was pending, the save succeeded,
// or the user chose No. After No the button stays enabled, so the caller has to load or clear the
// form itself.
bool CView1::ConfirmPending()
{
    if (!m_save->isEnabled())
        return true;
    if (ShowMessageBox(QStringLiteral("回访页面信息已被修改，需要保存吗？"), windowTitle(),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) == QMessageBox::Yes)
        return OnSave();
    return true;
}

// Starts a draft that lives only in the form and in m_record until it is saved.
void CView1::OnNew()
{
    if (!ConfirmPending())
        return;
    EnableEditing(true);
    m_save->setEnabled(false);
    m_date->setDate(QDate::currentDate());
    m_isNew = true;
    // Values and the memory of what was read must both go, or the new consultation would still be
    // compared with the row opened before.
    m_record.Clear();
    m_record.ForgetLoaded();
    // The id is fetched before the first save. If none comes back, or no patient is selected, the
    // field stays empty and OnSave refuses with a message.
    QString id;
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
    m_record.SetId(id);
    PATIENT_ID_NAME patient;
    if (GetSelectedPatient(m_busSend, &patient, true))
        m_record.SetPatient(patient.id);
}

// Copies the form into m_record in the stored formats: date as "yyyyMMdd", nextDate as ISO text.
// The next date is emptied for any outcome but "需要关注", which takes the patient off the planned
// visits.
void CView1::CollectForm()
{
    m_record.SetDoctor(ConsultWorkerId(m_doctor));
    m_record.SetConsulter(ConsultWorkerId(m_consulter));
    m_record.SetDate(m_date->date().toString(QStringLiteral("yyyyMMdd")));
    m_record.SetQuestion(m_question->toPlainText());
    m_record.SetAnswer(m_answer->toPlainText());
    m_record.SetReson(m_reason->toPlainText());
    if (m_attention->isChecked()) {
        m_record.SetResult(CConsultRecord::kNeedsAttention);
        m_record.SetNextDate(m_nextDate->date().toString(Qt::ISODate));
    } else {
        m_record.SetResult(m_lost->isChecked() ? CConsultRecord::kLost : CConsultRecord::kTreated);
        m_record.SetNextDate(QString());
    }
    QString aims;
    for (QCheckBox *box : m_aims) {
        // Each phrase is closed by ";", the last one too, because ShowConsult drops whatever
        // follows the last ";".
        if (box->isChecked())
            aims += box->text() + u';';
    }
    m_record.SetAim(aims);
}

// A row another desk deleted is not written again: the form keeps what was typed.
bool CView1::OnSave()
{
    // These three checks come before CollectForm, so a refused save leaves m_record untouched. On
    // every refusal or failure the save button stays enabled, and the input can be saved again.
    if (m_record.GetPatient().isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择或者新建患者"), windowTitle());
        return false;
    }
    if (m_record.GetId().isEmpty()) {
        ShowMessageBox(QStringLiteral("ID为空！"), windowTitle());
        return false;
    }
    if (!m_record.GetSection().isEmpty()) {
        ShowMessageBox(QStringLiteral("非本机构记录，无权操作！"), windowTitle());
        return false;
    }
    CollectForm();
    // The form stays painted while the save waits for the server.
    const QString note = ConsultStore::SaveNote(m_busSend, m_record);
    CSaveWait wait(this, m_busSend, &m_record);
    // The write runs off the interface thread, so it gets the finished note and touches no widget.
    switch (wait.RunFor<ConsultStore::Saved>([&] { return ConsultStore::Write(m_busSend, m_record, m_isNew, note); },
                                             {ConsultStore::Saved::Failed})) {
    case ConsultStore::Saved::Done:
        break;
    case ConsultStore::Saved::ChangedElsewhere:
    case ConsultStore::Saved::Gone:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), windowTitle());
        return false;
    case ConsultStore::Saved::PatientGone:
        ShowMessageBox(QString::fromUtf8(kPatientGoneText), windowTitle());
        return false;
    case ConsultStore::Saved::WorkerGone:
        ShowMessageBox(QString::fromUtf8(kWorkerGoneText), windowTitle());
        return false;
    default:
        ShowMessageBox(wait.FailureText(), windowTitle());
        return false;
    }
    // Must precede the reset of m_isNew, which decides between added and changed. The grid is not
    // touched here: its row is refreshed when the announcement comes back through OnNetRecord.
    ConsultStore::TellSaved(m_busSend, m_record, m_isNew);
    m_save->setEnabled(false);
    // From now on the values just written count as the ones read, so the next save compares
    // against them.
    m_record.MarkLoaded();
    m_isNew = false;
    return true;
}

// Another branch's row goes only here; ours when its deletion comes back announced.
void CView1::OnDelete()
{
    if (ShowMessageBox(QStringLiteral("确定删除咨询记录？"), QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::Question) != QMessageBox::Yes)
        return;
    const QString id = m_record.GetId();
    // A draft has no stored row, so only the form is emptied.
    if (id.isEmpty() || m_isNew) {
        EnableEditing(false);
        return;
    }
    // Taken before the wait, like the id, because a received deletion clears m_record.
    const bool otherBranch = !m_record.GetSection().isEmpty();
    std::optional<ConsultStore::DeletedConsult> gone;
    // The log line describes the consultation shown, named here.
    const QString note = ConsultStore::SaveNote(m_busSend, m_record);
    CSaveWait wait(this, m_busSend);
    if (!wait.Run([&] { return ConsultStore::DeleteStored(m_busSend, id, note, gone); })) {
        ShowMessageBox(wait.FailureText(), windowTitle());
        return;
    }
    // Stays empty when another desk was faster; there is then nothing to announce.
    if (gone)
        ConsultStore::TellDeleted(m_busSend, *gone);
    // Another branch's deletion is never announced, so no echo will remove the row. The view hands
    // itself the same message instead, after checking that the row is really gone.
    if (otherBranch && !ConsultStore::ById(m_busSend, id)) {
        const QByteArray data = id.toUtf8();
        OnNetRecord(NET_RECORD{NET_CONSULT_DELETED, data.constData(), uint32_t(data.size())});
    }
}

void CView1::OnStatistics()
{
    if (openConsultStatistics)
        openConsultStatistics(m_busSend, this);
}

// The flag is set before Reload, which reads it to decide whether other branches' rows are
// fetched.
void CView1::OnShowOuter(bool on)
{
    m_showOuter = on;
    m_remoteButton->setVisible(on);
    Reload();
    WriteConfigValues(QStringLiteral("Consult"),
                      {{QStringLiteral("bShowOuter"), on ? QStringLiteral("true") : QStringLiteral("false")}});
}

void CView1::OnRemoteRefresh()
{
    m_remote->Start();
}

// Opens the consultation of the row clicked or moved to. If unsaved input cannot be saved, the
// form stays with the old one.
void CView1::OnGridNotice(const NM_GRIDVIEW &nm)
{
    if (nm.code != LVN_ITEMCHANGED && nm.code != NM_CLICK)
        return;
    // Leaves out the header and rows that no longer exist.
    if (nm.iRow < m_grid->GetFixedRowCount() || nm.iRow >= m_grid->GetRowCount())
        return;
    const QString id = m_grid->GetCellName(nm.iRow, kColConsultId);
    // One click may bring both notices; the second finds the consultation already open and ends
    // here.
    if (id == m_record.GetId() && !m_isNew)
        return;
    if (!ConfirmPending())
        return;
    if (!OpenConsult(id))
        EnableEditing(false);
    m_isNew = false;
}

// The -1 for an unknown id fits FillRow, which then inserts a row.
int CView1::RowOfConsult(const QString &id) const
{
    for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetCellName(row, kColConsultId) == id)
            return row;
    }
    return -1;
}

// Keeps the list in step with what this and other desks save or delete. Additions and changes
// carry a patient id and are dropped unless it is the current one; a deletion carries none and is
// matched by its id in the grid.
void CView1::OnNetRecord(const NET_RECORD &record)
{
    const QString current = CurrentPatientId();
    if (current.isEmpty())
        return;
    const uint16_t code = NetEventCode(record.flags);
    if (code == NET_CONSULT_ADDED || code == NET_CONSULT_CHANGED) {
        QString patient;
        const QString id = ReceivedConsultId(record, true, &patient);
        if (id.isEmpty() || patient != current)
            return;
        // The message brings only the ids, so the row is read again; it may have been deleted in
        // the meantime.
        std::unique_ptr<CConsultRecord> consult = ConsultStore::ById(m_busSend, id);
        if (!consult)
            return;
        // A changed consultation not yet in the list is inserted like a new one. The form is left
        // alone even if it shows this consultation: typed text stays, and Write reports a clash
        // when it is saved.
        FillRow(*consult, code == NET_CONSULT_CHANGED ? RowOfConsult(id) : -1);
        m_grid->Refresh();
    } else if (code == NET_CONSULT_DELETED) {
        const QString id = ReceivedConsultId(record, false, nullptr);
        const int row = RowOfConsult(id);
        if (row >= 0) {
            m_grid->DeleteRow(row);
            m_grid->Refresh();
        }
        // The consultation in the form is gone, so the form is emptied along with any input.
        // Clearing m_record drops the id as well, and a save cannot go to the deleted row.
        if (!id.isEmpty() && m_record.GetId() == id) {
            m_record.Clear();
            m_record.ForgetLoaded();
            EnableEditing(false);
        }
    }
}
