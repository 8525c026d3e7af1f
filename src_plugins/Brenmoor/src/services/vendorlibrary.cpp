/*
 * Keeps one dlopen handle at a time: Open drops the previous library before loading the next, and
 * Resolve looks names up in that handle until Close clears it.
 */
#include "vendorlibrary.h"

#include "bufferfunctions.h"

#include "configxml.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

QString CVendorLibrary::ProgramFolder()
{
    return QuickFileFolder();
}

QString CVendorLibrary::ConfiguredPath(const char *key, const QString &fileName)
{
    QString path;
    if (!ReadConfigValue(QStringLiteral("Libraries"), QLatin1String(key), path) || path.trimmed().isEmpty())
        return ProgramFolder() + u'/' + fileName;
    // An absolute setting passes through absoluteFilePath unchanged.
    return QDir(ProgramFolder()).absoluteFilePath(path.trimmed());
}

bool CVendorLibrary::Open(const QString &path)
{
    // Without this the earlier handle would be lost; function pointers resolved from it must not
    // be called afterwards.
    Close();
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *reason = dlerror();
        m_error = reason ? QString::fromLocal8Bit(reason) : QString();
    }
    return m_handle != nullptr;
}

void CVendorLibrary::Close()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}

void *CVendorLibrary::Resolve(const char *name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}
