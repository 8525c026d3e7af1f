// The picture and drawing files of rows copied from the head office, where
// its files lie in an attachment service of its own (Config.xml
// Ralliste/HeadOfficeOFS, "host" or "host:port", port 8000 by default; unset,
// the rows keep the head office's keys, for a chain sharing one service).
// Each file is fetched from that service and stored in this branch's file
// store over the bus, which picks the key the row is written with: a key of
// the head office only ever names a file to the head office's service. The
// other way, a branch's picture carried there takes its files along, stored
// in that service. Each copy is remembered (FileCopies), so an unchanged
// file is neither fetched nor stored again.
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
    // The branch's rows' file columns rewritten to keys of the head office's
    // service. False when a file cannot be had or stored there: the row
    // waits for the next carry.
    bool ToHeadOffice(IDbRecordset *branch, SyncRowCopy::Rows &rows, const QStringList &fileColumns) const;

private:
    std::optional<QByteArray> Fetch(const QString &key) const;
    // The file of `key` in this branch's store, empty when it holds none.
    QByteArray HeldHere(const QString &key) const;
    // The branch's key for the head office's file `key`, "" when it cannot be had.
    QString Copy(const QString &key, const QString &heldKey) const;
    // The head office's key for the branch's file `key`, "" when it cannot be had.
    QString Carried(IDbRecordset *branch, const QString &key) const;

    PFN_BUS_SEND m_busSend;
    QString m_endpoint;   // "http://host:port", "" for an address naming no host
};
