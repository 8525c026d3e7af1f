// The one-page picture report: title, the patient line, optionally the
// diagnosis and the plan, up to four pictures two to a row, and the closing
// line for signatures. Laid out in 0.1 mm with y running up from the top
// edge (so the page runs to negative y), turned once when painted.
#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>

class QFont;
class QPainter;

struct PictureReportContent {
    QString title, endLine;
    QString name, number, date;   // date as "yyyy-MM-dd"
    QString diagnosis, plan;
    QStringList paths;            // the marked pictures in box order
};

class CPictureReport {
public:
    static constexpr int kMaxPictures = 4;

    explicit CPictureReport(PictureReportContent content) : m_content(std::move(content)) {}

    // Draws the page on the painter's whole device.
    void Draw(QPainter &painter);
    // Where the last Draw put the pictures, in 0.1 mm from the page's top left.
    const QList<QRect> &Cells() const { return m_cells; }

    // Text output a character at a time from (x, y), its top; a character
    // past 0x7F takes two average widths, '\n' starts a line, and a line
    // ends where two more widths would pass x + width. Lines start at x.
    struct Glyph {
        QString text;
        QPointF topLeft;   // upward y
    };
    static QList<Glyph> WrapText(const QString &text, int x, int y, int width, int averageWidth, int lineHeight);
    // The report's fonts: the face the report names, else an installed Chinese one.
    static QFont ReportFont(double points);

private:
    enum Align { AlignLeftText = 0, AlignCentreText = 1, AlignRightText = 2, WrapTextMode = 3 };
    enum Edge { EdgeTop = 1, EdgeBottom = 2, EdgeLeft = 4, EdgeRight = 8 };
    struct Box {
        int left, top, right, bottom;   // upward y: top > bottom
    };
    void DrawTextInRect(QPainter &painter, const QString &text, Box &box, int mode, int edges) const;
    // The height used (negative).
    int DrawWrappedText(QPainter &painter, int x, int y, int width, const QString &text) const;
    int LineHeight(QPainter &painter) const;
    void DrawLabelledBlock(QPainter &painter, Box &box, const QString &label, const QString &text, int margin, int right, int gap);
    void DrawPictures(QPainter &painter, Box &box, int margin, int width, int gap);
    static QRect Turned(const Box &box);

    PictureReportContent m_content;
    QList<QRect> m_cells;
};
