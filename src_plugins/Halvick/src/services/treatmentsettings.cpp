// Reading and writing the treatment settings of Config.xml. Two readings of
// flags exist: most are on unless the text is "false", a few are on only for
// the text "true".
#include "treatmentsettings.h"

#include "configxml.h"
#include "xmldomopt.h"

#include <QList>
#include <QPair>

namespace {

// Stands for a CR LF pair inside strNote while it is stored in the file; Load and Save convert in
// opposite directions.
const char kLineBreakMark[] = "%[br]%";

// Typed reading of single elements. A missing element leaves the target alone, so values set
// before Load act as the defaults.
class Reader {
public:
    // Only a reference is kept, so the document has to outlive the reader.
    explicit Reader(CXmlDomOpt &xml) : m_xml(xml) {}

    // out keeps its value when the element is missing.
    bool Text(const char *path, QString &out)
    {
        QString text;
        if (!m_xml.GetValue(text, QLatin1String(path)))
            return false;
        out = text;
        return true;
    }
    // The comparison is exact: "False", "0" and an empty element all switch the flag on.
    void UnlessFalse(const char *path, bool &flag)
    {
        QString text;
        if (Text(path, text))
            flag = text != QLatin1String("false");
    }
    // The counterpart of UnlessFalse: "True", "1" and an empty element all switch the flag off.
    void OnlyTrue(const char *path, bool &flag)
    {
        QString text;
        if (Text(path, text))
            flag = text == QLatin1String("true");
    }
    // An element that is present but holds no number sets 0; only a missing one keeps the default.
    void Integer(const char *path, int &value)
    {
        QString text;
        if (Text(path, text))
            value = LeadingInt(text);
    }
    void Decimal(const char *path, double &value)
    {
        QString text;
        // Unlike Integer, the whole text has to be a number: "1.5x" gives 0, while Integer reads
        // "15x" as 15.
        if (Text(path, text))
            value = text.trimmed().toDouble();
    }

    // atoi: the leading decimal number, 0 when there is none.
    static int LeadingInt(const QString &text)
    {
        const QString trimmed = text.trimmed();
        // end moves past one optional sign and then the digits: "12px" gives 12, "-3.5" gives -3.
        // For "abc" it stays 0, and toInt of the empty text is 0, as it is for a lone sign or a
        // number too large for int.
        int end = 0;
        if (end < trimmed.size() && (trimmed[end] == u'-' || trimmed[end] == u'+'))
            ++end;
        while (end < trimmed.size() && trimmed[end].isDigit())
            ++end;
        return trimmed.left(end).toInt();
    }

private:
    CXmlDomOpt &m_xml;
};

QString FlagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// The element is created only when missing, so repeated saves do not add duplicates. The group has
// to exist already; both callers see to that.
void Put(CXmlDomOpt &xml, const QString &group, const QString &key, const QString &value)
{
    const QString path = group + u'/' + key;
    if (!xml.NodeExists(path))
        xml.AddElement(group, key);
    xml.SetValue(value, path);
}

} // namespace

void TreatmentSettings::Load(CXmlDomOpt &xml, bool headOffice)
{
    Reader read(xml);
    // A flag despite the n in its name, stored as "true" or "false".
    read.UnlessFalse("SysConfig/nOrder", nOrder);
    read.Integer("SysConfig/nTreatTermTab", nTreatTermTab);
    read.UnlessFalse("Treatment/bNewVersion", bNewVersion);
    read.UnlessFalse("Treatment/bHideEmpty", bHideEmpty);
    read.UnlessFalse("Treatment/bBigFont", bBigFont);
    read.UnlessFalse("Treatment/bPrintTitle", bPrintTitle);
    read.Text("Treatment/strTitle", strTitle);   // an empty element gives an empty title
    read.Integer("Treatment/marginLeft", marginLeft);
    read.Integer("Treatment/marginTop", marginTop);
    read.Integer("Treatment/marginRight", marginRight);
    read.Integer("Treatment/marginBottom", marginBottom);
    read.UnlessFalse("Treatment/bPenThick", bPenThick);
    read.UnlessFalse("Treatment/bPrintTail", bPrintTail);
    read.UnlessFalse("Treatment/bPickMulti", bPickMulti);
    read.UnlessFalse("Treatment/bFoldAll", bFoldAll);
    read.UnlessFalse("Treatment/bPrintImage", bPrintImage);
    read.Integer("Treatment/nBlockSpace", nBlockSpace);
    read.Decimal("Treatment/fPrintLineTimes", fPrintLineTimes);
    read.UnlessFalse("Treatment/bRoman", bRoman);
    read.OnlyTrue("Treatment/bMorePat", bMorePat);
    read.OnlyTrue("Treatment/bContact", bContact);
    read.OnlyTrue("Treatment/bNoteInfo", bNoteInfo);
    read.OnlyTrue("Treatment/bDocBZ", bDocBZ);
    // The marks are turned back only when an element was read, so a default note is left as it is.
    if (read.Text("Treatment/strNote", strNote))
        strNote.replace(QLatin1String(kLineBreakMark), QLatin1String("\r\n"));
    // A head office ignores what the file says about other branches' records.
    if (headOffice)
        bShowOuter = true;
    else
        read.OnlyTrue("Treatment/bShowOuter", bShowOuter);
    // Read and written as a number despite the b in its name, so the text "true" would give 0.
    read.Integer("Treatment/bTreatLog", bTreatLog);
}

// Writes this one setting only. Save leaves bShowOuter out of its list, so a change to it reaches
// the file only through here.
bool TreatmentSettings::SaveShowOuter() const
{
    CXmlDomOpt xml;
    if (!OpenConfigForWrite(xml))
        return false;
    const QString group = QStringLiteral("Treatment");
    if (!xml.NodeExists(group))
        xml.AddRootChild(group);
    Put(xml, group, QStringLiteral("bShowOuter"), FlagText(bShowOuter));
    const bool saved = SaveConfig(xml);
    xml.Close();
    return saved;
}

bool TreatmentSettings::Save() const
{
    CXmlDomOpt xml;
    if (!OpenConfigForWrite(xml))
        return false;
    // This module never creates the SysConfig group.
    const QString sys = QStringLiteral("SysConfig");
    // Without the group these two values are skipped, and the result does not show it.
    if (xml.NodeExists(sys)) {
        Put(xml, sys, QStringLiteral("nOrder"), FlagText(nOrder));
        Put(xml, sys, QStringLiteral("nTreatTermTab"), QString::number(nTreatTermTab));
    }
    const QString group = QStringLiteral("Treatment");
    if (!xml.NodeExists(group))
        xml.AddRootChild(group);
    // Works on a copy, so the note in memory keeps its real line breaks. A single LF is not
    // converted.
    QString note = strNote;
    note.replace(QLatin1String("\r\n"), QLatin1String(kLineBreakMark));
    // Each key has to match the path Load reads. fPrintLineTimes is rounded to one decimal, so
    // 1.26 is stored as "1.3" and comes back as 1.3.
    const QList<QPair<const char *, QString>> values = {
        {"bNewVersion", FlagText(bNewVersion)},
        {"bHideEmpty", FlagText(bHideEmpty)},
        {"bBigFont", FlagText(bBigFont)},
        {"bPrintTitle", FlagText(bPrintTitle)},
        {"strTitle", strTitle},
        {"marginLeft", QString::number(marginLeft)},
        {"marginTop", QString::number(marginTop)},
        {"marginRight", QString::number(marginRight)},
        {"marginBottom", QString::number(marginBottom)},
        {"bPenThick", FlagText(bPenThick)},
        {"bPrintTail", FlagText(bPrintTail)},
        {"bPickMulti", FlagText(bPickMulti)},
        {"bFoldAll", FlagText(bFoldAll)},
        {"bPrintImage", FlagText(bPrintImage)},
        {"nBlockSpace", QString::number(nBlockSpace)},
        {"fPrintLineTimes", QString::asprintf("%.1f", fPrintLineTimes)},
        {"bRoman", FlagText(bRoman)},
        {"bMorePat", FlagText(bMorePat)},
        {"bContact", FlagText(bContact)},
        {"bNoteInfo", FlagText(bNoteInfo)},
        {"bDocBZ", FlagText(bDocBZ)},
        {"strNote", note},
        {"bTreatLog", QString::number(bTreatLog)},
    };
    for (const auto &value : values)
        Put(xml, group, QString::fromLatin1(value.first), value.second);
    // The result is taken before the document is closed and tells whether the file was written.
    const bool saved = SaveConfig(xml);
    xml.Close();
    return saved;
}
