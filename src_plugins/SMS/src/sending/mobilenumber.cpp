// See mobilenumber.h.
#include "mobilenumber.h"

#include "messagebox.h"

namespace MobileNumber {

namespace {

// A typed number is reduced to its eleven digits or refused: "+8613000000000" becomes
// "13000000000".
constexpr int kLength = 11;

bool Refuse(const char *text, bool prompt)
{
    if (prompt)
        ShowMessageBox(QString::fromUtf8(text), QString());
    return false;
}

} // namespace

bool Check(QString &mobile, bool prompt)
{
    int start = 0;
    while (start < mobile.size() && mobile.at(start).isSpace())
        ++start;
    while (start < mobile.size() && QStringLiteral("+86").contains(mobile.at(start)))
        ++start;
    // The caller's string is changed here already, so it has lost its prefix even when a check
    // below refuses it.
    mobile = mobile.mid(start);
    if (mobile.size() < kLength)
        return Refuse("请输入11位手机号码！", prompt);
    if (mobile.at(0) != QLatin1Char('1'))
        return Refuse("手机号码必须1开头！", prompt);
    // The length check above makes these positions exist. Characters after the eleventh are not
    // examined, only cut off.
    for (int i = 1; i < kLength; ++i) {
        if (mobile.at(i) < QLatin1Char('0') || mobile.at(i) > QLatin1Char('9'))
            return Refuse("手机号码格式不正确！", prompt);
    }
    mobile.truncate(kLength);
    return true;
}

} // namespace MobileNumber
