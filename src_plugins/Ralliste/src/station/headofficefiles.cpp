/*
 * Moves the files that row columns name between the head office's attachment service and this
 * branch's file store, and puts the key given by the receiving side into the row. Inbound,
 * Localise compares the rows with those the branch holds and passes a file not yet copied to Copy,
 * which fetches it and stores it over the bus. Outbound, ToHeadOffice hands each key to Carried,
 * which reads the file over the bus and uploads it. FileCopies is asked before a transfer and told
 * of the new pair after it. Rows are changed in place.
 */
#include "headofficefiles.h"

#include "filecopies.h"

#include "cattachmentclient.h"
#include "configxml.h"
#include "httpendpoint.h"
#include "sqlquote.h"
#include "trace.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const QString kSectionColumn = QStringLiteral("section");

// The extension the branch's store is given; the rest of the key stays behind.
QString ExtensionOf(const QString &key)
{
    // "a/b.JPG" gives "JPG" and "x.tar.gz" gives "gz"; a key with no dot, or with more than eight
    // characters after the last one, gives "", which callers treat as a refusal.
    static const QRegularExpression extension(QStringLiteral("\\.([A-Za-z0-9]{1,8})$"));
    return extension.match(key).captured(1);
}

} // namespace

CHeadOfficeFiles::CHeadOfficeFiles(PFN_BUS_SEND busSend, const QString &address) : m_busSend(busSend)
{
    m_endpoint = HttpEndpoint(address, kDefaultPort);
}

std::optional<CHeadOfficeFiles> CHeadOfficeFiles::Configured(PFN_BUS_SEND busSend)
{
    QString address;
    ReadConfigValue(QStringLiteral("Ralliste"), QStringLiteral("HeadOfficeOFS"), address);
    CHeadOfficeFiles files(busSend, address);
    // The address is judged by the endpoint the constructor built from it, so no separate check of
    // the configured text is needed.
    if (files.m_endpoint.isEmpty())
        return std::nullopt;
    return files;
}

std::optional<QByteArray> CHeadOfficeFiles::Fetch(const QString &key) const
{
    CAttachmentClient client(m_endpoint);
    QList<QByteArray> files;
    // One key is asked for, so an answer with any other number of files counts as a failure.
    if (!client.Fetch({key}, &files) || files.size() != 1) {
        Trace("Error:传输站无法从总部图像服务%s取得文件%s：%s", qPrintable(m_endpoint), qPrintable(key),
              qPrintable(client.LastError()));
        return std::nullopt;
    }
    return files[0];
}

QByteArray CHeadOfficeFiles::HeldHere(const QString &key) const
{
    if (key.isEmpty())
        return {};
    QString path;
    const QByteArray name = key.toUtf8();
    BusSend<PM_FILE_FETCH>(m_busSend, name.constData(), &path);
    QFile file(path);
    // A missing, an unreadable and a zero-length file all come back empty; callers cannot tell
    // them apart.
    return !path.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns heldKey itself when the fetched bytes equal the held file, which tells Localise that
// nothing new was stored.
QString CHeadOfficeFiles::Copy(const QString &key, const QString &heldKey) const
{
    const QString extension = ExtensionOf(key);
    if (extension.isEmpty()) {
        Trace("Error:传输站不接受总部的文件名%s", qPrintable(key));
        return {};
    }
    const std::optional<QByteArray> bytes = Fetch(key);
    if (!bytes)
        return {};
    // A file changed at its branch comes under a new key; the same bytes are not stored twice.
    if (!heldKey.isEmpty() && HeldHere(heldKey) == *bytes)
        return heldKey;
    const QByteArray ext = extension.toUtf8();
    // blob points into bytes and ext, so both must live until the store call returns.
    const FILE_BLOB blob{bytes->constData(), static_cast<uint32_t>(bytes->size()), ext.constData()};
    QString stored;
    BusSend<PM_FILE_STORE>(m_busSend, &blob, &stored);
    if (stored.isEmpty())
        Trace("Error:传输站未能在本店保存总部的文件%s", qPrintable(key));
    return stored;
}

QStringList CHeadOfficeFiles::Localise(IDbRecordset *branch, CTableRecord &prototype, SyncRowCopy::Rows &rows,
                                       const QStringList &fileColumns) const
{
    // rows must carry its key column, since keyAt indexes each row unchecked below.
    const qsizetype keyAt = rows.columns.indexOf(rows.key);
    QStringList ids;
    for (const QString &id : rows.Column(rows.key))
        ids << SqlQuote(id);
    // The copies the branch holds, by id: their keys, and whether a row is its own.
    std::optional<SyncRowCopy::Rows> held;
    if (!ids.isEmpty())
        held = SyncRowCopy::Read(branch, prototype, QStringLiteral("`%1` in (%2)").arg(rows.key, ids.join(QLatin1Char(','))));
    // Nothing means no such row or column here, while a row holding NULL gives "". The difference
    // matters for section, where "" marks the branch's own row.
    const auto heldValue = [&held](const QString &id, const QString &column) -> std::optional<QString> {
        if (!held)
            return std::nullopt;
        const qsizetype idAt = held->columns.indexOf(held->key);
        const qsizetype at = held->columns.indexOf(column);
        for (const QList<SyncRowCopy::Value> &row : held->values) {
            if (at >= 0 && row[idAt].value_or(QString()) == id)
                return row[at].value_or(QString());
        }
        return std::nullopt;
    };
    QStringList leftOut;
    const auto localised = [&](QList<SyncRowCopy::Value> &row) {
        const QString id = row[keyAt].value_or(QString());
        // The branch's own row stays as it is; the copy does not replace it.
        if (heldValue(id, kSectionColumn) == QString())
            return true;
        QStringList storedNow;   // given back when a later file of the row fails
        QList<std::pair<QString, QString>> copies;   // remembered once the whole row has its files
        for (const QString &column : fileColumns) {
            const qsizetype at = rows.columns.indexOf(column);
            const QString key = at >= 0 ? row[at].value_or(QString()) : QString();
            if (key.isEmpty())
                continue;
            const QString heldKey = heldValue(id, column).value_or(QString());
            // A copy of this very file is kept without fetching it again.
            if (FileCopies::IsCopyOf(branch, heldKey, key)) {
                row[at] = heldKey;
                continue;
            }
            const QString copied = Copy(key, heldKey);
            if (copied.isEmpty()) {
                for (const QString &stored : storedNow) {
                    const QByteArray name = stored.toUtf8();
                    BusSend<PM_FILE_DELETE>(m_busSend, name.constData(), 0);
                }
                leftOut << id;
                return false;
            }
            // A key equal to heldKey was there before and the held row still names it, so it must
            // not be deleted on failure. With two files, the first newly stored and the second
            // unavailable, the first is deleted and the row left out.
            if (copied != heldKey)
                storedNow << copied;
            copies << std::pair(key, copied);
            row[at] = copied;
        }
        // Recording sooner could leave a pair whose copy was deleted again when a later column
        // failed.
        for (const auto &[source, copy] : copies)
            FileCopies::Remember(branch, FileCopies::Way::Fetched, source, copy);
        return true;
    };
    QList<QList<SyncRowCopy::Value>> kept;
    for (QList<SyncRowCopy::Value> &row : rows.values) {
        if (localised(row))
            kept << std::move(row);
    }
    rows.values = std::move(kept);
    return leftOut;
}

QString CHeadOfficeFiles::Carried(IDbRecordset *branch, const QString &key) const
{
    if (const QString known = FileCopies::HeadOfficeKey(branch, key); !known.isEmpty())
        return known;
    const QString extension = ExtensionOf(key);
    const QByteArray bytes = HeldHere(key);
    if (extension.isEmpty() || bytes.isEmpty()) {
        Trace("Error:传输站在本店取不到文件%s", qPrintable(key));
        return {};
    }
    CAttachmentClient client(m_endpoint);
    // The service is given a name such as "file.jpg", not the branch's key; the name it answers
    // with goes into the row.
    QList<StoredAttachment> stored;
    // Only a whole file the service says it holds counts as carried.
    if (!client.Store({bytes}, QStringLiteral("file.") + extension, &stored) || stored.size() != 1 || !stored[0].stored
        || stored[0].size != bytes.size() || stored[0].name.isEmpty()) {
        Trace("Error:传输站未能把文件%s存入总部图像服务%s：%s", qPrintable(key), qPrintable(m_endpoint),
              qPrintable(client.LastError()));
        return {};
    }
    FileCopies::Remember(branch, FileCopies::Way::Carried, key, stored[0].name);
    return stored[0].name;
}

// On false the rows may already be partly rewritten and must not be used. Files carried before the
// failure have been passed to Remember, so the next attempt can find their keys without another
// upload.
bool CHeadOfficeFiles::ToHeadOffice(IDbRecordset *branch, SyncRowCopy::Rows &rows, const QStringList &fileColumns) const
{
    for (QList<SyncRowCopy::Value> &row : rows.values) {
        for (const QString &column : fileColumns) {
            const qsizetype at = rows.columns.indexOf(column);
            const QString key = at >= 0 ? row[at].value_or(QString()) : QString();
            if (key.isEmpty())
                continue;
            const QString carried = Carried(branch, key);
            if (carried.isEmpty())
                return false;
            row[at] = carried;
        }
    }
    return true;
}
