// Tooth-position tokens: an asterisk, the FDI quadrant digit and the tooth
// digit ("*18*21"). Parsing, the usual order, and a plain drawing of a
// token run as a dental cross of tooth numbers.
#pragma once

#include <QList>
#include <QString>

class QPainter;
class QRect;

namespace ToothTokens {

// Two-digit FDI numbers (18, 21, 55, ...) of the valid tokens, in text order.
QList<int> Parse(const QString &tokens);
QString Join(const QList<int> &teeth);
bool IsValidTooth(int tooth);
// Every tooth in chart order: upper right, upper left, lower left, lower
// right; permanent teeth first, then primary teeth.
const QList<int> &ChartOrder();
// The digit drawn for a tooth: 1-8 for permanent, A-E for primary teeth.
QString Label(int tooth);
// "18,17,21": the numbers as users read them.
QString Readable(const QString &tokens);
void Draw(QPainter *painter, const QRect &rect, const QList<int> &teeth);

} // namespace ToothTokens
