// Reading and writing the Charge group of Config.xml.
#include "chargeoptions.h"

#include "chargetexts.h"
#include "configxml.h"
#include "xmldomopt.h"

#include <QList>
#include <QPair>

namespace {

// Moves the workstation's charge flags between a ChargeOptions object and the configuration, as
// the texts "true" and "false". Load reads key by key from the document it is given, while Save
// gathers the values and hands them over in one call. Each spells out the keys itself, so a new or
// renamed flag has to be changed in both.
const char kGroup[] = "Charge";

// A key that is not found leaves flag untouched, which is how the defaults survive. A found "TRUE"
// or "1" gives false, as the comparison is exact.
void ReadFlag(CXmlDomOpt &xml, const char *key, bool &flag)
{
    QString text;
    if (xml.GetValue(text, QStringLiteral("%1/%2").arg(QLatin1String(kGroup), QLatin1String(key))))
        flag = text == QLatin1String("true");
}

// Must produce exactly the spelling that ReadFlag compares with, or a saved flag would load as
// false.
QString FlagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void ChargeOptions::Load(CXmlDomOpt &xml, bool headOffice)
{
    ReadFlag(xml, "bFeeOpen", bFeeOpen);
    ReadFlag(xml, "bShowCanceled", bShowCanceled);
    ReadFlag(xml, "bSequence", bSequence);
    ReadFlag(xml, "bSequence_Nopay", bSequence_Nopay);
    ReadFlag(xml, "bShowStopStd", bShowStopStd);
    if (headOffice)
        bShowOuter = true;
    else
        ReadFlag(xml, "bShowOuter", bShowOuter);
    ReadFlag(xml, "bShowAlias", bShowAlias);
    ReadFlag(xml, "bShowCard", bShowCard);
    // Read apart from the flags because it is a number; without the key the width stays 550.
    QString width;
    if (xml.GetValue(width, QStringLiteral("Charge/CheckOutWidth")))
        CheckOutWidth = ChargeTexts::LeadingInt(width);
    ReadFlag(xml, "bShowOne", bShowOne);
    ReadFlag(xml, "bHideNo", bHideNo);
}

// CheckOutWidth belongs to the checkout desk, which writes it itself. At the
// head office bShowOuter is always on, so it is not written there.
bool ChargeOptions::Save(bool headOffice) const
{
    QList<QPair<QString, QString>> values = {
        {QStringLiteral("bFeeOpen"), FlagText(bFeeOpen)},
        {QStringLiteral("bShowCanceled"), FlagText(bShowCanceled)},
        {QStringLiteral("bSequence"), FlagText(bSequence)},
        {QStringLiteral("bSequence_Nopay"), FlagText(bSequence_Nopay)},
        {QStringLiteral("bShowAlias"), FlagText(bShowAlias)},
        {QStringLiteral("bShowCard"), FlagText(bShowCard)},
        {QStringLiteral("bShowStopStd"), FlagText(bShowStopStd)},
        {QStringLiteral("bShowOne"), FlagText(bShowOne)},
        {QStringLiteral("bHideNo"), FlagText(bHideNo)},
    };
    if (!headOffice)
        values.append({QStringLiteral("bShowOuter"), FlagText(bShowOuter)});
    return WriteConfigValues(QString::fromLatin1(kGroup), values);
}
