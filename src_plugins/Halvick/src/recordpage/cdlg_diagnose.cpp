/*
 * Builds the visit window, fills it from the stored record or from defaults for a new one, and
 * writes the input back through m_record. Open first lets the constructor create the widgets, then
 * has Prepare load the data, and shows the window only if that worked. The focused text field
 * decides which phrases are listed: the event filter leads to OnFocus, which sets m_target and
 * m_kind and calls RebuildPhrases. Phrases and teeth marked on the chart then go into the m_target
 * field. Edits lead to SetModified, which enables saving and makes reject ask before input is
 * dropped.
 */
#include "cdlg_diagnose.h"

#include "ckvdiagnoseview.h"
#include "cpicviewctrl.h"
#include "recordentrydata.h"
#include "savepass.h"
#include "treatmentbus.h"
#include "treatmenthelpers.h"
#include "treatmentmodule.h"

#include "ashgrove.h"
#include "checkright.h"
#include "hostnow.h"
#include "messagebox.h"
#include "moravine.h"
#include "nettleby.h"
#include "pindlow.h"
#include "savewait.h"
#include "selectedpatient.h"
#include "workername.h"
#include "systemtexts.h"
#include "textlimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItem>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Without this right the assistant's combo is disabled, yet it still shows the stored value and
// Save still writes it back.
constexpr int kRightAssist = 129;
constexpr int kDiagnoseRightNurse = 130;

// The order must follow enum Field, as must kFieldNames below, because all of them are indexed by
// the same number. A kind is compared with GetClass() of the terms to find the phrases for a
// field.
const struct {
    const char *label;
    int kind;   // phrase kind, 0 for none
} kDiagnoseFields[] = {{"主诉", 4}, {"现病史", 3}, {"既往史", 7}, {"检查", 5}, {"诊断", 14},
               {"治疗", 6}, {"医嘱", 15}, {"医生备注", 0}};

// The fields by their columns, for whoever looks a field up by name.
const char *const kFieldNames[] = {"ZS", "XBS", "JWS", "JC", "ZD", "ZL", "note", "docnote"};

// These captions also act as keys: InsertFromList recognises a template by comparing the
// category's caption with kTemplates.
const QString kUnsorted = QStringLiteral("未分类短语");
const QString kTemplates = QStringLiteral("病历模板");
const QString kClassRoot = QStringLiteral("选择类别...");
const QString kDateMask = QStringLiteral("9999-99-99");

// An empty masked date reads as "--" and becomes an empty string here; "2024-03-15" becomes
// "20240315".
QString Digits(const QLineEdit *edit)
{
    QString text = edit->text();
    return text.remove(u'-').trimmed();
}

// Eight digits of a real day: "202403" or "20241345" are not dates.
bool IsDate(const QString &digits)
{
    return digits.size() == 8 && QDate::fromString(digits, QStringLiteral("yyyyMMdd")).isValid();
}

// "20240315" becomes "2024-03-15". Anything after the eighth digit is dropped, and a shorter text
// is returned unchanged.
QString WithDashes(const QString &digits)
{
    return digits.size() >= 8 ? digits.left(4) + u'-' + digits.mid(4, 2) + u'-' + digits.mid(6, 2) : digits;
}

// Adds the text at the end, after a space if the field already holds something, so applying a
// second template keeps the first. An empty template part leaves the field untouched.
void Append(QPlainTextEdit *edit, const QString &text)
{
    if (text.isEmpty())
        return;
    const QString old = edit->toPlainText();
    edit->setPlainText(old.isEmpty() ? text : old + u' ' + text);
}

// Null when there is no module instance; the class tree then shows only its root, and no tabs or
// phrases are filled.
CTreatmentCache *Cache()
{
    CTreatmentModule *module = CTreatmentModule::Instance();
    return module ? &module->Cache() : nullptr;
}

// Returns a reference, so an assignment to LastTab() goes straight into the module's settings and
// the next window starts on the same tab. The fallback is static so that the reference stays valid
// after the return.
int &LastTab()
{
    static int fallback = 0;
    CTreatmentModule *module = CTreatmentModule::Instance();
    return module ? module->Settings().nTreatTermTab : fallback;
}

} // namespace

CDlg_Diagnose *CDlg_Diagnose::Open(const QString &recordId, int rowIndex, QWidget *parent)
{
    auto *dialog = new CDlg_Diagnose(recordId, parent);
    if (!dialog->Prepare(recordId)) {
        // A window that was never shown is never closed either, so WA_DeleteOnClose would not free
        // it.
        delete dialog;
        return nullptr;
    }
    dialog->m_nRowIndex = rowIndex;
    dialog->showNormal();
    // From here on the window owns itself, and the pointer is valid only until it closes.
    return dialog;
}

CDlg_Diagnose::CDlg_Diagnose(const QString &recordId, QWidget *parent)
    : QDialog(parent)
    , m_isNew(recordId.isEmpty())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("就诊"));
    BuildWindow();
}

void CDlg_Diagnose::BuildWindow()
{
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *right = new QGridLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 3);

    m_search = new CPindlow(this);
    m_search->Create(QRect(45, 7, 155, 23), this, 2000);
    m_search->SetNumOfReturn(2);
    m_search->SetListHeightWidth(300, 280);
    m_search->SetWidthString(QStringLiteral("80|180"));
    m_search->SetSearchOrder(QStringLiteral("3|2|1"));
    // RebuildPhrases adds rows as "group|name|spelling"; InsertFromSearch looks the chosen value
    // up as a name, the middle part.
    connect(m_search, &CPindlow::pindlowSelect, this, [this](int, const QString &value) { InsertFromSearch(value); });
    left->addWidget(m_search);
    m_tabs = new QTabBar(this);
    m_tabs->setExpanding(false);
    left->addWidget(m_tabs);
    m_phrases = new CAshgrove(this);
    connect(m_phrases, &CAshgrove::notify, this, [this](int, int code) {
        if (code == CAshgrove::DblClkCode)
            InsertFromList(m_phrases->GetCurSel());
    });
    left->addWidget(m_phrases, 1);

    int row = 0;
    m_number = new QLabel(this);
    m_name = new QLabel(this);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("病历号"), this));
    head->addWidget(m_number);
    head->addWidget(new QLabel(QStringLiteral("姓  名"), this));
    head->addWidget(m_name);
    m_first = new QRadioButton(QStringLiteral("初诊"), this);
    m_return = new QRadioButton(QStringLiteral("复诊"), this);
    head->addWidget(m_first);
    head->addWidget(m_return);
    head->addStretch();
    right->addLayout(head, row++, 0, 1, 4);

    m_chart = new CMoravine(this);
    m_chart->Create(0, 0, this, 2001);
    m_chart->setFixedSize(CMoravine::Width, CMoravine::Height);
    connect(m_chart, &CMoravine::moravineNotify, this, &CDlg_Diagnose::OnChart);
    right->addWidget(m_chart, row++, 0, 1, 4);
    auto *teeth = new QHBoxLayout;
    m_allMilk = new QCheckBox(QStringLiteral("全部设为乳牙"), this);
    m_oneMilk = new QCheckBox(QStringLiteral("选中单个牙齿并将其设为乳牙"), this);
    m_allTeeth = new QCheckBox(QStringLiteral("全口选中（或不选）"), this);
    teeth->addWidget(m_allMilk);
    teeth->addWidget(m_oneMilk);
    teeth->addWidget(m_allTeeth);
    right->addLayout(teeth, row++, 0, 1, 4);
    // clicked is sent for the user's clicks but not for setChecked, so Prepare and OnChart can set
    // these boxes without changing the chart or marking the record as modified.
    connect(m_allMilk, &QCheckBox::clicked, this, [this](bool checked) {
        m_chart->SetAdult(checked ? 0 : 1);
        m_oneMilk->setChecked(checked);
        SetModified();
    });
    // Flips the state the chart holds for the current tooth, not the state of the box, which
    // OnChart keeps in step when the current tooth moves.
    connect(m_oneMilk, &QCheckBox::clicked, this, [this] {
        const int current = m_chart->GetCurClick();
        m_chart->SetAdult(current, m_chart->GetAdult(current) ? 0 : 1);
        SetModified();
    });
    connect(m_allTeeth, &QCheckBox::clicked, this, [this](bool checked) {
        for (int i = 0; i < CMoravine::PositionCount; ++i)
            m_chart->SetDirty(i, checked ? 1 : 0);
        SetModified();
    });

    for (int f = 0; f < kFieldCount; ++f) {
        m_field[f] = new QPlainTextEdit(this);
        m_field[f]->setObjectName(QString::fromLatin1(kFieldNames[f]));
        // Typed no longer than the column holds: the server never refuses it.
        CTextLimit::Set(m_field[f], RecordEntryData::ColumnLength(kFieldNames[f]));
        m_field[f]->setTabChangesFocus(true);
        // Lets eventFilter see the focus arrive, which is what selects the phrases for this field.
        m_field[f]->installEventFilter(this);
        connect(m_field[f], &QPlainTextEdit::textChanged, this, &CDlg_Diagnose::SetModified);
        auto *label = new QHBoxLayout;
        label->addWidget(new QLabel(QString::fromUtf8(kDiagnoseFields[f].label), this));
        // m_marker has one entry for each field before kDocnote; the doctor's remark has no
        // marker.
        if (f < kDocnote) {
            m_marker[f] = new QLabel(QStringLiteral("◀"), this);
            m_marker[f]->hide();
            label->addWidget(m_marker[f]);
        }
        // Two fields share a grid row, each taking a label column and an edit column: field 5
        // lands in row + 2, with its label in column 2 and its edit in column 3.
        right->addLayout(label, row + f / 2, (f % 2) * 2);
        right->addWidget(m_field[f], row + f / 2, (f % 2) * 2 + 1);
    }
    row += kFieldCount / 2;

    // Creates the edit in the member passed by reference. The filter is needed here too, so that
    // focus in one of these lines hides the field markers.
    auto line = [this](QLineEdit *&edit, const QString &mask) {
        edit = new QLineEdit(this);
        if (!mask.isEmpty())
            edit->setInputMask(mask);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, &CDlg_Diagnose::SetModified);
    };
    line(m_bpHigh, QString());
    line(m_bpLow, QString());
    // Typed no longer than the columns hold, never cut at the save.
    for (const auto &[pressure, column] : {std::pair{m_bpHigh, "BP_H"}, std::pair{m_bpLow, "BP_L"}}) {
        // A length of 0 sets no limit, since setMaxLength(0) would let nothing be typed.
        if (const int length = RecordEntryData::ColumnLength(column))
            pressure->setMaxLength(length);
    }
    line(m_visitDate, kDateMask);
    line(m_illDate, kDateMask);
    m_visitDate->setObjectName(QStringLiteral("visitDate"));
    m_illDate->setObjectName(QStringLiteral("illDate"));
    auto *values = new QGridLayout;
    values->addWidget(new QLabel(QStringLiteral("收缩压"), this), 0, 0);
    values->addWidget(m_bpHigh, 0, 1);
    values->addWidget(new QLabel(QStringLiteral("舒张压"), this), 0, 2);
    values->addWidget(m_bpLow, 0, 3);
    values->addWidget(new QLabel(QStringLiteral("就诊日期"), this), 0, 4);
    values->addWidget(m_visitDate, 0, 5);
    values->addWidget(new QLabel(QStringLiteral("患病日期"), this), 0, 6);
    values->addWidget(m_illDate, 0, 7);
    m_doctor = new QComboBox(this);
    m_doctor->setObjectName(QStringLiteral("doctor"));
    m_assist = new QComboBox(this);
    m_assist->setObjectName(QStringLiteral("assistant"));
    m_nurse = new QComboBox(this);
    m_nurse->setObjectName(QStringLiteral("nurse"));
    values->addWidget(new QLabel(QStringLiteral("医  生"), this), 1, 0);
    values->addWidget(m_doctor, 1, 1);
    values->addWidget(new QLabel(QStringLiteral("助理医生"), this), 1, 2);
    values->addWidget(m_assist, 1, 3);
    values->addWidget(new QLabel(QStringLiteral("护  士"), this), 1, 4);
    values->addWidget(m_nurse, 1, 5);
    m_class = new Nettleby(this);
    values->addWidget(new QLabel(QStringLiteral("病历分类"), this), 1, 6);
    values->addWidget(m_class, 1, 7);
    right->addLayout(values, row++, 0, 1, 4);

    auto *images = new QHBoxLayout;
    for (int slot = 0; slot < 3; ++slot) {
        CPicViewCtrl *box = m_images.box[slot] = new CPicViewCtrl(this);
        box->setFixedSize(120, 90);
        auto *column = new QVBoxLayout;
        auto *buttons = new QHBoxLayout;
        auto *choose = new QPushButton(QStringLiteral("图像%1").arg(slot + 1), this);
        auto *remove = new QPushButton(QStringLiteral("╳"), this);
        buttons->addWidget(choose);
        buttons->addWidget(remove);
        column->addWidget(box);
        column->addLayout(buttons);
        images->addLayout(column);
        connect(choose, &QPushButton::clicked, this, [this, slot] { m_images.Choose(slot); });
        connect(box, &CPicViewCtrl::doubleClicked, this, [this, slot] { m_images.Choose(slot); });
        connect(remove, &QPushButton::clicked, this, [this, slot] { m_images.Remove(slot); });
    }
    // Picture changes do not pass through a signal of this window, so this callback is how they
    // enable saving.
    m_images.changed = [this] { SetModified(); };
    images->addStretch();
    auto *clear = new QPushButton(QStringLiteral("清空"), this);
    m_save = new QPushButton(QStringLiteral("保存"), this);
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    images->addWidget(clear);
    images->addWidget(m_save);
    images->addWidget(quit);
    right->addLayout(images, row++, 0, 1, 4);
    connect(clear, &QPushButton::clicked, this, &CDlg_Diagnose::Clear);
    connect(m_save, &QPushButton::clicked, this, &CDlg_Diagnose::Save);
    connect(quit, &QPushButton::clicked, this, &CDlg_Diagnose::reject);
    connect(m_first, &QRadioButton::clicked, this, &CDlg_Diagnose::SetModified);
    connect(m_return, &QRadioButton::clicked, this, &CDlg_Diagnose::SetModified);
}

// Without a patient, or without the record to correct, nothing is opened:
// no record without a patient may ever be written.
bool CDlg_Diagnose::Prepare(const QString &recordId)
{
    if (!GetSelectedPatient(TreatmentBus(), &m_patient, true))
        return false;
    if (m_isNew) {
        // The id is fixed when the window opens, so a save repeated after a failure still writes
        // the same record.
        m_record.SetId(NewRowId());
        // Stays false if nothing answers the message, which selects the return visit.
        bool first = false;
        // Kept in a named variable so that the pointer from constData() stays valid during the
        // call.
        const QByteArray patient = m_patient.id.toUtf8();
        BusSend<PM_PATIENT_IS_FIRST_VISIT>(TreatmentBus(), patient.constData(), &first);
        (first ? m_first : m_return)->setChecked(true);
        m_record.SetPatient(m_patient.id);
        m_record.SetDoctor(SelectedPatientLastDoctor(TreatmentBus()));
        const QDateTime now = HostNow(TreatmentBus());
        const QString today = now.toString(QStringLiteral("yyyyMMdd"));
        m_record.SetDate(today);
        m_record.SetIllDate(today);
    } else {
        if (!RecordEntryData::Load(recordId, m_record)) {
            ShowMessageBox(QStringLiteral("意外: 无法找到该病历记录!"), QString());
            return false;
        }
        (m_record.GetBOrigin() == 1 ? m_first : m_return)->setChecked(true);
        // Must be in the order of enum Field, since the loop below puts texts[f] into m_field[f].
        const QString texts[kFieldCount] = {m_record.GetZS(), m_record.GetXBS(), m_record.GetJWS(),
                                            m_record.GetJC(), m_record.GetZD(),  m_record.GetZL(),
                                            m_record.GetNote(), m_record.GetDocnote()};
        for (int f = 0; f < kFieldCount; ++f)
            m_field[f]->setPlainText(texts[f]);
        m_bpHigh->setText(m_record.GetBP_H());
        m_bpLow->setText(m_record.GetBP_L());
        m_images.id[0] = m_record.GetImage();
        m_images.id[1] = m_record.GetImage2();
        m_images.id[2] = m_record.GetImage3();
        for (int slot = 0; slot < 3; ++slot)
            m_images.Load(slot);
        m_chart->SetDirty(m_record.GetPos1(), m_record.GetPos2(), m_record.GetPos3(), m_record.GetPos4());
        // The whole chart is set first and the single milk teeth after it, so the quadrant strings
        // add to the general setting. They are the four strings Save reads back with GetNoAdult.
        if (m_record.GetIsMilkTooth() == 1) {
            m_allMilk->setChecked(true);
            m_chart->SetAdult(0);
        }
        m_chart->SetAdult(m_record.GetMilk1(), m_record.GetMilk2(), m_record.GetMilk3(), m_record.GetMilk4(), 0);
    }
    // Keeps the texts as loaded, so that Save can list what a correction changed. The order of the
    // four must match the second list Save passes to ChangeLines.
    m_before[0] = m_record.GetZS();
    m_before[1] = m_record.GetJC();
    m_before[2] = m_record.GetZD();
    m_before[3] = m_record.GetZL();
    m_visitDate->setText(WithDashes(m_record.GetDate()));
    m_illDate->setText(WithDashes(m_record.GetIllDate()));
    // Only the doctor has no "无" entry, because Save refuses a record without one.
    FillStaff(m_doctor, WORKER_SORT_DOCTOR, m_record.GetDoctor(), false);
    FillStaff(m_assist, WORKER_SORT_ASSISTANT_DOCTOR, m_record.GetAssistDoctor(), true);
    FillStaff(m_nurse, WORKER_SORT_NURSE, m_record.GetNurse(), true);
    FillClassTree();
    QString number;
    BusSend<PM_PATIENT_GET_CURRENT_NUMBER>(TreatmentBus(), 0, &number);
    m_number->setText(number);
    m_name->setText(m_patient.name);
    FillTabs();
    m_assist->setEnabled(CheckRight(TreatmentBus(), kRightAssist, false) != 0);
    m_nurse->setEnabled(CheckRight(TreatmentBus(), kDiagnoseRightNurse, false) != 0);
    // Connected after the lists are filled, so that filling them does not count as an edit.
    for (QComboBox *combo : {m_doctor, m_assist, m_nurse})
        connect(combo, &QComboBox::currentIndexChanged, this, &CDlg_Diagnose::SetModified);
    // Filling the fields above has already raised the flag through textChanged, so this reset has
    // to come last, or an untouched window would ask about unsaved changes.
    m_modified = false;
    m_save->setEnabled(false);
    return true;
}

// Each entry carries the worker's id as its data. "无" carries none, so it reads as an empty id
// when Save stores it.
void CDlg_Diagnose::FillStaff(QComboBox *combo, int sort, const QString &selected, bool withNone)
{
    if (withNone)
        combo->addItem(QStringLiteral("无"));
    WORKER_LIST staff;
    BusSend<PM_STAFF_LIST_ACTIVE>(TreatmentBus(), sort, &staff);
    // A new record offers just the workers the message returned; for an existing one the list goes
    // through KeepStoredWorker with the stored id before the combo is filled.
    if (!m_isNew)
        KeepStoredWorker(staff, selected);
    for (const WORKER_ITEM &worker : staff) {
        combo->addItem(worker.name, worker.id);
        if (!selected.isEmpty() && worker.id == selected)
            combo->setCurrentIndex(combo->count() - 1);
    }
    // Qt selects the first entry added to an empty combo by itself. Without this the first doctor
    // on the list would look chosen; index -1 makes the user pick one.
    if (!withNone && (selected.isEmpty() || combo->findData(selected) < 0))
        combo->setCurrentIndex(-1);
}

// Builds two levels: terms of class -1 become categories, and terms of class -2 hang below the
// category whose id is their parent. Each node's data is a bare pointer to the cached term, from
// which Save takes the name. The root gets no data, so choosing it leaves the record's type as it
// was.
void CDlg_Diagnose::FillClassTree()
{
    CTreatmentCache *cache = Cache();
    QStandardItem *root = m_class->AddString(kClassRoot);
    if (cache) {
        const QList<CTreatTermRecord *> &terms = cache->GetTreatTermCache(true);
        for (CTreatTermRecord *category : terms) {
            if (category->GetClass() != -1)
                continue;
            const QString path = kClassRoot + u'/' + category->GetName();
            m_class->SetItemData(m_class->AddString(path), reinterpret_cast<intptr_t>(category));
            for (CTreatTermRecord *sub : terms) {
                if (sub->GetClass() == -2 && sub->GetParent() == category->GetId())
                    m_class->SetItemData(m_class->AddString(path + u'/' + sub->GetName()),
                                         reinterpret_cast<intptr_t>(sub));
            }
        }
        // The record stores its class by name, so the node is found by name and the first match in
        // cache order wins. For a class -2 term the path also needs its parent's name, as in
        // "选择类别.../parent/term".
        const QString type = m_record.GetType();
        for (CTreatTermRecord *term : terms) {
            if (type.isEmpty() || term->GetName() != type || (term->GetClass() != -1 && term->GetClass() != -2))
                continue;
            QString path = kClassRoot + u'/';
            if (term->GetClass() == -2)
                path += cache->GetTermName(term->GetParent()) + u'/';
            m_class->SelectString(path + term->GetName());
            break;
        }
    }
    m_class->ExpandBranch(root);
}

// Makes one tab for each term of class -1, with the term's pointer as tab data. It does not fill
// the phrase list; that happens once a phrase field gets the focus and m_kind leaves 0, or when
// the tab changes.
void CDlg_Diagnose::FillTabs()
{
    CTreatmentCache *cache = Cache();
    if (!cache)
        return;
    for (CTreatTermRecord *term : cache->GetTreatTermCache(true)) {
        if (term->GetClass() == -1)
            m_tabs->setTabData(m_tabs->addTab(term->GetName()), QVariant::fromValue(reinterpret_cast<quintptr>(term)));
    }
    if (m_tabs->count() == 0)
        return;
    // The remembered tab may no longer exist: with 5 stored and three tabs left, the window starts
    // on tab 0.
    if (LastTab() < 0 || LastTab() >= m_tabs->count())
        LastTab() = 0;
    m_tabs->setCurrentIndex(LastTab());
    // Connected after the tabs are added and the stored one is selected; addTab alone makes the
    // first tab current and would overwrite LastTab().
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index == LastTab())
            return;
        LastTab() = index;
        RebuildPhrases();
    });
}

// Fills the phrase list and the search box together for the current tab and m_kind. Phrases are
// found in two steps: groups whose parent is the tab's term, then phrases of the wanted kind whose
// parent is the group. Both controls need the same phrases, because InsertFromSearch looks a
// search hit up in the list.
void CDlg_Diagnose::RebuildPhrases()
{
    CTreatmentCache *cache = Cache();
    const int index = m_tabs->currentIndex();
    if (!cache || index < 0)
        return;
    auto *tab = reinterpret_cast<CTreatTermRecord *>(m_tabs->tabData(index).value<quintptr>());
    if (!tab)
        return;
    m_phrases->ResetContent();
    m_search->RemoveAll();
    const QList<CTreatTermRecord *> &terms = cache->GetTreatTermCache(true);
    for (CTreatTermRecord *group : terms) {
        if (group->GetParent() != tab->GetId())
            continue;
        for (CTreatTermRecord *phrase : terms) {
            if (phrase->GetClass() != m_kind || phrase->GetParent() != group->GetId())
                continue;
            m_search->AddString(QStringLiteral("%1|%2|%3").arg(group->GetName(), phrase->GetName(), phrase->GetSpell()));
            m_phrases->AddCategoryItem(group->GetName(), phrase->GetName());
        }
        // For a group, the spelling column serves as a flag: "usual" is passed on as the
        // category's state.
        m_phrases->SetCategoryState(group->GetName(), group->GetSpell() == QLatin1String("usual"));
    }
    // Phrases without a parent belong to no tab, so they are listed under every one.
    for (CTreatTermRecord *phrase : terms) {
        if (phrase->GetClass() != m_kind || !phrase->GetParent().isEmpty())
            continue;
        m_search->AddString(QStringLiteral("%1|%2|%3").arg(kUnsorted, phrase->GetName(), phrase->GetSpell()));
        m_phrases->AddCategoryItem(kUnsorted, phrase->GetName());
    }
    // Templates depend on the tab but not on m_kind, since one template fills several fields. They
    // go into the list but not into the search box.
    for (CTemplateRecord *model : cache->GetTemplateCache(true)) {
        if (model->GetParent() != tab->GetId())
            continue;
        const int item = m_phrases->AddCategoryItem(kTemplates, model->GetName());
        m_phrases->SetCategoryItemData(kTemplates, item, reinterpret_cast<intptr_t>(model));
    }
    m_phrases->SetCategoryState(kTemplates, true);
}

// Only watches: the event always goes on to the base class, so the widget still handles its own
// focus.
bool CDlg_Diagnose::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        OnFocus(qobject_cast<QWidget *>(watched));
    return QDialog::eventFilter(watched, event);
}

// When the focus goes to the doctor's remark, a pressure or a date, the markers are hidden and the
// kind falls to 0, but m_target keeps the last phrase field as the place for insertions.
void CDlg_Diagnose::OnFocus(QWidget *widget)
{
    for (QLabel *marker : m_marker)
        marker->hide();
    int kind = 0;
    for (int f = 0; f < kDocnote; ++f) {
        if (widget == m_field[f]) {
            m_target = f;
            kind = kDiagnoseFields[f].kind;
            m_marker[f]->show();
        }
    }
    // Moving between fields of the same kind, or back into the same field, leaves the list as it
    // is.
    if (kind != m_kind) {
        m_kind = kind;
        RebuildPhrases();
    }
}

// Inserts at the cursor, replacing a selection, then gives the field the focus so that typing can
// go on there. m_target is -1 until a phrase field has had the focus, and then nothing is
// inserted.
void CDlg_Diagnose::TypeInto(int field, const QString &text)
{
    if (field < 0)
        return;
    m_field[field]->insertPlainText(text);
    m_field[field]->setFocus();
}

// A move of the current tooth only updates the single milk tooth box. Marking a tooth types its
// number into the last phrase field, for example "*16"; removing the mark types nothing and leaves
// the earlier text standing.
void CDlg_Diagnose::OnChart(const MORAVINE_NOTIFY &notify)
{
    if (notify.code == CMoravine::CurrentMoved) {
        m_oneMilk->setChecked(m_chart->GetAdult(notify.b) == 0);
        m_oneMilk->setText(QStringLiteral("设牙齿 ") + notify.fdi + QStringLiteral(" 为乳牙"));
    } else if (notify.code == CMoravine::MarkToggled && notify.a != 0) {
        TypeInto(m_target, u'*' + notify.fdi);
    }
}

// A category heading is ignored. A phrase is typed at the cursor of the target field, followed by
// a space, while a template is spread over the first seven fields whichever of them is the target.
void CDlg_Diagnose::InsertFromList(int line)
{
    if (line < 0 || m_phrases->IsCategory(line))
        return;
    const QString caption = m_phrases->GetCategoryName(line, true);
    const int item = m_phrases->GetCategoryItemIndex(line);
    if (caption == kTemplates) {
        // The item data is the template pointer that RebuildPhrases stored.
        auto *model = reinterpret_cast<CTemplateRecord *>(m_phrases->GetCategoryItemData(caption, item));
        if (!model)
            return;
        Append(m_field[kZS], model->GetP1());
        Append(m_field[kJC], model->GetP2());
        Append(m_field[kZD], model->GetP3());
        Append(m_field[kZL], model->GetP4());
        Append(m_field[kNote], model->GetP5());
        Append(m_field[kXBS], model->GetXBS());
        Append(m_field[kJWS], model->GetJWS());
        SetModified();
        return;
    }
    TypeInto(m_target, m_phrases->GetCategoryItemName(caption, item) + u' ');
}

// Selects the first list entry with this name, going through the categories in order. Unlike
// TypeInto, it adds the phrase at the end of the target field, followed by two spaces; without a
// target the entry is only selected.
void CDlg_Diagnose::InsertFromSearch(const QString &phrase)
{
    for (int c = 0; c < m_phrases->GetCategoryCount(); ++c)
        m_phrases->SetCategoryState(m_phrases->GetCategoryName(c, false), false);
    for (int c = 0; c < m_phrases->GetCategoryCount(); ++c) {
        const QString caption = m_phrases->GetCategoryName(c, false);
        const int item = m_phrases->FindCategoryItem(caption, -1, phrase);
        if (item < 0)
            continue;
        m_phrases->SetCurSel(caption, item);
        if (m_target >= 0)
            m_field[m_target]->setPlainText(m_field[m_target]->toPlainText() + phrase + QStringLiteral("  "));
        return;
    }
}

// Empties the texts and pictures in the window only; the chart, dates, pressures, staff and class
// stay, and nothing stored changes before Save.
void CDlg_Diagnose::Clear()
{
    for (QPlainTextEdit *field : m_field)
        field->clear();
    for (int slot = 0; slot < 3; ++slot) {
        m_images.id[slot].clear();
        m_images.box[slot]->Clear();
    }
}

void CDlg_Diagnose::SetModified()
{
    m_modified = true;
    // The fields are connected to this before BuildWindow creates the save button, so the pointer
    // may still be null.
    if (m_save)
        m_save->setEnabled(true);
}

// Only the database is written; the record pages reload what was stored.
bool CDlg_Diagnose::Save()
{
    // Lives until the function returns; if it is not granted, Save ends before it touches the
    // record.
    const CSavePass pass(this);
    if (!pass)
        return false;
    if (QStandardItem *item = m_class->GetSelectedItem()) {
        if (auto *category = reinterpret_cast<CTreatTermRecord *>(m_class->GetItemData(item)))
            m_record.SetType(category->GetName());
    }
    if (m_doctor->currentIndex() < 0 || m_doctor->currentData().toString().isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择就诊医生！"), QString());
        return false;
    }
    const QString visitDate = Digits(m_visitDate), illDate = Digits(m_illDate);
    if (!IsDate(visitDate)) {
        ShowMessageBox(QStringLiteral("请输入正确的就诊日期！"), QString());
        return false;
    }
    // The illness date may be left empty, unlike the visit date, but a date that was begun must be
    // complete and real.
    if (!illDate.isEmpty() && !IsDate(illDate)) {
        ShowMessageBox(QStringLiteral("请输入正确的患病日期！"), QString());
        return false;
    }
    m_record.SetDoctor(m_doctor->currentData().toString());
    // "无" gives an empty id and so clears the assistant; without a current entry the stored one is
    // kept.
    if (m_assist->currentIndex() >= 0)
        m_record.SetAssistDoctor(m_assist->currentData().toString());
    if (m_nurse->currentIndex() >= 0)
        m_record.SetNurse(m_nurse->currentData().toString());
    m_record.SetDate(visitDate);
    m_record.SetIllDate(illDate);
    // The stored form is made once and used both for the record and for the change lines, so the
    // log compares the texts that are really written.
    QString texts[kFieldCount];
    for (int f = 0; f < kFieldCount; ++f)
        texts[f] = RecordEntryData::StoredText(m_field[f]->toPlainText());
    m_record.SetZS(texts[kZS]);
    m_record.SetXBS(texts[kXBS]);
    m_record.SetJWS(texts[kJWS]);
    m_record.SetJC(texts[kJC]);
    m_record.SetZD(texts[kZD]);
    m_record.SetZL(texts[kZL]);
    m_record.SetNote(texts[kNote]);
    m_record.SetDocnote(texts[kDocnote]);
    m_record.SetBP_H(m_bpHigh->text());
    m_record.SetBP_L(m_bpLow->text());
    m_record.SetImage(m_images.id[0]);
    m_record.SetImage2(m_images.id[1]);
    m_record.SetImage3(m_images.id[2]);
    QString quadrant[4];
    m_chart->GetDirty(quadrant[0], quadrant[1], quadrant[2], quadrant[3]);
    m_record.SetPos1(quadrant[0]);
    m_record.SetPos2(quadrant[1]);
    m_record.SetPos3(quadrant[2]);
    m_record.SetPos4(quadrant[3]);
    // Reuses the four strings, so the marked teeth must already have been copied into the record.
    m_chart->GetNoAdult(quadrant[0], quadrant[1], quadrant[2], quadrant[3]);
    m_record.SetMilk1(quadrant[0]);
    m_record.SetMilk2(quadrant[1]);
    m_record.SetMilk3(quadrant[2]);
    m_record.SetMilk4(quadrant[3]);
    m_record.SetIsMilkTooth(m_allMilk->isChecked() ? 1 : 0);
    m_record.SetBOrigin(m_first->isChecked() ? 1 : 0);

    const QString doctorName = GetWorkerName(TreatmentBus(), m_record.GetDoctor());
    // arg() with several values replaces them in one pass, so a "%2" inside a patient's name is
    // not taken for a placeholder.
    QString note = QStringLiteral("患者：%1,就诊日期：%2,就诊医生：%3")
                       .arg(m_patient.name, m_record.GetDate(), doctorName);
    if (!m_isNew)
        note += RecordEntryData::ChangeLines({m_before[0], m_before[1], m_before[2], m_before[3]},
                                             {texts[kZS], texts[kJC], texts[kZD], texts[kZL]});
    // The dialog stays painted while the save waits for the server.
    CSaveWait wait(this, TreatmentBus(), &m_record);
    QString failure;
    const CTableRecord::WriteResult written = RecordEntryData::WriteWaiting(wait, m_record, m_isNew, note, failure);
    if (!ReportRecordWrite(written, failure)) {
        // Changed or deleted at another desk: nothing logged or announced;
        // the stored records are shown again.
        if (written == CTableRecord::WriteResult::ChangedElsewhere) {
            // close() reaches reject() through QDialog's close event; with the flag still set it
            // would ask whether to drop the changes.
            m_modified = false;
            if (m_record.GetPatient() == m_patient.id)
                CKvDiagnoseView::LoadAll();
            close();
        }
        // After any other failure the window stays open with its input and its modified flag, so
        // saving can be tried again.
        return false;
    }
    RecordEntryData::Announce(m_record.GetId(), m_record.GetPatient(), m_isNew);
    m_modified = false;
    if (m_record.GetPatient() == m_patient.id)
        CKvDiagnoseView::LoadAll();
    // WA_DeleteOnClose deletes the window later, from the event loop, so the objects local to this
    // function can still use it while they are destroyed.
    close();
    return true;
}

// The quit button, Escape and the window's close button all end here. Any answer but Yes keeps the
// window open with its input.
void CDlg_Diagnose::reject()
{
    if (m_modified &&
        ShowMessageBox(QStringLiteral("数据已经被修改，确定不保存直接退出吗？"), QString(),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) != QMessageBox::Yes)
        return;
    m_modified = false;
    QDialog::reject();
}
