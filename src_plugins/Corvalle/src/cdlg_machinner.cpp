// The directory editor's tree, its commands and the organisation fields.
#include "cdlg_machinner.h"

#include "corvallemodule.h"
#include "directorystore.h"
#include "labeldelegate.h"
#include "plantrecord.h"

#include "afterlabeledit.h"
#include "messagebox.h"
#include "savepass.h"
#include "savewait.h"
#include "systemtexts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

using DirectoryStore::Result;

namespace {

// Edits a tree of regions and organisations that exists three times: as rows in the database, as
// nodes in the cache and as items in the tree. An item points to its cache node; the root and an
// item not yet stored have none. A change goes to DirectoryStore through Store first, and the
// cache and the item follow only when the result is Done. m_current is the item whose fields are
// shown, and the enabled save button is the mark of unsaved input, so code that fills the fields
// has to disable it again at the end.
constexpr int kRegion = 1;
constexpr int kOrganisation = 2;
constexpr int kHidden = 1;       // attribute bit of an organisation
constexpr int kSharedRoot = 2;   // attribute bit of a region

const char kAll[] = "全部";
const char kNewRegion[] = "新建地区";
const char kNewOrganisation[] = "新建机构/单位";
// Name given to a new entry whose label editor ends without a text.
const char kUnnamed[] = "新建分类";
const char kModified[] = "内容已被修改，需要保存吗？";
const char kPrompt[] = "提示";

// The type is the class number that is stored. It travels as the data of the combo box entry, so
// the order of the list has no influence on stored rows.
struct ClassEntry {
    const char *text;
    int type;
};
const ClassEntry kClasses[] = {{"医院/门诊", 4}, {"加工所", 1}, {"库存供应商", 3}, {"连锁总部", 5}};

// The lower 16 bits of kind hold region or organisation, the upper 16 the class. An organisation
// of class 4 is (4 << 16) | 2 = 262146, which gives 2 here. No node gives 0, which is neither
// kind.
int KindOf(const DOMAIN_ITEM *node)
{
    return node ? node->kind & 0xFFFF : 0;
}

// 0 region, 1 organisation, 2 hidden organisation.
QIcon NodeIcon(int image)
{
    // The image number indexes this table unchecked, so it has to be 0, 1 or 2.
    static const QColor colours[] = {QColor(70, 130, 200), QColor(220, 150, 60), QColor(160, 160, 160)};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colours[image].darker(150));
    p.setBrush(colours[image]);
    if (image == 0)
        p.drawEllipse(QRectF(2, 2, 12, 12));
    else
        p.drawRect(QRectF(3, 2, 10, 12));
    return QIcon(pixmap);
}

void Warn(const char *text)
{
    ShowMessageBox(QString::fromUtf8(text), QString::fromUtf8(kPrompt), QMessageBox::Ok, QMessageBox::Warning);
}

} // namespace

CDlg_Machinner::CDlg_Machinner(CCorvalleModule &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_cache(module.GetDomainList())
    , m_busSend(module.BusSend())
{
    setWindowTitle(QStringLiteral("区域设置、分支机构、往来单位管理"));
    BuildControls();
    for (const ClassEntry &entry : kClasses)
        m_class->addItem(QString::fromUtf8(entry.text), entry.type);
    // A combo box selects its first entry by itself when it is filled. With -1 no class is chosen,
    // and OnSave insists on a choice.
    m_class->setCurrentIndex(-1);
    m_top = new QTreeWidgetItem(m_tree, {QString::fromUtf8(kAll)});
    m_top->setFlags(m_top->flags() & ~Qt::ItemIsEditable);
    // Nodes with an empty parent id are the top level, right below the root.
    AddChildren(m_top, QString());
    m_top->setExpanded(true);
    ClearFields(false);
    // Connected last, so that building the tree does not run the selection handler before the
    // fields are in their starting state.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CDlg_Machinner::OnSelectionChanged);
}

void CDlg_Machinner::BuildControls()
{
    setFont(QFont(QStringLiteral("宋体"), 9));
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    // Labels are edited only through editItem. StartNew and OnRename note the item in m_editing
    // before that call, and a click that opened the editor by itself would leave it unset.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *delegate = new CLabelDelegate(m_tree);
    m_tree->setItemDelegate(delegate);
    connect(delegate, &CLabelDelegate::LabelEditEnded, this, &CDlg_Machinner::OnLabelEditEnded);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &CDlg_Machinner::OnContextMenu);

    auto line = [this](const char *name) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QString::fromUtf8(name));
        // A text set by the program enables the button just as typing does. The button is created
        // after these fields, which works because the slot looks at m_save only when a text
        // changes.
        connect(edit, &QLineEdit::textChanged, this, [this] { m_save->setEnabled(true); });
        return edit;
    };
    m_class = new QComboBox;
    m_class->setObjectName(QStringLiteral("class"));
    m_name = line("name");
    m_code = line("code");
    m_code->setMaxLength(3);   // the column holds three characters
    m_contact = line("contact");
    m_phone = line("phone");
    m_mobile = line("mobile");
    m_address = line("address");
    m_zip = line("zip");
    m_bank = line("bank");
    m_account = line("account");
    m_email = line("email");
    m_website = line("website");
    m_note = new QPlainTextEdit;
    m_note->setObjectName(QStringLiteral("note"));
    m_save = new QPushButton(QStringLiteral("保存"));
    m_save->setObjectName(QStringLiteral("save"));
    m_exit = new QPushButton(QStringLiteral("退出"));
    // In a dialog, Return in a line edit would otherwise press one of these buttons.
    for (QPushButton *button : {m_save, m_exit})
        button->setAutoDefault(false);
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] { m_save->setEnabled(true); });
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { m_save->setEnabled(true); });
    connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_exit, &QPushButton::clicked, this, &CDlg_Machinner::reject);

    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_code);
    codeRow->addWidget(new QLabel(QStringLiteral("(最长3位数字或字母)")));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("类别"), m_class);
    form->addRow(QStringLiteral("名称"), m_name);
    form->addRow(QStringLiteral("代码"), codeRow);
    form->addRow(QStringLiteral("联系人"), m_contact);
    form->addRow(QStringLiteral("电话"), m_phone);
    form->addRow(QStringLiteral("手机"), m_mobile);
    form->addRow(QStringLiteral("地址"), m_address);
    form->addRow(QStringLiteral("邮编"), m_zip);
    form->addRow(QStringLiteral("开户行"), m_bank);
    form->addRow(QStringLiteral("帐号"), m_account);
    form->addRow(QStringLiteral("Email"), m_email);
    form->addRow(QStringLiteral("网址"), m_website);
    form->addRow(QStringLiteral("备注"), m_note);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_exit);
    auto *right = new QVBoxLayout;
    right->addLayout(form);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(right, 1);
    resize(720, 480);
}

// Null for no item, for the root and for a new item that has not been stored. The pointer is
// borrowed from the cache and must not be used after the node is removed there.
DOMAIN_ITEM *CDlg_Machinner::NodeOf(const QTreeWidgetItem *item)
{
    return item ? static_cast<DOMAIN_ITEM *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
}

// Walks the whole tree and passes over items without a node; null when no node has the id.
QTreeWidgetItem *CDlg_Machinner::FindItem(const QString &id) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if (const DOMAIN_ITEM *node = NodeOf(*it); node && node->id == id)
            return *it;
    }
    return nullptr;
}

// Makes only the tree item, with its label, icon and pointer. The node must already be in the
// cache or be put there by the caller.
QTreeWidgetItem *CDlg_Machinner::AddItem(QTreeWidgetItem *under, DOMAIN_ITEM *node)
{
    auto *item = new QTreeWidgetItem(under, {node->name});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(node)));
    SetImage(item);
    return item;
}

void CDlg_Machinner::SetImage(QTreeWidgetItem *item)
{
    const DOMAIN_ITEM *node = NodeOf(item);
    if (!node)
        return;
    // The hidden bit counts only for organisations; a region keeps its icon whatever its
    // attribute.
    const int image = KindOf(node) == kRegion ? 0 : (node->attribute & kHidden) ? 2 : 1;
    item->setIcon(0, NodeIcon(image));
}

// Each level goes through the whole cache for nodes with the given parent and then descends into
// each one found. A node whose parent id leads nowhere therefore does not appear in the tree.
void CDlg_Machinner::AddChildren(QTreeWidgetItem *item, const QString &parentId)
{
    for (DOMAIN_ITEM *node : m_cache.Nodes()) {
        if (node->parent != parentId)
            continue;
        QTreeWidgetItem *child = AddItem(item, node);
        // Such a node would be found again among its own children and the descent would not end.
        // The return also leaves out the siblings that would follow on this level.
        if (node->id == node->parent) {
            Warn("数据有异常，可能机构加载不完全！");
            return;
        }
        AddChildren(child, node->id);
    }
}

// ---- context menu ----------------------------------------------------------

QMenu *CDlg_Machinner::NewContextMenu(QTreeWidgetItem *item)
{
    const DOMAIN_ITEM *node = NodeOf(item);
    const int kind = KindOf(node);
    // A new item without a node has kind 0 like the root, so the root has to be told apart by its
    // pointer. The unstored item gets no menu.
    if (item != m_top && kind != kRegion && kind != kOrganisation)
        return nullptr;
    auto *menu = new QMenu(this);
    auto add = [menu](const char *text, auto slot) { return menu->addAction(QString::fromUtf8(text), slot); };
    // Regions cannot be created below an organisation, the same rule that OnPaste keeps for moved
    // ones.
    if (kind != kOrganisation)
        add(kNewRegion, [this] { OnNewRegion(); });
    add(kNewOrganisation, [this] { OnNewOrganisation(); });
    if (kind == kOrganisation) {
        QAction *hidden = add("设置为隐藏", [this] { OnToggleHidden(); });
        hidden->setCheckable(true);
        hidden->setChecked(node->attribute & kHidden);
    }
    if (item != m_top) {
        add("删除", [this] { OnDelete(); });
        add("修改", [this] { OnRename(); });
        add("剪切", [this] { OnCut(); });
    }
    // Paste is listed for the root as well, where it moves the entry to the top level. It can be
    // chosen only after a cut.
    add("粘贴", [this] { OnPaste(); })->setEnabled(m_cut != nullptr);
    if (kind == kRegion) {
        QAction *shared = add("共享域根节点", [this] { OnToggleSharedRoot(); });
        shared->setCheckable(true);
        shared->setChecked(node->attribute & kSharedRoot);
    }
    return menu;
}

void CDlg_Machinner::OnContextMenu(const QPoint &pos)
{
    QTreeWidgetItem *item = m_tree->itemAt(pos);
    if (!item)
        return;
    // The commands take no item; they work on the current one, so the clicked item has to be
    // selected before the menu runs.
    m_tree->setCurrentItem(item);
    if (QMenu *menu = NewContextMenu(item)) {
        menu->exec(m_tree->viewport()->mapToGlobal(pos));
        // The menu is a child of the dialog, so without this each right click would leave one
        // behind until the dialog is closed.
        delete menu;
    }
}

// ---- new, rename ------------------------------------------------------------

void CDlg_Machinner::StartNew(int kind)
{
    QTreeWidgetItem *under = m_tree->currentItem();
    if (!under)
        return;
    // Read by InsertNode when the label editor ends, since the item itself does not say which kind
    // it is to become.
    m_newKind = kind;
    auto *item = new QTreeWidgetItem(under, {QString::fromUtf8(kind == kRegion ? kNewRegion : kNewOrganisation)});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    under->setExpanded(true);
    // Selecting the new item runs OnSelectionChanged, which may ask about unsaved input and then
    // shows empty, locked fields, as the item has no node yet.
    m_tree->setCurrentItem(item);
    m_editing = item;
    m_tree->editItem(item);
}

void CDlg_Machinner::OnNewRegion()
{
    StartNew(kRegion);
}

void CDlg_Machinner::OnNewOrganisation()
{
    StartNew(kOrganisation);
}

void CDlg_Machinner::StartNewOrganisation(int type)
{
    m_tree->setCurrentItem(m_top);
    // Kept until the new organisation is stored. InsertNode then preselects this class and sets it
    // back to 0, so later entries start without one.
    m_newType = type;
    StartNew(kOrganisation);
}

void CDlg_Machinner::OnRename()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || item == m_top)
        return;
    m_editing = item;
    m_tree->editItem(item);
}

void CDlg_Machinner::OnLabelEditEnded(std::optional<QString> text)
{
    // Taken and cleared at once, so a second end of the same edit finds no item and does nothing.
    QTreeWidgetItem *edited = m_editing;
    m_editing = nullptr;
    if (!edited || edited == m_top)
        return;
    // Whether the item has a node decides between renaming and inserting. The text is captured by
    // copy, so the step does not depend on this call's parameter.
    AfterLabelEdit(m_tree, edited, [this, text](QTreeWidgetItem *item) {
        if (DOMAIN_ITEM *node = NodeOf(item)) {
            // An emptied label is no name: the stored one stays.
            if (text && !text->isEmpty())
                RenameNode(item, node, *text);
            return;
        }
        InsertNode(item, text);
    });
}

void CDlg_Machinner::RenameNode(QTreeWidgetItem *item, DOMAIN_ITEM *node, const QString &text)
{
    // The id and the old name are copied out first, so the write running off the interface thread
    // does not read the cache node.
    const QString id = node->id;
    const QString oldName = node->name;
    const Result result = Store([&] { return DirectoryStore::Rename(m_busSend, id, oldName, text); });
    if (result != Result::Done) {
        // The item still shows the typed text at this point; the label goes back to the name in
        // the cache.
        item->setText(0, node->name);
        if (result == Result::ChangedElsewhere)
            Warn(SystemText::kChangedElsewhere);
        return;
    }
    // The stored form can differ from what was typed, as ' is kept as `. The cache and the label
    // take the stored one, so they agree with the database.
    const QString stored = CTableRecord::StoredForm(text);
    m_cache.SetName(node, stored);
    item->setText(0, stored);
    if (item == m_current) {
        m_name->setText(stored);
        m_save->setEnabled(false);
    }
}

// The label is kept whether or not the row was stored; an item left without
// a node tries again at its next label edit.
void CDlg_Machinner::InsertNode(QTreeWidgetItem *item, const std::optional<QString> &text)
{
    if (m_newKind != kRegion && m_newKind != kOrganisation) {
        Warn("没有明确的分类！");
        return;
    }
    // A cancelled or emptied edit still creates the entry, under the standard name.
    const QString name = text && !text->isEmpty() ? *text : QString::fromUtf8(kUnnamed);
    DOMAIN_ITEM draft{QString(), QString(), name, m_newKind, 0, QString()};
    // Below the root there is no parent node, so the parent id stays empty and the entry is a
    // top-level one.
    if (const DOMAIN_ITEM *parent = NodeOf(item->parent()))
        draft.parent = parent->id;
    const Result result = Store([&] { return DirectoryStore::InsertNode(m_busSend, draft); });
    if (result != Result::Done) {
        if (text)
            item->setText(0, *text);
        return;
    }
    // Created only after the row is stored. The cache gets the node and the item a bare pointer to
    // it, by which later label edits become renames.
    auto *node = new DOMAIN_ITEM(draft);
    m_cache.Append(node);
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(node)));
    item->setText(0, node->name);
    SetImage(item);
    // The fields were locked when the item was selected without a node. They are opened now for an
    // organisation and stay locked for a region.
    if (item == m_current) {
        ClearFields(KindOf(node) == kOrganisation);
        if (KindOf(node) == kOrganisation) {
            m_name->setText(node->name);
            m_save->setEnabled(false);
            // Chosen, not saved: the save button waits for the user.
            if (m_newType)
                m_class->setCurrentIndex(m_class->findData(std::exchange(m_newType, 0)));
        }
    }
}

// ---- delete, cut, paste, flags ----------------------------------------------

void CDlg_Machinner::OnDelete()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || item == m_top)
        return;
    // Deleting a tree item also deletes the items below it, so only an entry without children may
    // go.
    if (item->childCount() > 0) {
        Warn("该条目存在子项，不能被删除！");
        return;
    }
    const QString question = QStringLiteral("的确要删除：“%1”吗？").arg(item->text(0));
    if (ShowMessageBox(question, QString::fromUtf8(kPrompt), QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::Question) != QMessageBox::Yes)
        return;
    DOMAIN_ITEM *node = NodeOf(item);
    // An item that was never stored has no row and no node; in that case only the tree item is
    // removed.
    if (node) {
        const bool organisation = KindOf(node) == kOrganisation;
        const QString id = node->id;
        if (Store([&] { return DirectoryStore::DeleteNode(m_busSend, id, organisation); }) != Result::Done)
            return;
        if (organisation)
            ClearFields(false);
    }
    // m_cut and m_current are plain pointers and must not go on naming the item that is about to
    // be deleted.
    if (m_cut == item)
        m_cut = nullptr;
    if (m_current == item) {
        // Clearing also disables the save button. Deleting the selected item changes the
        // selection, and the handler would otherwise ask to save an entry that no longer exists.
        ClearFields(false);
        m_current = nullptr;
    }
    delete item;   // the node goes after its item, which points at it
    if (node)
        m_cache.Remove(node);
}

void CDlg_Machinner::OnCut()
{
    // Cutting only remembers the item. Nothing moves in the tree or the database until OnPaste.
    m_cut = m_current;
}

void CDlg_Machinner::OnPaste()
{
    if (!m_cut || m_cut == m_top || !m_current)
        return;
    // Goes from the target up to the root. If the cut item is met, the target is that item or lies
    // below it, and the move would make a loop. With A cut and its child B as target, the walk
    // meets B and then A and refuses.
    for (QTreeWidgetItem *up = m_current; up; up = up->parent()) {
        if (up == m_cut) {
            Warn("无法剪切：目标条目是源条目的子条目！");
            return;
        }
    }
    DOMAIN_ITEM *node = NodeOf(m_cut);
    if (!node)
        return;
    const DOMAIN_ITEM *target = NodeOf(m_current);
    // The root has no node, so pasting there stores an empty parent.
    const QString parent = target ? target->id : QString();
    if (KindOf(node) == kRegion && KindOf(target) == kOrganisation) {
        Warn("机构/单位下面不能建地区！");
        return;
    }
    const QString id = node->id;
    if (Store([&] { return DirectoryStore::Move(m_busSend, id, parent); }) != Result::Done)
        return;
    m_cache.SetParent(node, parent);
    // The moved branch is built anew from the cache. Only the moved node got another parent; the
    // nodes below it still name its id and are found by it.
    QTreeWidgetItem *moved = AddItem(m_current, node);
    AddChildren(moved, node->id);
    m_current->setExpanded(true);
    QTreeWidgetItem *old = m_cut;
    // Until the old item is deleted, both branches point to the same nodes. Deleting it removes
    // tree items only, and m_cut must not name it any longer.
    m_cut = nullptr;
    m_tree->setCurrentItem(moved);
    delete old;
}

void CDlg_Machinner::ToggleAttribute(int bit)
{
    QTreeWidgetItem *item = m_tree->currentItem();
    DOMAIN_ITEM *node = NodeOf(item);
    if (!node)
        return;
    // Flips one bit and leaves the others: a value of 3 with bit 1 becomes 2, so hidden goes and
    // the shared root stays.
    const int attribute = node->attribute ^ bit;
    const QString id = node->id;
    if (Store([&] { return DirectoryStore::SetAttribute(m_busSend, id, attribute); }) != Result::Done)
        return;
    // Reached only after the row was written, so a failed write leaves the node and the icon as
    // they were.
    m_cache.SetAttribute(node, attribute);
    SetImage(item);
}

void CDlg_Machinner::OnToggleHidden()
{
    ToggleAttribute(kHidden);
}

void CDlg_Machinner::OnToggleSharedRoot()
{
    ToggleAttribute(kSharedRoot);
}

// ---- selection and fields ----------------------------------------------------

bool CDlg_Machinner::AskToSave()
{
    // Anything but Yes counts as no.
    return ShowMessageBox(QString::fromUtf8(kModified), QString::fromUtf8(kPrompt), QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Warning) == QMessageBox::Yes;
}

void CDlg_Machinner::OnSelectionChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    // m_current still names the item being left, which is the one OnSave writes, so it may be
    // moved on only after this question is settled.
    if (m_save->isEnabled() && AskToSave()) {
        OnSave();
        if (m_save->isEnabled()) {
            // Not stored: the modified item stays the one shown.
            const QSignalBlocker blocker(m_tree);
            // The tree's signals are blocked for this step, or going back would run this handler
            // again and ask a second time.
            m_tree->setCurrentItem(m_current);
            return;
        }
    }
    m_current = current;
    ShowItem(current);
}

void CDlg_Machinner::ShowItem(QTreeWidgetItem *item)
{
    DOMAIN_ITEM *node = item == m_top ? nullptr : NodeOf(item);
    if (!node) {
        ClearFields(false);
        return;
    }
    const bool organisation = KindOf(node) == kOrganisation;
    // Also empties the plant row of the entry shown before, so its values cannot be mixed into
    // this one.
    ClearFields(organisation);
    m_name->setText(node->name);
    if (organisation) {
        m_code->setText(node->code);
        m_plant.Clear();
        CPlantRecord &plant = m_plant;
        // When no plant row can be read, the fields stay empty but open, and only the name and
        // code from the node are shown.
        if (DirectoryStore::ReadPlant(m_busSend, node->id, plant)) {
            // The name stays the node's own: the plant row keeps it in its
            // stored form (' as `), which must not travel back to the node.
            m_class->setCurrentIndex(m_class->findData(plant.GetClass()));
            m_bank->setText(plant.GetBank());
            m_account->setText(plant.GetAccount());
            m_address->setText(plant.GetAddress());
            m_zip->setText(plant.GetZip());
            m_phone->setText(plant.GetPhone());
            m_mobile->setText(plant.GetMobile());
            m_contact->setText(plant.GetContact());
            m_email->setText(plant.GetEmail());
            m_website->setText(plant.GetWebsite());
            m_note->setPlainText(plant.GetNote());
        }
    }
    // Filling the fields has enabled the button; it is turned off last, as nothing has been
    // changed by the user.
    m_save->setEnabled(false);
}

void CDlg_Machinner::ClearFields(bool enable)
{
    // The plant row as read belongs to the entry shown; a new or other entry starts without one.
    m_plant.Clear();
    for (QLineEdit *edit : {m_name, m_code, m_contact, m_phone, m_mobile, m_address, m_zip, m_bank, m_account, m_email,
                            m_website}) {
        edit->clear();
        edit->setEnabled(enable);
    }
    m_note->clear();
    m_note->setEnabled(enable);
    m_class->setCurrentIndex(-1);
    m_class->setEnabled(enable);
    // Has to come after the clearing above, since emptying a filled field counts as a change and
    // enables the button.
    m_save->setEnabled(false);
}

bool CDlg_Machinner::OnSave()
{
    const QString name = m_name->text();
    if (name.isEmpty()) {
        Warn("名称不能为空！");
        return false;
    }
    if (m_class->currentIndex() < 0) {
        Warn("请选择类别！");
        return false;
    }
    // The root and an item not yet stored have no row to save to.
    DOMAIN_ITEM *node = NodeOf(m_current);
    if (!node)
        return false;
    const int type = m_class->currentData().toInt();
    const QString code = m_code->text();
    CPlantRecord plant = m_plant;   // as read, so only changed columns are written
    plant.SetId(node->id);
    plant.SetName(name);
    plant.SetClass(type);
    plant.SetBank(m_bank->text());
    plant.SetCode(code);
    plant.SetAccount(m_account->text());
    plant.SetAddress(m_address->text());
    plant.SetZip(m_zip->text());
    plant.SetPhone(m_phone->text());
    plant.SetMobile(m_mobile->text());
    plant.SetContact(m_contact->text());
    plant.SetEmail(m_email->text());
    plant.SetWebsite(m_website->text());
    plant.SetNote(m_note->toPlainText());
    const QString storedName = CTableRecord::StoredForm(name);
    // The name is compared in its stored form. A typed ' against the ` in the cache would
    // otherwise look like a change at every save.
    const bool nodeChanged = storedName != node->name || code != node->code || type != (node->kind >> 16);
    // Carries the new code, name and packed class together with the values the cache knew before.
    // Class 4 of an organisation is packed as (4 << 16) | 2 = 262146.
    const DirectoryStore::NodeChange change{node->id, code, name, (type << 16) | KindOf(node), node->code, node->name, node->kind};
    // With code, name and class unchanged, a null pointer is passed in place of the node's change,
    // and only the plant record goes along.
    const Result result =
        Store([&] { return DirectoryStore::SaveOrganisation(m_busSend, plant, nodeChanged ? &change : nullptr); }, &plant);
    if (result == Result::ChangedElsewhere)
        Warn(SystemText::kChangedElsewhere);
    if (result != Result::Done)
        return false;
    if (nodeChanged) {
        m_cache.SetCodeAndClass(node, code, change.packedClass);
        if (storedName != node->name) {
            m_cache.SetName(node, storedName);
            m_current->setText(0, storedName);
        }
    }
    // The next save compares the row as the server stored it.
    m_plant.Clear();
    DirectoryStore::ReadPlant(m_busSend, node->id, m_plant);
    // OnSelectionChanged recognises a successful save by this button being disabled, so each
    // earlier return has to leave it as it is.
    m_save->setEnabled(false);
    return true;
}

// The write waits for the database off the interface thread; a failure is
// told by its cause, a row changed elsewhere is left to the caller.
DirectoryStore::Result CDlg_Machinner::Store(const std::function<Result()> &write, CTableRecord *record)
{
    CSaveWait wait(this, m_busSend, record);
    const Result result = wait.RunFor<Result>(write, {Result::Failed, Result::NoConnection});
    // A row changed elsewhere is told by RenameNode and OnSave. The other callers take anything
    // but Done as a reason to leave the cache and the tree untouched.
    if (result == Result::Failed || result == Result::NoConnection)
        ShowMessageBox(wait.FailureText(), QString::fromUtf8(kPrompt), QMessageBox::Ok, QMessageBox::Warning);
    return result;
}

// ---- closing -------------------------------------------------------------------

void CDlg_Machinner::accept()
{
    // QDialog::accept is not called, so an accept request does not close the dialog; it closes
    // through reject.
    const CSavePass pass(this);
    if (!pass)
        return;
}

void CDlg_Machinner::reject()
{
    // The exit button and Escape both end up here, so unsaved input is asked about once more
    // before the dialog closes. No closes it without writing.
    if (m_save->isEnabled() && AskToSave())
        OnSave();
    QDialog::reject();
}
