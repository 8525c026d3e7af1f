// Where pictures go: the folder "Camera" beside the program, one file per
// picture named by the millisecond tick at saving.
#pragma once

#include <QString>
#include <QtGlobal>

// Creates programDir/Camera unless an entry whose name begins with "Camera"
// is already there (a file Camera.txt keeps the folder from being made).
void EnsureCaptureFolder(const QString &programDir);
QString CaptureFolder(const QString &programDir);
// Monotonic milliseconds as a signed 32-bit number: it wraps negative.
qint32 CaptureTick();
// folder/<tick>.bmp, or the next free number when that name is taken.
QString FreeCaptureFile(const QString &folder, qint32 tick);
