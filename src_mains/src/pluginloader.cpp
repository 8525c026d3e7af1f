/*
 * Loads the modules listed in the profile one after another and gives each the two bus functions.
 * loadAll passes each name to loadOne, which lets the message bus do the loading and turns the
 * outcome into trace lines and failure texts. failureNotice later joins those texts for the user.
 * A failed module is noted and the walk goes on, except that a networking module whose library
 * cannot be loaded ends it.
 */
#include "pluginloader.h"

#include "messagebus.h"
#include "messagebox.h"
#include "hosttexts.h"
#include "trace.h"

#include <QFile>

namespace {
constexpr int kMaxModuleName = 63;
}

// Only a reference to ini is kept, so the profile must outlive the loader. The folder is put
// directly before each file name and therefore has to end with its separator.
PluginLoader::PluginLoader(const CProfileFile &ini, const QString &pluginFolder)
    : m_ini(ini), m_pluginFolder(pluginFolder)
{
}

bool PluginLoader::isNetworkingModule(const QString &fileName)
{
    return fileName.compare(QLatin1String("networking.so"), Qt::CaseInsensitive) == 0
        || fileName.compare(QLatin1String("_solo_networking.so"), Qt::CaseInsensitive) == 0;
}

PluginLoader::Result PluginLoader::loadAll(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    const int count = m_ini.ReadInt(QStringLiteral("num"), QStringLiteral("count"), 0);
    for (int i = 1; i <= count; ++i) {
        const QString name = m_ini.ReadString(QStringLiteral("load"), QString::number(i), QString(),
                                              kMaxModuleName);
        // A gap in the numbering does not end the walk: with a count of 3 and no entry 2, modules
        // 1 and 3 are still loaded.
        if (name.isEmpty())
            continue;
        // loadOne must run first, as its result decides: a networking module that loads but lacks
        // the entry function returns true and does not stop the start.
        if (!loadOne(name, busRegister, busSend) && isNetworkingModule(name)) {
            ShowMessageBox(QString::fromUtf8(kNetworkingMissing), QString::fromUtf8(kAppTitle));
            return Result::NetworkingMissing;
        }
        // Also reached by other modules that failed, so a name in this table does not prove that
        // the module is loaded.
        m_versions.insert(name, m_ini.ReadInt(QStringLiteral("version"), name, 0));
    }
    return Result::Loaded;
}

QString PluginLoader::failureNotice() const
{
    if (m_failed.isEmpty())
        return QString();
    return QString::fromUtf8(kModulesNotLoaded) + QStringLiteral("\n") + m_failed.join(QStringLiteral("\n"));
}

// False only when the library itself could not be loaded; a library without
// the export is freed and start-up goes on.
bool PluginLoader::loadOne(const QString &fileName, PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    const QByteArray nativePath = QFile::encodeName(m_pluginFolder + fileName);
    const MessageBus::LoadResult loaded =
        MessageBus::instance().loadModule(m_pluginFolder + fileName, busRegister, busSend);
    switch (loaded.outcome) {
    case MessageBus::LoadOutcome::LibraryFailed:
        Trace("TOLV:导入文件 %s 失败，错误号:%d\n", nativePath.constData(), loaded.error);
        Trace("TOLV.Debug %s", loaded.reason.toUtf8().constData());
        m_failed << fileName + QStringLiteral("：") + loaded.reason;
        return false;
    case MessageBus::LoadOutcome::NoInterface:
        Trace("TOLV:插件%s中未找到入口函数(PluginInterface)", fileName.toUtf8().constData());
        m_failed << fileName + QStringLiteral("：") + QString::fromUtf8(kModuleNoEntry);
        return true;
    case MessageBus::LoadOutcome::Loaded:
        break;
    }
    Trace("TOLV:成功导入插件: %s，模块号:%lld\n", nativePath.constData(),
          static_cast<long long>(reinterpret_cast<intptr_t>(loaded.module)));
    return true;
}
