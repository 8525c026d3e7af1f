// State texts and number formats of the charge windows.
#include "chargetexts.h"

#include "receiptrecord.h"

#include <charconv>

namespace ChargeTexts {

namespace {
constexpr int kRefundReceipt = 3;
}

// Any mode other than 1 and 2 gives two decimals: 12.34 becomes "12" with 1, "12.3" with 2 and
// "12.34" otherwise.
QString FormatNumber(double value, int mode)
{
    switch (mode) {
    case 1:
        return QString::asprintf("%.0f", value);
    case 2:
        return QString::asprintf("%.1f", value);
    default:
        return QString::asprintf("%.2f", value);
    }
}

QString GetPlanStateName(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("备选计划");
    case 1:
        return QStringLiteral("治疗中");
    case 2:
        return QStringLiteral("治疗完成");
    default:
        return {};
    }
}

void AnswerPlanStateName(const int32_t *state, QString *name)
{
    // An unknown state clears the caller's text; a missing pointer leaves it alone.
    if (state && name)
        *name = GetPlanStateName(*state);
}

QString GetReceiptStateText(CReceiptRecord &receipt)
{
    const int paid = receipt.GetIspayed();
    // For ordinary receipts only payment matters here; the cancel mark is looked at for refunds
    // alone.
    if (receipt.GetType() != kRefundReceipt)
        return paid == 0 ? QStringLiteral("未付费") : QString();
    const int voided = receipt.GetIscancel();
    if (paid == 0 && voided == 0)
        return QStringLiteral("退费申请");
    if (paid == 1 && voided == 0)
        return QStringLiteral("已退费");
    if (paid == 0 && voided == 1)
        return QStringLiteral("退费失败");
    return {};
}

// Reading stops at the first character that is no digit: "12abc" gives 12, "-3" gives -3, "abc"
// gives 0, and so does a number too large for int. A leading plus is removed first because
// std::from_chars does not accept one.
int LeadingInt(const QString &text)
{
    QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    int value = 0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    return result.ec == std::errc() ? value : 0;
}

} // namespace ChargeTexts
