// The drop-down result list of the search edit: a popup that paints the
// matching records in the owner's columns, keeps a current entry moved by
// the arrow keys and the mouse, and chooses it on Enter or a click. Other
// typed characters go back to the edit.
#pragma once

#include "recordsearch.h"

#include <QStringList>
#include <QWidget>

class CPindlow;

class CSearchList : public QWidget
{
    Q_OBJECT
    // The records listed and the highlighted row, for test drivers that read the list.
    Q_PROPERTY(QStringList entries READ Entries)
    Q_PROPERTY(int currentIndex READ CurrentIndex)

public:
    static constexpr int RowHeight = 18;
    static constexpr int FirstRowTop = 2;
    static constexpr QRgb CurrentRowColour = 0x00FF80; // RGB(0, 255, 128)

    struct Cell {
        QRect rect;
        QString text;
    };

    explicit CSearchList(CPindlow *owner);

    // Takes the matches, handing back the ones listed before (their room
    // serves the next search).
    void SetEntries(RecordMatches &entries);
    QStringList Entries() const { return m_entries.ToList(); }
    int CurrentIndex() const { return m_current; }
    int FirstVisible() const { return m_first; }
    QString CounterText() const;

    // Where the list goes for an edit and a main window (screen rectangles).
    static QRect Placement(const QRect &edit, const QRect &mainWindow, const QSize &size);
    // The cells of one row from its record's fields: columns from 2 px right
    // of the row's left edge, in field order, until a width of 0 or the
    // record's last field.
    static QList<Cell> RowCells(const QStringList &fields, const int *widths, int count, const QRect &row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void MoveDown();
    void MoveUp();
    void ChooseCurrent();
    void PaintRows(QPainter &painter, const QRect &inner);

    CPindlow *m_owner;
    RecordMatches m_entries;
    int m_current = -1;
    int m_first = 0;
};
