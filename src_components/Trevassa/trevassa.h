// The FDI tooth picker: the tooth numbers of the four quadrants in two rows
// divided by a cross, picked by clicking or by dragging over them. The
// picked teeth are kept as tokens "*<quadrant><tooth>" in the order picked
// ("*11*21"); quadrants 1-4 are permanent teeth, 5-8 the primary teeth of
// the same quadrants. Seen facing the patient: quadrant 1 upper left, 2
// upper right, 4 lower left, 3 lower right, tooth 1 next to the midline.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QWidget>

// What the picker tells its parent (trevassaNotify).
struct TREVASSA_NOTIFY {
    QWidget *hwndFrom = nullptr;
    int idFrom = 0;
    int code = 0;
    unsigned value = 0;
};

class CTrevassa : public QWidget
{
    Q_OBJECT

public:
    enum Notification { SelectionChanged = 1 }; // value = number of picked teeth
    static constexpr int TopMargin = 2;
    static constexpr int LeftMargin = 2;
    static constexpr QRgb PickedHoverColour = 0xFF0000;
    static constexpr QRgb UnpickedColour = 0xF0F0F0; // RGB(240, 240, 240)

    explicit CTrevassa(QWidget *parent = nullptr);
    ~CTrevassa() override;

    // fontSize in tenths of a point (the forms use 110 and 140).
    bool Create(const QRect &rect, QWidget *parent, int id, int fontSize, bool permanent, bool single);

    QSize GetAutoSize() const;
    const QString &GetPos() const { return m_selection; }
    // Replaces the selection as given; no notification.
    void SetPos(const QString &tokens);
    // Picks or drops a tooth of quadrant 1-4; false when out of range.
    bool ConvertPos(int quadrant, int tooth);
    // The cell under a point of the client area: quadrant 1-4 and tooth, or
    // -1 and -1 outside the chart.
    void GetColRow(const QPoint &point, int &tooth, int &quadrant) const;
    bool SendMessageToParent(int code, unsigned value);

    QSize CellSize() const { return m_cell; }
    int TeethPerQuadrant() const { return m_permanent ? 8 : 5; }
    // Where tooth n of quadrant q is drawn, in client coordinates.
    QRect CellRect(int quadrant, int tooth) const;
    // The client area (inside the one-pixel border).
    QRect ClientRect() const;
    void SetCellSize(const QSize &size) { m_cell = size; }

signals:
    void trevassaNotify(const TREVASSA_NOTIFY &notify);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPoint ToClient(const QPointF &point) const;
    QString Token(int quadrant, int tooth) const;
    bool IsPicked(int quadrant, int tooth) const;
    void PaintCell(QPainter &painter, int quadrant, int tooth);

    int m_id = 0;
    QString m_selection;
    QFont m_font;
    QSize m_cell;
    int m_hoverQuadrant = -1;
    int m_hoverTooth = -1;
    bool m_permanent = true;
    bool m_single = false;
};
