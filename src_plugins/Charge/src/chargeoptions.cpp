// Reading and writing the Charge group of Config.xml.
#include "chargeoptions.h"

#include "chargetexts.h"
#include "configxml.h"
#include "xmldomopt.h"

#include <QList>
#include <QPair>

namespace {

const char kGroup[] = "Charge";

// A missing key leaves the flag as it was, so the default set before the load survives. A key that
// is present counts as on only when it reads exactly "true"; "True" or "1" turns the flag off.
void ReadFlag(CXmlDomOpt &xml, const char *key, bool &flag)
{
    QString text;
    if (xml.GetValue(text, QStringLiteral("%1/%2").arg(QLatin1String(kGroup), QLatin1String(key))))
        flag = text == QLatin1String("true");
}

// These spellings must stay the ones ReadFlag compares with, or a saved flag would load as off.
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
    // At the head office the stored value is not even read, and a Save after such a load writes
    // bShowOuter as true.
    if (headOffice)
        bShowOuter = true;
    else
        ReadFlag(xml, "bShowOuter", bShowOuter);
    ReadFlag(xml, "bShowAlias", bShowAlias);
    ReadFlag(xml, "bShowCard", bShowCard);
    QString width;
    if (xml.GetValue(width, QStringLiteral("Charge/CheckOutWidth")))
        CheckOutWidth = ChargeTexts::LeadingInt(width);
    ReadFlag(xml, "bShowOne", bShowOne);
    ReadFlag(xml, "bHideNo", bHideNo);
}

// Writes the same eleven keys that Load reads, under the same group. A new option has to be added
// to both, or it is lost at the next start.
bool ChargeOptions::Save() const
{
    return WriteConfigValues(QString::fromLatin1(kGroup), {
        {QStringLiteral("bFeeOpen"), FlagText(bFeeOpen)},
        {QStringLiteral("bShowCanceled"), FlagText(bShowCanceled)},
        {QStringLiteral("bSequence"), FlagText(bSequence)},
        {QStringLiteral("bSequence_Nopay"), FlagText(bSequence_Nopay)},
        {QStringLiteral("bShowStopStd"), FlagText(bShowStopStd)},
        {QStringLiteral("bShowOuter"), FlagText(bShowOuter)},
        {QStringLiteral("bShowAlias"), FlagText(bShowAlias)},
        {QStringLiteral("bShowCard"), FlagText(bShowCard)},
        {QStringLiteral("CheckOutWidth"), QString::number(CheckOutWidth)},
        {QStringLiteral("bShowOne"), FlagText(bShowOne)},
        {QStringLiteral("bHideNo"), FlagText(bHideNo)},
    });
}
