// The automatic upgrade at start-up: when the settings name an upgrade copy
// of Plugin.ini that this workstation has not applied yet, fetch the newer
// module files through the file store, put them in place (keeping the old
// ones as "--name"), replace Plugin.ini, remember the copy and end the
// program so that the user starts it again.
#pragma once

#include "profilefile.h"

#include <QMap>
#include <QString>

class CAutoUpgrade {
public:
    enum class Outcome { Proceed, Exit };

    // versions: file name -> installed version, as read from Plugin.ini.
    CAutoUpgrade(const QString &programFolder, QMap<QString, int> versions);

    Outcome Run();

    // The remembered upgrade lives in the user's settings of the host.
    static QString RememberedKey();
    static void Remember(const QString &key);

private:
    void CleanUp() const;
    void AddLocalModuleVersions();
    bool InstallSection(const CProfileFile &copy, const QString &countSection, const QString &nameSection,
                        const QString &folder);
    bool InstallFile(const CProfileFile &copy, const QString &name, const QString &folder);
    bool ReplacePluginIni(const QString &copyPath) const;

    QString m_programFolder;
    QString m_pluginFolder;
    QMap<QString, int> m_versions;
};
