// Image box. Entries hold the pictures in display order; the list widget
// shows one icon item per entry, keyed by its path in the item's data.
#include "qznimagebox.h"

#include "thumbnailloader.h"

#include <QContextMenuEvent>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTimer>

namespace {
// Item data role of the path that leads from a list item back to its entry. It must stay different
// from kThumbnailStateRole, which is stored on the same items.
constexpr int kKeyRole = Qt::UserRole + 1;
}

CQZNImageBox::CQZNImageBox(QWidget *parent) : QListWidget(parent)
{
    qRegisterMetaType<QZNIMAGE_NOTIFY>();
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setUniformItemSizes(true);
    setWordWrap(true);
    // Applies the members' initial values through the public setters, so icon size, grid and
    // placeholder are set up by the same code as later changes.
    SetImage(&m_thumbnail, nullptr, &m_gap);
    SetMode(m_layout, m_marks);
    connect(this, &QListWidget::itemChanged, this, &CQZNImageBox::OnItemChanged);
    // A box destroyed while its thumbnails are decoded is disconnected, so
    // late results are dropped.
    connect(&CThumbnailLoader::Instance(), &CThumbnailLoader::Ready, this, &CQZNImageBox::OnThumbnailReady);
}

CQZNImageBox::~CQZNImageBox() = default;

// A null or invalid size leaves the present one alone, so thumbnail and gap can be changed
// separately. The middle argument is ignored.
void CQZNImageBox::SetImage(const QSize *thumbnail, const void *, const QSize *gap)
{
    if (thumbnail && thumbnail->isValid()) {
        m_thumbnail = *thumbnail;
        // The composed pixmaps have the old size and can't be reused. Items get pictures of the
        // new size at their next ShowEntry, for instance through Refresh.
        m_drawn.clear();
    }
    if (gap && gap->isValid())
        m_gap = *gap;
    setIconSize(m_thumbnail);
    // A cell holds the thumbnail, the gap and one line of text: 100 x 80 with a gap of 10 x 10 and
    // a font height of 15 makes 110 x 105.
    setGridSize(m_thumbnail + m_gap + QSize(0, fontMetrics().height()));
    m_placeholder = QPixmap(m_thumbnail);
    m_placeholder.fill(QColor(240, 240, 240));
}

// Layout 0 is a single column, 2 is rows that wrap, and other values give a single row. Marks 1
// hides the check boxes; other values show them. Refresh is needed because the check boxes are set
// per item.
void CQZNImageBox::SetMode(quint16 layout, quint16 marks)
{
    m_layout = layout;
    m_marks = marks;
    setFlow(layout == 0 ? QListView::TopToBottom : QListView::LeftToRight);
    setWrapping(layout == 2);
    Refresh();
}

bool CQZNImageBox::Create(QWidget *parent, int id)
{
    m_id = id;
    if (parent && parentWidget() != parent)
        setParent(parent);
    show();
    return true;
}

QListWidgetItem *CQZNImageBox::ItemOf(const QString &key) const
{
    return m_items.value(key);
}

// Returns nullptr for an unknown path. The entries are held by unique_ptr, so the pointer stays
// good while others are added, until this entry is removed or the box is cleared.
QZNIMAGE *CQZNImageBox::GetImageInfo(const QString &key) const
{
    return m_byPath.value(key);
}

QZNIMAGE *CQZNImageBox::EntryOf(const QListWidgetItem *item) const
{
    return item ? GetImageInfo(item->data(kKeyRole).toString()) : nullptr;
}

// The cached thumbnail, or the placeholder while the loader decodes it; a
// file that cannot be read shows "?".
QPixmap CQZNImageBox::Thumbnail(const QZNIMAGE &entry, ThumbnailState &state)
{
    CThumbnailLoader &loader = CThumbnailLoader::Instance();
    QString cacheKey;
    // Asks the cache without starting a decode. The key it fills in identifies the cached picture
    // and is also used to ask whether decoding has failed.
    const QImage image = loader.Cached(entry.path, m_thumbnail, &cacheKey);
    if (!image.isNull()) {
        state = ThumbnailShown;
        m_waiting.remove(entry.path);
        // Drawings change only through AddImage, which forgets the drawn one.
        DrawnThumbnail &drawn = m_drawn[entry.path];
        // A new cache key means the pixmap was composed from another decoded picture, so it is
        // composed again. Otherwise repeated calls cost only a lookup.
        if (drawn.cacheKey != cacheKey) {
            drawn.cacheKey = cacheKey;
            drawn.pixmap = Compose(image, entry);
        }
        return drawn.pixmap;
    }
    if (cacheKey.isEmpty() || loader.Failed(cacheKey)) {
        state = ThumbnailUnreadable;
        m_waiting.remove(entry.path);
        return Compose(QImage(), entry);
    }
    state = ThumbnailWaiting;
    m_waiting.insert(entry.path);
    // Collects all misses of one pass into a single request: 200 pictures added in a row queue one
    // RequestWaiting, which runs when control returns to the event loop.
    if (!m_requestQueued) {
        m_requestQueued = true;
        QTimer::singleShot(0, this, &CQZNImageBox::RequestWaiting);
    }
    return m_placeholder;
}

QPixmap CQZNImageBox::Compose(const QImage &image, const QZNIMAGE &entry) const
{
    QPixmap canvas(m_thumbnail);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    if (image.isNull()) {
        painter.fillRect(canvas.rect(), QColor(230, 230, 230));
        painter.drawText(canvas.rect(), Qt::AlignCenter, QStringLiteral("?"));
        return canvas;
    }
    // The decoded picture keeps its own proportions and is centred; the rest of the canvas stays
    // transparent.
    QRect target(QPoint(0, 0), image.size());
    target.moveCenter(canvas.rect().center());
    painter.drawImage(target, image);
    const QSize full = CThumbnailLoader::FullSizeOf(image);
    if (!entry.annotations.IsEmpty() && full.width() > 0) {
        painter.translate(target.topLeft());
        // Annotations are in full-size pixels. For a picture 4000 wide decoded to 200 the scale is
        // 0.05, so a point at x = 1000 lands 50 pixels from the picture's left edge. The
        // translation comes first because it is in thumbnail pixels. Pen widths go through the
        // same painter scale.
        const double scale = double(image.width()) / full.width();
        painter.scale(scale, scale);
        entry.annotations.Draw(&painter);
    }
    return canvas;
}

// Asked once the items are laid out, the visible ones first.
void CQZNImageBox::RequestWaiting()
{
    // Reset before the work, so a miss that comes up during it can queue another pass.
    m_requestQueued = false;
    if (m_waiting.isEmpty())
        return;
    // Carries out the pending layout now; visualItemRect below would otherwise give places from
    // before the latest items were added.
    executeDelayedItemsLayout();
    const QRect shown = viewport()->rect();
    CThumbnailLoader &loader = CThumbnailLoader::Instance();
    for (int row = 0; row < count(); ++row) {
        const QString key = item(row)->data(kKeyRole).toString();
        // Visible items pass 1 and the others 0. Paths stay in m_waiting until Thumbnail finds
        // them cached or failed.
        if (m_waiting.contains(key))
            loader.Request(key, m_thumbnail, visualItemRect(item(row)).intersects(shown) ? 1 : 0);
    }
}

void CQZNImageBox::OnThumbnailReady(const QString &path, QSize bound, const QString &, const QImage &)
{
    // The loader is shared, so results asked for by other boxes or for other sizes arrive here
    // too. Only a path this box awaits at its present size is used.
    if (bound != m_thumbnail || !m_waiting.contains(path))
        return;
    QListWidgetItem *line = ItemOf(path);
    QZNIMAGE *entry = GetImageInfo(path);
    // The delivered image isn't used directly; ShowEntry fetches it from the cache again, which
    // also composes the annotations and handles a failure.
    if (line && entry)
        ShowEntry(line, *entry);
}

void CQZNImageBox::ShowEntry(QListWidgetItem *item, const QZNIMAGE &entry)
{
    // The setters below fire itemChanged, which OnItemChanged would take for edits by the user. It
    // is a counter and not a flag, so nested sections stay quiet until the outermost ends.
    ++m_quiet;
    item->setData(kKeyRole, entry.path);
    const QString shown = ShownNote(entry.note);
    item->setText(shown);
    item->setToolTip(shown);
    ThumbnailState state = ThumbnailWaiting;
    item->setIcon(QIcon(Thumbnail(entry, state)));
    item->setData(kThumbnailStateRole, state);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    if (m_marks != 1) {
        flags |= Qt::ItemIsUserCheckable;
        item->setCheckState(entry.state & QZNIMAGE_MARKED ? Qt::Checked : Qt::Unchecked);
    } else {
        // An invalid value removes the check state. Clearing the checkable flag alone would leave
        // the box drawn.
        item->setData(Qt::CheckStateRole, QVariant());
    }
    item->setFlags(flags);
    --m_quiet;
}

void CQZNImageBox::SetNoteShown(std::function<QString(const QString &)> shown)
{
    // An empty function shows the notes as stored. The labels are rebuilt because the new function
    // can give other text for the same notes.
    m_noteShown = std::move(shown);
    for (int row = 0; row < count(); ++row) {
        if (const QZNIMAGE *entry = EntryOf(item(row)))
            ShowEntry(item(row), *entry);
    }
}

QString CQZNImageBox::ShownNote(const QString &note) const
{
    return m_noteShown ? m_noteShown(note) : note;
}

bool CQZNImageBox::AddImage(const QString &path, const QString &note, const QString &id,
                            const QString &graphPath)
{
    if (path.isEmpty())
        return false;
    // A path already in the box is updated in place and keeps its position and state bits; only an
    // unknown path gets a new entry.
    QZNIMAGE *entry = GetImageInfo(path);
    QListWidgetItem *line = ItemOf(path);
    if (!entry) {
        m_entries.push_back(std::make_unique<QZNIMAGE>());
        entry = m_entries.back().get();
        entry->path = path;
        m_byPath.insert(path, entry);
    }
    entry->note = note;
    entry->id = id;
    entry->graphPath = graphPath;
    entry->annotations.RemoveAll();
    // Must go with each change of the annotations: the cache key depends on the picture, so
    // Thumbnail would go on showing the old drawing.
    m_drawn.remove(path);
    // The result isn't checked. A drawing file that can't be read leaves the list empty, and the
    // picture is added all the same.
    if (!graphPath.isEmpty())
        entry->annotations.LoadFile(graphPath);
    if (!line) {
        AddItemFor(entry);
        return true;
    }
    ShowEntry(line, *entry);
    return true;
}

void CQZNImageBox::AddItemFor(QZNIMAGE *entry)
{
    auto *line = new QListWidgetItem;
    // The key is set before the item joins the list, so a slot called from addItem can already
    // find the entry. The list widget owns the item from then on.
    line->setData(kKeyRole, entry->path);
    m_items.insert(entry->path, line);
    ++m_quiet;
    addItem(line);
    --m_quiet;
    ShowEntry(line, *entry);
}

void CQZNImageBox::Clear()
{
    ++m_quiet;
    // Deletes the items, so the pointers in m_items are dead from here until that map is emptied
    // below. Likewise m_byPath points into m_entries, and the two are cleared together.
    clear();
    --m_quiet;
    m_entries.clear();
    m_byPath.clear();
    m_items.clear();
    m_waiting.clear();
    m_drawn.clear();
}

// One repaint for the whole box instead of a change notice per item and role.
void CQZNImageBox::Refresh()
{
    {
        // Blocks the model and not the box, since it is the model that tells the view about each
        // changed role. The view then knows of no change, hence the explicit update at the end.
        const QSignalBlocker quiet(model());
        for (int row = 0; row < count(); ++row) {
            if (const QZNIMAGE *entry = EntryOf(item(row)))
                ShowEntry(item(row), *entry);
        }
    }
    viewport()->update();
}

void CQZNImageBox::Clone(const CQZNImageBox *other)
{
    if (!other || other == this)
        return;
    Clear();
    m_noteShown = other->m_noteShown;
    // The finished pixmaps fit only a box with the same thumbnail size. This box keeps its own
    // size, mode and id.
    if (other->m_thumbnail == m_thumbnail)
        m_drawn = other->m_drawn;
    // Goes through the source in display order. Each entry is copied with its annotations, so
    // later changes in one box don't reach the other.
    for (const QZNIMAGE *source : other->GetPicList()) {
        m_entries.push_back(std::make_unique<QZNIMAGE>(*source));
        m_byPath.insert(source->path, m_entries.back().get());
        AddItemFor(m_entries.back().get());
    }
}

QString CQZNImageBox::GetID(const QString &key) const
{
    const QZNIMAGE *entry = GetImageInfo(key);
    return entry ? entry->id : QString();
}

quint32 CQZNImageBox::GetState(const QString &key) const
{
    const QZNIMAGE *entry = GetImageInfo(key);
    return entry ? entry->state : 0;
}

bool CQZNImageBox::SetState(const QString &key, quint32 state)
{
    QZNIMAGE *entry = GetImageInfo(key);
    if (!entry)
        return false;
    // Replaces all bits. A caller that wants to change one has to combine it with GetState first.
    entry->state = state;
    if (QListWidgetItem *line = ItemOf(key))
        ShowEntry(line, *entry);
    return true;
}

bool CQZNImageBox::ReplaceImage(const QString &oldPath, const QString &newPath)
{
    QZNIMAGE *entry = GetImageInfo(oldPath);
    // The path is the key, so a new path held by another entry is refused. The same path is
    // allowed and has the thumbnail composed again.
    if (!entry || newPath.isEmpty() || (newPath != oldPath && GetImageInfo(newPath)))
        return false;
    QListWidgetItem *line = ItemOf(oldPath);
    entry->path = newPath;
    // Removed before the insert, so the key survives when both paths are equal. The same order is
    // kept for m_items.
    m_byPath.remove(oldPath);
    m_byPath.insert(newPath, entry);
    m_items.remove(oldPath);
    m_waiting.remove(oldPath);
    m_drawn.remove(oldPath);
    if (line) {
        m_items.insert(newPath, line);
        ShowEntry(line, *entry);
    }
    return true;
}

// The key must not be a reference to the path inside the entry, since that string is destroyed
// with it. Callers pass a copy.
void CQZNImageBox::RemoveEntry(const QString &key)
{
    if (QListWidgetItem *line = ItemOf(key)) {
        ++m_quiet;
        // takeItem only detaches the item; deleting it is up to the caller.
        delete takeItem(row(line));
        --m_quiet;
    }
    m_items.remove(key);
    m_byPath.remove(key);
    m_waiting.remove(key);
    m_drawn.remove(key);
    // Comes last, because m_byPath points to the entry freed here.
    std::erase_if(m_entries, [&key](const auto &entry) { return entry->path == key; });
}

bool CQZNImageBox::DeleteImage(const QString &id)
{
    // Takes the first entry with this id and stops, as the removal invalidates the loop. Unlike
    // DeleteImages it sends no notice.
    for (const auto &entry : m_entries) {
        if (entry->id == id) {
            const QString key = entry->path;   // the entry goes with its path
            RemoveEntry(key);
            return true;
        }
    }
    return false;
}

int CQZNImageBox::DeleteImages()
{
    // The paths are collected first, since both the removal and the parent's reaction to the
    // notice change the list being walked.
    QStringList marked;
    for (const QZNIMAGE *entry : GetPicList()) {
        if (entry->state & QZNIMAGE_MARKED)
            marked << entry->path;
    }
    // The parent may already have removed the item while told (its own
    // deletion notice comes back at once); it is gone either way.
    for (const QString &key : marked) {
        Send(3, key);
        if (GetImageInfo(key))
            RemoveEntry(key);
    }
    // Counts all pictures that were marked, including those the parent removed itself.
    return static_cast<int>(marked.size());
}

QString CQZNImageBox::GetSelectedID() const
{
    const QZNIMAGE *entry = EntryOf(currentItem());
    return entry ? entry->id : QString();
}

bool CQZNImageBox::GetSelectedStr(QString &key) const
{
    const QZNIMAGE *entry = EntryOf(currentItem());
    key = entry ? entry->path : QString();
    return entry != nullptr;
}

bool CQZNImageBox::GetSelectedImg(QString &path, QString &note, QString &id) const
{
    const QZNIMAGE *entry = EntryOf(currentItem());
    if (!entry)
        return false;
    path = entry->path;
    note = entry->note;
    id = entry->id;
    return true;
}

// Goes by the check marks, not by the current item. The three lists are appended to and not
// cleared, and they grow in step, so equal positions belong to the same picture if they start
// equally long.
int CQZNImageBox::GetSelectedImgs(QStringList &paths, QStringList &notes, QStringList &ids) const
{
    int marked = 0;
    for (const QZNIMAGE *entry : GetPicList()) {
        if (!(entry->state & QZNIMAGE_MARKED))
            continue;
        paths << entry->path;
        notes << entry->note;
        ids << entry->id;
        ++marked;
    }
    return marked;
}

// Walks the rows and not m_entries, which gives the display order. The entries still belong to the
// box.
QList<QZNIMAGE *> CQZNImageBox::GetPicList() const
{
    QList<QZNIMAGE *> list;
    for (int row = 0; row < count(); ++row) {
        if (QZNIMAGE *entry = EntryOf(item(row)))
            list << entry;
    }
    return list;
}

QSize CQZNImageBox::DrawImage(const QString &path, QPixmap &into, QSize bound)
{
    QSize full;
    // Decodes during the call, without the waiting and placeholder used for the box's items. The
    // pixmap is scaled for bound, while the returned size is that of the full picture; 0 x 0 means
    // it could not be read.
    const QImage image = CThumbnailLoader::DecodeScaled(path, bound, &full);
    if (image.isNull()) {
        into = QPixmap();
        return QSize(0, 0);
    }
    into = QPixmap::fromImage(image);
    return full;
}

bool CQZNImageBox::DrawImage(const QString &path, QPainter *painter, const QRect &rect)
{
    if (!painter || rect.isEmpty())
        return false;
    // At the size the rectangle takes on the painter's device (a printer's dots).
    const QSize onDevice = painter->deviceTransform().mapRect(QRectF(rect)).size().toSize();
    // With a painter scaled by 4, a rectangle of 100 x 50 asks for 400 x 200 pixels, so print
    // keeps its detail.
    const QImage image = CThumbnailLoader::DecodeScaled(path, onDevice);
    if (image.isNull())
        return false;
    // Back in the painter's units: a 400 x 300 picture in a 100 x 100 rectangle is drawn 100 x 75
    // and centred.
    QRect target(QPoint(0, 0), image.size().scaled(rect.size(), Qt::KeepAspectRatio));
    target.moveCenter(rect.center());
    painter->drawImage(target, image);
    return true;
}

void CQZNImageBox::Send(int code, const QString &key, quint32 value, const QString &text)
{
    QZNIMAGE_NOTIFY nm;
    nm.idFrom = m_id;
    nm.code = code;
    nm.key = key;
    nm.value = value;
    nm.text = text;
    // Directly connected slots run before this returns and may remove entries. Callers must look
    // an entry up again afterwards.
    emit notify(nm);
}

// A mark ticked by the user, or a note edited in place.
void CQZNImageBox::OnItemChanged(QListWidgetItem *item)
{
    QZNIMAGE *entry = EntryOf(item);
    if (m_quiet || !entry)
        return;
    if (item->flags() & Qt::ItemIsUserCheckable) {
        const bool marked = item->checkState() == Qt::Checked;
        // Touches only the mark bit, so the other state bits survive a tick.
        entry->state = marked ? entry->state | QZNIMAGE_MARKED : entry->state & ~QZNIMAGE_MARKED;
    }
    // Compared with the shown form and not the stored note, as SetNoteShown can make them differ;
    // a mere tick would otherwise pass for an edited note.
    if (item->text() != ShownNote(entry->note)) {
        // The parent stores the note (or not), once the label's editor has
        // closed: a save's wait inside the list's commit would free the
        // editor under it. The box then shows what it holds.
        QMetaObject::invokeMethod(
            this,
            [this, key = entry->path, text = item->text()] {
                Send(4, key, 0, text);
                // Looked up again after the notice, as the parent may have removed the picture or
                // stored the note. If the note wasn't stored, ShowEntry puts the old label back.
                QZNIMAGE *after = GetImageInfo(key);
                if (QListWidgetItem *line = ItemOf(key); line && after)
                    ShowEntry(line, *after);
            },
            Qt::QueuedConnection);
    }
}

void CQZNImageBox::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first, so the clicked picture is normally already the current item when
    // the parent hears of the click.
    QListWidget::mousePressEvent(event);
    const QZNIMAGE *entry = EntryOf(itemAt(event->position().toPoint()));
    if (!entry || event->button() != Qt::LeftButton)
        return;
    // The bits add up: a click with Control held sends 1 + 8 = 9, with Shift 1 + 4 = 5.
    quint32 keys = QZNIMAGE_MK_LBUTTON;
    if (event->modifiers() & Qt::ControlModifier)
        keys |= QZNIMAGE_MK_CONTROL;
    if (event->modifiers() & Qt::ShiftModifier)
        keys |= QZNIMAGE_MK_SHIFT;
    Send(1, entry->path, keys);
}

// The base class isn't called, so its own double-click signals stay out. The first press of the
// pair has already sent code 1.
void CQZNImageBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QZNIMAGE *entry = EntryOf(itemAt(event->position().toPoint()));
    if (entry && event->button() == Qt::LeftButton)
        Send(2, entry->path);
}

void CQZNImageBox::contextMenuEvent(QContextMenuEvent *event)
{
    QListWidgetItem *line = itemAt(event->pos());
    const QZNIMAGE *entry = EntryOf(line);
    if (!entry)
        return;
    // Copied because the menu runs its own event loop, in which the entry can change or go.
    const QString key = entry->path;
    QMenu menu(this);
    QAction *note = menu.addAction(QStringLiteral("修改备注"));
    QAction *right = menu.addAction(QStringLiteral("顺时针旋转"));
    QAction *left = menu.addAction(QStringLiteral("逆时针旋转"));
    QAction *chosen = menu.exec(event->globalPos());
    if (chosen == note)
        editItem(line);
    else if (chosen == right)
        Send(32, key, 1);
    else if (chosen == left)
        Send(32, key, 0);
}
