/*
 * Adds, changes and deletes rows of the picture table and keeps the stored files, the other
 * workstations and the log in step with them. Imports store the file first and then insert a row
 * naming its key; replacing a picture or drawing also stores first, then updates the row only
 * while it holds the key just checked. A new file whose row could not be written is removed again.
 * Deletion goes the other way: the rows are removed and collected, then FinishDeletedPictures
 * removes their files and announces them. Announcements follow the database work.
 */
#include "picturearchive.h"

#include "pictureencoding.h"
#include "picturerecord.h"
#include "picturestorage.h"
#include "pictureuithread.h"

#include "hostnow.h"
#include "logline.h"
#include "patientlock.h"
#include "patientrowsdelete.h"
#include "recordsetlease.h"
#include "selectedpatient.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <QDateTime>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace PictureArchive {

namespace {

// Two fields of NET_ID_FIELD_SIZE bytes, 34 each.
constexpr int kImageRecordSize = 68;

// The QStrings are captured by value and turned into UTF-8 inside the lambda, so the pointers in
// the record stay valid for the bus call whenever it runs. oper and object are captured as bare
// pointers and must outlive it; the callers here pass string literals.
void WritePictureLog(PFN_BUS_SEND busSend, const char *oper, const char *object, const QString &id, const QString &note,
                     uint16_t token)
{
    PictureUiThread::Run([busSend, oper, object, id, note, token] {
        const QByteArray idBytes = id.toUtf8(), noteBytes = note.toUtf8();
        LOG_RECORD log{oper, object, idBytes.constData(), noteBytes.constData(), token};
        ::BusSend<PM_LOG_WRITE>(busSend, &log, nullptr);
    });
}

// The bus fills name through the pointer. It stays empty when nothing is filled in, and the log
// text is then written without a name.
QString PictureOwnerName(PFN_BUS_SEND busSend, const QString &patientId)
{
    QString name;
    const QByteArray id = patientId.toUtf8();
    ::BusSend<PM_PATIENT_GET_NAME>(busSend, id.constData(), &name);
    return name;
}

// False when the read failed; suffix: " for update" inside a transaction.
bool RowsToDelete(CRecordsetLease &rs, const QString &where, std::vector<DeletedPicture> &rows,
                  const QString &suffix = QString())
{
    // A negative count means the query failed, which skips the loop and returns false. No match
    // gives 0, leaves rows as it was and still returns true. Rows are appended, so the caller
    // decides whether to clear the vector first.
    const int found = rs.Query(QStringLiteral("select id,owner,date,Path,graph from picture where ") + where + suffix);
    for (int i = 0; i < found; ++i, rs->MoveNext())
        rows.push_back({rs.Field("id"), rs.Field("owner"), rs.Field("date"), rs.Field("Path"), rs.Field("graph")});
    return found >= 0;
}

// The stored key a column of the row names; nothing when the row is gone or
// the read failed (failed set).
std::optional<QString> StoredKey(CRecordsetLease &rs, const QString &pictureId, const char *column, bool &failed)
{
    // COALESCE makes a NULL column read as an empty key. A returned empty string therefore means
    // that the row exists without a file, while nullopt means that there is no row to read.
    const int found = rs.Query(QStringLiteral("select COALESCE(%1,'') as k from picture where id=%2").arg(QLatin1String(column), SqlQuote(pictureId)));
    failed = found < 0;
    if (found <= 0)
        return std::nullopt;
    return rs.Field("k");
}

// The row names the new key (and ext when given) only while it still names
// the file this desk shows: the local copy of the stored key is that file.
PictureWrite UpdateStoredKey(PFN_BUS_SEND busSend, const QString &pictureId, const char *column, const QString &shownLocal,
                             const QString &key, const QString &ext)
{
    // Compares in two stages. The local path of the stored key is checked against shownLocal
    // first, then the update repeats the stored key in its condition, which covers a change made
    // between the read and the write.
    CRecordsetLease rs(busSend);
    if (!rs)
        return PictureWrite::Failed;
    bool failed = false;
    const std::optional<QString> stored = StoredKey(rs, pictureId, column, failed);
    if (!stored)
        return failed ? PictureWrite::Failed : PictureWrite::ChangedElsewhere;
    // A picture without a drawing has an empty key and its caller an empty shownLocal. Both sides
    // of the comparison are then empty and match, so a first drawing can be saved.
    const QString storedLocal = stored->isEmpty() ? QString() : PictureStorage::FetchLocal(busSend, *stored);
    if (QFileInfo(storedLocal).absoluteFilePath() != QFileInfo(shownLocal).absoluteFilePath())
        return PictureWrite::ChangedElsewhere;
    QString sql = QStringLiteral("update picture set %1=%2").arg(QLatin1String(column), SqlQuote(key));
    // Each piece is filled by its own arg call before it is appended. Calling arg on the joined
    // text would take a "%1" inside an already quoted value for a placeholder.
    if (!ext.isEmpty())
        sql += QStringLiteral(",ext=%1").arg(SqlQuote(ext));
    // If the key read above was "a" and another desk has meanwhile written "b", this condition
    // matches no row, the affected count is 0 and the result is ChangedElsewhere instead of a lost
    // change.
    sql += QStringLiteral(" where id=%1 and COALESCE(%2,'')=%3").arg(SqlQuote(pictureId), QLatin1String(column), SqlQuote(*stored));
    if (!rs.Execute(sql))
        return PictureWrite::Failed;
    return rs->GetAffectedRows() == 1 ? PictureWrite::Saved : PictureWrite::ChangedElsewhere;
}

// Empty both for a failed query and for a missing row; AddEditedCopy falls back to the selected
// patient in either case.
QString OwnerOfPicture(PFN_BUS_SEND busSend, const QString &pictureId)
{
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(QStringLiteral("select owner from picture where id=%1").arg(SqlQuote(pictureId))) <= 0)
        return QString();
    return rs.Field("owner");
}

} // namespace

QByteArray ImageRecord(const QString &id, const QString &owner)
{
    // The record starts as zeros and each id is cut to 33 bytes, so at least one zero byte ends
    // each field. The replacements below overwrite as many bytes as they insert, which keeps the
    // size at 68 and the owner at offset 34.
    QByteArray data(kImageRecordSize, '\0');
    const QByteArray idBytes = id.toUtf8().left(NET_ID_FIELD_SIZE - 1);
    const QByteArray ownerBytes = owner.toUtf8().left(NET_ID_FIELD_SIZE - 1);
    data.replace(0, idBytes.size(), idBytes);
    data.replace(NET_ID_FIELD_SIZE, ownerBytes.size(), ownerBytes);
    return data;
}

void Announce(PFN_BUS_SEND busSend, uint16_t code, const QString &id, const QString &owner)
{
    // Everything is captured by value because the caller may be on another thread; data lives
    // inside the lambda, as the record only points to it.
    PictureUiThread::Run([busSend, code, id, owner] {
        const QByteArray data = ImageRecord(id, owner);
        // Only the used part is sent: an owner of 3 bytes gives 34 + 3 = 37, and an owner cut to
        // 33 bytes gives 67. The zero after the owner is not counted.
        const uint32_t len = NET_ID_FIELD_SIZE + uint32_t(qMin<qsizetype>(owner.toUtf8().size(), NET_ID_FIELD_SIZE - 1));
        NET_RECORD record{code, data.constData(), len};
        ::BusSend<PM_NET_SEND>(busSend, &record, 0);
    });
}

QString InsertPictureRow(PFN_BUS_SEND busSend, const QString &key, const QString &ext, const IMAGE_IMPORT *import,
                         bool &patientGone)
{
    patientGone = false;
    PATIENT_ID_NAME patient;
    // The selected patient is needed only without an import record, whose own owner takes
    // precedence. The last argument is true only when this runs on the interface thread.
    if (!import && !GetSelectedPatient(busSend, &patient, PictureUiThread::IsCurrent()))
        return QString();
    QString id;
    ::BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    const QString owner = import ? import->owner : patient.id;
    const QString today = HostNow(busSend).toString(QStringLiteral("yyyyMMdd"));
    const QString note = import ? import->note : today;
    bool inserted = false;
    // Without a new id nothing is inserted, and inserted stays false so that the stored file is
    // cleaned up below. The lease ends with this block, before the file and bus calls that follow.
    if (!id.isEmpty()) {
        CRecordsetLease rs(busSend);
        // The owner's row shared until the commit: a deletion waits for the picture or refuses it.
        inserted = rs && CTransactionGuard::Run(rs.Get(), [&] {
            // The lock comes first: when it is refused, && skips the insert and the whole lambda
            // returns false. All seven values go into a single arg call, so a note containing "%2"
            // is not mistaken for a placeholder.
            return LockPatientForSave(rs.Get(), owner, patientGone)
                   && rs.Execute(QStringLiteral("insert into picture(id,owner,ext,date,Path,note,param1) values(%1,%2,%3,%4,%5,%6,%7)")
                                     .arg(SqlQuote(id), SqlQuote(owner), SqlQuote(ext), SqlQuote(today), SqlQuote(key),
                                          SqlQuote(note), SqlQuote(import ? import->param1 : QString())));
        });
    }
    if (!inserted) {
        // Nothing names the copy just stored: it would be lost in the store.
        PictureStorage::DeleteUnusedFile(busSend, key);
        return QString();
    }
    // Sent only after the insert has gone through, so a workstation that reacts by reading the row
    // can find it.
    Announce(busSend, NET_IMAGE_ADDED, id, owner);
    // Every picture's line names its patient, an imported one's too.
    const QString logNote = import ? QStringLiteral("患者ID：%1 姓名：%2 备注：%3").arg(owner, PictureOwnerName(busSend, owner), note)
                                   : QStringLiteral("患者ID：%1 姓名：%2").arg(owner, patient.name);
    WritePictureLog(busSend, "新增", "影像", id, logNote, 0);
    return id;
}

QString ImportImageFile(PFN_BUS_SEND busSend, const IMAGE_IMPORT *import, bool autoJpg, bool &patientGone)
{
    patientGone = false;
    // A path without an extension is refused before anything is stored, because the extension is
    // kept in the row.
    if (!import || import->owner.isEmpty() || PictureEncoding::ExtensionOf(import->path).isEmpty())
        return QString();
    QString key, ext;
    // The row needs the key, so the file is stored first. From here on InsertPictureRow is
    // responsible for the file under that key.
    if (!PictureStorage::EncodeAndStoreImage(busSend, import->path, autoJpg, key, ext))
        return QString();
    return InsertPictureRow(busSend, key, ext, import, patientGone);
}

// Unlike ImportImageFile, this accepts a null import: the bitmap then goes to the selected
// patient, as InsertPictureRow decides.
QString ImportBitmap(PFN_BUS_SEND busSend, const QImage &image, const IMAGE_IMPORT *import, bool autoJpg,
                     bool &patientGone)
{
    patientGone = false;
    QString key, ext;
    if (!PictureStorage::EncodeAndStoreBitmap(busSend, image, autoJpg, key, ext))
        return QString();
    return InsertPictureRow(busSend, key, ext, import, patientGone);
}

// Has to be asked before DeletePictureRows, since the owner can no longer be found by picture id
// once the row is gone.
QString OwnerNameOf(PFN_BUS_SEND busSend, const QString &pictureId)
{
    CRecordsetLease rs(busSend);
    const bool found = rs && rs.Query(QStringLiteral("select owner from picture where id=%1").arg(SqlQuote(pictureId))) > 0;
    return found ? PictureOwnerName(busSend, rs.Field("owner")) : QString();
}

bool DeletePictureRows(PFN_BUS_SEND busSend, const QString &pictureId, const QString &ownerName,
                       std::vector<DeletedPicture> &deleted)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // Stays true when another desk removed the row first, because the picture is gone all the
    // same; only a Failed removal makes it false.
    bool allGone = true;
    std::vector<DeletedPicture> rows;
    RowsToDelete(rs, QStringLiteral("id=%1").arg(SqlQuote(pictureId)), rows);
    for (const DeletedPicture &row : rows) {
        // Each row with its log line, which the branch queue is made from; a
        // row another desk deleted first is that desk's to announce.
        enum class Removal { Deleted, GoneBefore, Failed };
        const QString note = QStringLiteral("患者：%1 日期：%2,图像：%3").arg(ownerName, row.date, row.path);
        const Removal removal = CTransactionGuard::RunFor<Removal>(rs.Get(), Removal::Deleted, Removal::Failed, [&] {
            if (!rs.Execute(QStringLiteral("delete from picture where id=%1").arg(SqlQuote(row.id))))
                return Removal::Failed;
            // The row was there when it was selected but another desk deleted it before this
            // statement. No log line is written and the row is not collected, so its deletion is
            // not announced twice.
            if (rs->GetAffectedRows() != 1)
                return Removal::GoneBefore;
            return WriteLogLine(busSend, rs.Get(), "删除", "图像", row.id, note, NET_IMAGE_DELETED) ? Removal::Deleted
                                                                                                 : Removal::Failed;
        });
        // Collected after the transaction has ended, so a row whose deletion failed keeps its
        // files when FinishDeletedPictures works through the list.
        if (removal == Removal::Deleted)
            deleted.push_back(row);
        allGone = allGone && removal != Removal::Failed;
    }
    return allGone;
}

bool DeletePatientPictureRows(PFN_BUS_SEND busSend, const QString &patientId, const QString &patientName,
                              std::vector<DeletedPicture> &deleted)
{
    std::vector<DeletedPicture> rows;
    if (!InOneTransaction(busSend, [&](CRecordsetLease &rs) {
            // Starts from an empty list, so running the lambda again would not list a row twice.
            rows.clear();
            // "for update" locks the rows until the transaction ends, so the paths in the log
            // lines match what is deleted. The fixed order by id makes two desks take the locks in
            // the same sequence, which avoids a deadlock between them.
            if (!RowsToDelete(rs, QStringLiteral("owner=%1").arg(SqlQuote(patientId)), rows, QStringLiteral(" order by id for update")))
                return false;
            QList<LoggedRowDelete> deletes;
            for (const DeletedPicture &row : rows)
                deletes.append({row.id, QStringLiteral("患者：%1 日期：%2,图像：%3, 删除患者时被关联删除").arg(patientName, row.date, row.path)});
            return DeleteRowsWithLines(busSend, rs.Get(), "picture", "图像", NET_IMAGE_DELETED, deletes);
        }))
        return false;
    // The caller's list grows only after the transaction succeeded. After a failure it is
    // unchanged, and no files are removed for rows that still exist.
    deleted.insert(deleted.end(), rows.begin(), rows.end());
    return true;
}

// Call only with rows whose deletion has succeeded: the files can go only once the row no longer
// names them. The owner comes from the collected copy, as it can no longer be read from the table.
void FinishDeletedPictures(PFN_BUS_SEND busSend, const std::vector<DeletedPicture> &deleted)
{
    for (const DeletedPicture &row : deleted) {
        DeleteUnusedFiles(busSend, {row.graph, row.path});
        Announce(busSend, NET_IMAGE_DELETED, row.id, row.owner);
    }
}

void DeleteUnusedFiles(PFN_BUS_SEND busSend, const QStringList &keys)
{
    for (const QString &key : keys)
        PictureStorage::DeleteUnusedFile(busSend, key);
}

PictureWrite ReplacePicture(PFN_BUS_SEND busSend, const QString &pictureId, const QString &shownLocal, const QImage &image,
                            const QString &ext, QString &newLocal)
{
    QString key, storedExt;
    if (pictureId.isEmpty())
        return PictureWrite::Failed;
    if (!PictureStorage::StoreEditedImage(busSend, image, ext, key, storedExt))
        return PictureWrite::StoreFailed;
    // Fetched before the row is changed, so the row is not pointed at a copy that this desk cannot
    // show. An empty path counts as Failed and skips the update.
    newLocal = PictureStorage::FetchLocal(busSend, key);
    const PictureWrite written = newLocal.isEmpty() ? PictureWrite::Failed
                                                    : UpdateStoredKey(busSend, pictureId, "Path", shownLocal, key, storedExt);
    if (written == PictureWrite::Saved)
        return written;
    // No row took the new key, so the copy made above goes again, and newLocal is cleared so that
    // the caller does not show a deleted file.
    PictureStorage::DeleteFreshFile(busSend, key);
    newLocal.clear();
    return written;
}

QString AddEditedCopy(PFN_BUS_SEND busSend, const QString &sourceId, const QImage &image, const QString &ext, QString &newLocal)
{
    QString owner = OwnerOfPicture(busSend, sourceId);
    PATIENT_ID_NAME current;
    if (owner.isEmpty() && GetSelectedPatient(busSend, &current, false))
        owner = current.id;   // deleted at another desk: the edit is kept
    QString key, storedExt;
    // The owner is tested first, so without one nothing is stored and there is nothing to clean
    // up.
    if (owner.isEmpty() || !PictureStorage::StoreEditedImage(busSend, image, ext, key, storedExt))
        return QString();
    // The import record makes InsertPictureRow use the owner found above. With a null import it
    // would take the selected patient, who may not be the one the picture belongs to.
    const IMAGE_IMPORT import{owner, QString(), HostNow(busSend).toString(QStringLiteral("yyyyMMdd")), QString()};
    bool patientGone = false;
    const QString id = InsertPictureRow(busSend, key, storedExt, &import, patientGone);
    newLocal = id.isEmpty() ? QString() : PictureStorage::FetchLocal(busSend, key);
    return id;
}

bool ChangeOwner(PFN_BUS_SEND busSend, const QString &pictureId, const QString &oldOwner, const QString &newOwner,
                 bool &patientGone)
{
    patientGone = false;
    if (oldOwner.isEmpty() || newOwner.isEmpty())
        return false;
    // Nothing to move, so no update, announcement or log line.
    if (oldOwner == newOwner)
        return true;
    {
        // Only while it still belongs to the patient it was shown under:
        // another desk's move is never overwritten.
        // The new owner's row shared until the commit: a deletion waits for the move or refuses it.
        CRecordsetLease rs(busSend);
        // The affected count tells a real move from a lost race. If the picture was shown under P1
        // and another desk has moved it to P3, "owner=P1" matches no row, the count is 0 and the
        // result is false, with nothing announced.
        if (!rs || !CTransactionGuard::Run(rs.Get(), [&] {
                return LockPatientForSave(rs.Get(), newOwner, patientGone)
                       && rs.Execute(QStringLiteral("update picture set owner=%1 where id=%2 and owner=%3")
                                         .arg(SqlQuote(newOwner), SqlQuote(pictureId), SqlQuote(oldOwner)))
                       && rs->GetAffectedRows() == 1;
            }))
            return false;
    }
    Announce(busSend, NET_IMAGE_DELETED, pictureId, oldOwner);
    Announce(busSend, NET_IMAGE_ADDED, pictureId, newOwner);
    WritePictureLog(busSend, "修改", "影像", pictureId, QStringLiteral("原患者ID：%1 新患者ID：%2").arg(oldOwner, newOwner), 0);
    return true;
}

DrawingSave SaveDrawing(PFN_BUS_SEND busSend, const QString &pictureId, const QString &shownLocal, const QByteArray &drawing,
                        QString &key)
{
    key = PictureStorage::StoreFile(busSend, drawing, QStringLiteral("gph"));
    if (key.isEmpty())
        return DrawingSave::StoreFailed;
    // The empty ext leaves the ext column alone, as that describes the picture file and not the
    // drawing.
    const PictureWrite written = UpdateStoredKey(busSend, pictureId, "graph", shownLocal, key, QString());
    if (written == PictureWrite::Saved)
        return DrawingSave::Saved;
    // Nothing names it: it would look saved and be gone at the next load.
    PictureStorage::DeleteFreshFile(busSend, key);
    key.clear();
    // UpdateStoredKey does not return StoreFailed, so what remains besides ChangedElsewhere is a
    // failed query or update, reported as RowFailed.
    return written == PictureWrite::ChangedElsewhere ? DrawingSave::ChangedElsewhere : DrawingSave::RowFailed;
}

void GetFiles(PFN_BUS_SEND busSend, const QString &pictureId, PICTURE_FILES &files)
{
    files.imagePath.clear();
    QString path, graph;
    {
        // The lease covers only the query and is released before the files are fetched, which may
        // take longer.
        CRecordsetLease rs(busSend);
        if (!rs || rs.Query(QStringLiteral("select Path,graph,note from picture where id=%1").arg(SqlQuote(pictureId))) <= 0)
            return;
        path = rs.Field("Path");
        graph = rs.Field("graph");
        files.note = rs.Field("note");
    }
    if (!path.isEmpty())
        files.imagePath = PictureStorage::FetchLocal(busSend, path);
    if (!graph.isEmpty())
        files.graphPath = PictureStorage::FetchLocal(busSend, graph);
}

bool SetNote(PFN_BUS_SEND busSend, const QString &pictureId, const QString &note)
{
    CRecordsetLease rs(busSend);
    // A changed note is neither announced nor logged here.
    if (!rs || !rs.Execute(QStringLiteral("update picture set note=%1 where id=%2").arg(SqlQuote(note), SqlQuote(pictureId))))
        return false;
    // No row changed: the note was already so, or the picture was deleted at another desk.
    return rs->GetAffectedRows() > 0
           || rs.Query(QStringLiteral("select id from picture where id=%1").arg(SqlQuote(pictureId))) > 0;
}

} // namespace PictureArchive
