// The picture ids an order lists (task.images: each id followed by ";").
// Attaching and detaching re-read the stored list under lock and change only
// the ids concerned, so pictures another desk attached meanwhile stay.
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

namespace OrderImageStore {

// The ids before each ";"; a tail without ";" is no id.
QStringList SplitIds(const QString &images);
// The first place of id and the one character after it taken out.
QString WithoutId(QString images, const QString &id);

// The stored list after the change into images; false when nothing was
// written (no connection, the order gone, a failed statement).
bool AttachImage(PFN_BUS_SEND busSend, const QString &orderId, const QString &pictureId, QString &images);
bool DetachImages(PFN_BUS_SEND busSend, const QString &orderId, const QStringList &pictureIds, QString &images);

} // namespace OrderImageStore
