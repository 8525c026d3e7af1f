// Tree combo. The combo's own list holds one entry, the text shown; the
// tree lives in a popup frame of its own so that ticking a box does not
// close it.
#include "nettleby.h"

#include <QFrame>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The check state last seen, so that other changes of an item (its text,
// its data) are not taken for a tick.
constexpr int kKnownStateRole = Qt::UserRole + 2;

// Writes the remembered state and the shown one together, so that a later change of the item finds
// them equal. Between the two writes they can differ while itemChanged fires, so the callers keep
// m_quiet above zero around this.
void SetState(QStandardItem *item, Qt::CheckState state)
{
    item->setData(static_cast<int>(state), kKnownStateRole);
    item->setCheckState(state);
}

} // namespace

Nettleby::Nettleby(QWidget *parent)
    : QComboBox(parent), m_popup(new QFrame(this, Qt::Popup)), m_tree(new NettlebyDropList(m_popup))
{
    m_popup->setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_tree);
    // The one entry that ShowText rewrites at index 0; without it there would be nothing to show.
    addItem(QString());
    connect(m_tree, &NettlebyDropList::picked, this, &Nettleby::OnPicked);
    connect(m_tree->Items(), &QStandardItemModel::itemChanged, this, &Nettleby::OnItemChanged);
}

Nettleby::~Nettleby() = default;

// Qt hides a widget when its parent changes, so after a move to another parent the box must be
// shown again. A null parent leaves the box where it is.
bool Nettleby::SubclassDlgItem(int id, QWidget *parent)
{
    m_id = id;
    if (parent && parentWidget() != parent)
        setParent(parent);
    return true;
}

// SetCheckable covers items made later; the loop brings the present ones into line. Switching on
// clears earlier ticks, and switching off removes the check state, since the view draws a box
// wherever an item has one.
void Nettleby::SetHasCheckboxes(bool has)
{
    m_tree->SetCheckable(has);
    ++m_quiet;
    for (QStandardItem *item = m_tree->GetNextItem(nullptr); item; item = m_tree->GetNextItem(item)) {
        item->setCheckable(has);
        if (has)
            SetState(item, Qt::Unchecked);
        else
            item->setData(QVariant(), Qt::CheckStateRole);
    }
    --m_quiet;
}

// Looks at direct children only and gives the first whose text matches exactly; a null parent
// means the top level.
QStandardItem *Nettleby::FindChild(QStandardItem *parent, const QString &text) const
{
    const QStandardItem *host = parent ? parent : m_tree->Items()->invisibleRootItem();
    for (int row = 0; row < host->rowCount(); ++row) {
        if (host->child(row)->text() == text)
            return host->child(row);
    }
    return nullptr;
}

QStandardItem *Nettleby::AddString(const QString &path)
{
    // Empty parts are dropped, so "全部/" and "全部" name the same item and "///" names none.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStandardItem *at = nullptr;
    ++m_quiet;
    for (const QString &part : parts) {
        QStandardItem *next = FindChild(at, part);
        if (!next) {
            next = m_tree->InsertItem(part, at);
            // A new child under a ticked item keeps the tree consistent.
            if (at && m_tree->IsCheckable() && at->checkState() == Qt::Checked)
                SetState(next, Qt::Checked);
        }
        at = next;
    }
    --m_quiet;
    if (at)
        UpdateAncestors(at);
    return at;
}

bool Nettleby::SetItemData(QStandardItem *item, intptr_t data)
{
    return m_tree->SetItemData(item, data);
}

intptr_t Nettleby::GetItemData(const QStandardItem *item) const
{
    return m_tree->GetItemData(item);
}

bool Nettleby::SetCheck(QStandardItem *item, bool checked)
{
    if (!item || !m_tree->IsCheckable())
        return false;
    // The item's branch comes first because the ancestors are worked out from their children's
    // states. m_quiet is a count, not a flag, since UpdateAncestors raises it again inside.
    ++m_quiet;
    SetBranch(item, checked ? Qt::Checked : Qt::Unchecked);
    UpdateAncestors(item);
    --m_quiet;
    ShowText();
    return true;
}

bool Nettleby::IsItemChecked(const QStandardItem *item) const
{
    return item && item->isCheckable() && item->checkState() == Qt::Checked;
}

QStandardItem *Nettleby::GetFirstCheckedItem() const
{
    return GetNextCheckedItem(nullptr);
}

QStandardItem *Nettleby::GetNextCheckedItem(const QStandardItem *item) const
{
    for (QStandardItem *next = m_tree->GetNextItem(item); next; next = m_tree->GetNextItem(next)) {
        if (IsItemChecked(next))
            return next;
    }
    return nullptr;
}

QStandardItem *Nettleby::GetNextItem(const QStandardItem *item) const
{
    return m_tree->GetNextItem(item);
}

QStandardItem *Nettleby::SelectString(const QString &path, QStandardItem *start)
{
    QStandardItem *found = nullptr;
    if (path == QLatin1String(RootString)) {
        found = m_tree->GetRootItem();
    } else {
        QStandardItem *at = start;
        for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            at = FindChild(at, part);
            if (!at)
                break;
        }
        // An empty path leaves at equal to start, which counts as not found; so does a missing
        // part, which leaves at null. In both cases the selection stays.
        found = at != start ? at : nullptr;
    }
    if (!found)
        return nullptr;
    m_tree->SelectItem(found);
    ShowText();
    return found;
}

QStandardItem *Nettleby::GetSelectedItem() const
{
    return m_tree->GetSelectedItem();
}

bool Nettleby::ExpandBranch(QStandardItem *item)
{
    return m_tree->Expand(item, true);
}

void Nettleby::ResetContent()
{
    m_tree->DeleteAllItems();
    ShowText();
}

void Nettleby::showPopup()
{
    const int width = qMax(this->width(), 220);
    const int rows = qMax(1, m_tree->Items()->rowCount());
    // Only top-level rows count: 1 gives 102, raised to 120; 5 give 190; 11 give 322, cut to 320.
    const int height = qBound(120, rows * 22 + 80, 320);
    QPoint below = mapToGlobal(QPoint(0, this->height()));
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (below.y() + height > area.bottom())
            below.setY(mapToGlobal(QPoint(0, 0)).y() - height);
    }
    m_popup->setGeometry(QRect(below, QSize(width, height)));
    m_popup->show();
    m_tree->setFocus();
}

void Nettleby::hidePopup()
{
    m_popup->hide();
    QComboBox::hidePopup();
}

void Nettleby::OnPicked(QStandardItem *item)
{
    if (!item)
        return;
    // Selection, text and closing come before the notice, so a receiver already reads the new
    // item.
    m_tree->SelectItem(item);
    ShowText();
    hidePopup();
    emit notify(m_id, PickedCode);
}

// A box ticked or cleared in the tree by the user.
void Nettleby::OnItemChanged(QStandardItem *item)
{
    // Skips changes made by code and changes that left the check state alone. An item with no
    // remembered state reads as 0, which is Qt::Unchecked, the state InsertItem gives.
    if (m_quiet || !item->isCheckable()
        || item->checkState() == item->data(kKnownStateRole).toInt())
        return;
    ++m_quiet;
    const Qt::CheckState state = item->checkState() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    SetBranch(item, state);
    UpdateAncestors(item);
    --m_quiet;
    ShowText();
    emit notify(m_id, ChecksChangedCode);
}

void Nettleby::SetBranch(QStandardItem *item, Qt::CheckState state)
{
    SetState(item, state);
    for (int row = 0; row < item->rowCount(); ++row)
        SetBranch(item->child(row), state);
}

// Works from the parent to the top, so each level reads children already settled. With two
// children, one ticked gives partly ticked, two give ticked; a partly ticked child keeps its
// parent partly ticked even when none is fully ticked.
void Nettleby::UpdateAncestors(QStandardItem *item)
{
    if (!m_tree->IsCheckable())
        return;
    ++m_quiet;
    for (QStandardItem *up = item->parent(); up; up = up->parent()) {
        int checked = 0;
        int partly = 0;
        for (int row = 0; row < up->rowCount(); ++row) {
            const Qt::CheckState state = up->child(row)->checkState();
            checked += state == Qt::Checked;
            partly += state == Qt::PartiallyChecked;
        }
        Qt::CheckState state = Qt::PartiallyChecked;
        if (checked == up->rowCount())
            state = Qt::Checked;
        else if (checked == 0 && partly == 0)
            state = Qt::Unchecked;
        SetState(up, state);
    }
    --m_quiet;
}

// The box shows the chosen item; with check boxes, the highest ticked
// items when some are ticked.
void Nettleby::SetNoneTickedText(const QString &text)
{
    m_noneTicked = text;
    m_hasNoneTicked = true;
    ShowText();
}

void Nettleby::ShowText()
{
    QString text = m_tree->GetItemText(m_tree->GetSelectedItem());
    if (m_tree->IsCheckable()) {
        QStringList ticked;
        for (QStandardItem *item = GetFirstCheckedItem(); item; item = GetNextCheckedItem(item)) {
            // An item under a ticked parent is left out: with 全部 ticked the text is just "全部", not
            // its departments too. A top item has no parent, and IsItemChecked gives false for
            // null.
            if (!IsItemChecked(item->parent()))
                ticked << item->text();
        }
        if (!ticked.isEmpty())
            text = ticked.join(QLatin1Char(','));
        else if (m_hasNoneTicked)
            text = m_noneTicked;
    }
    setItemText(0, text);
    setToolTip(text);
}
