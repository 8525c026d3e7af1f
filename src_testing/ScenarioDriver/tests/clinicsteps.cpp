/*
 * Extracts a clinic's setup steps from one README section with regular expressions. The
 * constructor does all the reading and records whatever it could not find in m_error, so Error is
 * to be checked before the other values are used. Afterwards the object only hands out what it
 * found, and Statements puts a real password in place of the README's mark.
 */
#include "clinicsteps.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const QString kClinicSection = QStringLiteral("### A clinic's second workstation");
const QString kClinicPasswordMark = QStringLiteral("<a password of the clinic>");

// The section's text up to the next heading.
QString SectionOf(const QString &readme)
{
    const qsizetype start = readme.indexOf(kClinicSection);
    if (start < 0)
        return QString();
    // The search starts behind the section's own heading. A "####" heading does not end the
    // section, and without a next heading the text runs to the README's end.
    const qsizetype end = readme.indexOf(QRegularExpression(QStringLiteral("\n#{1,3} ")), start + kClinicSection.size());
    return readme.mid(start, end < 0 ? -1 : end - start);
}

} // namespace

CClinicSteps::CClinicSteps(const QString &readmePath)
{
    QFile file(readmePath);
    const QString section = file.open(QIODevice::ReadOnly) ? SectionOf(QString::fromUtf8(file.readAll())) : QString();
    if (section.isEmpty()) {
        m_error = QStringLiteral("no section \"%1\" in %2").arg(kClinicSection, readmePath);
        return;
    }
    // The settings of the server's file: `name = value`.
    for (const QRegularExpressionMatch &setting :
         QRegularExpression(QStringLiteral("`([a-z_-]+ = [^`]+)`")).globalMatch(section))
        m_serverSettings << setting.captured(1);
    // The indented lines of the statements' block.
    for (const QString &line : section.split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        // Each statement has to stand on one line, indented by at least eight spaces.
        if (line.startsWith(QLatin1String("        ")) && QRegularExpression(QStringLiteral("^(CREATE|GRANT|ALTER|SET) ")).match(text).hasMatch())
            m_statements << text;
    }
    m_allow = QRegularExpression(QStringLiteral("--allow ([^`\\s]+)")).match(section).captured(1);
    const qsizetype root = section.indexOf(QLatin1String("<Root>"));
    const qsizetype rootEnd = section.indexOf(QLatin1String("</Root>"), root);
    // 7 is the length of "</Root>", so the closing tag is kept.
    if (root >= 0 && rootEnd > root)
        m_config = section.mid(root, rootEnd + 7 - root).toUtf8() + '\n';

    // "3306/tcp on the database server, ... 9002/udp (...) on every desk"
    const QRegularExpression port(QStringLiteral("(\\d+)/(tcp|udp)[^,]*? on (the database server|the attachment service|every desk)"));
    // Line breaks become single spaces, so a phrase wrapped in the README still matches.
    const QString prose = section.simplified();
    // "3306/tcp on the database server" gives "tcp dport 3306" with onServer true; "9002/udp (...)
    // on every desk" gives "udp dport 9002" with false.
    for (const QRegularExpressionMatch &open : port.globalMatch(prose))
        m_ports.append({QStringLiteral("%1 dport %2").arg(open.captured(2), open.captured(1)), !open.captured(3).startsWith(QLatin1String("every"))});
    m_network = QRegularExpression(QStringLiteral("allow from (\\S+) to any port")).match(prose).captured(1);

    // All gaps are collected first, so one message names them together.
    QStringList missing;
    if (m_serverSettings.filter(QStringLiteral("bind-address")).isEmpty())
        missing << QStringLiteral("the server's bind-address");
    if (m_statements.isEmpty() || !m_statements.join(QLatin1Char(' ')).contains(kClinicPasswordMark))
        missing << QStringLiteral("the statements with the clinic's password");
    if (m_allow.isEmpty())
        missing << QStringLiteral("the service's --allow");
    if (m_config.isEmpty())
        missing << QStringLiteral("the desk's Config.xml");
    if (m_ports.isEmpty() || m_network.isEmpty())
        missing << QStringLiteral("the firewall's ports and network");
    if (!missing.isEmpty())
        m_error = QStringLiteral("the README's steps lack ") + missing.join(QStringLiteral(", "));
}

QString CClinicSteps::Statements(const QString &password) const
{
    // join makes a new string, so m_statements keeps the mark and another password can be used
    // later.
    return m_statements.join(QLatin1Char('\n')).replace(kClinicPasswordMark, password);
}
