// See orderimagestore.h.
#include "orderimagestore.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <functional>

namespace {

// One read under lock, the new list from it, one write, one commit.
bool ChangeStoredImages(PFN_BUS_SEND busSend, const QString &orderId, const std::function<QString(const QString &)> &change,
                        QString &images)
{
    // On any failure images keeps the caller's old list.
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    QString changed;
    if (!CTransactionGuard::Run(rs.Get(), [&] {
            // The "for update" holds the row until the transaction ends, so two desks changing the
            // same order follow one another. A missing order and a failed query both stop here.
            if (rs.Query(QStringLiteral("select images from task where id=%1 for update").arg(SqlQuote(orderId))) <= 0)
                return false;
            const QString stored = rs.Field("images");
            changed = change(stored);
            // An unchanged list counts as success without an update, for instance when the ids to
            // detach are already gone.
            return changed == stored
                   || rs.Execute(QStringLiteral("update task set images=%1 where id=%2").arg(SqlQuote(changed), SqlQuote(orderId)));
        }))
        return false;
    // Handed out only after the transaction has succeeded.
    images = changed;
    return true;
}

} // namespace

namespace OrderImageStore {

QStringList SplitIds(const QString &images)
{
    // "a;b;" splits into "a", "b" and an empty piece, which is dropped. An empty string still
    // splits into one piece, so removeLast has something to remove.
    QStringList ids = images.split(QLatin1Char(';'));
    ids.removeLast();
    return ids;
}

QString WithoutId(QString images, const QString &id)
{
    // An empty id would be found at position 0 and cost the list its first character. Taking "b"
    // out of "a;b;c;" leaves "a;c;".
    const qsizetype at = id.isEmpty() ? -1 : images.indexOf(id);
    if (at >= 0)
        images.remove(at, id.size() + 1);
    return images;
}

bool AttachImage(PFN_BUS_SEND busSend, const QString &orderId, const QString &pictureId, QString &images)
{
    return ChangeStoredImages(
        busSend, orderId, [&pictureId](const QString &stored) { return stored + pictureId + QLatin1Char(';'); }, images);
}

bool DetachImages(PFN_BUS_SEND busSend, const QString &orderId, const QStringList &pictureIds, QString &images)
{
    return ChangeStoredImages(
        busSend, orderId,
        [&pictureIds](QString stored) {
            // Each id is removed from the result of the one before, so all of them go in a single
            // write.
            for (const QString &id : pictureIds)
                stored = WithoutId(stored, id);
            return stored;
        },
        images);
}

} // namespace OrderImageStore
