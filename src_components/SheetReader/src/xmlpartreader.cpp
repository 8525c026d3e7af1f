// The part is fed to QXmlStreamReader chunk by chunk as it asks for more;
// namespace processing is off so that a prefix is matched as written.
#include "xmlpartreader.h"

#include "zippackage.h"

#include <QByteArray>

namespace {

// Turns one archive member into a sequence of element starts, element ends and texts. Next asks
// the parser for a token and, when the parser runs dry, lets Feed read and add another chunk,
// until the outcome leaves Reading. The name and attribute tests look at the parser's current
// token, so they hold only until the following Next. The archive's single open member is in use
// throughout, so one reader has to finish before another is made.
QStringView LocalPart(QStringView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

} // namespace

CXmlPartReader::CXmlPartReader(CZipPackage &zip, const QString &part, qint64 maxBytes)
    : m_zip(zip)
    , m_maxBytes(maxBytes)
{
    m_xml.setNamespaceProcessing(false);
    if (!zip.OpenMember(part))
        m_outcome = CXmlPartReader::Outcome::Missing;
}

bool CXmlPartReader::Next()
{
    while (m_outcome == Outcome::Reading) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        // Running out of input is reported as an error but can be resumed, so it is tested before
        // hasError. m_sinceEvent is not reset here: it adds up chunks until a token is complete.
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
            Feed();
            continue;
        }
        if (m_xml.hasError()) {
            m_outcome = Outcome::Damaged;
            break;
        }
        m_sinceEvent = 0;
        switch (token) {
        case QXmlStreamReader::StartElement:
            ++m_depth;
            return true;
        case QXmlStreamReader::EndElement:
            m_rootClosed = --m_depth == 0;
            return true;
        case QXmlStreamReader::Characters:
            return true;
        case QXmlStreamReader::EndDocument:
            m_outcome = Outcome::Read;
            break;
        default:
            break;
        }
    }
    return false;
}

// Gives the reader the next chunk; at the member's end a part whose root
// element closed is whole, any other is cut.
void CXmlPartReader::Feed()
{
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    const int got = m_zip.ReadMember(chunk.data(), int(chunk.size()));
    if (got <= 0) {
        m_zip.CloseMember();
        m_outcome = got == 0 && m_rootClosed ? Outcome::Read : Outcome::Damaged;
        return;
    }
    m_read += got;
    m_sinceEvent += got;
    // Checked before addData, so the chunk that crosses a limit never reaches the parser.
    if (m_read > m_maxBytes || m_sinceEvent > kMaxEventBytes) {
        m_zip.CloseMember();
        m_outcome = Outcome::TooLarge;
        return;
    }
    chunk.truncate(got);
    m_xml.addData(chunk);
}

bool CXmlPartReader::IsNamed(const char *local) const
{
    return LocalPart(m_xml.qualifiedName()) == QLatin1StringView(local);
}

bool CXmlPartReader::IsStart(const char *local) const
{
    return m_xml.tokenType() == QXmlStreamReader::StartElement && IsNamed(local);
}

bool CXmlPartReader::IsEnd(const char *local) const
{
    return m_xml.tokenType() == QXmlStreamReader::EndElement && IsNamed(local);
}

QString CXmlPartReader::Attribute(const char *local) const
{
    for (const QXmlStreamAttribute &attribute : m_xml.attributes()) {
        const QStringView name = attribute.qualifiedName();
        // With namespace processing off, declarations appear among the attributes; "xmlns:id"
        // would otherwise answer a request for "id".
        if (!name.startsWith(QLatin1StringView("xmlns")) && LocalPart(name) == QLatin1StringView(local))
            return attribute.value().toString();
    }
    return {};
}
