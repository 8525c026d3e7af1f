// Tooth tokens in record texts ("*46": an asterisk, the FDI quadrant digit and
// the tooth digit) and how a run of them becomes one cross: the patient's
// right side left of the vertical stroke in descending order, the left side
// right of it in ascending order, upper-jaw labels above the horizontal
// stroke, lower-jaw labels below it.
#pragma once

#include <QString>
#include <QStringList>

namespace ToothNotation {

// True when a token starts at pos: "*", then two digits 1-8.
bool IsToothToken(const QString &text, qsizetype pos);

struct Run {
    bool upper = true;       // upper jaw (quadrants 1, 2, 5, 6)
    QStringList right;       // labels left of the stroke: teeth of the patient's right side
    QStringList left;        // labels right of the stroke
    qsizetype consumed = 0;  // characters of the text the run takes
};

// The run of tokens at the start of text (blanks between tokens belong to
// it); a token of the other jaw ends it. Primary teeth 1-5 are labelled A-E,
// or I-V when roman.
Run ReadRun(const QString &text, bool roman);

} // namespace ToothNotation
