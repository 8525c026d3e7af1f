// The view "病历首页": its controls, loading and saving the patient's
// overall_check row, page switching and the in-place editors. The painting
// of both pages lives in cformcheckpaint.cpp.
#include "cformcheck.h"

#include "columnfit.h"
#include "overallcheckfile.h"
#include "patientbus.h"
#include "patientglobals.h"
#include "patientnotice.h"

#include "messagebox.h"
#include "systemtexts.h"
#include "trevassa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

#include <memory>

namespace {

using R = COverallCheckRecord;

// Stored as urgency 1; the next id is stored as urgency 2.
constexpr int kUrgent = 8201;
constexpr int kChronic = 8202;
// The term class whose names fill the lists of the combos 2032 to 2034.
constexpr int kFillingTermClass = 41;
// Scroll size of the form before a page has been drawn (497 x 308 dialog units).
constexpr QSize kTemplateSize(745, 462);
// The style sheet in BuildControls repeats this colour as rgb(29, 83, 129); change both together.
const QColor kControlText(29, 83, 129);
// Dynamic property that carries a control's id, so that eventFilter can get from a widget back to
// its column.
const char *const kIdProperty = "controlId";

// Ties each tooth picker to its getter and setter, so ShowRecord and SaveCheck can walk the table
// instead of naming columns. The column name stays null here, as only editors take a length from
// it.
const CFormCheck::COLUMN_OF_CONTROL kPickers[] = {
    {6001, &R::GetCavity1, &R::SetCavity1},
    {6002, &R::GetCavity2, &R::SetCavity2},
    {6003, &R::GetCavity3, &R::SetCavity3},
    {6004, &R::GetCavity4, &R::SetCavity4},
    {6005, &R::GetCavity5, &R::SetCavity5},
    {6006, &R::GetFillPos1, &R::SetFillPos1},
    {6007, &R::GetFillPos2, &R::SetFillPos2},
    {6008, &R::GetFillPos3, &R::SetFillPos3},
    {6015, &R::GetDefectPos1, &R::SetDefectPos1},
    {6016, &R::GetDefectPos2, &R::SetDefectPos2},
    {6017, &R::GetDefectPos3, &R::SetDefectPos3},
    {6018, &R::GetRepairPos1, &R::SetRepairPos1},
    {6019, &R::GetRepairPos2, &R::SetRepairPos2},
    {6020, &R::GetRepairPos3, &R::SetRepairPos3},
    {6021, &R::GetRepairPos4, &R::SetRepairPos4},
    {6022, &R::GetLosePos, &R::SetLosePos},
    {6023, &R::GetRepair2Pos1, &R::SetRepair2Pos1},
    {6024, &R::GetRepair2Pos2, &R::SetRepair2Pos2},
    {6025, &R::GetRepair2Pos3, &R::SetRepair2Pos3},
    {6026, &R::GetDeformPos1, &R::SetDeformPos1},
    {6027, &R::GetDeformPos2, &R::SetDeformPos2},
    {6028, &R::GetDeformPos3, &R::SetDeformPos3},
    {6029, &R::GetDeformPos4, &R::SetDeformPos4},
    {6030, &R::GetConcretionPos1, &R::SetConcretionPos1},
    {6031, &R::GetConcretionPos2, &R::SetConcretionPos2},
    {6032, &R::GetConcretionPos3, &R::SetConcretionPos3},
    {6033, &R::GetGumPos1, &R::SetGumPos1},
    {6034, &R::GetGumPos2, &R::SetGumPos2},
    {6035, &R::GetGumPos3, &R::SetGumPos3},
    {6036, &R::GetPocketPos4, &R::SetPocketPos4},
    {6037, &R::GetPocketPos5, &R::SetPocketPos5},
    {6038, &R::GetPocketPos6, &R::SetPocketPos6},
    {6039, &R::GetLoosePos1, &R::SetLoosePos1},
    {6040, &R::GetLoosePos2, &R::SetLoosePos2},
    {6041, &R::GetLoosePos3, &R::SetLoosePos3},
    {6042, &R::GetComplaintPos, &R::SetComplaintPos},
};

// In the order their click areas are tested; ids below 6000 lie on the
// examination page, the others on the front page.
const CFormCheck::COLUMN_OF_CONTROL kEditors[] = {
    {2032, &R::GetFillTxt1, &R::SetFillTxt1, "fillTxt1"},
    {2033, &R::GetFillTxt2, &R::SetFillTxt2, "fillTxt2"},
    {2034, &R::GetFillTxt3, &R::SetFillTxt3, "fillTxt3"},
    {2036, &R::GetDefectTxt3, &R::SetDefectTxt3, "defectTxt3"},
    {2037, &R::GetRepairTxt2, &R::SetRepairTxt2, "repairTxt2"},
    {2038, &R::GetRepairTxt4, &R::SetRepairTxt4, "repairTxt4"},
    {2039, &R::GetRepair2Txt1, &R::SetRepair2Txt1, "repair2Txt1"},
    {2040, &R::GetRepair2Txt2, &R::SetRepair2Txt2, "repair2Txt2"},
    {2041, &R::GetRepair2Txt3, &R::SetRepair2Txt3, "repair2Txt3"},
    {2042, &R::GetDeformTxt3, &R::SetDeformTxt3, "deformTxt3"},
    {2043, &R::GetDeformTxt4, &R::SetDeformTxt4, "deformTxt4"},
    {2044, &R::GetOther, &R::SetOther, "other"},
    {2045, &R::GetAdvice, &R::SetAdvice, "advice"},
    {6204, &R::GetSpanYears, &R::SetSpanYears, "spanYears"},
    {6205, &R::GetSpanMonths, &R::SetSpanMonths, "spanMonths"},
    {6206, &R::GetSpanDays, &R::SetSpanDays, "spanDays"},
    {6207, &R::GetSpanHours, &R::SetSpanHours, "spanHours"},
    {6208, &R::GetPresent1txt, &R::SetPresent1txt, "present1txt"},
    {6209, &R::GetPrevious1txt, &R::SetPrevious1txt, "previous1txt"},
    {6210, &R::GetPrevious2txt, &R::SetPrevious2txt, "previous2txt"},
    {6211, &R::GetPrevious3txt, &R::SetPrevious3txt, "previous3txt"},
    {6212, &R::GetPrevious4txt, &R::SetPrevious4txt, "previous4txt"},
    {6213, &R::GetPrevious5txt1, &R::SetPrevious5txt1, "previous5txt1"},
    {6214, &R::GetPrevious5txt2, &R::SetPrevious5txt2, "previous5txt2"},
    {6215, &R::GetMedicine1txt, &R::SetMedicine1txt, "medicine1txt"},
    {6216, &R::GetMedicine2txt, &R::SetMedicine2txt, "medicine2txt"},
    {6217, &R::GetMedicine3txt, &R::SetMedicine3txt, "medicine3txt"},
    {6219, &R::GetMedicine5txt, &R::SetMedicine5txt, "medicine5txt"},
};

// Indexed by CFormCheck::Group.
const CFormCheck::COLUMN_OF_CONTROL kGroups[] = {
    {CFormCheck::Complaint, &R::GetComplaint, &R::SetComplaint},
    {CFormCheck::Present1, &R::GetPresent1, &R::SetPresent1},
    {CFormCheck::Present2, &R::GetPresent2, &R::SetPresent2},
    {CFormCheck::Present3, &R::GetPresent3, &R::SetPresent3},
    {CFormCheck::Present4, &R::GetPresent4, &R::SetPresent4},
    {CFormCheck::Present5, &R::GetPresent5, &R::SetPresent5},
    {CFormCheck::Present6, &R::GetPresent6, &R::SetPresent6},
    {CFormCheck::Previous1, &R::GetPrevious1, &R::SetPrevious1},
    {CFormCheck::Previous2, &R::GetPrevious2, &R::SetPrevious2},
    {CFormCheck::Previous3, &R::GetPrevious3, &R::SetPrevious3},
    {CFormCheck::Previous4, &R::GetPrevious4, &R::SetPrevious4},
    {CFormCheck::Previous5, &R::GetPrevious5, &R::SetPrevious5},
    {CFormCheck::Medicine1, &R::GetMedicine1, &R::SetMedicine1},
    {CFormCheck::Medicine2, &R::GetMedicine2, &R::SetMedicine2},
    {CFormCheck::Medicine3, &R::GetMedicine3, &R::SetMedicine3},
    {CFormCheck::Medicine4, &R::GetMedicine4, &R::SetMedicine4},
};
// Checks the number of rows only. Their order must match the enum as well, because ShowRecord and
// SaveCheck index the table by position and not by id.
static_assert(std::size(kGroups) == CFormCheck::GroupCount);

// Asks for each kind of editor that AddEditors creates; a null pointer or another kind of widget
// gives an empty text.
QString EditorText(QWidget *editor)
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        return combo->currentText();
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        return edit->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        return memo->toPlainText();
    return {};
}

// Counterpart of EditorText. The combo has to be editable for setEditText to work, which
// AddEditors sees to.
void SetEditorText(QWidget *editor, const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setEditText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        memo->setPlainText(text);
}

// Radios of one parent exclude each other, and the checked one refuses to
// be unchecked unless the exclusion is lifted for a moment.
void SetRadio(QRadioButton *radio, bool checked)
{
    radio->setAutoExclusive(false);
    radio->setChecked(checked);
    radio->setAutoExclusive(true);
}

} // namespace

CFormCheck::CFormCheck(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("病历首页"));
    // The controls come first: OnInitialUpdate looks them up by id without testing for null.
    BuildControls();
    OnInitialUpdate();
}

CFormCheck::~CFormCheck() = default;

// The span refers to a table with static storage, so it stays valid after the call.
std::span<const CFormCheck::COLUMN_OF_CONTROL> CFormCheck::PickerColumns()
{
    return kPickers;
}

std::span<const CFormCheck::COLUMN_OF_CONTROL> CFormCheck::EditorColumns()
{
    return kEditors;
}

std::span<const CFormCheck::COLUMN_OF_CONTROL> CFormCheck::GroupColumns()
{
    return kGroups;
}

// Linear search that returns the first row with this id, as a pointer into the table itself, or
// null when there is none.
const CFormCheck::COLUMN_OF_CONTROL *CFormCheck::FindColumn(std::span<const COLUMN_OF_CONTROL> table, int id)
{
    for (const COLUMN_OF_CONTROL &column : table)
        if (column.id == id)
            return &column;
    return nullptr;
}

QFont CFormCheck::FormFont(int points)
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(points);
    return font;
}

// Registers both directions: the property leads from widget to id, the map from id to widget. An
// id already in the map would have its entry replaced, so a new control needs one that is free.
void CFormCheck::AddControl(int id, QWidget *control)
{
    control->setProperty(kIdProperty, id);
    m_controls.insert(id, control);
}

// Editors, radios, tabs and labels all become children of the canvas, so they scroll with the
// painted page and share its coordinates.
void CFormCheck::BuildControls()
{
    m_scroll = new QScrollArea(this);
    // The canvas grows with the viewport but does not shrink below its minimum size; that minimum
    // is what ApplyExtent uses to make a page scroll.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    m_canvas = new QWidget;
    QPalette palette = m_canvas->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, Qt::white);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, kControlText);
    m_canvas->setPalette(palette);
    // Qt fills the background before it delivers the paint event, so the page turns white even
    // though eventFilter keeps that event from the canvas.
    m_canvas->setAutoFillBackground(true);
    // The painting leaves 16 units for a box and its gap before the caption.
    m_canvas->setStyleSheet(
        QStringLiteral("QCheckBox, QRadioButton { spacing: 3px; color: rgb(29, 83, 129); }"
                       "QCheckBox::indicator, QRadioButton::indicator { width: 12px; height: 12px; }"));
    m_canvas->setFocusPolicy(Qt::ClickFocus);
    m_canvas->setMinimumSize(kTemplateSize);
    // Paint events and clicks of the canvas are handled in eventFilter, which spares a widget
    // class of its own.
    m_canvas->installEventFilter(this);
    m_scroll->setWidget(m_canvas);

    m_tab = new QTabBar(m_canvas);
    // A click on a tab therefore leaves the focus in an open editor, and OnSelchangeTab has to
    // close it itself.
    m_tab->setFocusPolicy(Qt::NoFocus);
    // The page is kept as tab data; lookups compare this value and not the tab's index.
    m_tab->setTabData(m_tab->addTab(QStringLiteral("病历首页")), FrontPage);
    m_tab->setTabData(m_tab->addTab(QStringLiteral("口腔检查")), ExamPage);
    m_tab->move(10, 6);
    m_tab->resize(m_tab->sizeHint());
    // Connected only after both tabs exist: adding the first one already emits currentChanged, and
    // the slot uses radios and editors that are created further down.
    connect(m_tab, &QTabBar::currentChanged, this, &CFormCheck::OnSelchangeTab);

    int x = m_tab->geometry().right() + 40;
    const int y = m_tab->y() + 4;
    // Puts a label at x and moves x on by its width. The four widths add up to 60 + 120 + 60 + 120
    // = 360, so the save button starts 380 to the right of the first label.
    auto addLabel = [&](QLabel *label, int width) {
        label->setParent(m_canvas);
        label->setGeometry(x, y, width, 20);
        x += width;
        return label;
    };
    addLabel(new QLabel(QStringLiteral("病历号：")), 60);
    m_number = addLabel(new QLabel, 120);
    addLabel(new QLabel(QStringLiteral("姓  名：")), 60);
    m_name = addLabel(new QLabel, 120);
    m_save = new QPushButton(QStringLiteral("保存修改"), m_canvas);
    m_save->setGeometry(x + 20, y - 3, 90, 26);
    connect(m_save, &QPushButton::clicked, this, &CFormCheck::OnSave);

    // As children of the same canvas the two radios exclude each other without a button group.
    AddControl(kUrgent, new QRadioButton(QStringLiteral("急"), m_canvas));
    AddControl(kChronic, new QRadioButton(QStringLiteral("缓"), m_canvas));
    // They have no geometry yet and would otherwise appear in the canvas corner together with the
    // window.
    Control(kUrgent)->hide();
    Control(kChronic)->hide();
    AddEditors();
}

void CFormCheck::AddEditors()
{
    for (const COLUMN_OF_CONTROL &column : kEditors) {
        QWidget *editor = nullptr;
        // The id decides the kind of editor: 2033 becomes a combo, 2045 a memo of several lines,
        // 2037 a single line. OnInitialUpdate relies on the same combo range.
        if (column.id >= 2032 && column.id <= 2034) {
            auto *combo = new QComboBox(m_canvas);
            combo->setEditable(true);
            editor = combo;
        } else if (column.id == 2044 || column.id == 2045) {
            auto *memo = new QPlainTextEdit(m_canvas);
            memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            editor = memo;
        } else {
            editor = new QLineEdit(m_canvas);
        }
        // Hidden explicitly, or the editor would be shown along with the canvas; OnLButtonDown
        // opens it when its field is clicked.
        editor->hide();
        // Lets eventFilter see the editor lose the focus, which is when its text is stored.
        editor->installEventFilter(this);
        AddControl(column.id, editor);
    }
}

// Runs once, from the constructor. Limits and combo lists are set up before LoadCheck, which is
// last because it already works on the finished controls.
void CFormCheck::OnInitialUpdate()
{
    if (IsSelfMode())
        m_save->hide();
    m_font = FormFont(9);
    // Every row of kEditors names its column for this call.
    for (const COLUMN_OF_CONTROL &column : kEditors)
        LimitToColumn(Control(column.id), QStringLiteral("overall_check"), column.column);
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(PatientBus(), kFillingTermClass, &terms);
    for (int id = 2032; id <= 2034; ++id) {
        // The cast is unchecked and holds because AddEditors creates combos for exactly these ids.
        auto *combo = static_cast<QComboBox *>(Control(id));
        for (const TERM_ITEM *term : terms)
            combo->addItem(term->name);
    }
    LoadCheck();
}

// The row is read on a worker: a held table leaves the window alive, and the
// row of a patient switched away from meanwhile is dropped. Until it is
// shown, the page up is nobody's to save: the save button waits for it.
void CFormCheck::LoadCheck()
{
    // Cleared before the read starts: SaveCheck compares it with the current patient's id and
    // refuses as long as no row has arrived.
    m_loadedPatient.clear();
    // An edit left open belongs to the previous row.
    CloseEditors(false);
    if (CurrentPatient.IsEmpty()) {
        m_read.Read(QString(), [](const QString &) { return CBackgroundRead::Apply(); });   // drops one under way
        // Without a patient the button does nothing, as SaveCheck returns at once.
        m_save->setEnabled(true);
        m_record.Clear();
        ShowRecord();
        return;
    }
    m_save->setEnabled(false);
    // Works in two steps: the outer function reads on the worker and only passes this along, while
    // the function it returns changes members and widgets and so belongs on the GUI thread.
    m_read.Read(CurrentPatient.GetId(), [this](const QString &patient) -> CBackgroundRead::Apply {
        // Shared ownership keeps the row alive after the outer function has returned, until the
        // returned one has copied it.
        auto record = std::make_shared<COverallCheckRecord>(nullptr);
        // Not read: the page up stays nobody's, and a save says it failed.
        if (!OverallCheckFile::Load(patient, *record))
            return [this] { m_save->setEnabled(true); };
        // Remembers the id that was read, not whatever CurrentPatient holds at this moment. The
        // record is replaced before ShowRecord, which fills the page from it.
        return [this, patient, record] {
            m_record = *record;
            m_loadedPatient = patient;
            ShowRecord();
            m_save->setEnabled(true);
        };
    });
}

// Brings radios, boxes and pickers in line with m_record. Editor texts need no step of their own,
// since an editor takes its text from m_record when it is opened.
void CFormCheck::ShowRecord()
{
    // An editor may have been opened while the row was being read; its text belongs to the old
    // page and is dropped.
    CloseEditors(false);
    m_number->setText(CurrentPatient.GetStr1());
    m_name->setText(CurrentPatient.GetName());

    // A value other than 1 or 2 leaves both radios off, which is why SetRadio has to be able to
    // uncheck.
    const int urgency = m_record.GetUrgency();
    SetRadio(static_cast<QRadioButton *>(Control(kUrgent)), urgency == 1);
    SetRadio(static_cast<QRadioButton *>(Control(kChronic)), urgency == 2);
    for (int group = 0; group < GroupCount; ++group) {
        // CheckByCaptions only ticks, so the ticks of the previous row have to go first. A group
        // whose boxes do not exist yet has an empty list and is passed over.
        for (QCheckBox *box : m_groups[group])
            box->setChecked(false);
        CheckByCaptions(m_groups[group], (m_record.*kGroups[group].get)());
    }
    // Pickers that have not been created yet are skipped inside SetPickerPos.
    for (const COLUMN_OF_CONTROL &column : kPickers)
        SetPickerPos(column.id, (m_record.*column.get)());
    m_canvas->update();
}

// Collects pickers, radios and boxes into m_record, checks the lengths, then writes on a worker.
// Typed texts are not collected here; OnKillFocusField has put them into the record when their
// editor closed.
void CFormCheck::SaveCheck()
{
    if (CurrentPatient.IsEmpty())
        return;
    // A reload that found no database left the previous patient's page up:
    // writing it now would put that page under the wrong patient.
    if (m_loadedPatient != CurrentPatient.GetId()) {
        ShowMessageBox(QStringLiteral("保存失败！"), QString());
        return;
    }
    // Each save sets the row's date anew from the patient's first date.
    m_record.SetDate(CurrentPatient.GetFirstDate());
    // Pickers and boxes of a page never drawn keep the loaded values.
    for (const COLUMN_OF_CONTROL &column : kPickers)
        if (Control(column.id))
            (m_record.*column.set)(GetPickerPos(column.id));
    // With neither radio on, the urgency stays as it was loaded, so a stored value other than 1 or
    // 2 survives a save.
    if (static_cast<QRadioButton *>(Control(kUrgent))->isChecked())
        m_record.SetUrgency(1);
    else if (static_cast<QRadioButton *>(Control(kChronic))->isChecked())
        m_record.SetUrgency(2);
    for (int group = 0; group < GroupCount; ++group)
        if (!m_groups[group].isEmpty())
            (m_record.*kGroups[group].set)(JoinChecked(m_groups[group]));
    // Ticked captions are joined into one column: too many are said, not cut.
    if (!TextsFit(m_record))
        return;

    // Taken before the wait, so the worker writes under the id checked above, whatever
    // CurrentPatient holds by then.
    const QString patient = CurrentPatient.GetId();
    OverallCheckFile::Saved saved = OverallCheckFile::Saved::Failed;
    // The page stays painted while the save waits for the server, from
    // m_record: the worker saves a copy of its own, bound to its connection.
    COverallCheckRecord saving = m_record;
    // WriteResult has no value for a patient that is gone: the case is returned as Failed and told
    // apart by this flag.
    bool patientGone = false;
    // The function works on local variables by reference, so it must have finished before this
    // method goes on to read saved and saving.
    const CTableRecord::WriteResult written = WriteWaiting(
        this, &m_record,
        [&] {
            saved = OverallCheckFile::Save(patient, saving);
            patientGone = saved == OverallCheckFile::Saved::PatientGone;
            if (saved == OverallCheckFile::Saved::Written)
                return CTableRecord::WriteResult::Done;
            return saved == OverallCheckFile::Saved::ChangedElsewhere ? CTableRecord::WriteResult::ChangedElsewhere
                                                                      : CTableRecord::WriteResult::Failed;
        },
        QStringLiteral("保存失败！"), &patientGone);
    // Brings back whatever the save changed in its copy, after a failure too.
    m_record = saving;
    // The row was changed by someone else meanwhile: after the notice it is read again and
    // replaces the page, including what was entered here.
    if (written == CTableRecord::WriteResult::ChangedElsewhere) {
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QString());
        LoadCheck();
        return;
    }
    // Only success is reported here; the failure text was handed to WriteWaiting.
    if (written == CTableRecord::WriteResult::Done)
        ShowMessageBox(QStringLiteral("保存成功！"), QString());
}

void CFormCheck::OnSave()
{
    SaveCheck();
}

// Every caption gets its semicolon, the last one too: with A and C ticked out of A, B and C the
// text is "A;C;". With no tick it is empty.
QString CFormCheck::JoinChecked(const QList<QCheckBox *> &group)
{
    QString text;
    for (const QCheckBox *box : group)
        if (box->isChecked())
            text += box->text() + QLatin1Char(';');
    return text;
}

// Captions must match exactly. One that has no box is passed over and is missing from the text
// JoinChecked builds at the next save, so renaming a box loses its tick in rows already stored.
void CFormCheck::CheckByCaptions(const QList<QCheckBox *> &group, const QString &text)
{
    for (const QString &caption : COverallCheckRecord::SplitGroup(text))
        for (QCheckBox *box : group)
            if (box->text() == caption)
                box->setChecked(true);
}

// A missing picker gives the same empty text as a picker without positions. SaveCheck therefore
// tests Control(id) first, or it would clear the columns of a page never drawn.
QString CFormCheck::GetPickerPos(int id) const
{
    const auto *picker = qobject_cast<CTrevassa *>(Control(id));
    return picker ? picker->GetPos() : QString();
}

// Does nothing when the id has no control or belongs to something other than a picker.
void CFormCheck::SetPickerPos(int id, const QString &text)
{
    if (auto *picker = qobject_cast<CTrevassa *>(Control(id)))
        picker->SetPos(text);
}

// Looks upwards from the id after the given one: NextFreeId(2033) skips 2034, which is a combo,
// and returns 2035. Nothing is reserved, so the same number comes back until AddControl takes it.
int CFormCheck::NextFreeId(int id) const
{
    ++id;
    while (m_controls.contains(id))
        ++id;
    return id;
}

// Gives the Page value of the current tab, or -1 when no tab is current; callers have to test for
// that before using it as a page.
int CFormCheck::CurrentPage() const
{
    const int index = m_tab->currentIndex();
    return index < 0 ? -1 : m_tab->tabData(index).toInt();
}

// Changing the index emits currentChanged, so the switch itself is done by OnSelchangeTab.
// Selecting the page that is already up does nothing.
void CFormCheck::SelectPage(Page page)
{
    for (int index = 0; index < m_tab->count(); ++index)
        if (m_tab->tabData(index).toInt() == page)
            m_tab->setCurrentIndex(index);
}

// Swaps the child widgets of one page for those of the other. Boxes and radios follow the front
// page both ways, whereas pickers are only hidden here, not shown.
void CFormCheck::OnSelchangeTab(int index)
{
    if (index < 0)
        return;
    // Stores an open edit before the switch, while its page is still the one it was opened on.
    CloseEditors(true);
    const bool exam = m_tab->tabData(index).toInt() == ExamPage;
    // Every box of every group, also beyond the id range the radios share.
    for (const QList<QCheckBox *> &group : m_groups)
        for (QCheckBox *box : group)
            box->setVisible(!exam);
    Control(kUrgent)->setVisible(!exam);
    Control(kChronic)->setVisible(!exam);
    if (exam) {
        ApplyExtent(ExamPage);
        // Null until the picker has been created.
        if (m_complaintPicker)
            m_complaintPicker->hide();
    } else {
        for (CTrevassa *picker : m_examPickers)
            picker->hide();
        ApplyExtent(FrontPage);
    }
    m_canvas->update();
}

// The minimum size makes the scroll area offer the whole page. Before a page's first drawing its
// extent is 0 x 0, and the canvas then simply fills the viewport.
void CFormCheck::ApplyExtent(Page page)
{
    m_canvas->setMinimumSize(m_extent[page]);
}

// With keepText the open text goes into m_record; without it the editor is only hidden and the
// text is lost, as needed when another row takes over the page.
void CFormCheck::CloseEditors(bool keepText)
{
    for (const COLUMN_OF_CONTROL &column : kEditors) {
        QWidget *editor = Control(column.id);
        if (!editor->isVisible())
            continue;
        if (keepText)
            OnKillFocusField(column.id);
        else
            editor->hide();
    }
}

// Opens the editor whose field was clicked. The table is tested in order and the first hit wins; a
// click beside all fields only closes what was open.
void CFormCheck::OnLButtonDown(const QPoint &point)
{
    // Has to come before the search: the editor opened below is filled from m_record, which must
    // already hold the text just typed.
    CloseEditors(true);
    m_canvas->setFocus(Qt::MouseFocusReason);
    const int page = CurrentPage();
    if (page < 0)
        return;
    for (const COLUMN_OF_CONTROL &column : kEditors) {
        // Tells the page from the id: 2044 lies on the examination page, 6204 on the front page.
        // Without this test a click could hit a field of the page that is not showing.
        const bool examEditor = column.id < 6000;
        // A field that has not been drawn has no entry, and the null rectangle returned for it
        // contains no point.
        if (examEditor != (page == ExamPage) || !m_areas.value(column.id).contains(point))
            continue;
        QWidget *editor = Control(column.id);
        SetEditorText(editor, (m_record.*column.get)());
        editor->setGeometry(m_areas.value(column.id));
        // Shown before it is given the focus, since a hidden widget cannot hold it, and raised
        // above the other children of the canvas.
        editor->show();
        editor->raise();
        editor->setFocus(Qt::MouseFocusReason);
        return;
    }
}

// Moves an editor's text into m_record and hides the editor. The database is not touched until
// SaveCheck. An id without a row in kEditors is ignored.
void CFormCheck::OnKillFocusField(int id)
{
    const COLUMN_OF_CONTROL *column = FindColumn(kEditors, id);
    QWidget *editor = Control(id);
    if (!column || !editor)
        return;
    const QString text = EditorText(editor);
    editor->hide();
    (m_record.*column->set)(text);
    // The new text may be wider than the old field: the whole page is redrawn.
    m_canvas->update();
}

bool CFormCheck::eventFilter(QObject *watched, QEvent *event)
{
    // Everything else that carries this filter is an editor from AddEditors.
    if (watched == m_canvas) {
        if (event->type() == QEvent::Paint) {
            // The page has to be painted during the canvas's own paint event; returning true ends
            // the handling there.
            OnPaint();
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The position is relative to the canvas, as are the areas it is compared with, so the
            // scroll offset needs no correction.
            if (mouse->button() == Qt::LeftButton)
                OnLButtonDown(mouse->position().toPoint());
        }
        return QWidget::eventFilter(watched, event);
    }
    // Hiding an editor that has the focus also sends this event. The visibility test below then
    // fails, so a text dropped by CloseEditors is not stored after all, and a stored one is not
    // stored twice.
    if (event->type() == QEvent::FocusOut) {
        auto *editor = qobject_cast<QWidget *>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A combo's own list or another window taking the focus does not end the edit.
        if (editor && editor->isVisible() && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            OnKillFocusField(editor->property(kIdProperty).toInt());
    }
    // The event is passed on, so the editor still does its own work on losing the focus.
    return QWidget::eventFilter(watched, event);
}
