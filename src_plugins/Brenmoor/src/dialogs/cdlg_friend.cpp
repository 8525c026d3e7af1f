// The list is read afresh after every add and delete, so it always shows
// the table's rows, whichever dialog wrote them.
#include "cdlg_friend.h"

#include "dialogparts.h"
#include "friendsrecord.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"
#include "patientbus.h"
#include "patientlock.h"
#include "patientnotice.h"
#include "pindlow.h"
#include "sqlquote.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "recordsetlease.h"
#include "systemtexts.h"
#include "transactionguard.h"

namespace {

constexpr int kFriendSearchId = 32785;
constexpr int kGridId = 1041;

// Column order of the grid. The array in SetUpGrid must follow it, and kColumns, being last, is
// the number of columns.
enum FriendColumn { kLinkId, kOtherId, kFriendNumber, kFriendName, kFriendNote, kColumns };

QLineEdit *NewEdit(QWidget *parent, const char *name, bool readOnly)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    return edit;
}

QPushButton *NewButton(QWidget *parent, const QString &caption, const char *name)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

CDlg_Friend::CDlg_Friend(QWidget *parent)
    : QDialog(parent)
    , m_gridMgr(std::make_unique<CGridMgr>())
{
    setWindowTitle(QStringLiteral("亲友关系"));
    BuildControls();
    // Needs the grid that BuildControls creates, so the order of these two calls matters.
    SetUpGrid();
}

// Defined here, where CGridMgr is a complete type; the header only declares it, and unique_ptr
// could not delete it there.
CDlg_Friend::~CDlg_Friend() = default;

// Qt's default tab order follows the order in which widgets are created, so moving a construction
// here also moves its place for the Tab key.
void CDlg_Friend::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("选择亲友"), this), 0, 0);
    CreateSearchEdit(fields);
    fields->addWidget(new QLabel(QStringLiteral("病历号"), this), 1, 0);
    m_number = NewEdit(this, "number", true);
    fields->addWidget(m_number, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("名称"), this), 1, 2);
    m_name = NewEdit(this, "name", true);
    fields->addWidget(m_name, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("备注"), this), 2, 0);
    m_note = NewEdit(this, "note", false);
    fields->addWidget(m_note, 2, 1, 1, 3);
    layout->addLayout(fields);

    layout->addWidget(new QLabel(QStringLiteral("亲友列表"), this));
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(0, 0, 400, 240), this, kGridId);
    m_grid->setObjectName(QStringLiteral("grid"));
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    QPushButton *add = NewButton(this, QStringLiteral("添加亲友"), "add");
    QPushButton *remove = NewButton(this, QStringLiteral("删除亲友"), "delete");
    QPushButton *jump = NewButton(this, QStringLiteral("跳转"), "jump");
    QPushButton *exit = NewButton(this, QStringLiteral("退出"), "exit");
    exit->setDefault(true);
    // In a QDialog an auto-default button becomes the default while it has the focus. Switching
    // that off keeps "退出" the default even when one of these three is focused.
    for (QPushButton *button : {add, remove, jump})
        button->setAutoDefault(false);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(jump);
    buttons->addStretch();
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &CDlg_Friend::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CDlg_Friend::OnDelete);
    connect(jump, &QPushButton::clicked, this, &CDlg_Friend::OnJump);
    connect(exit, &QPushButton::clicked, this, &CDlg_Friend::accept);
}

void CDlg_Friend::CreateSearchEdit(QGridLayout *layout)
{
    m_search = NewPatientSearchEdit(this, QRect(65, 10, 120, 20), kFriendSearchId);
    // From here the layout sets the geometry, so the rectangle passed at creation does not decide
    // the final place.
    layout->addWidget(m_search, 0, 1, 1, 3);
    connect(m_search, &CPindlow::pindlowSelect, this, &CDlg_Friend::OnSearchPicked);
}

void CDlg_Friend::SetUpGrid()
{
    // The link and the other patient's id ride along in hidden columns.
    const ListGridColumn columns[kColumns] = {{"", 0}, {"", 0}, {"病历号", 80}, {"姓名", 100}, {"备注", 200}};
    ListGrid::Setup(m_grid, m_gridMgr.get(), columns);
    m_grid->SetFixedColumnCount(0);
    m_grid->SetDefCellHeight(21);
    m_grid->Refresh();
}

// Loading waits for the first showing because patientId is set after construction. m_loaded keeps
// later show events from reading the list again.
void CDlg_Friend::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        LoadList();
    }
}

// Refills the grid from the links that name patientId. If no recordset can be had, the method
// returns before the rows are deleted and the old list stays.
void CDlg_Friend::LoadList()
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    CFriendsRecord link(rs);
    link.QueryLinksOf(patientId);
    m_grid->DeleteNonFixedRows();
    // The link reads through the same recordset, so MoveNext also changes what its getters return.
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const int row = m_grid->InsertRow(QString());
        // The patient may stand on either side of a link, and the other side is the one to show:
        // for patient A, the rows (A, B) and (B, A) both give B.
        const QString other = link.GetIda() == patientId ? link.GetIdb() : link.GetIda();
        m_grid->SetItemText(row, kLinkId, link.GetId());
        m_grid->SetItemText(row, kOtherId, other);
        // Number and name are not taken from the link; they are asked for by the other patient's
        // id, once per row.
        m_grid->SetItemText(row, kFriendNumber, AskText<PM_PATIENT_GET_NUMBER>(PatientBus(), other));
        m_grid->SetItemText(row, kFriendName, PatientName(other));
        m_grid->SetItemText(row, kFriendNote, link.GetNote());
    }
    m_grid->Refresh();
}

// Remembers the chosen patient for OnAdd. A patient without a number is turned down before
// anything is assigned, so an earlier pick and its displayed fields survive.
void CDlg_Friend::OnSearchPicked(int controlId, const QString &patient)
{
    if (controlId != kFriendSearchId)
        return;
    const QString number = AskText<PM_PATIENT_GET_NUMBER>(PatientBus(), patient);
    if (number.isEmpty()) {
        ShowMessageBox(QString::fromUtf8(SystemText::kPatientNotFound), QString());
        return;
    }
    m_pickedId = patient;
    m_pickedNumber = number;
    m_pickedName = PatientName(patient);
    m_name->setText(m_pickedName);
    m_number->setText(m_pickedNumber);
}

// Links the picked patient with patientId. The record is filled first without a recordset, then
// inserted under a transaction, and the list is reread only after success.
void CDlg_Friend::OnAdd()
{
    if (m_pickedId.isEmpty()) {
        ShowMessageBox(QStringLiteral("请先搜索到需要添加的患者"), QString());
        return;
    }
    CFriendsRecord link(nullptr);
    link.SetIda(m_pickedId);
    link.SetIdb(patientId);
    link.SetNote(m_note->text());
    // Set outside the write function, so the id stays the same however often that function runs.
    link.SetId(NewRowId());
    using Result = CTableRecord::WriteResult;
    // Handed by reference to LockPatientForSave and by address to WriteWaiting, so both work on
    // the same flag.
    bool patientGone = false;
    const Result written = WriteWaiting(
        this, &link,
        [&] {
            // Taken inside the write function, so the recordset is held only while it runs and
            // outlasts the transaction using it.
            CRecordsetLease lease(PatientBus());
            if (!lease)
                return Result::Failed;
            // Both rows shared until the commit, in id order so that two such
            // saves never wait for each other: a deletion waits or refuses it.
            QStringList both{m_pickedId, patientId};
            // If one desk adds B to A while another adds A to B, both lock A first and then B.
            // Unsorted, each could hold one row and wait for the other.
            both.sort();
            return CTransactionGuard::RunForFrom<Result>(lease.Get(), Result::Done, Result::Failed, [&] {
                for (const QString &id : both) {
                    // A row that cannot be locked ends the work before the insert, so no link is
                    // written unless both patients are held.
                    if (!LockPatientForSave(lease.Get(), id, patientGone))
                        return Result::Failed;
                }
                // Lent for the insert alone: link belongs to OnAdd and outlives the lease, so it
                // must not keep the pointer.
                link.m_pRecordset = lease.Get();
                const bool inserted = link.Insert();
                link.m_pRecordset = nullptr;
                return inserted ? Result::Done : Result::Failed;
            }, link);
        },
        OperationFailedText(), &patientGone);
    if (written == Result::Done)
        LoadList();
}

// Deletes the link of the focused row by its hidden id. One row serves both patients, so the link
// disappears from the other one's list too.
void CDlg_Friend::OnDelete()
{
    const int row = m_grid->GetFocusCell().row;
    // Heading rows count as fixed: with one of them, row 0 yields an empty id and nothing happens,
    // while row 1 is the first that can be deleted.
    const QString id = row >= m_grid->GetFixedRowCount() ? m_grid->GetItemText(row, kLinkId) : QString();
    if (id.isEmpty())
        return;
    const bool deleted = SaveWaiting(this, nullptr, [&] {
        CRecordsetLease lease(PatientBus());
        if (!lease.Get())
            return false;
        CFriendsRecord link(lease.Get());
        link.SetId(id);
        // Gone already at another desk is as good as deleted here.
        return link.Delete() != CTableRecord::WriteResult::Failed;
    });
    if (deleted)
        LoadList();
}

void CDlg_Friend::OnJump()
{
    const int row = m_grid->GetFocusCell().row;
    // Read before the dialog closes. Without a focused data row the id stays empty, and the button
    // merely closes the dialog.
    const QString other = row >= m_grid->GetFixedRowCount() ? m_grid->GetItemText(row, kOtherId) : QString();
    accept();
    // The switch comes after the dialog has gone; it may ask the open form first.
    if (!other.isEmpty())
        SelectPatient(other);
}
