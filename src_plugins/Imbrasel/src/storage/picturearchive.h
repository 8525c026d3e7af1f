// The rows of table picture and what goes with them: a new row is announced
// to the other workstations (NET_IMAGE_ADDED) and logged, a deleted one too
// (NET_IMAGE_DELETED), and its stored files go once no row names them.
// Any thread may call; boxes, announcements and log rows leave from the
// user-interface thread.
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QImage;

namespace PictureArchive {

// The 68-byte record of NET_IMAGE_ADDED and NET_IMAGE_DELETED: the picture
// id at 0, the owner at 34, its length 34 plus the owner's.
QByteArray ImageRecord(const QString &id, const QString &owner);
void Announce(PFN_BUS_SEND busSend, uint16_t code, const QString &id, const QString &owner);

// The new row's id, "" when nothing was inserted (the stored file is then
// deleted). Without an import record the current patient owns the picture
// and today's date is its note. patientGone: refused, the owner is gone or
// being deleted.
QString InsertPictureRow(PFN_BUS_SEND busSend, const QString &key, const QString &ext, const IMAGE_IMPORT *import,
                         bool &patientGone);

// A file, or a bitmap, stored and inserted; "" when nothing was.
QString ImportImageFile(PFN_BUS_SEND busSend, const IMAGE_IMPORT *import, bool autoJpg, bool &patientGone);
QString ImportBitmap(PFN_BUS_SEND busSend, const QImage &image, const IMAGE_IMPORT *import, bool autoJpg,
                     bool &patientGone);

// A picture deleted in two steps, for a window that waits for the server off
// the interface thread: the row with its log line in its own
// transaction (database work only; ownerName, asked before, names the owner
// in the log; the rows this call deleted are added to deleted), then their
// files and announcements on the interface thread.
struct DeletedPicture {
    QString id, owner, date, path, graph;
};
// The name of a picture's owner (asked over the bus); empty when there is no such row.
QString OwnerNameOf(PFN_BUS_SEND busSend, const QString &pictureId);
bool DeletePictureRows(PFN_BUS_SEND busSend, const QString &pictureId, const QString &ownerName,
                       std::vector<DeletedPicture> &deleted);
// A deleted patient's rows with their log lines in one transaction, all or
// none (database work only); the rows are added to deleted.
bool DeletePatientPictureRows(PFN_BUS_SEND busSend, const QString &patientId, const QString &patientName,
                              std::vector<DeletedPicture> &deleted);
void FinishDeletedPictures(PFN_BUS_SEND busSend, const std::vector<DeletedPicture> &deleted);
// Stored files no row names any more are deleted.
void DeleteUnusedFiles(PFN_BUS_SEND busSend, const QStringList &keys);

// StoreFailed: the store refused the new copy (its message shown).
enum class PictureWrite { Saved, ChangedElsewhere, StoreFailed, Failed };
// Asked when this desk's edit could not be stored over the picture.
constexpr char kKeepEditQuestion[] = "该图像已被其他工作站修改或删除，是否将您的修改保存为该患者的一张新图像？";
// A picture changed here (rotated, edited) stored as a new copy that the
// row names from now on, on condition the row still names the copy this
// desk shows (shownLocal, its local path): ChangedElsewhere when another
// desk replaced or deleted it. The old copy and the drawing stay, since
// other workstations may be showing them. newLocal is the new copy's local
// path. On anything but Saved the new copy is deleted again.
PictureWrite ReplacePicture(PFN_BUS_SEND busSend, const QString &pictureId, const QString &shownLocal, const QImage &image,
                            const QString &ext, QString &newLocal);
// A changed picture as a new picture of the shown one's owner (the current
// patient when the shown one is gone), today's date its note; the new id,
// "" when nothing was stored or inserted (nor when the owner is gone or
// being deleted).
QString AddEditedCopy(PFN_BUS_SEND busSend, const QString &sourceId, const QImage &image, const QString &ext, QString &newLocal);
// Moves a picture to another patient: logged, and announced as gone from
// the old owner and added to the new one. False when the row is gone, no
// longer belongs to oldOwner (moved at another desk) or the update failed;
// patientGone: refused, the new owner is gone or being deleted.
bool ChangeOwner(PFN_BUS_SEND busSend, const QString &pictureId, const QString &oldOwner, const QString &newOwner,
                 bool &patientGone);

enum class DrawingSave { Saved, StoreFailed, RowFailed, ChangedElsewhere };
// The serialised annotations stored ("gph") and named in the row's graph,
// on condition it still names the drawing this desk shows (shownLocal, its
// local path, empty for none); a row that cannot be updated leaves no
// stored drawing behind. The previous drawing stays.
DrawingSave SaveDrawing(PFN_BUS_SEND busSend, const QString &pictureId, const QString &shownLocal, const QByteArray &drawing,
                        QString &key);

// Local copies of a picture's files; imagePath stays empty for an unknown id.
void GetFiles(PFN_BUS_SEND busSend, const QString &pictureId, PICTURE_FILES &files);
bool SetNote(PFN_BUS_SEND busSend, const QString &pictureId, const QString &note);

} // namespace PictureArchive
