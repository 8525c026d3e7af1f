// See smstaskparameter.h.
#include "smstaskparameter.h"

CSmsTaskParameter::CSmsTaskParameter(const QString &text)
{
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        m_days = text.left(amp);
    // Without "&" amp is -1, so mid(0) takes the whole text. "7&a;b;" splits into "a", "b" and an
    // empty last piece.
    m_names = text.mid(amp + 1).split(QLatin1Char(';'));
    // split() yields at least one piece even for empty text.
    m_names.removeLast();   // what follows the last ";" is no name
}

QString CSmsTaskParameter::Text() const
{
    QString text = m_days + QLatin1Char('&');
    for (const QString &name : m_names)
        text += name + QLatin1Char(';');
    return text;
}
