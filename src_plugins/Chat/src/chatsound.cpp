/*
 * Looks up the sound file and the player on each call and starts the player as a detached process.
 */
#include "chatsound.h"

#include "trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace ChatSound {

void Play()
{
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Online.wav"));
    const QString player = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    if (player.isEmpty() || !QFileInfo::exists(file))
        return;
    // The path is an argument of its own and passes through no shell, so spaces in it do no harm.
    if (!QProcess::startDetached(player, {QStringLiteral("-q"), file}))
        Trace("Chat: cannot start the sound player\n");
}

} // namespace ChatSound
