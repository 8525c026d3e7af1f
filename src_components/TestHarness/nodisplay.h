// The environment of a program started from cron or over SSH: no display,
// and no platform chosen for Qt.
#pragma once

#include <QProcessEnvironment>

inline QProcessEnvironment NoDisplayEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}
