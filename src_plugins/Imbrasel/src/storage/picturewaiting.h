// Pictures of the watched folder that wait to be stored. A picture is moved
// into a folder of its owner ("等待保存/<name>_<id>") when it is first seen,
// so the patient current at that moment owns it for good, whoever is current
// when the store answers again, also after a restart. A file that does not
// decode as a picture is moved aside into "非图像文件". A waiting file whose
// row is in but that would not delete is marked beside it
// ("<name>.imported", holding the row's id), so no later run imports it again.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

namespace WaitingPictures {

constexpr char kWaitingFolder[] = "等待保存";
constexpr char kAsideFolder[] = "非图像文件";
constexpr char kImportedSuffix[] = ".imported";

struct Waiting {
    QString path;
    QString ownerId;
    QString ownerName;
};

// The file moved into its owner's waiting folder; "" when it could not be.
QString Hold(const QString &watchedFolder, const QString &path, const PATIENT_ID_NAME &owner);
// The file moved into the folder of files that are not pictures; "" when it could not be.
QString MoveAside(const QString &watchedFolder, const QString &path);
// Every waiting file not marked imported, by owner folder and name.
QList<Waiting> List(const QString &watchedFolder);
// The waiting file's row is pictureId: false when the mark could not be written.
bool MarkImported(const QString &path, const QString &pictureId);
// A waiting folder's name: the owner's name and id.
QString OwnerFolderName(const PATIENT_ID_NAME &owner);
// The owner's id of a waiting folder's name, "" for one this code did not make.
QString OwnerIdOf(const QString &folderName);

} // namespace WaitingPictures
