// Category list. The categories and items are kept here; the list widget
// holds one line per header and per item of an open category.
#include "ashgrove.h"

#include "ashgrovedelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>

CAshgrove::CAshgrove(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new AshgroveDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // currentRowChanged also fires when code moves the current row or removes lines. m_userAction
    // is true only while the base class handles a press or key, so the parent is told of nothing
    // else.
    connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        if (m_userAction)
            emit notify(m_id, SelChangeCode);
    });
}

bool CAshgrove::SubclassDlgItem(int id, QWidget *parent)
{
    m_id = id;
    // Skipped when the parent is already right, since setParent hides a visible widget.
    if (parent && parentWidget() != parent)
        setParent(parent);
    return true;
}

int CAshgrove::FindCategory(const QString &caption) const
{
    for (int i = 0; i < m_categories.size(); ++i) {
        if (m_categories[i].caption == caption)
            return i;
    }
    return -1;
}

int CAshgrove::HeaderLine(int category) const
{
    int line = 0;
    for (int i = 0; i < category; ++i)
        line += 1 + (m_categories[i].open ? static_cast<int>(m_categories[i].items.size()) : 0);
    return line;
}

bool CAshgrove::Locate(int line, int &category, int &item) const
{
    if (line < 0)
        return false;
    int at = 0;
    for (int i = 0; i < m_categories.size(); ++i) {
        const int shown = m_categories[i].open ? static_cast<int>(m_categories[i].items.size()) : 0;
        if (line <= at + shown) {
            category = i;
            item = line - at - 1;
            return true;
        }
        at += 1 + shown;
    }
    return false;
}

QListWidgetItem *CAshgrove::MakeHeader(const Category &category) const
{
    auto *line = new QListWidgetItem(category.caption);
    // Item lines leave HeaderRole unset, which the delegate reads as false.
    line->setData(AshgroveDelegate::HeaderRole, true);
    line->setData(AshgroveDelegate::OpenRole, category.open);
    return line;
}

QListWidgetItem *CAshgrove::MakeItem(const Item &item) const
{
    return new QListWidgetItem(item.text);
}

int CAshgrove::AddCategory(const QString &caption)
{
    const int found = FindCategory(caption);
    if (found >= 0)
        return found;
    m_categories.append(Category{caption, true, {}});
    // The new category is the last one, so appending its header at the end of the widget keeps
    // lines and m_categories in step.
    addItem(MakeHeader(m_categories.last()));
    return static_cast<int>(m_categories.size()) - 1;
}

int CAshgrove::AddCategoryItem(const QString &caption, const QString &text, int pos, int style)
{
    Q_UNUSED(style);
    const int category = AddCategory(caption);
    // Taken after AddCategory, whose append may move the stored categories; nothing below adds
    // another, so the reference stays valid.
    Category &c = m_categories[category];
    // A position outside 0 to size, not only -1, means the end.
    const int index = (pos < 0 || pos > c.items.size()) ? static_cast<int>(c.items.size()) : pos;
    c.items.insert(index, Item{text, 0});
    // A closed category stores the item without a line; SetCategoryState creates the line when it
    // opens.
    if (c.open)
        insertItem(HeaderLine(category) + 1 + index, MakeItem(c.items[index]));
    return index;
}

bool CAshgrove::SetCategoryItemData(const QString &caption, int index, intptr_t data)
{
    const int category = FindCategory(caption);
    if (category < 0 || index < 0 || index >= m_categories[category].items.size())
        return false;
    m_categories[category].items[index].data = data;
    return true;
}

// A result of 0 can mean a stored 0 as well as an unknown caption or index.
intptr_t CAshgrove::GetCategoryItemData(const QString &caption, int index) const
{
    const int category = FindCategory(caption);
    if (category < 0 || index < 0 || index >= m_categories[category].items.size())
        return 0;
    return m_categories[category].items[index].data;
}

QString CAshgrove::GetCategoryItemName(const QString &caption, int index) const
{
    const int category = FindCategory(caption);
    if (category < 0 || index < 0 || index >= m_categories[category].items.size())
        return QString();
    return m_categories[category].items[index].text;
}

int CAshgrove::GetCategoryItemCount(const QString &caption) const
{
    const int category = FindCategory(caption);
    return category < 0 ? 0 : static_cast<int>(m_categories[category].items.size());
}

bool CAshgrove::DeleteCategoryItem(const QString &caption, int index)
{
    const int category = FindCategory(caption);
    if (category < 0 || index < 0 || index >= m_categories[category].items.size())
        return false;
    // takeItem only detaches the line and hands it to the caller, hence the delete. A closed
    // category has no line to remove.
    if (m_categories[category].open)
        delete takeItem(HeaderLine(category) + 1 + index);
    m_categories[category].items.removeAt(index);
    return true;
}

int CAshgrove::FindCategoryItem(const QString &caption, int startAfter, const QString &text) const
{
    const int category = FindCategory(caption);
    if (category < 0)
        return -1;
    const QList<Item> &items = m_categories[category].items;
    // The search begins one past startAfter, so -1 covers the whole category and passing the last
    // hit continues from there.
    for (int i = qMax(0, startAfter + 1); i < items.size(); ++i) {
        if (items[i].text == text)
            return i;
    }
    return -1;
}

QString CAshgrove::GetCategoryName(int index, bool byLine) const
{
    int category = index;
    int item = -1;
    // Without byLine the index is a category number already and is checked only by the range test
    // below.
    if (byLine && !Locate(index, category, item))
        return QString();
    if (category < 0 || category >= m_categories.size())
        return QString();
    return m_categories[category].caption;
}

int CAshgrove::GetCategoryItemIndex(int line) const
{
    int category = -1;
    int item = -1;
    return Locate(line, category, item) ? item : -1;
}

bool CAshgrove::IsCategory(int line) const
{
    int category = -1;
    int item = -1;
    return Locate(line, category, item) && item < 0;
}

void CAshgrove::ShowHeader(int category)
{
    // The widget line holds its own copy of the open flag, from which the delegate picks the mark,
    // so this must run after the flag in m_categories changes.
    if (QListWidgetItem *line = this->item(HeaderLine(category)))
        line->setData(AshgroveDelegate::OpenRole, m_categories[category].open);
}

bool CAshgrove::SetCategoryState(const QString &caption, bool open)
{
    const int category = FindCategory(caption);
    if (category < 0)
        return false;
    Category &c = m_categories[category];
    if (c.open == open)
        return true;
    const int first = HeaderLine(category) + 1;
    if (open) {
        c.open = true;
        for (int i = 0; i < c.items.size(); ++i)
            insertItem(first + i, MakeItem(c.items[i]));
    } else {
        // Each removal moves the next item up to the same row, so taking row "first" once per item
        // empties the block.
        for (int i = 0; i < c.items.size(); ++i)
            delete takeItem(first);
        c.open = false;
    }
    ShowHeader(category);
    return true;
}

bool CAshgrove::GetCategoryState(const QString &caption) const
{
    const int category = FindCategory(caption);
    return category >= 0 && m_categories[category].open;
}

bool CAshgrove::SetCurSel(const QString &caption, int index)
{
    const int category = FindCategory(caption);
    if (category < 0 || index < -1 || index >= m_categories[category].items.size())
        return false;
    // An item of a closed category has no line to select, so the category is opened first. For the
    // header, index -1 turns the sum below into HeaderLine itself and the category stays as it is.
    if (index >= 0)
        SetCategoryState(caption, true);
    return SetCurSel(HeaderLine(category) + 1 + index);
}

bool CAshgrove::SetCurSel(int line)
{
    // Every line out of range clears the selection, but only -1 counts as a valid request for that
    // and returns true.
    if (line < 0 || line >= count()) {
        setCurrentRow(-1);
        clearSelection();
        return line == -1;
    }
    setCurrentRow(line);
    scrollToItem(item(line));
    return true;
}

int CAshgrove::GetCurSel() const
{
    const QList<QListWidgetItem *> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : row(chosen.first());
}

void CAshgrove::ResetContent()
{
    // Both stores are emptied together; lines left without categories could no longer be located.
    m_categories.clear();
    clear();
}

// A press on a header opens or closes its category.
void CAshgrove::mousePressEvent(QMouseEvent *event)
{
    // The row is -1 when the press hits no line, and Locate then refuses it.
    const int line = indexAt(event->position().toPoint()).row();
    m_userAction = true;
    QListWidget::mousePressEvent(event);
    // Cleared before the folding below, so the lines it removes and the setCurrentRow call send no
    // notice.
    m_userAction = false;
    int category = -1;
    int item = -1;
    if (event->button() == Qt::LeftButton && Locate(line, category, item) && item < 0) {
        SetCategoryState(m_categories[category].caption, !m_categories[category].open);
        setCurrentRow(HeaderLine(category));
    }
}

void CAshgrove::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Looked up before the fold changes the line numbers. The double click notice goes out for
    // headers as well as items, after the fold.
    const int line = indexAt(event->position().toPoint()).row();
    int category = -1;
    int item = -1;
    if (Locate(line, category, item) && item < 0) {
        // The second press of a double click on a header folds it back.
        mousePressEvent(event);
    }
    if (line >= 0)
        emit notify(m_id, DblClkCode);
}

void CAshgrove::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys and typed searches move the current row inside the base call, so those changes
    // are reported like a mouse selection.
    m_userAction = true;
    QListWidget::keyPressEvent(event);
    m_userAction = false;
}
