// See cdlgsend.h.
#include "cdlgsend.h"

#include "mobilenumber.h"
#include "sendingstation.h"
#include "smsbutton.h"
#include "smsmodule.h"
#include "smsoutbox.h"
#include "smspatients.h"

#include "gridcellcombo.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savewait.h"
#include "recordsetlease.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Collects recipients in a grid, takes a text and a send time, and writes the send requests to the
// outbox. Rows come from other modules, from the typed fields or from the bulk patient load, and
// the grid is the one place they are kept: Recipients() reads them back, with booking details
// hidden in cell names. accept() checks the list, the text, the time and the database in that
// order, writes with progress and cancel, and then tells the module that the outbox changed. The
// controls are made once by BuildControls, which has to run before templates or recipients are
// added.
enum Column { kName = 0, kMobile = 1, kSalutation = 2 };

const ListGridColumn kColumns[] = {{"收信人", 70}, {"手机", 80}, {"称呼", 60}};
const char *const kSalutations[] = {"女士", "先生", "小朋友"};
constexpr int kBookingTimeLength = 16;

QStringList SalutationOptions()
{
    QStringList options;
    for (const char *salutation : kSalutations)
        options << QString::fromUtf8(salutation);
    return options;
}


} // namespace

// Templates go in after BuildControls because AddTemplate needs the combo box it makes. The combo
// box holds bare task pointers from the module's lists; it does not own them.
CDlgSend::CDlgSend(CSmsModule &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
{
    setWindowTitle(QStringLiteral("写短信"));
    setObjectName(QStringLiteral("CDlgSend"));
    BuildControls();
    for (SMS_TASK *task : m_module.Lists().LoadSmsList(false))
        AddTemplate(task);
}

void CDlgSend::BuildControls()
{
    auto *layout = new QGridLayout(this);
    auto *left = new QVBoxLayout;
    m_count = new QLabel(QStringLiteral("发送列表(共0人)"));
    m_count->setObjectName(QStringLiteral("recipientCount"));
    left->addWidget(m_count);
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(0, 0, 230, 300), this, 2001);
    m_grid->setObjectName(QStringLiteral("recipients"));
    ListGrid::Setup(m_grid, &m_gridMgr, kColumns);
    // Cells can be edited in place, so a row may differ from what was added; accept() therefore
    // reads the grid and not a separate list.
    m_grid->SetEditable(true);
    m_grid->SetWidenCutColumns();   // cut names and numbers widen into the room at the right
    left->addWidget(m_grid, 1);
    auto *listButtons = new QHBoxLayout;
    connect(AddSmsButton(listButtons, "删除号码", "removeRecipients"), &QPushButton::clicked, this, &CDlgSend::RemoveSelected);
    connect(AddSmsButton(listButtons, "清空列表", "clearRecipients"), &QPushButton::clicked, this, &CDlgSend::ClearList);
    connect(AddSmsButton(listButtons, "载入全部患者", "loadPatients"), &QPushButton::clicked, this, &CDlgSend::LoadAllPatients);
    left->addLayout(listButtons);
    layout->addLayout(left, 0, 0, 2, 1);

    auto *typed = new QGridLayout;
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("recipientName"));
    m_salutation = new QComboBox;
    m_salutation->setEditable(true);
    m_salutation->addItems(SalutationOptions());
    // Adding items selects the first one; -1 leaves the salutation blank until the user picks or
    // types one.
    m_salutation->setCurrentIndex(-1);
    m_mobile = new QLineEdit;
    m_mobile->setObjectName(QStringLiteral("recipientMobile"));
    typed->addWidget(new QLabel(QStringLiteral("收信人")), 0, 0);
    typed->addWidget(m_name, 0, 1);
    typed->addWidget(new QLabel(QStringLiteral("称呼")), 0, 2);
    typed->addWidget(m_salutation, 0, 3);
    typed->addWidget(new QLabel(QStringLiteral("手机")), 0, 4);
    typed->addWidget(m_mobile, 0, 5);
    auto *insert = new QPushButton(QStringLiteral("插入列表"));
    insert->setObjectName(QStringLiteral("insertRecipient"));
    // Push buttons in a dialog are auto-default, so without this Enter in a line edit could press
    // the insert button.
    insert->setAutoDefault(false);
    connect(insert, &QPushButton::clicked, this, &CDlgSend::InsertTyped);
    typed->addWidget(insert, 0, 6);
    m_templates = new QComboBox;
    m_templates->setObjectName(QStringLiteral("templates"));
    // activated fires only on a choice by the user, also when the same item is picked again, so
    // changes of index made in code never overwrite a text being written.
    connect(m_templates, &QComboBox::activated, this, &CDlgSend::ChooseTemplate);
    typed->addWidget(new QLabel(QStringLiteral("短信模板")), 1, 0);
    typed->addWidget(m_templates, 1, 1, 1, 3);
    m_length = new QLineEdit;
    m_length->setReadOnly(true);
    typed->addWidget(m_length, 1, 4, 1, 3);
    typed->addWidget(new QLabel(QStringLiteral("内容（一个短信60个文字，超过60将分成多个短信发送）:")), 2, 0, 1, 7);
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("messageText"));
    connect(m_text, &QPlainTextEdit::textChanged, this, &CDlgSend::ShowLength);
    typed->addWidget(m_text, 3, 0, 1, 5);
    auto *tags = new QPlainTextEdit(QStringLiteral("模板标签说明：\n<PatName>病人名字\n<Call>先生/女士/小朋友\n<Hospital>医院名称\n"
                                                   "<Tel>预约电话\n<DoctorName>预约医生\n<DateTime>预约时间"));
    tags->setReadOnly(true);
    typed->addWidget(tags, 3, 5, 1, 2);
    m_now = new QRadioButton(QStringLiteral("立即发送"));
    m_timed = new QRadioButton(QStringLiteral("定时发送"));
    m_timed->setObjectName(QStringLiteral("sendTimed"));
    m_date = new QDateEdit(QDate::currentDate());
    m_date->setObjectName(QStringLiteral("sendDate"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_time = new QTimeEdit(QTime::currentTime());
    m_time->setObjectName(QStringLiteral("sendClock"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    connect(m_timed, &QRadioButton::toggled, m_date, &QWidget::setEnabled);
    connect(m_timed, &QRadioButton::toggled, m_time, &QWidget::setEnabled);
    m_now->setChecked(true);
    // Checking m_now does not toggle m_timed, which is unchecked from the start, so the
    // connections above stay quiet and both fields must be disabled by hand.
    m_date->setEnabled(false);
    m_time->setEnabled(false);
    typed->addWidget(m_now, 4, 0);
    typed->addWidget(m_timed, 4, 1);
    typed->addWidget(m_date, 4, 2, 1, 2);
    typed->addWidget(m_time, 4, 4);
    layout->addLayout(typed, 0, 1);
    AddStationNotice(typed, 5);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("sendOk"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSend::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSend::reject);
    layout->addWidget(buttons, 1, 1);
    // textChanged has not fired for the empty text yet; this call fills the length field with 0.
    ShowLength();
}

// Messages written while no workstation sends would wait unseen in the outbox.
void CDlgSend::AddStationNotice(QGridLayout *typed, int row)
{
    // Tested once, while the window is built. The test of this station comes first, so on the
    // sending station the search for another is skipped.
    if (m_module.IsSendingStation() || SendingStation::Seen(m_module.BusSend(), HostNow(m_module.BusSend())))
        return;
    auto *notice = new QLabel(SendingStation::NoneText());
    notice->setObjectName(QStringLiteral("noSendingStation"));
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("color: #c00000"));
    typed->addWidget(notice, row, 0, 1, 7);
}

// Row 0 is the header, so recipients start at row 1 and -1 can only mean not listed. The
// comparison is of exact text: the same number written with a space or prefix counts as another
// one.
int CDlgSend::FindMobile(const QString &mobile) const
{
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetItemText(row, kMobile) == mobile)
            return row;
    }
    return -1;
}

// Makes no duplicate check, redraw or count. Callers do these themselves, which lets the bulk load
// add many rows and refresh once.
int CDlgSend::AppendRow(const QString &name, const QString &mobile, const QString &salutation)
{
    const int row = m_grid->InsertRow(name);
    m_grid->SetItemText(row, kMobile, mobile);
    auto *cell = m_grid->SetCellType<CGridCellCombo>(row, kSalutation);
    // If no combo cell was made, the row goes without the list of options but still gets its
    // salutation text below.
    if (cell)
        cell->SetOptions(SalutationOptions());
    m_grid->SetItemText(row, kSalutation, salutation);
    return row;
}

void CDlgSend::ShowCount()
{
    // The header is part of the row count: 4 rows in the grid are 3 recipients.
    m_count->setText(QStringLiteral("发送列表(共%1人)").arg(m_grid->GetRowCount() - 1));
}

// For a mobile already listed the existing row keeps its name and salutation, yet a given text
// still replaces the message. A null text leaves the message alone, while an empty one clears it.
void CDlgSend::AddRecipient(const QString &name, const QString &mobile, const QString &salutation, const QString *text)
{
    if (FindMobile(mobile) < 0)
        AppendRow(name, mobile, salutation);
    m_grid->Refresh();
    if (text)
        m_text->setPlainText(*text);
    ShowCount();
}

// A mobile already listed ends the call at once, so the row keeps the details it has and a second
// booking for that number adds nothing.
void CDlgSend::AddBookingRecipient(const QString &name, const QString &mobile, const QString &salutation,
                                   const QString &booking)
{
    if (FindMobile(mobile) >= 0)
        return;
    const int row = AppendRow(name, mobile, salutation);
    // The cell names carry the booking without showing it. A string of 19 characters puts the
    // first 16, the time, on the mobile cell and the last 3, the doctor's name, on the salutation
    // cell; Recipients() must read them from the same two cells.
    m_grid->SetCellName(row, kMobile, booking.left(kBookingTimeLength));
    m_grid->SetCellName(row, kSalutation, booking.mid(kBookingTimeLength));
    m_grid->Refresh();
    ShowCount();
}

// The first item of an empty list would be shown as chosen without its text:
// the choice stays as it was, so picking the template fills the text.
void CDlgSend::AddTemplate(SMS_TASK *task)
{
    const int chosen = m_templates->currentIndex();
    m_templates->addItem(task->name, QVariant::fromValue(static_cast<void *>(task)));
    m_templates->setCurrentIndex(chosen);
}

// Finds the item by pointer, not by name, so templates with equal names are not confused. It has
// to be called before the task is freed, or ChooseTemplate would follow a dead pointer.
void CDlgSend::RemoveTemplate(SMS_TASK *task)
{
    const int index = m_templates->findData(QVariant::fromValue(static_cast<void *>(task)));
    if (index >= 0)
        m_templates->removeItem(index);
}

QList<SmsRecipientRow> CDlgSend::Recipients() const
{
    QList<SmsRecipientRow> rows;
    for (int row = 1; row < m_grid->GetRowCount(); ++row)
        rows.append({m_grid->GetItemText(row, kName), m_grid->GetItemText(row, kMobile),
                     m_grid->GetItemText(row, kSalutation), m_grid->GetCellName(row, kMobile),
                     m_grid->GetCellName(row, kSalutation)});
    return rows;
}

void CDlgSend::InsertTyped()
{
    // The checked copy is listed, not the field's raw text. If the check fails, the fields keep
    // their content for correction.
    QString mobile = m_mobile->text();
    if (!MobileNumber::Check(mobile, true))
        return;
    AddRecipient(m_name->text(), mobile, m_salutation->currentText(), nullptr);
    m_name->clear();
    m_mobile->clear();
    m_salutation->setCurrentIndex(-1);
    // The box is editable and may hold typed text that belongs to no item, so the text is cleared
    // as well as the index.
    m_salutation->clearEditText();
}

void CDlgSend::RemoveSelected()
{
    const CCellRange range = m_grid->GetSelectedCellRange();
    // A selection that reaches the header row is refused as a whole.
    if (!range.IsValid() || range.GetMinRow() < 1) {
        ShowMessageBox(QStringLiteral("请选择要删除的发送对象！"), windowTitle());
        return;
    }
    if (ShowMessageBox(QStringLiteral("的确要删除选中的发送对象？"), windowTitle(), QMessageBox::Ok | QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    // Runs from the bottom up because a deletion moves the rows below it: with 2, 3 and 5
    // selected, 5 goes first and 2 and 3 keep their numbers. Rows inside the range whose name cell
    // is not selected stay.
    for (int row = range.GetMaxRow(); row >= range.GetMinRow(); --row) {
        if (m_grid->IsCellSelected(row, kName))
            m_grid->DeleteRow(row);
    }
    m_grid->Refresh();
    ShowCount();
}

void CDlgSend::ClearList()
{
    m_grid->DeleteNonFixedRows();
    m_grid->Refresh();
    ShowCount();
}

// Replaces the list instead of adding to it. AppendRow is called directly, so the duplicate check
// of AddRecipient does not apply here.
void CDlgSend::LoadAllPatients()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<SmsPatients::Patient> patients = SmsPatients::ReadAll(m_module.BusSend());
    m_grid->DeleteNonFixedRows();
    for (const SmsPatients::Patient &patient : patients)
        AppendRow(patient.name, patient.mobile, patient.salutation);
    m_grid->Refresh();
    ShowCount();
    QGuiApplication::restoreOverrideCursor();
}

void CDlgSend::ChooseTemplate(int index)
{
    if (auto *task = static_cast<SMS_TASK *>(m_templates->itemData(index).value<void *>()))
        m_text->setPlainText(task->text);
}

void CDlgSend::ShowLength()
{
    m_length->setText(QStringLiteral("文字长度：%1").arg(m_text->toPlainText().size()));
}

bool CDlgSend::SendTime(QDateTime &time)
{
    const QDateTime now = QDateTime::currentDateTime();
    time = now;
    if (!m_timed->isChecked())
        return true;
    // Second 59 lets the current minute pass: 10:30 chosen at 10:30:20 becomes 10:30:59, which is
    // not before now. With second 0 it would be refused.
    time = QDateTime(m_date->date(), QTime(m_time->time().hour(), m_time->time().minute(), 59));
    if (time >= now)
        return true;
    ShowMessageBox(QStringLiteral("定时发送时间不能早于当前时间！"), windowTitle());
    return false;
}

void CDlgSend::accept()
{
    // Ends an open cell edit first, so that Recipients() reads what the user just typed.
    m_grid->EndEditing();
    const QList<SmsRecipientRow> recipients = Recipients();
    if (recipients.isEmpty()) {
        ShowMessageBox(QStringLiteral("发送列表为空！"), windowTitle());
        return;
    }
    const QString text = m_text->toPlainText();
    if (text.isEmpty()) {
        ShowMessageBox(QStringLiteral("请填写短信内容！"), windowTitle());
        return;
    }
    QDateTime time;
    if (!SendTime(time))
        return;
    const SmsSettings settings = m_module.Lists().Settings();
    CRecordsetLease rs(m_module.BusSend());
    if (!rs) {
        ShowMessageBox(QStringLiteral("无法连接数据库！"), windowTitle());
        return;
    }
    // A long list shows its progress and takes its cancel between the steps;
    // each step waits for the server off the interface thread.
    QProgressDialog progress(QStringLiteral("正在保存发送请求..."), QStringLiteral("取消"), 0, int(recipients.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const auto tell = [&progress](qsizetype done, qsizetype) {
        // With a modal progress dialog setValue also processes events, which is how a click on
        // cancel gets noticed. Doing it at 0, 50, 100 and so on keeps that cost low on long lists.
        if (done % 50 == 0)
            progress.setValue(int(done));
        return !progress.wasCanceled();
    };
    CSaveWait wait(this, m_module.BusSend());
    bool stepFailed = false;
    const auto run = [&wait, &stepFailed](const std::function<bool()> &step) {
        // Remembers that a step failed, since a false result of the write alone does not tell
        // failure from cancel.
        stepFailed = !wait.Run(step);
        return !stepFailed;
    };
    const bool written = SmsOutbox::WriteComposed(m_module.BusSend(), rs.Get(), recipients, text, settings.hospital,
                                                  settings.phone, time.toString(QLatin1String(SmsOutbox::kDateFormat)),
                                                  tell, run);
    // Must be read before reset(), which clears the cancelled flag. A failed step outranks a
    // cancel, so the user still sees the error.
    const bool cancelled = progress.wasCanceled() && !stepFailed;
    progress.reset();
    if (!written) {
        // The user's own cancel needs no message; the window stays open with list and text intact.
        if (cancelled)
            return;
        ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QStringLiteral("发送请求保存失败！"), windowTitle());
        return;
    }
    m_module.OutboxChanged();
    ShowMessageBox(QStringLiteral("发送请求保存成功！"), windowTitle());
    // Only a successful write empties the list, so the next opening does not send to the same
    // people again. The text stays.
    ClearList();
    QDialog::accept();
}

void CDlgSend::reject()
{
    QDialog::reject();
}
