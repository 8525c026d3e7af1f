// See cdlgreview.h. A stored date that is not 8 digits leaves its picker on
// today instead of stopping the filling.
#include "cdlgreview.h"

#include "reviewchanges.h"
#include "reviewsourcepanels.h"
#include "reviewstore.h"

#include "checkright.h"
#include "gridctrl.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savepass.h"
#include "savewait.h"
#include "selectedpatient.h"
#include "systemtexts.h"
#include "tarrow.h"
#include "workername.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Runs one revisit dialog around m_record, which every step reads or changes. The constructor
// takes over the id or the request and builds empty controls; exec calls Prepare, which loads or
// completes the record and then fills the controls from it. OnSave goes the other way: ChosenState
// turns the radio buttons into a number, TakeChoices checks the input and copies it into the
// record, and the store writes it. Only a finished write is announced and closes the dialog.
constexpr int kRightNew = 343;
constexpr int kRightEdit = 344;
// Asked for an existing revisit only; the doctor of a new one can be chosen without it.
constexpr int kRightChangeDoctor = 347;
// Term classes whose names fill the two phrase lists, content and feedback.
constexpr int kPhraseContent = 20;
constexpr int kPhraseFeedback = 21;

// Starts on today, so a date that was never loaded or changed is saved as today.
QDateEdit *NewReviewPicker(const char *name, QWidget *parent)
{
    auto *picker = new QDateEdit(QDate::currentDate(), parent);
    picker->setObjectName(QLatin1String(name));
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(true);
    return picker;
}

QComboBox *NewReviewCombo(const char *name, bool editable, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(editable);
    // Typed text stays in the edit field and does not become an entry of the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

// A stored YYYYMMDD into the picker; anything else leaves it as it is.
void ShowStoredDate(QDateEdit *picker, const QString &stored)
{
    const QDate date = QDate::fromString(stored, QStringLiteral("yyyyMMdd"));
    // Both tests are needed: "20260631" has 8 characters but is no date, and the length keeps out
    // anything not in the stored form.
    if (stored.size() == 8 && date.isValid())
        picker->setDate(date);
}

// The reverse of ShowStoredDate: 2026-06-01 becomes "20260601".
QString PickerText(const QDateEdit *picker)
{
    return picker->date().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

// An empty id makes the revisit new for the life of the dialog. No data is fetched here; that
// waits for Prepare, which can refuse to open.
CDlgReview::CDlgReview(PFN_BUS_SEND busSend, const QString &revisitId, const REVIEW_REQUEST *request, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_isNew(revisitId.isEmpty())
{
    setWindowTitle(QStringLiteral("回访记录"));
    setObjectName(QStringLiteral("CDlgReview"));
    m_record.SetId(revisitId);
    // -1 means no source record, and ShowSource then hides the right side. 0 would not do, as it
    // stands for a receipt.
    m_record.SetFirstvisit(-1);
    if (request) {
        m_record.SetPatient(request->patient);
        m_record.SetDoctor(request->doctor);
        m_record.SetTreatmentDate(request->date);
        m_record.SetTreatmentId(request->source);
        // The kind decides which table the source id belongs to; see ShowSource.
        m_record.SetFirstvisit(request->sourceKind);
    }
    BuildControls();
}

CDlgReview::~CDlgReview() = default;

void CDlgReview::BuildControls()
{
    auto *outer = new QHBoxLayout(this);
    auto *left = new QWidget(this);
    auto *form = new QGridLayout(left);
    m_patientLine = new QLineEdit(left);
    m_patientLine->setObjectName(QStringLiteral("patientLine"));
    m_phoneLine = new QLineEdit(left);
    m_phoneLine->setObjectName(QStringLiteral("phoneLine"));
    for (QLineEdit *line : {m_patientLine, m_phoneLine}) {
        line->setReadOnly(true);
        line->setFont(QFont(QStringLiteral("宋体"), 9));
    }
    form->addWidget(m_patientLine, 0, 0, 1, 4);
    form->addWidget(m_phoneLine, 1, 0, 1, 4);
    m_treatmentDate = NewReviewPicker("treatmentDate", left);
    m_doctor = NewReviewCombo("doctor", false, left);
    m_reviewDate = NewReviewPicker("reviewDate", left);
    m_reviewer = NewReviewCombo("reviewer", false, left);
    // Each label sits at row and col, its field one column to the right, so the pairs start at
    // columns 0 and 2.
    const struct {
        const char *label;
        QWidget *field;
        int row, col;
    } fields[] = {
        {"治疗时间", m_treatmentDate, 2, 0}, {"就诊医生", m_doctor, 2, 2},
        {"回访时间", m_reviewDate, 3, 0},    {"回访人", m_reviewer, 3, 2},
    };
    for (const auto &f : fields) {
        form->addWidget(new QLabel(QString::fromUtf8(f.label), left), f.row, f.col);
        form->addWidget(f.field, f.row, f.col + 1);
    }
    form->addWidget(BuildStatePanel(), 4, 0, 1, 4);
    m_note = new QTextEdit(left);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setMaximumHeight(60);
    form->addWidget(new QLabel(QStringLiteral("备注"), left), 5, 0);
    form->addWidget(m_note, 5, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("保存"), left);
    save->setObjectName(QStringLiteral("save"));
    auto *quit = new QPushButton(QStringLiteral("退出"), left);
    quit->setObjectName(QStringLiteral("exit"));
    connect(save, &QPushButton::clicked, this, &CDlgReview::OnSave);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(quit);
    form->addLayout(buttons, 6, 0, 1, 4);
    outer->addWidget(left);
    m_detailArea = new QWidget(this);
    m_detailArea->setObjectName(QStringLiteral("detailArea"));
    auto *detail = new QVBoxLayout(m_detailArea);
    m_detailLabel = new QLabel(QStringLiteral("回访内容详细"), m_detailArea);
    detail->addWidget(m_detailLabel);
    // The stretch gives the spare width to the source panel; the form keeps its own size.
    outer->addWidget(m_detailArea, 1);
}

// Builds the radio buttons, phrase lists and next date without checking any button. Prepare makes
// the first choice, once the record is known.
QWidget *CDlgReview::BuildStatePanel()
{
    auto *panel = new QGroupBox(this);
    auto *grid = new QGridLayout(panel);
    auto radio = [panel](const char *text, const char *name) {
        auto *button = new QRadioButton(QString::fromUtf8(text), panel);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    m_planned = radio("预设回访，生成一条未回访记录", "planned");
    m_reached = radio("回访成功", "reached");
    m_unreachable = radio("联系不上，设置下次回访时间", "unreachable");
    m_givenUp = radio("联系不上，放弃回访", "givenUp");
    m_nextDate = NewReviewPicker("nextDate", panel);
    m_nextDate->hide();
    // The states and the grades share one parent. Without a group for each, Qt would treat all
    // seven buttons as one choice and a grade would uncheck "回访成功".
    auto *states = new QButtonGroup(panel);
    for (QRadioButton *button : {m_planned, m_reached, m_unreachable, m_givenUp}) {
        states->addButton(button);
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            // A change toggles two buttons, one off and one on; acting on the latter is enough.
            if (on)
                ApplyState();
        });
    }
    grid->addWidget(m_planned, 0, 0, 1, 2);
    grid->addWidget(m_reached, 1, 0, 1, 2);
    grid->addWidget(m_unreachable, 2, 0);
    grid->addWidget(m_nextDate, 2, 1);
    grid->addWidget(m_givenUp, 3, 0, 1, 2);
    m_visitcon = NewReviewCombo("visitcon", true, panel);
    grid->addWidget(new QLabel(QStringLiteral("回访内容"), panel), 4, 0);
    grid->addWidget(m_visitcon, 4, 1);
    auto *feedback = new QHBoxLayout;
    feedback->addWidget(new QLabel(QStringLiteral("患者反馈"), panel));
    const char *const texts[] = {"满意", "一般", "不满意"};
    const char *const names[] = {"satisfied", "neutral", "dissatisfied"};
    auto *grades = new QButtonGroup(panel);
    for (int i = 0; i < 3; ++i) {
        // The index is the stored grade: 0 satisfied, 1 neutral, 2 dissatisfied. ChosenState and
        // Prepare rely on this order.
        m_satisfaction[i] = radio(texts[i], names[i]);
        grades->addButton(m_satisfaction[i]);
        feedback->addWidget(m_satisfaction[i]);
    }
    grid->addLayout(feedback, 5, 0, 1, 2);
    m_reason = NewReviewCombo("reason", true, panel);
    grid->addWidget(new QLabel(QStringLiteral("反馈内容"), panel), 6, 0);
    grid->addWidget(m_reason, 6, 1);
    return panel;
}

bool CDlgReview::Prepare()
{
    // The controls may be filled once only, since a second pass would append the workers and
    // phrases to the lists again. After a failure the flag stays false and the next call tries
    // anew.
    if (m_prepared)
        return true;
    if (!m_isNew && !LoadExisting())
        return false;
    // A request that names a patient wins; otherwise the currently selected patient is taken, and
    // without one the dialog does not open.
    if (m_isNew && m_record.GetPatient().isEmpty() && !TakeCurrentPatient())
        return false;
    // LoadExisting has already done this for a stored revisit. A request without a date leaves the
    // picker on today.
    if (m_isNew)
        ShowStoredDate(m_treatmentDate, m_record.GetTreatmentDate());
    ShowPatient();
    WORKER_LIST reviewers;
    // Reviewers are the staff who hold the right for this very action, adding or editing.
    BusSend<PM_STAFF_LIST_WITH_RIGHT>(m_busSend, m_isNew ? kRightNew : kRightEdit, &reviewers);
    FillWorkers(m_reviewer, reviewers, m_record.GetReviewer());
    m_doctorEditable = m_isNew || CheckRight(m_busSend, kRightChangeDoctor, false);
    if (m_doctorEditable) {
        WORKER_LIST doctors;
        BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &doctors);
        FillWorkers(m_doctor, doctors, m_record.GetDoctor());
    } else {
        // The stored doctor becomes the only entry, named directly rather than looked up among the
        // active staff. TakeChoices leaves the record's doctor alone in this case.
        m_doctor->addItem(GetWorkerName(m_busSend, m_record.GetDoctor()), m_record.GetDoctor());
        m_doctor->setEnabled(false);
    }
    FillPhrases(m_visitcon, kPhraseContent, m_record.GetVisitcon());
    FillPhrases(m_reason, kPhraseFeedback, m_record.GetReason());
    if (m_isNew) {
        m_planned->setChecked(true);
    } else {
        // Opening an existing revisit means recording its outcome, so success is preset whatever
        // state is stored. A planned one (4) gets no grade checked, and saving then asks for it.
        m_reached->setChecked(true);
        const int contentment = m_record.GetContentment();
        // The stored number also takes the values 3 to 5 for the other states, which would run
        // past the three buttons.
        if (contentment >= 0 && contentment <= 2)
            m_satisfaction[contentment]->setChecked(true);
    }
    ApplyState();
    ShowSource();
    m_prepared = true;
    return true;
}

// A failed Prepare counts as a cancelled dialog, and the window is never shown.
int CDlgReview::exec()
{
    if (!Prepare())
        return QDialog::Rejected;
    return QDialog::exec();
}

bool CDlgReview::LoadExisting()
{
    if (!ReviewStore::Load(m_busSend, m_record.GetId(), m_record)) {
        ShowMessageBox(QStringLiteral("意外: 无法找到该回访记录!"), windowTitle());
        return false;
    }
    ShowStoredDate(m_treatmentDate, m_record.GetTreatmentDate());
    ShowStoredDate(m_reviewDate, m_record.GetReviewDate());
    m_note->setPlainText(m_record.GetNote());
    // A plan can be saved without a reviewer. The logged-in user is then proposed, though
    // FillWorkers shows him only if he is on the reviewers' list.
    if (m_record.GetReviewer().isEmpty()) {
        QString user;
        BusSend<PM_USER_GET_ID>(m_busSend, 0, &user);
        m_record.SetReviewer(user);
    }
    return true;
}

bool CDlgReview::TakeCurrentPatient()
{
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, true, "请选择一位患者！"))
        return false;
    m_record.SetPatient(patient.id);
    // Proposes the doctor who last saw the patient; the user can still choose another.
    m_record.SetDoctor(SelectedPatientLastDoctor(m_busSend));
    return true;
}

void CDlgReview::ShowPatient()
{
    // Held in a variable because the four calls below use a pointer into it.
    const QByteArray id = m_record.GetPatient().toUtf8();
    QString name, number, mobile, phone;
    BusSend<PM_PATIENT_GET_NAME>(m_busSend, id.constData(), &name);
    BusSend<PM_PATIENT_GET_NUMBER>(m_busSend, id.constData(), &number);
    BusSend<PM_PATIENT_GET_MOBILE>(m_busSend, id.constData(), &mobile);
    BusSend<PM_PATIENT_GET_PHONE>(m_busSend, id.constData(), &phone);
    // Both values go in with one arg call, so a "%2" within a name is not taken for a placeholder.
    m_patientLine->setText(QStringLiteral("患者姓名:%1  病历号:%2").arg(name, number));
    m_phoneLine->setText(QStringLiteral("手机:%1  电话:%2").arg(mobile, phone));
}

void CDlgReview::FillWorkers(QComboBox *combo, const WORKER_LIST &workers, const QString &selected)
{
    for (const WORKER_ITEM &worker : workers) {
        combo->addItem(worker.name, worker.id);
        if (worker.id == selected)
            combo->setCurrentIndex(combo->count() - 1);
    }
    // Qt selects the first entry as soon as one is added to an empty list. Unless this is undone,
    // a missing or no longer listed worker would silently turn into the first one; with -1,
    // TakeChoices can ask for a choice.
    if (selected.isEmpty() || combo->findData(selected) < 0)
        combo->setCurrentIndex(-1);
}

void CDlgReview::FillPhrases(QComboBox *combo, int termClass, const QString &text)
{
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(m_busSend, termClass, &terms);
    QStringList names;
    for (const TERM_ITEM *term : terms)
        names << term->name;
    names.sort();
    combo->addItems(names);
    // Comes after the entries, which would otherwise leave the first phrase in the field. Stored
    // text that matches no phrase is kept as typed text.
    combo->setCurrentText(text);
}

// Grades and feedback are only disabled, not cleared, so they come back when the user returns to
// "回访成功".
void CDlgReview::ApplyState()
{
    m_nextDate->setVisible(m_unreachable->isChecked());
    const bool graded = m_reached->isChecked();
    for (QRadioButton *grade : m_satisfaction)
        grade->setEnabled(graded);
    m_reason->setEnabled(graded);
}

void CDlgReview::ShowSource()
{
    const int kind = m_record.GetFirstvisit();
    // Kinds 0 and 2 are receipts, 1 a registration, 3 a treatment and 4 a plan; anything else has
    // no source to show.
    if (kind < 0 || kind > 4) {
        m_detailArea->hide();
        // Gives back the width the hidden area took.
        adjustSize();
        return;
    }
    const QString source = m_record.GetTreatmentId();
    // A treatment is shown as a case sheet in its own control; the other kinds share the grid
    // below.
    if (kind == 3) {
        m_cases = new CTarrow(m_detailArea);
        m_cases->Create(m_detailArea, 20008);
        m_cases->setObjectName(QStringLiteral("sourceCases"));
        m_cases->setMinimumSize(440, 360);
        m_detailArea->layout()->addWidget(m_cases);
        ReviewSourcePanels::FillTreatment(m_busSend, m_cases, source);
        return;
    }
    m_detailGrid = new CGridCtrl;
    m_detailGrid->Create(QRect(), m_detailArea, 2000);
    m_detailGrid->setObjectName(QStringLiteral("sourceGrid"));
    m_detailGrid->setMinimumSize(440, 360);
    // The look comes before the content; the fill functions then set their own columns.
    ListGrid::SetLook(m_detailGrid, &m_detailMgr);
    m_detailArea->layout()->addWidget(m_detailGrid);
    if (kind == 1)
        ReviewSourcePanels::FillRegistration(m_busSend, m_detailGrid, source, m_record.GetPatient(),
                                             m_record.GetTreatmentDate());
    else if (kind == 4)
        ReviewSourcePanels::FillPlan(m_busSend, m_detailGrid, source);
    else
        ReviewSourcePanels::FillReceipt(m_busSend, m_detailGrid, source);
}

// Returns the number stored as contentment: 0 to 2 for a grade, 3 unreachable, 4 planned, 5 given
// up, and -1 for success without a grade. The states are tested first because a grade stays
// checked when the state changes: "满意" followed by "联系不上，放弃回访" gives 5, not 0.
int CDlgReview::ChosenState() const
{
    if (m_unreachable->isChecked())
        return 3;
    if (m_planned->isChecked())
        return 4;
    if (m_givenUp->isChecked())
        return 5;
    for (int i = 0; i < 3; ++i) {
        if (m_satisfaction[i]->isChecked())
            return i;
    }
    return -1;
}

// Makes all its checks before the first change to m_record, so a refused save leaves the record as
// it was.
bool CDlgReview::TakeChoices(int state)
{
    // Only a completed revisit needs a reviewer; a planned, unreachable or abandoned one may be
    // saved with none.
    const bool done = state >= 0 && state <= 2;
    QString reviewer;
    if (m_reviewer->currentIndex() < 0) {
        if (done) {
            ShowMessageBox(QStringLiteral("请选择回访人!"), windowTitle());
            return false;
        }
    } else {
        reviewer = m_reviewer->currentData().toString();
        if (reviewer.isEmpty() && done) {
            ShowMessageBox(QStringLiteral("回访人不能为空!"), windowTitle());
            return false;
        }
    }
    // A locked doctor is not checked or copied, so the record keeps the stored one.
    if (m_doctorEditable) {
        if (m_doctor->currentIndex() < 0) {
            ShowMessageBox(QStringLiteral("请选择就诊医生!"), windowTitle());
            return false;
        }
        m_record.SetDoctor(m_doctor->currentData().toString());
    }
    m_record.SetReviewer(reviewer);
    m_record.SetContentment(state);
    m_record.SetTreatmentDate(PickerText(m_treatmentDate));
    // With state 3 the record moves to the day of the next try, and the date shown under "回访时间" is
    // not stored.
    m_record.SetReviewDate(PickerText(state == 3 ? m_nextDate : m_reviewDate));
    m_record.SetReason(m_reason->currentText());
    m_record.SetNote(m_note->toPlainText());
    m_record.SetVisitcon(m_visitcon->currentText());
    return true;
}

void CDlgReview::OnSave()
{
    // Held until the handler returns, message boxes included; without the pass nothing is read or
    // written.
    const CSavePass pass(this);
    if (!pass)
        return;
    const int state = ChosenState();
    if (state < 0) {
        ShowMessageBox(QStringLiteral("回访成功，请选择患者满意度!"), windowTitle());
        return;
    }
    // The record must hold the new values before the log note is composed and the write begins.
    if (!TakeChoices(state))
        return;
    // The log names the revisit's own patient, who need not be the current one.
    const QString note = ReviewChanges::WrittenNote(m_busSend, m_record);
    // The dialog stays painted while the save waits for the server.
    CSaveWait wait(this, m_busSend, &m_record);
    // Declared outside the lambda because the write may set it and the Failed case reads it
    // afterwards.
    const char *refusal = nullptr;
    switch (wait.RunWrite([&] { return ReviewStore::Write(m_busSend, m_record, m_isNew, note, refusal); })) {
    case CTableRecord::WriteResult::Done:
        // Announced before the message box, which blocks until it is answered; the list need not
        // wait for that.
        Announce();
        ShowMessageBox(QStringLiteral("回访保存成功！"), windowTitle());
        accept();
        return;
    // Here and on failure the dialog stays open with everything the user entered.
    case CTableRecord::WriteResult::ChangedElsewhere:
        ShowWarning(QString::fromUtf8(SystemText::kChangedElsewhere), windowTitle());
        return;
    case CTableRecord::WriteResult::Failed:
        // The store's own reason comes first; without one, the wait supplies the text for the
        // failure.
        ShowWarning(refusal ? QString::fromUtf8(refusal) : wait.FailureText(), windowTitle());
        return;
    }
}

void CDlgReview::Announce()
{
    ReviewChanges::AnnounceStored(m_busSend, m_record, m_isNew);
}
