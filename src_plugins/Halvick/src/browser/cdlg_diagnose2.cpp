/*
 * Builds and runs the window in which one visit record of the current patient is written or
 * corrected. Open() constructs the widgets, then Load() fills them from the stored record or with
 * defaults for a new one, and Save() copies them back into m_record, writes it and announces it.
 * The order of kFields ties the parts together: position i gives the grid cell, the entry in
 * m_fields and the column read and written. An event filter on the texts remembers the last
 * focused one, into which phrases and tooth positions are typed, and refills the quick-find or
 * opens a phrase window on clicks. Tabs, templates and terms are pointers into the shared cache,
 * which this dialog reads and does not free.
 */
#include "cdlg_diagnose2.h"

#include "cdlginput.h"
#include "cdlgpicture.h"
#include "cdlgtype.h"
#include "recordentrydata.h"
#include "savepass.h"
#include "templaterecord.h"
#include "treatmentbus.h"
#include "treatmentcache.h"
#include "treatmentdata.h"
#include "treatmenthelpers.h"
#include "treatmentsettings.h"

#include "checkright.h"
#include "hostnow.h"
#include "messagebox.h"
#include "olbrecht.h"
#include "pindlow.h"
#include "savewait.h"
#include "selectedpatient.h"
#include "trevassa.h"
#include "workername.h"
#include "systemtexts.h"
#include "textlimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {

// Terms of this class become the template tabs; templates hang under them by parent id.
constexpr int kDiagnose2MajorClass = -1;
constexpr int kRightAssistant = 129;
constexpr int kRightNurse = 130;
constexpr int kNetIdField = 34;
const int kDiagnose2TermClasses[3] = {47, 48, 49};
const char *const kTermCaptions[3] = {"部位", "程度", "常用"};

// Cuts or fills to exactly 34 bytes of UTF-8, so the parts after it start at fixed offsets. The
// count is in bytes, not characters, and a text of 34 bytes or more leaves no closing NUL.
QByteArray Padded(const QString &text)
{
    return text.toUtf8().leftJustified(kNetIdField, '\0', true);
}

} // namespace

// One entry text: column names its value in the record, its length limit and its object name; kind
// is the term class its phrases come from, with 0 for a text that has no quick-find phrases.
struct CDlg_Diagnose2::FieldInfo {
    CDlg_Diagnose2::Field id;
    const char *caption;
    const char *column;
    int kind;
};

namespace {

// Pairs by position with kTemplateColumns below: template column p2 goes to JC, p3 to ZD. Both
// arrays must keep the same length and order. DocNote and Custom have no entry, so a template
// leaves them alone.
const CDlg_Diagnose2::Field kTemplateTargets[] = {CDlg_Diagnose2::ZS, CDlg_Diagnose2::XBS, CDlg_Diagnose2::JWS,
                                                   CDlg_Diagnose2::JC, CDlg_Diagnose2::FZJC, CDlg_Diagnose2::ZD,
                                                   CDlg_Diagnose2::ZL, CDlg_Diagnose2::Note};
const char *const kTemplateColumns[] = {"p1", "XBS", "JWS", "p2", "FZJC", "p3", "p4", "p5"};

} // namespace

// The constructor and the loops in Load() and Save() count ten rows by hand, so a row added or
// removed here has to be followed there and in field(). Moving a row only moves its place in the
// window.
static const CDlg_Diagnose2::FieldInfo kFields[] = {
    {CDlg_Diagnose2::ZS, "主诉", "ZS", 4},        {CDlg_Diagnose2::XBS, "现病史", "XBS", 3},
    {CDlg_Diagnose2::JWS, "既往史", "JWS", 7},    {CDlg_Diagnose2::JC, "检查", "JC", 5},
    {CDlg_Diagnose2::FZJC, "辅助检查", "FZJC", 8}, {CDlg_Diagnose2::ZD, "诊断", "ZD", 14},
    {CDlg_Diagnose2::ZL, "治疗", "ZL", 6},        {CDlg_Diagnose2::Note, "医嘱", "note", 15},
    {CDlg_Diagnose2::DocNote, "医生备注", "docnote", 0}, {CDlg_Diagnose2::Custom, "自定义", "custom", 0},
};

// The caller shows the returned dialog but does not delete it, since it deletes itself on close.
// The cache and the settings are kept by reference and must outlive it.
CDlg_Diagnose2 *CDlg_Diagnose2::Open(const QString &recordId, CTreatmentCache &cache, TreatmentSettings &settings,
                                     QWidget *parent)
{
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(TreatmentBus(), &patient, true))
        return nullptr;
    auto *dialog = new CDlg_Diagnose2(recordId, cache, settings, parent);
    // Loading is kept out of the constructor so that a failure can be returned; the half-built
    // dialog has not been shown yet and is deleted directly.
    if (!dialog->Load(recordId)) {
        delete dialog;
        return nullptr;
    }
    return dialog;
}

CDlg_Diagnose2::CDlg_Diagnose2(const QString &recordId, CTreatmentCache &cache, TreatmentSettings &settings,
                               QWidget *parent)
    : QDialog(parent, Qt::Window)
    , m_cache(cache)
    , m_settings(settings)
    , m_isNew(recordId.isEmpty())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("就诊"));
    GetSelectedPatient(TreatmentBus(), &m_patient, false);

    auto *grid = new QGridLayout;
    for (int i = 0; i < 10; ++i) {
        auto *edit = new QPlainTextEdit(this);
        // Both objects are watched because Qt sends focus events to the edit itself but mouse
        // events to its viewport.
        edit->installEventFilter(this);
        edit->viewport()->installEventFilter(this);
        m_fields << edit;
        const QString caption = kFields[i].id == Custom && !m_settings.customName.isEmpty()
                                    ? m_settings.customName
                                    : QString::fromUtf8(kFields[i].caption);
        auto *label = new QLabel(caption, this);
        label->setBuddy(edit);
        edit->setObjectName(QString::fromLatin1(kFields[i].column));
        // Typed no longer than the column holds: the server never refuses it.
        CTextLimit::Set(edit, RecordEntryData::ColumnLength(kFields[i].column));
        // Label and edit take two rows, two texts side by side: i = 5 gives label row 4, edit row
        // 5, column 1.
        grid->addWidget(label, i / 2 * 2, i % 2);
        grid->addWidget(edit, i / 2 * 2 + 1, i % 2);
        connect(edit, &QPlainTextEdit::textChanged, this, &CDlg_Diagnose2::SetModified);
    }
    // The diagnosis and the treatment take what the window grows by.
    grid->setRowStretch(7, 1);

    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("visitDate"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    // Any change of the date, by the user or by Load(), means the control now holds the date to
    // save.
    connect(m_date, &QDateEdit::dateChanged, this, [this] { m_keepStoredDate = false; });
    m_doctor = new QComboBox(this);
    m_doctor->setObjectName(QStringLiteral("doctor"));
    m_assistant = new QComboBox(this);
    m_assistant->setObjectName(QStringLiteral("assistant"));
    m_nurse = new QComboBox(this);
    m_nurse->setObjectName(QStringLiteral("nurse"));
    m_first = new QRadioButton(QStringLiteral("初诊"), this);
    m_return = new QRadioButton(QStringLiteral("复诊"), this);
    m_class = new QLabel(this);
    m_finished = new QCheckBox(QStringLiteral("同时治疗完成"), this);
    m_finished->setChecked(m_settings.treatOver != 0);
    auto *staff = new QHBoxLayout;
    staff->addWidget(new QLabel(QStringLiteral("就诊日期"), this));
    staff->addWidget(m_date);
    for (auto pair : {std::pair{"医  生", m_doctor}, std::pair{"助理医生", m_assistant}, std::pair{"护  士", m_nurse}}) {
        auto *label = new QLabel(QString::fromUtf8(pair.first), this);
        label->setBuddy(pair.second);
        staff->addWidget(label);
        staff->addWidget(pair.second);
        connect(pair.second, &QComboBox::currentIndexChanged, this, &CDlg_Diagnose2::SetModified);
    }
    staff->addWidget(m_first);
    staff->addWidget(m_return);
    connect(m_first, &QRadioButton::toggled, this, &CDlg_Diagnose2::SetModified);
    auto *setClass = new QPushButton(QStringLiteral("设置病历分类"), this);
    staff->addWidget(setClass);
    staff->addWidget(m_class);
    staff->addStretch();

    // Left: templates by class and quick search, phrase quick-find, tooth pickers, phrase combos.
    auto *left = new QVBoxLayout;
    m_tabs = new QTabBar(this);
    m_tabs->setExpanding(false);
    left->addWidget(m_tabs);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("病历模板  快捷查询"), this));
    m_templateSearch = new CPindlow(this);
    m_templateSearch->Create(QRect(), this, 2000);
    m_templateSearch->SetListHeightWidth(400, 350);
    // The fourth part of a template line is the row's id, which the pindlowSelect handler below
    // compares with GetId(). Changing the line built in Load() means changing this number and the
    // search order too.
    m_templateSearch->SetNumOfReturn(4);
    m_templateSearch->SetWidthString(QStringLiteral("190|50|110"));
    m_templateSearch->SetSearchOrder(QStringLiteral("2|1|3"));
    search->addWidget(m_templateSearch);
    left->addLayout(search);
    m_templates = new QListWidget(this);
    left->addWidget(m_templates, 1);
    auto *find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("短语快捷查找"), this));
    m_quickFind = new CPindlow(this);
    m_quickFind->Create(QRect(), this, 2012);
    m_quickFind->setFixedWidth(200);
    m_quickFind->SetListHeightWidth(500, 560);
    m_quickFind->SetNumOfReturn(1);
    m_quickFind->SetWidthString(QStringLiteral("560"));
    m_quickFind->SetSearchOrder(QStringLiteral("2|1"));
    // Assigned once, while the list is still empty; OnFieldClicked() later refills this same list
    // in place.
    m_quickFind->Assign(&m_phraseRecords);
    find->addWidget(m_quickFind);
    left->addLayout(find);
    m_permanent = new CTrevassa;
    m_primary = new CTrevassa;
    m_permanent->Create(QRect(), this, 2011, 140, true, false);
    m_primary->Create(QRect(), this, 2012, 140, false, false);
    m_permanent->setFixedSize(m_permanent->GetAutoSize());
    m_primary->setFixedSize(m_primary->GetAutoSize());
    auto *clearTeeth = new QPushButton(QStringLiteral("清空"), this);
    auto *insertTeeth = new QPushButton(QStringLiteral("插入"), this);
    left->addWidget(new QLabel(QStringLiteral("恒牙牙位"), this));
    left->addWidget(m_permanent);
    left->addWidget(new QLabel(QStringLiteral("乳牙牙位"), this));
    left->addWidget(m_primary);
    auto *teeth = new QHBoxLayout;
    teeth->addWidget(clearTeeth);
    teeth->addWidget(insertTeeth);
    left->addLayout(teeth);
    auto *combos = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_phraseCombos[i] = new QComboBox(this);
        TERM_LIST terms;
        BusSend<PM_TERM_LIST>(TreatmentBus(), kDiagnose2TermClasses[i], &terms);
        for (const TERM_ITEM *term : terms)
            m_phraseCombos[i]->addItem(term->name);
        // Qt selects the first item added to an empty combo; this clears it so that no phrase
        // looks chosen.
        m_phraseCombos[i]->setCurrentIndex(-1);
        combos->addWidget(new QLabel(QString::fromUtf8(kTermCaptions[i]), this));
        combos->addWidget(m_phraseCombos[i]);
        QComboBox *box = m_phraseCombos[i];
        // activated comes only from the user and also when the current item is picked again, so
        // the same phrase can be typed twice in a row.
        connect(box, &QComboBox::activated, this, [this, box](int index) { TypeIntoFocused(box->itemText(index)); });
    }
    left->addLayout(combos);

    auto *images = new QPushButton(QStringLiteral("插入病历图像"), this);
    auto *clearAll = new QPushButton(QStringLiteral("清空(重写)病历"), this);
    m_save = new QPushButton(QStringLiteral("保存"), this);
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(images);
    bottom->addWidget(m_finished);
    bottom->addStretch();
    bottom->addWidget(clearAll);
    bottom->addWidget(m_save);
    bottom->addWidget(quit);

    auto *right = new QVBoxLayout;
    right->addLayout(staff);
    right->addLayout(grid, 1);
    right->addLayout(bottom);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    connect(setClass, &QPushButton::clicked, this, &CDlg_Diagnose2::ChooseClass);
    connect(clearTeeth, &QPushButton::clicked, this, [this] {
        m_permanent->SetPos(QString());
        m_primary->SetPos(QString());
    });
    connect(insertTeeth, &QPushButton::clicked, this,
            [this] { TypeIntoFocused(m_permanent->GetPos() + m_primary->GetPos()); });
    // Empties the ten texts and the three image ids only; staff, date, visit kind and record class
    // stay as they are.
    connect(clearAll, &QPushButton::clicked, this, [this] {
        for (QPlainTextEdit *edit : std::as_const(m_fields))
            edit->clear();
        for (QString &image : m_images)
            image.clear();
    });
    connect(images, &QPushButton::clicked, this, &CDlg_Diagnose2::EditImages);
    connect(m_save, &QPushButton::clicked, this, [this] { Save(); });
    connect(quit, &QPushButton::clicked, this, &CDlg_Diagnose2::reject);
    connect(m_tabs, &QTabBar::currentChanged, this, &CDlg_Diagnose2::OnTabChanged);
    connect(m_templates, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        ApplyTemplate(static_cast<CTemplateRecord *>(item->data(Qt::UserRole).value<void *>()));
    });
    // The search hands back an id, not a pointer, so the row is looked up in the cache again; an
    // id no longer there does nothing.
    connect(m_templateSearch, &CPindlow::pindlowSelect, this, [this](int, const QString &id) {
        for (CTemplateRecord *row : m_cache.GetTemplateCache(true)) {
            if (row->GetId() == id) {
                ApplyTemplate(row);
                return;
            }
        }
    });
    connect(m_quickFind, &CPindlow::pindlowSelect, this, [this](int, const QString &name) { TypeIntoFocused(name); });
    resize(1100, 720);
}

// Phrase windows are created without this dialog as parent, so Qt does not close them along with
// it. They were given the address of m_category and one of the texts, hence they are closed here
// while both still exist. Windows already gone read as null.
CDlg_Diagnose2::~CDlg_Diagnose2()
{
    for (const QPointer<CDlgInput> &window : std::as_const(m_phraseWindows)) {
        if (window)
            window->close();
    }
}

// Meant to run once per dialog: tabs, staff and template lines are appended without clearing what
// is there. The record must be filled before BuildStaff() runs, because the stored ids decide
// which worker is selected.
bool CDlg_Diagnose2::Load(const QString &recordId)
{
    if (m_isNew) {
        m_record.SetId(NewRowId());
        m_record.SetPatient(m_patient.id);
        bool first = false;
        const QByteArray patient = m_patient.id.toUtf8();
        BusSend<PM_PATIENT_IS_FIRST_VISIT>(TreatmentBus(), patient.constData(), &first);
        (first ? m_first : m_return)->setChecked(true);
        // Set in the record only so that BuildStaff() below preselects this doctor; Save() takes
        // the doctor from the combo.
        m_record.SetDoctor(SelectedPatientLastDoctor(TreatmentBus()));
        const QDateTime now = HostNow(TreatmentBus());
        m_date->setDate(now.date());
    } else {
        bool found = false;
        // The result tells whether the query could run, found whether it delivered a row. Only the
        // second case gets its message here.
        const bool connected = TreatmentData::ForOneRecord(recordId, [this, &found](CTreatmentRecord &row) {
            *m_record.GetValueMap() = *row.GetValueMap();
            m_record.MarkLoaded();   // a save writes only what the user changed
            found = true;
        });
        if (!connected)
            return false;
        if (!found) {
            ShowMessageBox(QStringLiteral("意外: 无法找到该病历记录!"), QString());
            return false;
        }
        (m_record.GetBOrigin() == 1 ? m_first : m_return)->setChecked(true);
        m_finished->hide();
        // A stored date the control cannot show stays as stored unless the user sets one.
        const QDate stored = QDate::fromString(m_record.GetDate(), QStringLiteral("yyyyMMdd"));
        // A stored "20240305" parses and is shown; an empty text or "20240231" does not, and then
        // Save() leaves the stored text untouched. The flag is set before setDate(), whose signal
        // may only clear it.
        m_keepStoredDate = !stored.isValid();
        if (stored.isValid())
            m_date->setDate(stored);
        for (int i = 0; i < 10; ++i)
            m_fields[i]->setPlainText(m_record.GetValue(QString::fromLatin1(kFields[i].column)));
        m_images[0] = m_record.GetImage();
        m_images[1] = m_record.GetImage2();
        m_images[2] = m_record.GetImage3();
    }
    BuildStaff(m_doctor, WORKER_SORT_DOCTOR, m_record.GetDoctor(), false);
    BuildStaff(m_assistant, WORKER_SORT_ASSISTANT_DOCTOR, m_record.GetAssistDoctor(), true);
    BuildStaff(m_nurse, WORKER_SORT_NURSE, m_record.GetNurse(), true);
    m_class->setText(m_record.GetType());
    for (CTemplateRecord *row : m_cache.GetTemplateCache(true))
        m_templateRecords << QStringList{row->GetName(), row->GetSpell(), m_cache.GetTermName(row->GetParent()),
                                         row->GetId()}
                                 .join(u'|');
    m_templateSearch->Assign(&m_templateRecords);
    setWindowTitle(m_patient.name + QStringLiteral(" -> 病历"));
    m_assistant->setEnabled(CheckRight(TreatmentBus(), kRightAssistant, false));
    m_nurse->setEnabled(CheckRight(TreatmentBus(), kRightNurse, false));
    {
        // Adding the first tab makes it current and would emit currentChanged before its data is
        // set. OnTabChanged() would then overwrite the remembered tab with 0 before it is read
        // below.
        const QSignalBlocker quiet(m_tabs);
        for (CTreatTermRecord *term : m_cache.GetTreatTermCache(true)) {
            if (term->GetClass() == kDiagnose2MajorClass)
                m_tabs->setTabData(m_tabs->addTab(term->GetName()), QVariant::fromValue(static_cast<void *>(term)));
        }
    }
    if (m_tabs->count() > 0) {
        // The remembered tab may come from a longer list: with 4 tabs, a stored 6 falls back to 0.
        if (m_settings.nTreatTermTab < 0 || m_settings.nTreatTermTab >= m_tabs->count())
            m_settings.nTreatTermTab = 0;
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(m_settings.nTreatTermTab);
        // Called directly because a remembered tab 0 is already current and would give no signal,
        // leaving the template list empty.
        OnTabChanged(m_settings.nTreatTermTab);
    }
    // Filling the texts and the visit kind above went through SetModified(), so the flag and the
    // button are reset last.
    m_modified = false;
    m_save->setEnabled(false);
    return true;
}

// Fills one staff combo whose items point into the member list. That list must not change
// afterwards, or Save() would read through dangling pointers; this is why KeepStoredWorker() runs
// before the loop.
void CDlg_Diagnose2::BuildStaff(QComboBox *box, int category, const QString &selected, bool none)
{
    WORKER_LIST &list = box == m_doctor ? m_doctors : box == m_assistant ? m_assistants : m_nurses;
    BusSend<PM_STAFF_LIST_ACTIVE>(TreatmentBus(), category, &list);
    if (!m_isNew)
        KeepStoredWorker(list, selected);
    const QSignalBlocker quiet(box);
    // This entry carries no data, which Save() reads as an empty id and so clears the stored
    // worker.
    if (none)
        box->addItem(QStringLiteral("无"));
    box->setCurrentIndex(none ? 0 : -1);
    for (WORKER_ITEM &worker : list) {
        box->addItem(worker.name, QVariant::fromValue(static_cast<void *>(&worker)));
        if (!selected.isEmpty() && worker.id == selected)
            box->setCurrentIndex(box->count() - 1);
    }
}

// Also sets m_category, whose address the phrase windows hold, so they follow the tab. An index of
// -1 empties the list but keeps the remembered tab.
void CDlg_Diagnose2::OnTabChanged(int index)
{
    m_category = index < 0 ? nullptr : static_cast<CTreatTermRecord *>(m_tabs->tabData(index).value<void *>());
    m_templates->clear();
    if (m_category) {
        for (CTemplateRecord *row : m_cache.GetTemplateCache(true)) {
            if (row->GetParent() != m_category->GetId())
                continue;
            auto *item = new QListWidgetItem(row->GetName(), m_templates);
            item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(row)));
        }
    }
    if (index >= 0)
        m_settings.nTreatTermTab = index;
}

// Adds the template behind what is already written, with a space between: "a" and "b" become "a
// b". setPlainText() resets the undo history, so Ctrl+Z does not take a template back.
void CDlg_Diagnose2::ApplyTemplate(CTemplateRecord *row)
{
    if (!row)
        return;
    for (size_t i = 0; i < std::size(kTemplateTargets); ++i) {
        const QString text = row->GetValue(QString::fromLatin1(kTemplateColumns[i]));
        QPlainTextEdit *edit = field(kTemplateTargets[i]);
        const QString old = edit->toPlainText();
        edit->setPlainText(old.isEmpty() ? text : old + u' ' + text);
    }
    SetModified();
}

void CDlg_Diagnose2::ChooseClass()
{
    QString name;
    CDlgType picker(&name, m_cache, this);
    if (picker.exec() == QDialog::Accepted) {
        m_class->setText(name);
        SetModified();
    }
}

// Asked by Save() when a class is required and none is set. Unlike ChooseClass() it leaves the
// label alone; being virtual, it can be answered without a window.
bool CDlg_Diagnose2::PickClass(QString &name)
{
    CDlgType picker(&name, m_cache, this);
    return picker.exec() == QDialog::Accepted;
}

QPlainTextEdit *CDlg_Diagnose2::field(Field id) const
{
    for (int i = 0; i < 10; ++i) {
        if (kFields[i].id == id)
            return m_fields.value(i);
    }
    return nullptr;
}

QComboBox *CDlg_Diagnose2::phraseCombo(int termClass) const
{
    for (int i = 0; i < 3; ++i) {
        if (kDiagnose2TermClasses[i] == termClass)
            return m_phraseCombos[i];
    }
    return nullptr;
}

QList<CDlgInput *> CDlg_Diagnose2::phraseWindows() const
{
    QList<CDlgInput *> windows;
    for (const QPointer<CDlgInput> &window : m_phraseWindows) {
        if (window)
            windows << window.data();
    }
    return windows;
}

void CDlg_Diagnose2::EditImages()
{
    CDlgPicture pictures(m_images[0], m_images[1], m_images[2], this);
    if (pictures.exec() != QDialog::Accepted)
        return;
    for (int slot = 0; slot < 3; ++slot)
        m_images[slot] = pictures.m_slots.id[slot];
    // OK counts as a change even when the same three ids come back.
    SetModified();
}

void CDlg_Diagnose2::SetModified()
{
    m_modified = true;
    // The signals are connected before the button is created, so the pointer can still be null
    // here.
    if (m_save)
        m_save->setEnabled(true);
}

// m_focused keeps the last text that had the focus, so a click on a combo or button does not lose
// the target. Before any text was focused nothing is typed. A selection in the text is replaced.
void CDlg_Diagnose2::TypeIntoFocused(const QString &text)
{
    if (m_focused)
        m_focused->insertPlainText(text);
}

const CDlg_Diagnose2::FieldInfo *CDlg_Diagnose2::Info(QObject *watched) const
{
    // Bounded by m_fields, not by ten, because the filter is installed before the edit is appended
    // and the list is still growing in the constructor.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (watched == m_fields[i] || watched == m_fields[i]->viewport())
            return &kFields[i];
    }
    return nullptr;
}

// Each dialog watches its own fields, so two open dialogs never share them.
bool CDlg_Diagnose2::eventFilter(QObject *watched, QEvent *event)
{
    const FieldInfo *info = Info(watched);
    if (!info)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        m_focused = field(info->id);
        break;
    // The press is passed on so that the caret still moves. A double click arrives after its first
    // press, so the quick-find is already filled when the phrase window opens.
    case QEvent::MouseButtonPress:
        OnFieldClicked(*info);
        break;
    case QEvent::MouseButtonDblClick:
        OpenPhraseWindow(*info);
        // Swallowed, so the double click does not also select the word under it.
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void CDlg_Diagnose2::OnFieldClicked(const FieldInfo &info)
{
    m_quickFind->clear();
    // Clicking texts of the same kind keeps the list as built. A term added to the cache meanwhile
    // shows up only after a text of another kind has been clicked.
    if (info.kind == m_phraseKind)
        return;
    m_phraseRecords.clear();
    m_phraseKind = info.kind;
    if (info.kind == 0)
        return;
    for (CTreatTermRecord *term : m_cache.GetTreatTermCache(true)) {
        // Terms without a parent are left out. Each line is the name and its C2E() form; the
        // search order "2|1" set in the constructor names these two parts.
        if (term->GetClass() == info.kind && !term->GetParent().isEmpty())
            m_phraseRecords << term->GetName() + u'|' + COlbrecht::C2E(term->GetName());
    }
}

void CDlg_Diagnose2::OpenPhraseWindow(const FieldInfo &info)
{
    // An open window of this kind is brought back, even if minimised, instead of opening a second
    // one.
    for (CDlgInput *window : phraseWindows()) {
        if (window->Kind() == info.kind) {
            window->showNormal();
            window->raise();
            window->activateWindow();
            return;
        }
    }
    QPlainTextEdit *target = field(info.id);
    auto *window = new CDlgInput(info.kind, &m_category, target, m_cache);
    m_phraseWindows << window;
    window->setWindowTitle(m_patient.name + QStringLiteral(" -> ") + QString::fromUtf8(info.caption));
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1280, 800);
    const QRect at(target->mapToGlobal(QPoint(0, 0)), target->size());
    const int height = window->height();
    const int below = screen.bottom() - at.bottom();
    const int above = at.top() - screen.top();
    // Goes to the side of the text with more room, 10 pixels off, and below on a tie. On a screen
    // from 0 to 799, a text from 600 to 699 has 100 below and 600 above, so a window 200 high
    // starts at 600 - 10 - 200 = 390.
    const int y = below < above ? at.top() - 10 - height : at.bottom() + 10;
    window->setGeometry(screen.left(), y, screen.width(), height);
    window->showNormal();
}

// The phrase windows are top-level windows of their own, so they are minimised and restored by
// hand. Maximising the dialog also lands in the else branch and restores a phrase window minimised
// by itself.
void CDlg_Diagnose2::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const bool minimised = isMinimized();
        for (CDlgInput *window : phraseWindows()) {
            if (minimised)
                window->showMinimized();
            else
                window->showNormal();
        }
    }
    QDialog::changeEvent(event);
}

// The quit button, Escape and the window's close button all end here; returning without the base
// call keeps the dialog open.
void CDlg_Diagnose2::reject()
{
    if (m_modified && !AskYesNo(QStringLiteral("数据已经被修改，确定不保存直接退出吗？"), QString()))
        return;
    QDialog::reject();
}

// Returns true only when the record was written. The checks for doctor and class come before the
// first change to m_record, so giving up there leaves it as it was.
bool CDlg_Diagnose2::Save()
{
    const CSavePass pass(this);
    if (!pass)
        return false;
    const auto *doctor = static_cast<WORKER_ITEM *>(m_doctor->currentData().value<void *>());
    if (!doctor) {
        ShowMessageBox(QStringLiteral("请选择就诊医生！"), QString());
        return false;
    }
    QString type = m_class->text();
    if (type.isEmpty() && GetParameter("TreatMustType") == QLatin1String("Yes") && !PickClass(type))
        return false;
    m_record.SetDoctor(doctor->id);
    const auto staffId = [](QComboBox *box) {
        const auto *worker = static_cast<WORKER_ITEM *>(box->currentData().value<void *>());
        return worker ? worker->id : QString();
    };
    if (m_assistant->currentIndex() >= 0)
        m_record.SetAssistDoctor(staffId(m_assistant));
    if (m_nurse->currentIndex() >= 0)
        m_record.SetNurse(staffId(m_nurse));
    m_record.SetType(type);
    // Taken before the loop below overwrites the texts; otherwise the log note of a corrected
    // record would show no changes.
    const RecordEntryData::Watched old{m_record.GetZS(), m_record.GetJC(), m_record.GetZD(), m_record.GetZL()};
    if (!m_keepStoredDate)
        m_record.SetDate(m_date->date().toString(QStringLiteral("yyyyMMdd")));
    for (int i = 0; i < 10; ++i)
        m_record.SetValue(QString::fromLatin1(kFields[i].column), m_fields[i]->toPlainText());
    m_record.SetImage(m_images[0]);
    m_record.SetImage2(m_images[1]);
    m_record.SetImage3(m_images[2]);
    m_record.SetBOrigin(m_first->isChecked() ? 1 : 0);

    // The date in the note is read from the record, so a stored date the control could not show
    // appears as stored.
    const QString doctorName = GetWorkerName(TreatmentBus(), doctor->id);
    QString note = QStringLiteral("患者：%1,就诊日期：%2,就诊医生：%3").arg(m_patient.name, m_record.GetDate(), doctorName);
    if (!m_isNew)
        note += RecordEntryData::ChangeLines(old, {m_record.GetZS(), m_record.GetJC(), m_record.GetZD(), m_record.GetZL()});
    // The dialog stays painted while the save waits for the server.
    CSaveWait wait(this, TreatmentBus(), &m_record);
    QString failure;
    const CTableRecord::WriteResult written = RecordEntryData::WriteWaiting(wait, m_record, m_isNew, note, failure);
    // Failures other than ChangedElsewhere leave the dialog open with its texts, still marked
    // modified, so the user can save again.
    if (!ReportRecordWrite(written, failure)) {
        // Changed or deleted at another desk: nothing logged or announced;
        // the record as that desk left it reaches the page through its
        // announcement.
        if (written == CTableRecord::WriteResult::ChangedElsewhere) {
            m_modified = false;
            // The base call skips the question about unsaved changes, which could no longer be
            // saved over the other desk's version.
            QDialog::reject();
        }
        return false;
    }
    RecordEntryData::Announce(m_record.GetId(), m_record.GetPatient(), m_isNew);
    m_modified = false;
    // Sent only after the write succeeded. The message is patient id at byte 0, doctor id at 34
    // and the date's 8 digits at 68, 76 bytes in all.
    if (m_isNew && m_finished->isChecked())
        SendNetRecord(NET_TREAT_FINISHED,
                      Padded(m_record.GetPatient()) + Padded(doctor->id) + m_record.GetDate().toUtf8());
    accept();
    return true;
}
