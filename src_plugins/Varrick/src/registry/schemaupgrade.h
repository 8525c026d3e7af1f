// Brings every registered table to its schema version. The stored versions
// are the type-0 rows of table parameter (id = name = the table's name,
// intValue = the version); each table's owner runs its own steps when asked
// with PM_TABLE_UPGRADE, and the version is stored after each step, so a
// run killed halfway goes on from there. One desk at a time runs (the others
// wait, told so). Tables left below their registered version are told at login.
#pragma once

#include "bus.h"
#include "tableregistry.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>

class CUpgradeTurn;

class CSchemaUpgrade {
public:
    using LineSink = std::function<void(const QString &line)>;
    // The upgrade wizard: gets the tables due, ticks the ones to run (in its
    // own order) and returns false when it was cancelled.
    using TableChooser = std::function<bool(const TABLE_DESC_LIST &due, TABLE_DESC_LIST &chosen)>;

    CSchemaUpgrade(PFN_BUS_SEND busSend, CTableRegistry &registry);

    // The run on PM_HOST_START; result lines go to the trace.
    void RunAtStart();
    // The run started by hand; result lines go to the log.
    void RunByHand(const TableChooser &chooseTables, const LineSink &log);
    // At login: which tables the runs left below their registered version.
    void TellTablesBehind() const;

private:
    struct VersionEntry {
        QString id;
        QString name;
        int version = 0;
        QString storedValue;   // intValue as stored, to find exactly this row again
    };
    using VersionList = QList<VersionEntry>;

    void CreateParameterTable(IDbRecordset *recordset);
    void MigrateOldParameterTable(IDbRecordset *recordset);
    QString NewId();
    bool ReadVersions(IDbRecordset *recordset, bool dropDuplicates, VersionList &versions);
    void DeleteVersionRow(IDbRecordset *recordset, const VersionEntry &entry);
    static const VersionEntry *FindVersion(const VersionList &versions, const QString &table);
    static bool IsDue(const VersionList &versions, TABLE_DESC *desc);
    static bool TakeTurn(IDbRecordset *recordset, CUpgradeTurn &turn, const LineSink &tell,
                         const std::function<void()> &waiting);
    static QSet<QString> PresentTables(IDbRecordset *recordset);
    void UpgradeTable(IDbRecordset *recordset, TABLE_DESC *desc, const VersionList &versions,
                      const QSet<QString> &present, const LineSink &sink, const LineSink &onStep = nullptr);
    void NoteBehind(TABLE_DESC *desc, int reached, bool stepFailed, bool triggersRefused);
    // The chosen tables in turn while this desk holds the turn; a lost turn
    // ends the run after the table it happened in, told with what was not run.
    void UpgradeTables(IDbRecordset *recordset, CUpgradeTurn &turn, const QList<TABLE_DESC *> &tables,
                       const VersionList &versions, const LineSink &sink, const LineSink &onStep = nullptr);

    PFN_BUS_SEND m_busSend;
    CTableRegistry &m_registry;
    QMap<QString, QString> m_behind;   // table -> the line that tells it
    QSet<QString> m_triggersRefused;   // tables behind for the binary log's trigger rule
    CUpgradeTurn *m_turn = nullptr;    // during UpgradeTables
};
