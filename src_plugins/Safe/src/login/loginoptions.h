// The login options of this workstation, kept in Config.xml under Login:
// the last login name and the names remembered here, whether the card
// dialog comes first, whether the user picks a role at each login, and the
// role each user last logged in with.
#pragma once

#include <QString>
#include <QStringList>

class CXmlDomOpt;

class CLoginOptions {
public:
    // At start-up; false when the XML document service is missing.
    bool Read();
    bool WasRead() const { return m_read; }

    // Both flags, as "true"/"false".
    void SaveLoginOptions();

    QString RememberedRole(const QString &userId);
    void RememberRole(const QString &userId, const QString &roleId);

    QStringList UserList();
    // The first remembered name equal to name (letter case counts).
    void RemoveUser(const QString &name);
    // At exit: the last login name and its place in the list of names.
    void SaveLastUsername();

    QString m_lastUsername = QStringLiteral("975");
    bool m_cardLogin = false;
    bool m_selectRoles = true;

private:
    // The file, or a new document with Root when it cannot be read; false
    // without the XML service.
    static bool Open(CXmlDomOpt &xml);
    static void EnsureElement(CXmlDomOpt &xml, const QString &parent, const QString &name, bool &changed);
    static bool Save(CXmlDomOpt &xml);

    bool m_read = false;
};
