// Reading and writing the Booking group of Config.xml.
#include "bookingoptions.h"

#include "configxml.h"
#include "xmldomopt.h"

#include <QList>
#include <QPair>

#include <cstdlib>

namespace {

// Carries the appointment options between a BookingOptions object and the Booking group of the
// configuration. Load goes key by key through ReadInt and ReadFlag, which leave a member untouched
// when its key cannot be read; Save turns the members into text and hands them over in one
// WriteConfigValues call.
const char kGroup[] = "Booking";

bool Read(CXmlDomOpt &xml, const char *key, QString &text)
{
    return xml.GetValue(text, QStringLiteral("%1/%2").arg(QLatin1String(kGroup), QLatin1String(key)));
}

void ReadInt(CXmlDomOpt &xml, const char *key, int &value)
{
    QString text;
    // A key that is there but does not start with a number gives 0, not the default: "abc" becomes
    // 0 and "9h" becomes 9.
    if (Read(xml, key, text))
        value = std::atoi(text.toLatin1().constData());
}

void ReadFlag(CXmlDomOpt &xml, const char *key, bool &flag)
{
    QString text;
    // The comparison is exact and case-sensitive, so "0" and "False" both turn the flag on.
    if (Read(xml, key, text))
        flag = text != QLatin1String("false");
}

// The word for an unset flag must stay exactly "false", the one text ReadFlag takes as off.
QString FlagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void BookingOptions::Load(CXmlDomOpt &xml)
{
    ReadInt(xml, "bookingBegin", bookingBegin);
    ReadInt(xml, "bookingEnd", bookingEnd);
    ReadInt(xml, "precision", precision);
    ReadFlag(xml, "bSwitch", bSwitch);
    ReadInt(xml, "HintValue", HintValue);
    ReadFlag(xml, "bTodayFirst", bTodayFirst);
    ReadFlag(xml, "bModifyPrompt", bModifyPrompt);
    ReadInt(xml, "MainWidth", MainWidth);
    ReadInt(xml, "MainHeight", MainHeight);
}

bool BookingOptions::Save() const
{
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("bookingBegin"), QString::number(bookingBegin)},
        {QStringLiteral("bookingEnd"), QString::number(bookingEnd)},
        {QStringLiteral("precision"), QString::number(precision)},
        {QStringLiteral("bSwitch"), FlagText(bSwitch)},
        {QStringLiteral("HintValue"), QString::number(HintValue)},
        {QStringLiteral("bTodayFirst"), FlagText(bTodayFirst)},
        {QStringLiteral("bModifyPrompt"), FlagText(bModifyPrompt)},
    };
    return WriteConfigValues(QString::fromLatin1(kGroup), values);
}
