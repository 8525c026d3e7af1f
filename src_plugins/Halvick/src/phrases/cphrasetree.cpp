/*
 * Fills a tree from the cached major and minor terms and turns edits of its nodes into database
 * statements. Each category node carries a pointer to its cached row, or null while it has not
 * been stored. NewCategory adds such a null node and opens its editor; when the editor closes,
 * EndLabelEdit inserts the node's row or renames the existing one. Renaming, marking and deleting
 * run the statement first and touch the cached rows and the tree after it succeeded.
 * contextChanged tells listeners that the selection or the row behind it has changed.
 */
#include "cphrasetree.h"

#include "cachedrows.h"
#include "treatmentbus.h"
#include "treatmentcache.h"

#include "afterlabeledit.h"
#include "messagebox.h"
#include "phrasedata.h"
#include "savewait.h"

#include <memory>

#include <QAbstractItemDelegate>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

namespace {

const QString kUnclassified = QStringLiteral("未分类");
const QString kNewCategory = QStringLiteral("新建分类");
// A marked term holds this word in its spell column; ToggleUsual writes it and the menu's check
// mark reads it.
const QString kUsual = QStringLiteral("usual");

} // namespace

CPhraseTree::CPhraseTree(CTreatmentCache &cache, const QString &rootCaption, QWidget *parent)
    : QTreeWidget(parent)
    , m_cache(cache)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    auto *root = new QTreeWidgetItem(this, QStringList(rootCaption));
    // The root stands for no category and has no row behind it, so its label must not open an
    // editor. The other methods recognise it by comparing with Root().
    root->setFlags(root->flags() & ~Qt::ItemIsEditable);
    const QList<CTreatTermRecord *> &terms = m_cache.GetTreatTermCache(true);
    for (CTreatTermRecord *major : terms) {
        // The cache holds terms of other classes too. Just the major terms become nodes here, and
        // the inner loop hangs the minor terms under their parent.
        if (major->GetClass() != kMajorClass)
            continue;
        QTreeWidgetItem *majorItem = AddItem(root, major);
        for (CTreatTermRecord *minor : terms)
            if (minor->GetClass() == kMinorClass && minor->GetParent() == major->GetId())
                AddItem(majorItem, minor);
    }
    root->setExpanded(true);
    // A committed edit emits commitData before closeEditor, while a cancelled one emits
    // closeEditor alone. The text is taken here, while the editor still holds it.
    connect(itemDelegate(), &QAbstractItemDelegate::commitData, this, [this](QWidget *editor) {
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            m_editText = line->text();
            m_edited = true;
        }
    });
    // m_edited still being false means the edit was cancelled. The flag is reset for the next
    // edit, and the text is copied into the callback so that it does not depend on m_editText
    // later.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this](QWidget *) {
        const bool cancelled = !m_edited;
        m_edited = false;
        const QString text = m_editText;
        AfterLabelEdit(this, currentItem(),
                       [this, text, cancelled](QTreeWidgetItem *item) { EndLabelEdit(item, text, cancelled); });
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { emit contextChanged(); });
}

// Returns null for no item, for the root, which has no data in this role, and for a category that
// is not stored yet.
CTreatTermRecord *CPhraseTree::Row(const QTreeWidgetItem *item)
{
    return item ? reinterpret_cast<CTreatTermRecord *>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem *CPhraseTree::AddItem(QTreeWidgetItem *parent, CTreatTermRecord *row)
{
    auto *item = new QTreeWidgetItem(parent, QStringList(row ? row->GetName() : kNewCategory));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(row)));
    return item;
}

CTreatTermRecord *CPhraseTree::MajorRow() const
{
    QTreeWidgetItem *item = currentItem();
    if (!item || item == Root())
        return nullptr;
    return item->parent() == Root() ? Row(item) : Row(item->parent());
}

// The root has no parent and a major node has the root as parent, so both give null.
CTreatTermRecord *CPhraseTree::MinorRow() const
{
    QTreeWidgetItem *item = currentItem();
    return item && item->parent() && item->parent() != Root() ? Row(item) : nullptr;
}

QString CPhraseTree::MajorCaption() const
{
    QTreeWidgetItem *item = currentItem();
    if (!item || item == Root())
        return kUnclassified;
    return item->parent() == Root() ? item->text(0) : item->parent()->text(0);
}

QString CPhraseTree::MinorCaption() const
{
    QTreeWidgetItem *item = currentItem();
    if (!item || item == Root())
        return kUnclassified;
    return item->parent() == Root() ? QString() : item->text(0);
}

// Templates hang on major classes, so a selected minor node gives the id of its major. The result
// is empty when there is no major row.
QString CPhraseTree::TemplateParent() const
{
    CTreatTermRecord *major = MajorRow();
    return major ? major->GetId() : QString();
}

// contextMenuEvent picks the action by position in this list, so a change of order here has to be
// made there as well.
QStringList CPhraseTree::MenuEntries(QTreeWidgetItem *item) const
{
    if (!item)
        return {};
    if (item == Root())
        return {QStringLiteral("新增疾病大类(&N)\tNew")};
    QStringList entries{QStringLiteral("删除(&D)\tDel"), QStringLiteral("修改(&E)\tCtrl+E")};
    if (item->parent() == Root())
        entries << QStringLiteral("新增疾病小类(&N)\tNew");
    else
        entries << QStringLiteral("设为常用的(&U)\tUsual");
    return entries;
}

// A miss leaves the current selection alone. A hit becomes the current item, which the menu
// actions work on.
QTreeWidgetItem *CPhraseTree::HitItem(const QPoint &point)
{
    QTreeWidgetItem *item = itemAt(point);
    // Only the label or its icon counts, not the indentation before it.
    if (item && !visualItemRect(item).contains(point))
        item = nullptr;
    if (item)
        setCurrentItem(item);
    return item;
}

void CPhraseTree::contextMenuEvent(QContextMenuEvent *event)
{
    QTreeWidgetItem *item = HitItem(event->pos());
    if (!item)
        return;
    QMenu menu(this);
    const QStringList entries = MenuEntries(item);
    for (int i = 0; i < entries.size(); ++i) {
        QAction *action = menu.addAction(entries[i]);
        // Entry 2 differs by level: on a major node it adds a minor class, on a minor node it
        // toggles the usual mark.
        if (item == Root() || (item->parent() == Root() && i == 2)) {
            connect(action, &QAction::triggered, this, [this] { NewCategory(); });
        } else if (i == 0) {
            connect(action, &QAction::triggered, this, [this] { DeleteSelected(); });
        } else if (i == 1) {
            connect(action, &QAction::triggered, this, [this] { StartEdit(currentItem()); });
        } else {
            CTreatTermRecord *row = Row(item);
            action->setCheckable(true);
            action->setChecked(row && row->GetSpell() == kUsual);
            connect(action, &QAction::triggered, this, [this] { ToggleUsual(); });
        }
    }
    menu.exec(event->globalPos());
}

void CPhraseTree::StartEdit(QTreeWidgetItem *item)
{
    if (item && item != Root())
        editItem(item, 0);
}

// The new node becomes a major class when the root or nothing is selected. Otherwise it becomes a
// minor class, either under the selected major or beside the selected minor. It has no row until
// its edit ends.
QTreeWidgetItem *CPhraseTree::NewCategory()
{
    QTreeWidgetItem *selected = currentItem();
    QTreeWidgetItem *parent = Root();
    if (selected && selected != Root())
        parent = selected->parent() == Root() ? selected : selected->parent();
    QTreeWidgetItem *item = AddItem(parent, nullptr);
    parent->setExpanded(true);
    // Has to be current before editing starts, because the closeEditor handler passes
    // currentItem() on to EndLabelEdit.
    setCurrentItem(item);
    StartEdit(item);
    return item;
}

// Cancelling restores the old name of a stored category, but a new one is still inserted, under
// the default name.
bool CPhraseTree::EndLabelEdit(QTreeWidgetItem *item, const QString &text, bool cancelled)
{
    if (!item || item == Root())
        return false;
    CTreatTermRecord *row = Row(item);
    if (row) {
        if (cancelled) {
            item->setText(0, row->GetName());
            return false;
        }
        const QString stored = CTableRecord::StoredForm(text);
        const QString id = row->GetId();
        CSaveWait wait(this, TreatmentBus());
        const bool renamed = wait.Run([&] { return PhraseData::RenameTerm(id, stored); });
        if (renamed)
            row->SetName(stored);
        // The label is taken from the row in both cases: it shows the stored form after a success
        // and falls back to the old name after a failure.
        item->setText(0, row->GetName());
        if (!renamed)
            ShowMessageBox(wait.FailureText(), QString());
        return renamed;
    }
    auto fresh = std::make_unique<CTreatTermRecord>();
    fresh->SetId(NewRowId());
    fresh->SetName(cancelled ? kNewCategory : text);
    if (item->parent() == Root()) {
        fresh->SetClass(kMajorClass);
    } else {
        fresh->SetClass(kMinorClass);
        fresh->SetParent(Row(item->parent()) ? Row(item->parent())->GetId() : QString());
    }
    // A failed insert leaves the item in the tree only, as typed.
    CSaveWait wait(this, TreatmentBus(), fresh.get());
    // On failure the node keeps its null row, so editing its label again comes back to this
    // insert.
    if (!wait.Run([&fresh] { return PhraseData::InsertTerm(*fresh); })) {
        ShowMessageBox(wait.FailureText(), QString());
        if (!cancelled)
            item->setText(0, text);
        return true;
    }
    // Brings the values of the new row to the form RenameTerm also stores, so the cache and the
    // label show the same text.
    for (QString &value : *fresh->GetValueMap())
        value = CTableRecord::StoredForm(value);
    // Ownership leaves the unique_ptr here; from now on the cache list and the node share the
    // pointer.
    CTreatTermRecord *stored = fresh.release();
    m_cache.GetTreatTermCache(true).append(stored);
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(stored)));
    item->setText(0, stored->GetName());
    // The selection has not moved, but its row went from null to a real one, so listeners have to
    // read the context again.
    emit contextChanged();
    return true;
}

bool CPhraseTree::ToggleUsual()
{
    CTreatTermRecord *row = Row(currentItem());
    if (!row)
        return false;
    // Switches between the word and an empty spell: a marked term is cleared, and a term with
    // another spell gets the mark in its place.
    const QString spell = row->GetSpell() == kUsual ? QString() : kUsual;
    const QString id = row->GetId();
    CSaveWait wait(this, TreatmentBus());
    if (!wait.Run([&] { return PhraseData::SetTermSpell(id, spell); })) {
        ShowMessageBox(wait.FailureText(), QString());
        return false;
    }
    row->SetSpell(spell);
    return true;
}

// The category and what hangs directly on it go in one transaction; the
// rows removed leave the caches as well.
bool CPhraseTree::DeleteSelected()
{
    QTreeWidgetItem *item = currentItem();
    if (!item || item == Root())
        return false;
    if (!AskYesNo(QStringLiteral("的确要删除短语分类：“%1”吗？删除该短语分类将导致其下的短语一并被删除！").arg(item->text(0)),
                  QStringLiteral("提示")))
        return false;
    CTreatTermRecord *row = Row(item);
    // A category whose insert failed exists in the tree alone, so it needs no statement and no
    // cache clean-up.
    if (row) {
        const QString rowId = row->GetId();
        CSaveWait wait(this, TreatmentBus());
        if (!wait.Run([&rowId] { return PhraseData::DeleteCategory(rowId); })) {
            ShowMessageBox(wait.FailureText(), QString());
            return false;
        }
        QList<CTreatTermRecord *> &terms = m_cache.GetTreatTermCache(true);
        // Runs backwards because takeAt moves the later rows down by one, and those have been
        // checked already. The comparison uses the copied rowId, since row itself may be retired
        // partway through.
        for (qsizetype i = terms.size() - 1; i >= 0; --i) {
            if (terms[i] == row || terms[i]->GetParent() == rowId)
                RetireCachedRow(terms.takeAt(i));
        }
        QList<CTemplateRecord *> &templates = m_cache.GetTemplateCache(true);
        for (qsizetype i = templates.size() - 1; i >= 0; --i) {
            if (templates[i]->GetParent() == rowId)
                RetireCachedRow(templates.takeAt(i));
        }
    }
    // Deleting the item also takes it out of the tree, together with its child nodes.
    delete item;
    emit contextChanged();
    return true;
}
