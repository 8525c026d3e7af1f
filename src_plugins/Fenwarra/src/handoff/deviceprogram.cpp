// See deviceprogram.h.
#include "deviceprogram.h"

#include "trace.h"

#include <QFileInfo>
#include <QProcess>

namespace DeviceProgram {

// Launches a vendor program in its own folder, so relative paths resolve there, and traces a
// failed launch besides returning false.
bool Start(const QString &program, const QStringList &arguments, qint64 *pid)
{
    const bool started = QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath(), pid);
    if (!started)
        TraceText(QStringLiteral("FENWARRA: cannot start ") + program);
    return started;
}

} // namespace DeviceProgram
