// The one set of connection settings of the process. The pool reads it on
// any thread while the connection dialog and the settings page change it, so
// every access copies under a lock.
#pragma once

#include "dbsettings.h"

#include <QMutex>

class CDbSettingsStore {
public:
    DbSettings Get() const;
    void Set(const DbSettings &settings);

private:
    mutable QMutex m_mutex;
    DbSettings m_settings;
};
