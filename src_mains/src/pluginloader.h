// Loads the modules that Plugin.ini lists from the program's plugin folder
// and binds each to the bus through its PluginInterface export.
#pragma once

#include "bus.h"
#include "profilefile.h"

#include <QMap>
#include <QString>
#include <QStringList>

class PluginLoader {
public:
    enum class Result { Loaded, NetworkingMissing };

    PluginLoader(const CProfileFile &ini, const QString &pluginFolder);

    // Walks section "load" from 1 to num/count. Stops at once, and reports
    // it, when the workstation messaging module cannot be loaded.
    Result loadAll(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend);

    // Module file name as written in Plugin.ini -> its version number.
    const QMap<QString, int> &versionTable() const { return m_versions; }
    // The modules listed that did not load, each with why.
    const QStringList &failedModules() const { return m_failed; }
    // What the user is told about them; "" when every module loaded.
    QString failureNotice() const;

    static bool isNetworkingModule(const QString &fileName);

private:
    bool loadOne(const QString &fileName, PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend);

    const CProfileFile &m_ini;
    QString m_pluginFolder;
    QMap<QString, int> m_versions;
    QStringList m_failed;
};
