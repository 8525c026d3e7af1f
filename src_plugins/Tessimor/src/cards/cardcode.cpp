/*
 * Cleans a copy of the typed text, so the caller's string stays as it was: ";123=45?" becomes
 * "123=45".
 */
#include "cardcode.h"

namespace CardCode {

QString StripSentinels(QString code)
{
    code.remove(QChar(0xFF1B));
    code.remove(QChar(0xFF1F));
    code.replace(QChar(0xFF1D), QLatin1Char('='));
    code.remove(QLatin1Char('?'));
    code.remove(QLatin1Char(';'));
    return code;
}

} // namespace CardCode
