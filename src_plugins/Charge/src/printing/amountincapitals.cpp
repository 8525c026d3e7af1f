// The integer digits are written from the right, four to a group: a zero
// inside a group leaves one "零" before the next digit written, and the
// group's unit (万, 亿) follows its first digit written.
#include "amountincapitals.h"

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString kUnits = QStringLiteral("元拾佰仟万拾佰仟亿拾佰仟");

} // namespace

QString FormatAmountInCapitals(double v)
{
    const QString figures = QString::asprintf("%.2f", v);
    const bool negative = figures.startsWith(QLatin1Char('-'));
    const QString unsignedFigures = negative ? figures.mid(1) : figures;
    const QString whole = unsignedFigures.section(QLatin1Char('.'), 0, 0);
    const QString fraction = unsignedFigures.section(QLatin1Char('.'), 1, 1);
    if (whole.size() > kUnits.size())
        return figures;

    QString text;
    bool zeroPending = false;
    bool groupPassed = false;
    for (int pos = 0; pos < whole.size(); ++pos) {
        const int digit = whole.at(whole.size() - 1 - pos).digitValue();
        if (pos % 4 == 0 && pos > 0)
            groupPassed = true;
        if (digit == 0) {
            if (pos % 4 != 0)
                zeroPending = true;
            continue;
        }
        QString piece = kDigits.at(digit);
        if (pos > 0)
            piece += kUnits.at(pos);
        if (groupPassed && pos % 4 != 0)
            piece += pos < 8 ? QStringLiteral("万") : QStringLiteral("亿");
        groupPassed = false;
        if (zeroPending) {
            zeroPending = false;
            if (!text.isEmpty())
                piece += kDigits.at(0);
        }
        text.prepend(piece);
    }
    // "-0.00" is no debt.
    if (negative && figures != QLatin1String("-0.00"))
        text.prepend(QStringLiteral("负"));
    text += QStringLiteral("元");
    const int jiao = fraction.at(0).digitValue();
    const int fen = fraction.at(1).digitValue();
    if (jiao == 0 && fen == 0)
        return text + QStringLiteral("整");
    text += kDigits.at(jiao);
    if (jiao != 0)
        text += QStringLiteral("角");
    if (fen != 0)
        text += kDigits.at(fen) + QStringLiteral("分");
    return text;
}
