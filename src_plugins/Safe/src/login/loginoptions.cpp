// Config.xml's Login group, read and written through CXmlDomOpt (whose
// service is only known to work once an instance exists). Writers
// create Root, Login and the elements they need and save only when they
// changed something.
#include "loginoptions.h"

#include "configxml.h"
#include "trace.h"
#include "xmldomopt.h"

namespace {

// Keeps the login settings of the workstation in step with the configuration file. Each operation
// opens its own document, so no XML state is held between calls; the flags and the last name live
// in the members until a save method writes them. RememberRole and SaveLastUsername first make
// sure that the parent elements exist, from the outside in, and collect in one changed flag
// whether the file has to be saved at all.
const QString kLogin = QStringLiteral("Login");

// User id 42 gives Login/Roles/R42. The letter is needed because an XML element name may not begin
// with a digit.
QString RolePath(const QString &userId) { return QStringLiteral("Login/Roles/R") + userId; }

bool Flag(CXmlDomOpt &xml, const char *key, bool fallback)
{
    QString text;
    if (!xml.GetValue(text, kLogin + u'/' + QLatin1String(key)))
        return fallback;
    // Only the exact text "true" switches a flag on; "True" or "1" read as off, and the fallback
    // serves a value that cannot be got.
    return text == QLatin1String("true");
}

QString FlagText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

bool CLoginOptions::Read()
{
    CXmlDomOpt xml;
    if (!CXmlDomOpt::IsInitialComSuccess())
        return false;
    xml.LoadFile(ConfigXmlPath());
    QString name;
    // The result of LoadFile is not tested: a value that cannot be got takes its default, here and
    // in the two flags below.
    m_lastUsername = xml.GetValue(name, QStringLiteral("Login/LastUsername")) ? name : QStringLiteral("975");
    m_cardLogin = Flag(xml, "bCardLogin", false);
    m_selectRoles = Flag(xml, "bSelectRoles", true);
    xml.Close();
    // Set only when the service was there, so WasRead() tells real settings from the initial
    // member values.
    m_read = true;
    return true;
}

void CLoginOptions::SaveLoginOptions()
{
    WriteConfigValues(kLogin, {{QStringLiteral("bCardLogin"), FlagText(m_cardLogin)},
                               {QStringLiteral("bSelectRoles"), FlagText(m_selectRoles)}});
}

QString CLoginOptions::RememberedRole(const QString &userId)
{
    CXmlDomOpt xml;
    if (!CXmlDomOpt::IsInitialComSuccess())
        return QString();
    xml.LoadFile(ConfigXmlPath());
    QString role;
    xml.GetValue(role, RolePath(userId));
    return role;
}

void CLoginOptions::RememberRole(const QString &userId, const QString &roleId)
{
    CXmlDomOpt xml;
    if (!Open(xml))
        return;
    bool changed = false;
    // The parent must exist before its child can be added, so the order is Login, Roles, then the
    // user's element.
    EnsureElement(xml, QStringLiteral("Root"), kLogin, changed);
    EnsureElement(xml, kLogin, QStringLiteral("Roles"), changed);
    EnsureElement(xml, QStringLiteral("Login/Roles"), QStringLiteral("R") + userId, changed);
    QString stored;
    xml.GetValue(stored, RolePath(userId));
    // Logging in again with the same role leaves the file unwritten.
    if (stored != roleId) {
        xml.SetValue(roleId, RolePath(userId));
        changed = true;
    }
    if (changed)
        Save(xml);
}

QStringList CLoginOptions::UserList()
{
    QStringList names;
    CXmlDomOpt xml;
    if (!CXmlDomOpt::IsInitialComSuccess())
        return names;
    xml.LoadFile(ConfigXmlPath());
    const XmlNode list = xml.SelectNode(QStringLiteral("Login/UserList"));
    if (list.isNull())
        return names;
    for (const pugi::xml_node user : list.node().children("User"))
        names << QString::fromUtf8(user.text().get());
    return names;
}

void CLoginOptions::RemoveUser(const QString &name)
{
    CXmlDomOpt xml;
    // Unlike the writers that go through Open, this stops when the file cannot be loaded, as there
    // is no name to remove from it.
    if (!CXmlDomOpt::IsInitialComSuccess() || !xml.LoadFile(ConfigXmlPath()))
        return;
    const XmlNode list = xml.SelectNode(QStringLiteral("Login/UserList"));
    if (list.isNull())
        return;
    for (const pugi::xml_node user : list.node().children("User")) {
        if (QString::fromUtf8(user.text().get()) == name) {
            xml.RemoveNode(list.related(pugi::xpath_node(user)));
            Save(xml);
            // Leaving at once keeps the loop from stepping on from the removed node. A second
            // entry with the same name stays.
            return;
        }
    }
}

void CLoginOptions::SaveLastUsername()
{
    CXmlDomOpt xml;
    if (!Open(xml)) {
        Trace("xmlopt.IsInitialComSuccess() not success!\n");
        return;
    }
    bool changed = false;
    EnsureElement(xml, QStringLiteral("Root"), kLogin, changed);
    const QString lastPath = QStringLiteral("Login/LastUsername");
    QString stored;
    if (!xml.GetValue(stored, lastPath)) {
        EnsureElement(xml, kLogin, QStringLiteral("LastUsername"), changed);
        xml.SetValue(m_lastUsername, lastPath);
    } else if (stored != m_lastUsername) {
        xml.SetValue(m_lastUsername, lastPath);
        changed = true;
    }
    EnsureElement(xml, kLogin, QStringLiteral("UserList"), changed);
    // Fetched after EnsureElement, so a list created just now is found too.
    pugi::xml_node list = xml.SelectNode(QStringLiteral("Login/UserList")).node();
    bool listed = false;
    for (const pugi::xml_node user : list.children("User"))
        listed = listed || QString::fromUtf8(user.text().get()) == m_lastUsername;
    // With Anna and Ben listed, Carl is appended as the third name, and "anna" would be as well
    // because letter case counts here.
    if (!listed) {
        list.append_child("User").text().set(m_lastUsername.toUtf8().constData());
        changed = true;
    }
    if (changed)
        Save(xml);
}

bool CLoginOptions::Open(CXmlDomOpt &xml)
{
    return OpenConfigForWrite(xml);
}

// Root is the document element, so under it means a child of the root.
void CLoginOptions::EnsureElement(CXmlDomOpt &xml, const QString &parent, const QString &name, bool &changed)
{
    // Parent Root and name Login give the path Login; parent Login and name Roles give
    // Login/Roles.
    const QString path = parent == QLatin1String("Root") ? name : parent + u'/' + name;
    if (xml.NodeExists(path))
        return;
    const bool added = parent == QLatin1String("Root") ? xml.AddRootChild(name) : xml.AddElement(parent, name);
    // The flag is only ever raised here, so one variable can gather the outcome of several calls.
    changed = changed || added;
}

bool CLoginOptions::Save(CXmlDomOpt &xml)
{
    return SaveConfig(xml);
}
