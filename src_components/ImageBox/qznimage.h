// One picture of an image box and the notice an image box or image window
// sends to its parent. Items are keyed by the path of their local file.
#pragma once

#include "graphobjectlist.h"

#include <QMetaType>
#include <QString>

// State bits of a picture.
constexpr quint32 QZNIMAGE_MARKED = 0x1;
constexpr quint32 QZNIMAGE_OTHER_BRANCH = 0x10;

struct QZNIMAGE {
    quint32 state = 0;
    QString note;
    QString id;
    QString path;
    // Local file of the annotations, empty when the picture has none.
    QString graphPath;
    CGraphObjectList annotations;
};

// Codes: 1 click (value: mouse key state, 8 = Control held), 2 double
// click, 3 an item is about to be deleted, 4 note edited (text), 32 rotate
// (value 1 clockwise, otherwise counter-clockwise). From the image window:
// 1 save the annotations (objects).
struct QZNIMAGE_NOTIFY {
    int idFrom = 0;
    int code = 0;
    QString key;
    quint32 value = 0;
    QString text;
    const CGraphObjectList *objects = nullptr;
};
Q_DECLARE_METATYPE(QZNIMAGE_NOTIFY)

// Mouse key state bits of the click notice.
constexpr quint32 QZNIMAGE_MK_LBUTTON = 0x1;
constexpr quint32 QZNIMAGE_MK_SHIFT = 0x4;
constexpr quint32 QZNIMAGE_MK_CONTROL = 0x8;
