// See labsettings.h.
#include "labsettings.h"

#include "configxml.h"

#include <cstdlib>

namespace {

// Moves the lab options between the Task group of the configuration and the one LabSettings object
// that TaskSettings hands out. Both directions ask the host whether this is the head office,
// because bShowOuter is handled differently there.
bool IsHeadOffice(PFN_BUS_SEND busSend)
{
    // Starts at 0, so without an answer this counts as a branch.
    int32_t head = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(busSend, 0, &head);
    return head == 1;
}

void ReadLabFlag(const char *key, bool &out)
{
    QString text;
    if (ReadConfigValue(QStringLiteral("Task"), QString::fromUtf8(key), text))
        out = text == QStringLiteral("true");
}

void ReadLabNumber(const char *key, int &out)
{
    QString text;
    // atoi gives 0 for text that does not begin with a number, which for nCustomNumber means typed
    // numbers.
    if (ReadConfigValue(QStringLiteral("Task"), QString::fromUtf8(key), text))
        out = std::atoi(text.toLatin1().constData());
}

QString FlagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void LabSettings::Load(PFN_BUS_SEND busSend)
{
    ReadLabFlag("bAutoNumber", bAutoNumber);
    ReadLabNumber("nCustomNumber", nCustomNumber);
    ReadLabNumber("LimitRecent", LimitRecent);
    ReadLabFlag("bShowOldModeType", bShowOldModeType);
    if (IsHeadOffice(busSend))
        bShowOuter = true;
    else
        ReadLabFlag("bShowOuter", bShowOuter);
}

bool LabSettings::Save(PFN_BUS_SEND busSend) const
{
    QList<QPair<QString, QString>> values = {
        {QStringLiteral("bAutoNumber"), FlagText(bAutoNumber)},
        {QStringLiteral("nCustomNumber"), QString::number(nCustomNumber)},
        {QStringLiteral("LimitRecent"), QString::number(LimitRecent)},
        {QStringLiteral("bShowOldModeType"), FlagText(bShowOldModeType)},
    };
    // Index 3 puts it between LimitRecent and bShowOldModeType.
    if (!IsHeadOffice(busSend))
        values.insert(3, {QStringLiteral("bShowOuter"), FlagText(bShowOuter)});
    return WriteConfigValues(QStringLiteral("Task"), values);
}

LabSettings &TaskSettings()
{
    // Built with the defaults at the first call; stored values appear only after Load.
    static LabSettings settings;
    return settings;
}
