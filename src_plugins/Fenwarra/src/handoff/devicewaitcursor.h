// The wait cursor while a hand-off writes its files or talks to a vendor link.
#pragma once

#include <QCursor>
#include <QGuiApplication>

struct DeviceWaitCursor {
    DeviceWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~DeviceWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    DeviceWaitCursor(const DeviceWaitCursor &) = delete;
    DeviceWaitCursor &operator=(const DeviceWaitCursor &) = delete;
};
