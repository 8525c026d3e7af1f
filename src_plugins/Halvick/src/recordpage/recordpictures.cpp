/*
 * Asks the image archive over the bus for files and ids, and changes the slots of a record by the
 * answers.
 */
#include "recordpictures.h"

#include "cpicviewctrl.h"
#include "treatmentbus.h"

namespace RecordPictures {

QString LocalFile(const QString &pictureId)
{
    if (pictureId.isEmpty())
        return QString();
    PICTURE_FILES files;
    const QByteArray id = pictureId.toUtf8();
    BusSend<PM_IMAGE_GET_FILES>(TreatmentBus(), id.constData(), &files);
    return files.imagePath;
}

QString Choose()
{
    QString id;
    PICTURE_FILES files;
    BusSend<PM_IMAGE_SELECT>(TreatmentBus(), &id, &files);
    return id;
}

} // namespace RecordPictures

void RecordImageSlots::Load(int slot)
{
    const QString file = RecordPictures::LocalFile(id[slot]);
    if (file.isEmpty())
        return;
    box[slot]->LoadFromPath(file);
    if (changed)
        changed();
}

void RecordImageSlots::Choose(int slot)
{
    const QString chosen = RecordPictures::Choose();
    if (chosen.isEmpty())
        return;
    // Stored first, because Load looks the file up by id[slot]; the new id stays even when there
    // is no local file to show.
    id[slot] = chosen;
    Load(slot);
}

void RecordImageSlots::Remove(int slot)
{
    if (id[slot].isEmpty())
        return;
    id[slot].clear();
    box[slot]->Clear();
    if (changed)
        changed();
}
