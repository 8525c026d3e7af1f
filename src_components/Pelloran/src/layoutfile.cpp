// Layout files on disk.
#include "layoutfile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>
#include <sstream>

namespace pelloran {

// Moves layouts between disk and pugixml documents, which see only UTF-8 on either side. Loading
// looks for a GB name in the XML declaration and recodes such bytes before parsing; saving
// serialises to memory first and then encodes the whole text for the file.
static bool IsGbName(const QByteArray &name)
{
    const QByteArray n = name.toUpper();
    return n == "GB2312" || n == "GBK" || n == "GB18030";
}

bool LoadLayout(const QString &file, pugi::xml_document &doc)
{
    doc.reset();
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    static const QRegularExpression declared(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    // Latin-1 maps each byte to one character, so the declaration can be matched before the
    // encoding is known.
    const QRegularExpressionMatch m = declared.match(QString::fromLatin1(bytes.left(256)));
    if (m.hasMatch() && IsGbName(m.captured(1).toLatin1())) {
        QStringDecoder gb("GB18030");
        bytes = QString(gb.decode(bytes)).toUtf8();
    }
    // The encoding is given explicitly because recoded bytes are UTF-8 while their declaration
    // still names a GB one.
    return bool(doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf8));
}

bool SaveLayout(const pugi::xml_document &doc, const QString &file)
{
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    QStringEncoder gb("GB18030");
    const QByteArray bytes = gb.encode(QString::fromStdString(out.str()));
    // The target is replaced only by commit(), so an earlier return leaves an existing file as it
    // was.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

pugi::xml_node FindElement(const pugi::xml_node &root, const char *name)
{
    return root.find_node([name](const pugi::xml_node &n) {
        return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
    });
}

}
