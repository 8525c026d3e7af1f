// The image box: thumbnails of picture files, each with its note and a
// mark box. SetMode(layout, marks): layout 0 a column, 1 one row (a strip),
// 2 rows that wrap; marks 1 hides the mark boxes, any other value shows
// them. Notices go to the parent as signals (see QZNIMAGE_NOTIFY).
#pragma once

#include "qznimage.h"

#include <QHash>
#include <QListWidget>
#include <QPixmap>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

class CQZNImageBox : public QListWidget
{
    Q_OBJECT
public:
    // Each item's thumbnail: a placeholder until the loader delivers it.
    enum ThumbnailState { ThumbnailWaiting = 0, ThumbnailShown = 1, ThumbnailUnreadable = 2 };
    static constexpr int kThumbnailStateRole = Qt::UserRole + 2;

    explicit CQZNImageBox(QWidget *parent = nullptr);
    ~CQZNImageBox() override;

    // Thumbnail size and the gap around each (either may be null).
    void SetImage(const QSize *thumbnail, const void *unused, const QSize *gap);
    void SetMode(quint16 layout, quint16 marks);
    // How a note is shown under its thumbnail (a stored day in the lists'
    // form); the note itself is kept, and an edit that leaves the shown
    // text as it was stores nothing.
    void SetNoteShown(std::function<QString(const QString &)> shown);
    bool Create(QWidget *parent, int id);
    int GetDlgCtrlID() const { return m_id; }

    // Adds (or updates) the picture of path; graphPath names its annotations.
    bool AddImage(const QString &path, const QString &note, const QString &id,
                  const QString &graphPath = QString());
    void Clear();
    // Shows the notes, marks and files as the items now hold them.
    void Refresh();
    // Copies every item of another box.
    void Clone(const CQZNImageBox *other);

    QZNIMAGE *GetImageInfo(const QString &key) const;
    QString GetID(const QString &key) const;
    quint32 GetState(const QString &key) const;
    bool SetState(const QString &key, quint32 state);
    bool ReplaceImage(const QString &oldPath, const QString &newPath);
    bool DeleteImage(const QString &id);
    // Removes the marked items, telling the parent (code 3) before each.
    int DeleteImages();

    QString GetSelectedID() const;
    bool GetSelectedStr(QString &key) const;
    bool GetSelectedImg(QString &path, QString &note, QString &id) const;
    // The marked items; returns their number.
    int GetSelectedImgs(QStringList &paths, QStringList &notes, QStringList &ids) const;
    QList<QZNIMAGE *> GetPicList() const;
    // Items whose thumbnail has not arrived yet.
    int WaitingThumbnails() const { return static_cast<int>(m_waiting.size()); }

    // Decodes an image file fitted into bound (device pixels; whole when
    // invalid) and answers the picture's own size, null when it cannot be read.
    static QSize DrawImage(const QString &path, QPixmap &into, QSize bound = QSize());
    // Draws an image file fitted into rect, keeping its proportions.
    static bool DrawImage(const QString &path, QPainter *painter, const QRect &rect);

signals:
    void notify(const QZNIMAGE_NOTIFY &nm);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QListWidgetItem *ItemOf(const QString &key) const;
    QZNIMAGE *EntryOf(const QListWidgetItem *item) const;
    void ShowEntry(QListWidgetItem *item, const QZNIMAGE &entry);
    QPixmap Thumbnail(const QZNIMAGE &entry, ThumbnailState &state);
    QPixmap Compose(const QImage &image, const QZNIMAGE &entry) const;
    void AddItemFor(QZNIMAGE *entry);
    void RequestWaiting();
    void OnThumbnailReady(const QString &path, QSize bound, const QString &cacheKey, const QImage &image);
    void Send(int code, const QString &key, quint32 value = 0, const QString &text = QString());
    void OnItemChanged(QListWidgetItem *item);
    void RemoveEntry(const QString &key);

    std::vector<std::unique_ptr<QZNIMAGE>> m_entries;
    QHash<QString, QZNIMAGE *> m_byPath;
    QHash<QString, QListWidgetItem *> m_items;
    QSet<QString> m_waiting;
    // The drawn thumbnail of each path with the cache key it was drawn from,
    // so that marks, refreshes and copies draw nothing again.
    struct DrawnThumbnail {
        QString cacheKey;
        QPixmap pixmap;
    };
    QHash<QString, DrawnThumbnail> m_drawn;
    QPixmap m_placeholder;
    bool m_requestQueued = false;
    QSize m_thumbnail{150, 150};
    QSize m_gap{10, 30};
    quint16 m_layout = 2;
    quint16 m_marks = 0;
    int m_id = 0;
    QString ShownNote(const QString &note) const;
    int m_quiet = 0;
    std::function<QString(const QString &)> m_noteShown;
};
