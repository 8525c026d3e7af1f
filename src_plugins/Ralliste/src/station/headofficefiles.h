// The picture and drawing files of rows copied from the head office, where
// its files lie in an attachment service of its own (Config.xml
// Ralliste/HeadOfficeOFS, "host" or "host:port", port 8000 by default; unset,
// the rows keep the head office's keys, for a chain sharing one service).
// Each file is fetched from that service and stored in this branch's file
// store over the bus, which picks the key the row is written with: a key of
// the head office only ever names a file to the head office's service.
#pragma once

#include "bus.h"
#include "syncrowcopy.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class CTableRecord;

class CHeadOfficeFiles {
public:
    static constexpr int kDefaultPort = 8000;

    CHeadOfficeFiles(PFN_BUS_SEND busSend, const QString &address);
    // The service the station's Config.xml names, or nothing.
    static std::optional<CHeadOfficeFiles> Configured(PFN_BUS_SEND busSend);
    const QString &Endpoint() const { return m_endpoint; }

    // The rows' file columns rewritten to keys of this branch's store. A
    // copy the branch holds keeps its key while its file is the same. A row
    // whose file cannot be had is left out: shown, it would never open, and
    // the next refresh tries again. The ids left out.
    QStringList Localise(IDbRecordset *branch, CTableRecord &prototype, SyncRowCopy::Rows &rows,
                         const QStringList &fileColumns) const;

private:
    std::optional<QByteArray> Fetch(const QString &key) const;
    // The file of `key` in this branch's store, empty when it holds none.
    QByteArray HeldHere(const QString &key) const;
    // The branch's key for the head office's file `key`, "" when it cannot be had.
    QString Copy(const QString &key, const QString &heldKey) const;

    PFN_BUS_SEND m_busSend;
    QString m_endpoint;   // "http://host:port", "" for an address naming no host
};
