// See deviceprogram.h.
#include "deviceprogram.h"

#include "trace.h"

#include <QFileInfo>
#include <QProcess>

namespace DeviceProgram {

bool Start(const QString &program, const QStringList &arguments)
{
    // Detached, so the program is not tied to this process's life; its own folder becomes the
    // working directory for relative paths.
    const bool started = QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
    if (!started)
        TraceText(QStringLiteral("FENWARRA: cannot start ") + program);
    return started;
}

} // namespace DeviceProgram
