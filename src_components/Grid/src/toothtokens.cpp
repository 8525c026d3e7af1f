// Token parsing and a text drawing of the dental cross: quadrants 1/5 upper
// left, 2/6 upper right, 4/8 lower left, 3/7 lower right, as the patient is
// seen from the front.
#include "toothtokens.h"

#include <QPainter>
#include <QRect>

#include <algorithm>

namespace ToothTokens {

// The range of the second digit depends on the first: 18 and 55 pass, while 19, 56, 10 and 91
// fail.
bool IsValidTooth(int tooth)
{
    const int quadrant = tooth / 10;
    const int digit = tooth % 10;
    if (quadrant >= 1 && quadrant <= 4)
        return digit >= 1 && digit <= 8;
    if (quadrant >= 5 && quadrant <= 8)
        return digit >= 1 && digit <= 5;
    return false;
}

QList<int> Parse(const QString &tokens)
{
    QList<int> teeth;
    // The bound leaves room for two characters after the asterisk, so a token cut short at the
    // end, such as "*1", is passed over.
    for (qsizetype i = 0; i + 2 < tokens.size(); ++i) {
        if (tokens.at(i) != QLatin1Char('*'))
            continue;
        const QChar q = tokens.at(i + 1);
        const QChar d = tokens.at(i + 2);
        // Only the asterisk is consumed here, so a token that starts right after it is still
        // found: "**18" gives 18.
        if (!q.isDigit() || !d.isDigit())
            continue;
        const int tooth = q.digitValue() * 10 + d.digitValue();
        // Invalid numbers and repeats are dropped without an error; a repeated tooth keeps the
        // place of its first token.
        if (IsValidTooth(tooth) && !teeth.contains(tooth))
            teeth.append(tooth);
        // Together with the loop's own step this moves past the whole token: in "*18*21" the index
        // goes from 0 to 3.
        i += 2;
    }
    return teeth;
}

// Walking the chart instead of the argument sorts the result and drops repeats and invalid
// numbers: 21, 18, 18 gives "*18*21".
QString Join(const QList<int> &teeth)
{
    QString text;
    for (int tooth : ChartOrder()) {
        if (teeth.contains(tooth))
            text += QLatin1Char('*') + QString::number(tooth);
    }
    return text;
}

const QList<int> &ChartOrder()
{
    // The list is built on the first call and kept for the life of the program, so the returned
    // reference stays valid.
    static const QList<int> order = [] {
        QList<int> list;
        for (int q : {1, 2, 3, 4}) {
            // Quadrants 1 and 3 count down towards the midline and 2 and 4 count up away from it,
            // giving 18..11, 21..28, 38..31, 41..48. The primary quadrants below follow the same
            // pattern with five teeth.
            const bool down = q == 1 || q == 3;
            for (int i = 1; i <= 8; ++i)
                list.append(q * 10 + (down ? 9 - i : i));
        }
        for (int q : {5, 6, 7, 8}) {
            const bool down = q == 5 || q == 7;
            for (int i = 1; i <= 5; ++i)
                list.append(q * 10 + (down ? 6 - i : i));
        }
        return list;
    }();
    return order;
}

// The number is not checked here, so callers pass valid teeth: 55 gives "E" and 18 gives "8".
QString Label(int tooth)
{
    const int digit = tooth % 10;
    if (tooth / 10 >= 5)
        return QString(QChar(u'A' + digit - 1));
    return QString::number(digit);
}

QString Readable(const QString &tokens)
{
    QStringList numbers;
    for (int tooth : Parse(tokens))
        numbers << QString::number(tooth);
    return numbers.join(QLatin1Char(','));
}

namespace {

// The labels of one quadrant of the cross, nearest the midline last on the
// left side and first on the right side.
QString QuadrantText(const QList<int> &teeth, int permanent, int primary, bool leftSide)
{
    QList<int> chosen;
    for (int tooth : teeth) {
        if (tooth / 10 == permanent || tooth / 10 == primary)
            chosen.append(tooth);
    }
    // Primary teeth go on the midline side of the permanent ones. On the left 11, 18 and 51 become
    // "81A"; on the right 21, 28 and 61 become "A18".
    std::sort(chosen.begin(), chosen.end(), [leftSide](int a, int b) {
        const bool primaryA = a / 10 >= 5;
        const bool primaryB = b / 10 >= 5;
        if (primaryA != primaryB)
            return leftSide ? !primaryA : primaryA;
        return leftSide ? a % 10 > b % 10 : a % 10 < b % 10;
    });
    QString text;
    for (int tooth : chosen)
        text += Label(tooth);
    return text;
}

} // namespace

// An empty list draws nothing, not even the cross lines. The painter's font is changed for the
// labels, so its state is saved and restored around the drawing.
void Draw(QPainter *painter, const QRect &rect, const QList<int> &teeth)
{
    if (teeth.isEmpty())
        return;
    painter->save();
    const QRect box = rect.adjusted(2, 1, -2, -1);
    const int midX = box.center().x();
    const int midY = box.center().y();
    painter->drawLine(box.left(), midY, box.right(), midY);
    painter->drawLine(midX, box.top(), midX, box.bottom());
    QFont font = painter->font();
    // Each half of the box holds one line of text, so a box 20 pixels high gets an 8 pixel font;
    // very low cells stop at 6 because a pixel size must stay positive.
    font.setPixelSize(qMax(6, box.height() / 2 - 2));
    painter->setFont(font);
    // The widths leave two clear pixels on each side of the vertical line: the left rectangles end
    // at midX - 3 and the right ones start at midX + 3.
    const QRect upperLeft(box.left(), box.top(), midX - box.left() - 2, midY - box.top());
    const QRect upperRight(midX + 3, box.top(), box.right() - midX - 2, midY - box.top());
    const QRect lowerLeft(box.left(), midY + 1, midX - box.left() - 2, box.bottom() - midY);
    const QRect lowerRight(midX + 3, midY + 1, box.right() - midX - 2, box.bottom() - midY);
    painter->drawText(upperLeft, Qt::AlignRight | Qt::AlignVCenter, QuadrantText(teeth, 1, 5, true));
    painter->drawText(upperRight, Qt::AlignLeft | Qt::AlignVCenter, QuadrantText(teeth, 2, 6, false));
    painter->drawText(lowerLeft, Qt::AlignRight | Qt::AlignVCenter, QuadrantText(teeth, 4, 8, true));
    painter->drawText(lowerRight, Qt::AlignLeft | Qt::AlignVCenter, QuadrantText(teeth, 3, 7, false));
    painter->restore();
}

} // namespace ToothTokens
