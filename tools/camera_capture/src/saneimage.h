// One SANE image as a QImage, and the form a .bmp file takes of it.
#pragma once

#include <QImage>
#include <QList>
#include <QByteArray>

#include <sane/sane.h>

struct SaneFrame {
    SANE_Parameters parameters {};
    QByteArray data;
};

// Grey at 1, 8 or 16 bits and RGB at 8 or 16 bits in one frame; a null
// image for three-pass images, other depths and incomplete data.
QImage SaneFrameImage(const QList<SaneFrame> &frames);

// What the bitmap file holds: lineart at 1 bit, grey at 8 bits with a grey
// colour table, colour at 24 bits.
QImage BitmapReady(const QImage &image);
