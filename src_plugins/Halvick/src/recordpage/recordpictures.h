// The image archive as the record windows use it: the local file of a
// stored picture, and the archive's chooser.
#pragma once

#include <QString>

#include <functional>

class CPicViewCtrl;

namespace RecordPictures {

// "" when the id is empty or the archive has no local file for it.
QString LocalFile(const QString &pictureId);
// The id the user chose; "" when the chooser was cancelled.
QString Choose();

} // namespace RecordPictures

// The three picture slots of a record: ids and the boxes showing them.
struct RecordImageSlots {
    QString id[3];
    CPicViewCtrl *box[3] = {};
    std::function<void()> changed;   // a box got a picture or a slot was emptied

    // Without a local file the box keeps what it showed.
    void Load(int slot);
    // A cancelled chooser leaves the slot as it was.
    void Choose(int slot);
    void Remove(int slot);
};
