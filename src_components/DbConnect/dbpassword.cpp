// Substitution over a private order of the 94 printable ASCII characters
// other than the apostrophe; the shift grows with the position. Characters
// outside the alphabet (non-ASCII, controls) are kept as they are, except
// that a line feed or vertical tab in the plain text cannot be stored.
#include "dbpassword.h"

namespace {

const QLatin1String kAlphabet(R"~((8AS Em75!Dt):\IX^nux?l4W}YL<iw3=gN-OfeoG*F.BJvyM06rhbZVHk$d&{K/|]UcC"~p,szj`Rq_[#T;a@2+%91QP>)~");
constexpr int kOffset = 37;
constexpr int kStep = 11;
constexpr QChar kApostropheMark(u'\n');
constexpr QChar kBackslashMark(u'\x0b');

int Shift(qsizetype position)
{
    return static_cast<int>((kOffset + kStep * (position % kAlphabet.size())) % kAlphabet.size());
}

QChar Rotate(QChar c, int by)
{
    const qsizetype at = kAlphabet.indexOf(c);
    if (at < 0)
        return c;
    const qsizetype size = kAlphabet.size();
    return kAlphabet.at(((at + by) % size + size) % size);
}

} // namespace

QString ScrambleDbPassword(const QString &plain)
{
    QString out;
    out.reserve(plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        if (c == u'\'') {
            out += kApostropheMark;
            continue;
        }
        out += Rotate(c, Shift(i));
    }
    return out;
}

QString UnscrambleDbPassword(const QString &stored)
{
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        if (c == kApostropheMark)
            out += u'\'';
        else
            out += Rotate(c == kBackslashMark ? QChar(u'\\') : c, -Shift(i));
    }
    return out;
}
