// Opening, checking and saving one login account and its roles.
#include "dlg_user.h"

#include "credentialcodec.h"
#include "dlglogincard.h"
#include "messagebox.h"
#include "rolerecord.h"
#include "rowwrite.h"
#include "savepass.h"
#include "savewait.h"
#include "recordsetlease.h"
#include "safetexts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kRoleIdRole = Qt::UserRole;

QLineEdit *HiddenEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

CDlg_User::CDlg_User(PFN_BUS_SEND busSend, const QString &staffId, CardCoder cardCoder, QWidget *parent)
    : QDialog(parent), m_busSend(busSend), m_staffId(staffId), m_cardCoder(std::move(cardCoder))
{
    setWindowTitle(QStringLiteral("用户角色"));
    m_loginName = new QLineEdit(this);
    m_loginName->setObjectName(QStringLiteral("loginName"));
    m_password = HiddenEdit(this, "password");
    m_repeat = HiddenEdit(this, "repeat");
    m_card = HiddenEdit(this, "card");
    m_card->setReadOnly(true);
    m_active = new QRadioButton(QStringLiteral("激活"), this);
    m_inactive = new QRadioButton(QStringLiteral("失效"), this);
    auto *setCard = new QPushButton(QStringLiteral("设置磁卡"), this);
    auto *clearCard = new QPushButton(QStringLiteral("取消磁卡"), this);
    m_roles = new QListWidget(this);
    m_roles->setObjectName(QStringLiteral("roles"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户名"), m_loginName);
    form->addRow(QStringLiteral("密码"), m_password);
    form->addRow(QStringLiteral("确认密码"), m_repeat);
    auto *activeRow = new QHBoxLayout;
    activeRow->addWidget(m_active);
    activeRow->addWidget(m_inactive);
    form->addRow(QString(), activeRow);
    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(m_card);
    cardRow->addWidget(setCard);
    cardRow->addWidget(clearCard);
    form->addRow(QStringLiteral("登录磁卡"), cardRow);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(new QPushButton(QStringLiteral("确定"), this), QDialogButtonBox::AcceptRole);
    buttons->addButton(new QPushButton(QStringLiteral("取消"), this), QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("用户隶属的角色列表"), this));
    layout->addWidget(m_roles);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CDlg_User::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlg_User::reject);
    connect(setCard, &QPushButton::clicked, this, &CDlg_User::OnReadCard);
    connect(clearCard, &QPushButton::clicked, this, &CDlg_User::ClearCard);
    // textEdited stays silent when Load calls setText. Ticks in the role list need no flag, as
    // accept compares them with m_roleIds.
    for (QLineEdit *edit : {m_loginName, m_password, m_repeat})
        connect(edit, &QLineEdit::textEdited, this, &CDlg_User::Modified);
    connect(m_active, &QRadioButton::clicked, this, &CDlg_User::Modified);
    connect(m_inactive, &QRadioButton::clicked, this, &CDlg_User::OnInactive);

    Load();
    m_modified = false;
}

// Decides whether the account is new and takes its stored state as the base for accept: m_user for
// the account, m_roleIds for the roles.
void CDlg_User::Load()
{
    m_user.SetUserID(m_staffId);
    {
        CRecordsetLease rs(m_busSend);
        if (!rs)
            return;
        if (m_user.ReadOfStaff(rs.Get(), m_staffId)) {
            m_isNew = false;
        } else {
            // No account was read for this staff member: it gets its id now, so the write in
            // accept needs no step that draws one. m_isNew stays true and is passed on to that
            // write.
            QString id;
            BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
            m_user.SetId(id);
            m_user.SetbActive(1);
        }
        if (!m_isNew)
            m_roleIds = CUserRecord::RoleIds(rs.Get(), m_staffId);
    }
    // Runs after the lookup, since its ticks depend on m_isNew and m_roleIds, and after the block,
    // so the lease above has ended by then.
    ListRoles();
    m_loginName->setText(m_user.GetLOGNAME());
    // What is stored cannot be shown; the fields only say whether something is.
    if (!m_user.GetPWD().isEmpty())
        m_password->setPlaceholderText(QStringLiteral("（不变）"));
    if (!m_user.GetCard().isEmpty())
        m_card->setPlaceholderText(QStringLiteral("（已设置）"));
    (m_isNew || m_user.GetbActive() ? m_active : m_inactive)->setChecked(true);
}

// Held and unheld roles are both listed, and those in m_roleIds come ticked; each item carries its
// role id, by which accept finds what was added or removed.
void CDlg_User::ListRoles()
{
    QList<ROLE_ROW> roles;
    if (!CRoleRecord::List(m_busSend, QString(), &roles))
        return;
    for (const ROLE_ROW &role : roles) {
        auto *item = new QListWidgetItem(role.Text(), m_roles);
        item->setData(kRoleIdRole, role.id);
        item->setCheckState(!m_isNew && m_roleIds.contains(role.id) ? Qt::Checked : Qt::Unchecked);
    }
}

void CDlg_User::OnReadCard()
{
    // Cancelling the card dialog leaves m_cardChange as it was, so an earlier set or clear still
    // counts.
    CDlgLoginCard dialog(CARD_MODE_SET, nullptr, this);
    if (dialog.exec() == QDialog::Accepted)
        SetCard(dialog.CardText());
}

// The last of SetCard and ClearCard wins. The text is kept as read here and turned into its stored
// code only in TakeAccount. The card field is not connected to Modified, so the flag is set by
// hand.
void CDlg_User::SetCard(const QString &cardText)
{
    m_cardText = cardText;
    m_cardChange = CardChange::Set;
    m_card->setPlaceholderText(QString());
    m_card->setText(cardText);
    m_modified = true;
}

void CDlg_User::ClearCard()
{
    m_cardText.clear();
    m_cardChange = CardChange::Cleared;
    // The placeholder has to go too, or the field would still say that a card is set.
    m_card->setPlaceholderText(QString());
    m_card->clear();
    m_modified = true;
}

void CDlg_User::OnInactive(bool checked)
{
    m_modified = true;
    if (checked)
        ShowMessageBox(QStringLiteral("设置为失效,则该用户不能登录到系统。"), QString());
}

// The account and its roles in one transaction; when anything is refused
// nothing is stored and the roles stored are shown again.
void CDlg_User::accept()
{
    const CSavePass pass(this);
    if (!pass)
        return;
    if (m_loginName->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("用户名不得为空！"), QString());
        return;
    }
    CUserRecord changed(m_user);   // with what was loaded, so only changes are written
    // With only role ticks changed, the account fields are neither checked nor taken over, and the
    // copy goes on as loaded.
    if (m_modified && !TakeAccount(changed))
        return;
    QStringList added, removed;
    for (int i = 0; i < m_roles->count(); ++i) {
        const QString id = m_roles->item(i)->data(kRoleIdRole).toString();
        const bool checked = m_roles->item(i)->checkState() == Qt::Checked;
        // With roles A and B held and B and C ticked, added is C and removed is A. For a new
        // account nothing counts as held, so each ticked role is added.
        const bool had = !m_isNew && m_roleIds.contains(id);
        if (checked && !had)
            added << id;
        else if (!checked && had)
            removed << id;
    }
    // If nothing changed, the dialog closes without writing.
    if (m_modified || !added.isEmpty() || !removed.isEmpty()) {
        // The dialog stays painted while the save waits for the server.
        CSaveWait wait(this, m_busSend, &changed);
        const RowWrite::Result result = wait.RunFor<RowWrite::Result>(
            [&] {
                // The empty argument stands where CDlg_Role::Save draws the new id; here Load has
                // already set it.
                return RowWrite::WriteWithLinks(m_busSend, changed, m_isNew, {},
                                                [&](IDbRecordset *rs) { return changed.WriteRoles(rs, added, removed); });
            },
            {RowWrite::Result::Failed, RowWrite::Result::NoConnection});
        if (result != RowWrite::Result::Stored) {
            ShowMessageBox((result == RowWrite::Result::ChangedElsewhere ? SafeTexts::ChangedElsewhere()
                                                                          : wait.FailureText())
                               + QStringLiteral("\n账户及其角色均未保存，角色列表现显示数据库中保存的内容。"),
                           QString());
            // Also renews m_roleIds, so the next OK compares the ticks with what is stored by
            // then. The typed account fields and m_modified stay for another try.
            ShowStoredRoles();
            return;
        }
        m_user = changed;
    }
    QDialog::accept();
}

void CDlg_User::ShowStoredRoles()
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    m_roleIds = CUserRecord::RoleIds(rs.Get(), m_staffId);
    for (int i = 0; i < m_roles->count(); ++i) {
        const bool held = !m_isNew && m_roleIds.contains(m_roles->item(i)->data(kRoleIdRole).toString());
        m_roles->item(i)->setCheckState(held ? Qt::Checked : Qt::Unchecked);
    }
}

// The dialog's fields into the account; false (said) keeps the dialog open.
bool CDlg_User::TakeAccount(CUserRecord &changed)
{
    const QString name = m_loginName->text();
    if (!CUserRecord::IsLoginNameFree(m_busSend, name, m_staffId)) {
        ShowMessageBox(QStringLiteral("用户登录名与已有的冲突！"), QString());
        return false;
    }
    const QString password = m_password->text();
    const bool hasPassword = !password.isEmpty() || !m_user.GetPWD().isEmpty();
    // Tells whether a card will exist after the save: set now, or stored and untouched. Clearing
    // the card of an account without a password, with none typed, therefore ends in the message
    // below; with a stored password it passes.
    const bool hasCard = m_cardChange == CardChange::Set || (m_cardChange == CardChange::None && !m_user.GetCard().isEmpty());
    if (!hasPassword && !hasCard) {
        ShowMessageBox(QStringLiteral("密码与磁卡信息必须有一样不为空！"), QString());
        return false;
    }
    // Two blank fields are equal and pass, which keeps the stored password; a text in the repeat
    // field alone does not pass.
    if (password != m_repeat->text()) {
        ShowMessageBox(QStringLiteral("密码不一致！"), QString());
        return false;
    }
    // From here changed is written to; it is accept's own copy, so the return further down for an
    // empty card code drops it and leaves m_user alone.
    changed.SetLOGNAME(name);
    if (!password.isEmpty())
        changed.SetPWD(CCredentialCodec::HashPassword(password));
    if (m_cardChange != CardChange::None) {
        // Only a newly set card is coded. For a cleared one the code stays empty and overwrites
        // the stored value, so the emptiness test below asks for Set as well.
        const QString code = m_cardChange == CardChange::Set ? m_cardCoder(m_cardText) : QString();
        if (m_cardChange == CardChange::Set && code.isEmpty())
            return false;   // no key: the database cannot be reached
        changed.SetCard(code);
    }
    changed.SetbActive(m_active->isChecked() ? 1 : 0);
    return true;
}
