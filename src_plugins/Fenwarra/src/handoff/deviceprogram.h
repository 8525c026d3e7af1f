// Starting a vendor's program: detached, never waited for, no shell between;
// each argument goes over as one.
#pragma once

#include <QString>
#include <QStringList>

namespace DeviceProgram {

// A program that cannot be started is not reported (the vendor's own concern).
// pid, when given, takes the started process's id.
bool Start(const QString &program, const QStringList &arguments = {}, qint64 *pid = nullptr);

} // namespace DeviceProgram
