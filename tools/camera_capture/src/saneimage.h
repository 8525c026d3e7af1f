// Packs the frames of one SANE image as a packed bitmap (40-byte header,
// grey colour table for 1 and 8 bits, rows bottom-up, blue-green-red,
// padded to four bytes), the form CDIB takes.
#pragma once

#include <QByteArray>
#include <QList>

#include <sane/sane.h>

struct SaneFrame {
    SANE_Parameters parameters {};
    QByteArray data;
};

// Grey at 1 or 8 bits and RGB at 8 bits in one frame are packed; other
// depths and three-pass images give an empty array.
QByteArray PackSaneImage(const QList<SaneFrame> &frames);
