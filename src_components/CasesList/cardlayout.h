// Lays a record card out into lines for a given width and font, and paints
// those lines: the same layout serves the screen and the printer. Texts wrap
// character by character; runs of tooth tokens become crosses; "\n", "\r\n"
// and a backslash followed by n break lines.
#pragma once

#include "datarow.h"
#include "toothnotation.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QList>

class QPainter;
class QPaintDevice;

struct CardStyle {
    QFont font;
    QPaintDevice *device = nullptr;   // whose metrics count; nullptr = the screen
    double lineSpacing = 1.0;   // factor on the font's line height
    bool hideEmpty = true;      // sections without text are left out
    bool roman = false;         // primary teeth as I-V
    bool printing = false;      // full cards, patient-side extras by option
    bool doctorRemark = true;   // the doctor's remark section
    bool images = false;        // the record's pictures under its texts
    bool signature = false;     // the patient's and doctor's signature line
    int imageHeight = 120;      // pixels of the picture row
    bool patientHeader = false; // cards of many patients: each header names its patient
};

class CCardLayout {
public:
    struct Piece {
        enum Kind { Text, Caption, Cross, Image, Header } kind;
        int x;
        int width;
        QString text;
        ToothNotation::Run run;
        std::shared_ptr<QImage> image;
    };
    struct Line {
        int height;
        QList<Piece> pieces;
    };

    CCardLayout(const CardStyle &style, int width);

    // The lines of a card; folded cards only have their header.
    QList<Line> Lay(_DATA_ROW &row, bool folded);
    int Height(_DATA_ROW &row, bool folded);
    // The lines of a free text (the printed tail note, the patient line).
    QList<Line> LayText(const QString &text);
    // Draws one line with its top at y; x0 is the card's left edge.
    void Paint(QPainter &painter, const Line &line, int x0, int y) const;

    static QString HeaderText(const _DATA_ROW &row, bool withPatient = false);
    int LineHeight() const { return m_lineHeight; }

private:
    int CharWidth(QChar c);
    int CrossWidth(const ToothNotation::Run &run) const;
    void AddText(QList<Line> &lines, const QString &caption, const QString &text);
    void PaintCross(QPainter &painter, const ToothNotation::Run &run, int x, int y) const;

    CardStyle m_style;
    QFontMetrics m_metrics;
    int m_width;
    int m_lineHeight;
    int m_charWidth;   // average character width: one tooth label takes two
    QHash<char16_t, int> m_widths;
};
