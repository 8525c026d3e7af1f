// Filling and confirming the role choice.
#include "dlgselectrole.h"

#include "loginoptions.h"
#include "messagebox.h"
#include "rolerecord.h"
#include "userrecord.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lets the user pick one of their roles and writes its id and name into the user record. Each
// combo entry shows the role's display text and carries the id as its normal item data and the
// bare name under this extra data role, so accept() needs no second query. FillRoles preselects
// the remembered role, and accept() hands a differing choice back to CLoginOptions.
constexpr int kRoleNameRole = Qt::UserRole + 1;

} // namespace

CDlgSelectRole::CDlgSelectRole(PFN_BUS_SEND busSend, CUserRecord &user, const QString &rememberedRole,
                               CLoginOptions &options, QWidget *parent)
    : QDialog(parent), m_user(user), m_rememberedRole(rememberedRole), m_options(options), m_busSend(busSend)
{
    setWindowTitle(QStringLiteral("选择登录角色"));
    m_roles = new QComboBox(this);
    m_roles->setObjectName(QStringLiteral("roles"));
    auto *ok = new QPushButton(QStringLiteral("确 定"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取 消"), this);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择本次以哪个角色进行登录："), this));
    layout->addWidget(m_roles);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectRole::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectRole::reject);
    // Needs m_roles to exist, so it runs after the widgets are built.
    FillRoles();
}

// The remembered text may hold a role id anywhere within it.
void CDlgSelectRole::FillRoles()
{
    QList<ROLE_ROW> roles;
    // A failed listing leaves the box empty, and accept() then refuses to go on.
    if (!CRoleRecord::List(m_busSend, m_user.GetUserID(), &roles))
        return;
    for (const ROLE_ROW &role : roles) {
        m_roles->addItem(role.Text(), role.id);
        m_roles->setItemData(m_roles->count() - 1, role.name, kRoleNameRole);
    }
    if (m_roles->count() == 0)
        return;
    m_roles->setCurrentIndex(0);
    if (m_rememberedRole.isEmpty())
        return;
    for (int i = 0; i < m_roles->count(); ++i) {
        const QString id = m_roles->itemData(i).toString();
        // The order of the entries decides, not the order in the text: with "AB;CD" remembered and
        // CD listed before AB, CD is selected.
        if (!id.isEmpty() && m_rememberedRole.contains(id)) {
            m_roles->setCurrentIndex(i);
            return;
        }
    }
}

void CDlgSelectRole::accept()
{
    // The index is -1 when the box has no entries.
    const int chosen = m_roles->currentIndex();
    if (chosen < 0) {
        ShowMessageBox(QStringLiteral("请至少选择一个角色！"), QString());
        return;
    }
    m_user.m_roleId = m_roles->itemData(chosen).toString();
    m_user.m_roleName = m_roles->itemData(chosen, kRoleNameRole).toString();
    // The whole text is compared, so choosing CD while "AB;CD" was remembered stores plain CD.
    if (m_user.m_roleId != m_rememberedRole)
        m_options.RememberRole(m_user.GetUserID(), m_user.m_roleId);
    QDialog::accept();
}
