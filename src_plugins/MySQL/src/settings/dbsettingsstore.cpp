// Copies in and out under the store's mutex.
#include "dbsettingsstore.h"

#include <QMutexLocker>

DbSettings CDbSettingsStore::Get() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings;
}

void CDbSettingsStore::Set(const DbSettings &settings)
{
    QMutexLocker lock(&m_mutex);
    m_settings = settings;
}
