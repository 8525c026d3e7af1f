// Roles and their rights. A tree check stands for a right only once "保存"
// writes it; the rights of the logged-in user's role change at once then.
#include "dlg_role.h"

#include "gridctrl.h"
#include "listgrid.h"
#include "gridtypes.h"
#include "messagebox.h"
#include "rightregistry.h"
#include "rightslist.h"
#include "rowwrite.h"
#include "savewait.h"
#include "safetexts.h"
#include "textlimit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kGridId = 4000;
constexpr int kGridBottom = 300;
constexpr int kRowHeight = 23;
constexpr int kHeaderHeight = 26;
// Top-level items keep their group number under this role, their children the id of a right, so
// the level of an item decides what it means.
constexpr int kNumberRole = Qt::UserRole;

bool IsChecked(const QTreeWidgetItem *item) { return item->checkState(0) == Qt::Checked; }

QString TreeLabel(const QString &name) { return QStringLiteral("角色“%1”的权限设置：").arg(name); }

} // namespace

// Widgets are built first, connected next and filled last, so the filling already reaches the
// slots and m_filling has to keep it from counting as an edit. registry and rights are held as
// references and must outlive the dialog.
CDlg_Role::CDlg_Role(PFN_BUS_SEND busSend, const CRightRegistry &registry, CRightsList &rights,
                     const QString &currentRoleId, QWidget *parent)
    : QDialog(parent), m_busSend(busSend), m_registry(registry), m_rights(rights), m_currentRoleId(currentRoleId)
{
    setWindowTitle(QStringLiteral("角色权限"));
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(new QLabel(QStringLiteral("角色列表"), left));
    CreateGrid(left);
    leftLayout->addWidget(m_grid, 1);
    leftLayout->addWidget(new QLabel(QStringLiteral("角色名称"), left));
    m_name = new QLineEdit(left);
    m_name->setObjectName(QStringLiteral("name"));
    leftLayout->addWidget(m_name);
    leftLayout->addWidget(new QLabel(QStringLiteral("备注"), left));
    m_note = new QPlainTextEdit(left);
    m_note->setObjectName(QStringLiteral("note"));
    CTextLimit::Apply(m_busSend, QStringLiteral("_SAFE_ROLE"), {{m_note, "note"}});
    leftLayout->addWidget(m_note);

    m_treeLabel = new QLabel(this);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_expand = new QCheckBox(QStringLiteral("展开权限树"), this);
    auto *right = new QVBoxLayout;
    right->addWidget(m_treeLabel);
    right->addWidget(m_tree, 1);
    right->addWidget(m_expand);

    m_new = new QPushButton(QStringLiteral("新增"), this);
    m_delete = new QPushButton(QStringLiteral("删除"), this);
    m_save = new QPushButton(QStringLiteral("保存"), this);
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {m_new, m_delete, m_save, quit}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto *layout = new QGridLayout(this);
    layout->addWidget(left, 0, 0);
    layout->addLayout(right, 0, 1);
    layout->addLayout(buttons, 1, 0, 1, 2);

    connect(m_new, &QPushButton::clicked, this, &CDlg_Role::NewRole);
    connect(m_delete, &QPushButton::clicked, this, &CDlg_Role::DeleteRole);
    connect(m_save, &QPushButton::clicked, this, &CDlg_Role::Save);
    connect(quit, &QPushButton::clicked, this, &CDlg_Role::reject);
    connect(m_expand, &QCheckBox::toggled, this, &CDlg_Role::ExpandAll);
    connect(m_tree, &QTreeWidget::itemChanged, this, &CDlg_Role::OnItemChanged);
    // textEdited fires for typing only, so setText and clear need no guard. The note has no such
    // signal: its textChanged also fires when the code fills it, hence the m_filling test below.
    connect(m_name, &QLineEdit::textEdited, this, &CDlg_Role::Modified);
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            Modified();
    });

    FillGrid();
    BuildTree();
    EmptyControls(false);
    m_treeLabel->clear();
    // This button's enabled state is the dialog's record of unsaved changes, which AskSaveChanges
    // reads; left on here, it would make the first selected row ask about saving.
    m_save->setEnabled(false);
}

void CDlg_Role::CreateGrid(QWidget *host)
{
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(0, 0, 270, kGridBottom), host, kGridId);
    const ListGridColumn columns[] = {{"角色名称", 110}, {"注释", 150}};
    ListGrid::Setup(m_grid, &m_mgr, columns);
    m_grid->SetDefCellHeight(kRowHeight);
    m_grid->SetHeaderSort(true);
    m_grid->SetRowHeight(0, kHeaderHeight);
    connect(m_grid, &CGridCtrl::notify, this, &CDlg_Role::OnGridNotify);
}

void CDlg_Role::OnGridNotify(const NM_GRIDVIEW &nm)
{
    if (nm.code == GVN_SELCHANGED)
        ShowRow(nm.iRow);
}

void CDlg_Role::FillGrid()
{
    QList<ROLE_ROW> roles;
    if (!CRoleRecord::List(m_busSend, QString(), &roles))
        return;
    // Row 0 is the header: three roles make four rows, and roles[0] lands on row 1.
    m_grid->SetRowCount(int(roles.size()) + 1);
    for (int row = 1; row <= roles.size(); ++row) {
        const ROLE_ROW &role = roles[row - 1];
        m_grid->SetItemText(row, 0, role.name);
        m_grid->SetItemText(row, 1, role.note);
        // The id rides on the cell name of column 0; ShowRow and AfterSave tell the role by it,
        // not by the row number.
        m_grid->SetCellName(row, 0, role.id);
    }
}

// A group shows the last non-empty group name of its rights.
void CDlg_Role::BuildTree()
{
    m_filling = true;
    for (const RightEntry &entry : m_registry.Entries()) {
        QTreeWidgetItem *group = nullptr;
        // Groups are matched by number because a group name may be empty. Entries need not come
        // sorted: groups 1, 2, 1 give two top-level items, the first with two rights.
        for (int i = 0; i < m_tree->topLevelItemCount() && !group; ++i) {
            if (m_tree->topLevelItem(i)->data(0, kNumberRole).toInt() == entry.group)
                group = m_tree->topLevelItem(i);
        }
        if (!group) {
            group = new QTreeWidgetItem(m_tree, QStringList(entry.groupName));
            group->setData(0, kNumberRole, entry.group);
            group->setCheckState(0, Qt::Unchecked);
        }
        auto *item = new QTreeWidgetItem(group, QStringList(entry.name));
        item->setData(0, kNumberRole, entry.id);
        item->setCheckState(0, Qt::Unchecked);
        if (!entry.groupName.isEmpty())
            group->setText(0, entry.groupName);
    }
    m_filling = false;
}

// m_filling ends as false whatever it was before, so a caller that goes on filling has to set it
// again afterwards, as ShowRole does.
void CDlg_Role::EmptyControls(bool enable)
{
    m_filling = true;
    m_name->clear();
    m_note->clear();
    m_filling = false;
    for (QWidget *control : std::initializer_list<QWidget *>{m_name, m_note, m_delete})
        control->setEnabled(enable);
}

bool CDlg_Role::AskSaveChanges()
{
    if (!m_save->isEnabled())
        return false;
    // A new role has no stored name yet, so the typed one is quoted; a stored role is named as
    // last loaded, even if the field was edited since.
    const QString name = m_role.GetId().isEmpty() ? m_name->text() : m_role.GetName();
    const auto answer = ShowMessageBox(QStringLiteral("角色：%1 的内容已被修改，需要保存吗？").arg(name), QString(),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning);
    if (answer == QMessageBox::Yes)
        Save();
    return true;
}

void CDlg_Role::ShowRow(int row)
{
    // Has to come first: Save takes m_role, the fields and the ticks, which still belong to the
    // role being left.
    AskSaveChanges();
    if (row <= 0) {
        m_role.Clear();
        m_roleShown = false;
        EmptyControls(false);
        m_treeLabel->clear();
        m_save->setEnabled(false);
        return;
    }
    ShowRole(m_grid->GetCellName(row, 0));
    m_grid->SetFocusCell(row, 0);
    m_grid->Refresh();
}

void CDlg_Role::ShowRole(const QString &id)
{
    m_roleShown = true;
    EmptyControls(true);
    m_role.Clear();
    m_role.m_rights.clear();
    if (!m_role.Read(m_busSend, id)) {
        m_role.SetId(QString());
        return;
    }
    m_role.LoadRights(m_busSend);
    CheckHeldRights();
    m_treeLabel->setText(TreeLabel(m_role.GetName()));
    m_filling = true;
    m_name->setText(m_role.GetName());
    m_note->setPlainText(m_role.GetNote());
    m_filling = false;
    m_save->setEnabled(false);
}

void CDlg_Role::CheckHeldRights()
{
    m_filling = true;
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = m_tree->topLevelItem(g);
        // A group is ticked only if the role holds all its rights: two held out of three leave it
        // unticked. BuildTree creates a group only along with a right, so none counts as full for
        // being empty.
        bool all = true;
        for (int i = 0; i < group->childCount(); ++i) {
            const bool held = m_role.HasRight(group->child(i)->data(0, kNumberRole).toInt());
            group->child(i)->setCheckState(0, held ? Qt::Checked : Qt::Unchecked);
            all = all && held;
        }
        group->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

// A user's click: a group carries all its rights, a right carries its group.
void CDlg_Role::OnItemChanged(QTreeWidgetItem *item)
{
    // The setCheckState calls below emit itemChanged again. Without this test, unticking one right
    // would untick the group, and that would come back here as a click on the group and untick its
    // other rights too.
    if (m_filling)
        return;
    // The tree stays usable while no role is shown, and such ticks have no role to be saved to.
    if (m_roleShown)
        m_save->setEnabled(true);
    const bool checked = IsChecked(item);
    m_filling = true;
    if (!item->parent()) {
        SetAllChecked(item, checked);
    } else {
        QTreeWidgetItem *group = item->parent();
        // Starts from the clicked state, so an untick skips the loop: of three ticked rights,
        // unticking one clears the group and keeps the other two. Ticking the last missing one
        // ticks the group.
        bool all = checked;
        for (int i = 0; i < group->childCount() && all; ++i)
            all = IsChecked(group->child(i));
        group->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

// Callers set m_filling beforehand, because each changed child emits itemChanged.
void CDlg_Role::SetAllChecked(QTreeWidgetItem *group, bool checked)
{
    for (int i = 0; i < group->childCount(); ++i)
        group->child(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CDlg_Role::ExpandAll(bool expand)
{
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g)
        m_tree->topLevelItem(g)->setExpanded(expand);
}

void CDlg_Role::Modified()
{
    m_save->setEnabled(true);
}

void CDlg_Role::NewRole()
{
    AskSaveChanges();
    // The empty id left here is what makes Save treat the role as new and DeleteRole return at
    // once.
    m_role.Clear();
    m_role.m_rights.clear();
    m_roleShown = true;
    m_filling = true;
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
        m_tree->topLevelItem(g)->setCheckState(0, Qt::Unchecked);
        SetAllChecked(m_tree->topLevelItem(g), false);
    }
    m_filling = false;
    EmptyControls(true);
}

void CDlg_Role::DeleteRole()
{
    const QString id = m_role.GetId();
    if (id.isEmpty())
        return;
    const QString text = QStringLiteral("确定要删除角色:%1吗？请仔细考虑，确信不会因删除该角色而造成系统无法登录！")
                             .arg(m_role.GetName());
    if (ShowMessageBox(text, QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        != QMessageBox::Yes)
        return;
    CSaveWait wait(this, m_busSend);
    if (!wait.Run([this] { return m_role.DeleteWithLinks(m_busSend); })) {
        ShowMessageBox(wait.FailureText(), windowTitle());
        return;
    }
    m_grid->DeleteRow(m_grid->GetFocusCell().row);
    m_grid->Refresh();
    EmptyControls(false);
    m_save->setEnabled(false);
    m_role.Clear();
    m_role.m_rights.clear();
    m_roleShown = false;
}

// The row and its rights in one transaction: a refused right leaves the
// role as it was stored, which the dialog then shows again.
void CDlg_Role::Save()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        return;
    const QString shownId = m_role.GetId();
    const bool isNew = shownId.isEmpty();
    // Edits go into a copy. m_role stays as loaded, both as the base for the comparison of rights
    // below and as the state to keep if the write is refused.
    CRoleRecord changed(m_role);
    changed.SetName(name);
    changed.SetNote(m_note->toPlainText());
    // Only differences are written: with rights 1, 2, 3 held and 2, 3, 5 ticked, added is 5 and
    // removed is 1.
    const QList<int> ticked = TickedRights();
    QList<int> added, removed;
    for (int right : ticked)
        if (!m_role.HasRight(right))
            added << right;
    for (int right : m_role.m_rights)
        if (!ticked.contains(right))
            removed << right;
    // The dialog stays painted while the save waits for the server.
    CSaveWait wait(this, m_busSend, &changed);
    const RowWrite::Result result = wait.RunFor<RowWrite::Result>(
        [&] {
            return RowWrite::WriteWithLinks(
                m_busSend, changed, isNew,
                [this, &changed, isNew] {
                    // The new id goes into the copy alone, so after a refused write m_role still
                    // has none and the next save is again that of a new role.
                    if (isNew) {
                        QString id;
                        BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
                        changed.SetId(id);
                    }
                },
                [&](IDbRecordset *rs) { return changed.WriteRights(rs, added, removed); });
        },
        {RowWrite::Result::Failed, RowWrite::Result::NoConnection});
    if (result != RowWrite::Result::Stored) {
        ShowMessageBox((result == RowWrite::Result::ChangedElsewhere ? SafeTexts::ChangedElsewhere()
                                                                      : wait.FailureText())
                           + (isNew ? QStringLiteral("\n角色及其权限均未保存。")
                                    : QStringLiteral("\n角色及其权限均未保存，现显示数据库中保存的内容。")),
                       QString());
        // A new role has nothing stored to show, so its fields and ticks stay for another try; an
        // existing one drops the edits.
        if (!isNew)
            ShowRole(shownId);
        return;
    }
    m_role = changed;
    // The logged-in user's own role: the live list takes the same differences, and only once they
    // are stored.
    if (m_role.GetId() == m_currentRoleId) {
        for (int right : added)
            m_rights.Grant(right);
        for (int right : removed)
            m_rights.Revoke(right);
    }
    m_role.LoadRights(m_busSend);
    CheckHeldRights();
    AfterSave(isNew);
}

QList<int> CDlg_Role::TickedRights() const
{
    QList<int> ticked;
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = m_tree->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (IsChecked(group->child(i)))
                ticked << group->child(i)->data(0, kNumberRole).toInt();
    }
    return ticked;
}

void CDlg_Role::AfterSave(bool wasNew)
{
    if (wasNew) {
        // The count includes the header, so it is the index of the row to add: with three roles it
        // is 4, and the grid grows to five rows. Id and focus are set here so that the match below
        // finds the row and fills in its texts.
        const int row = m_grid->GetRowCount();
        m_grid->SetRowCount(row + 1);
        m_grid->SetCellName(row, 0, m_role.GetId());
        m_grid->SetFocusCell(row, 0);
        m_treeLabel->setText(TreeLabel(m_role.GetName()));
    }
    const int focus = m_grid->GetFocusCell().row;
    // A save asked for while moving to another row may find the focus elsewhere; the id test keeps
    // this name and note off a foreign row.
    if (focus > 0 && m_grid->GetCellName(focus, 0) == m_role.GetId()) {
        m_grid->SetItemText(focus, 0, m_role.GetName());
        m_grid->SetItemText(focus, 1, m_role.GetNote());
    }
    m_grid->Refresh();
    m_save->setEnabled(false);
}

void CDlg_Role::reject()
{
    // The quit button and, as in any QDialog, Esc and the window's close button come through here,
    // so each asks about unsaved changes.
    AskSaveChanges();
    QDialog::reject();
}
