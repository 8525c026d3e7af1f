// The engine of export, import and clean-up: works on any registered table
// through its descriptor and record prototype, knowing a table only by its
// name, field dictionary, key, date column and format, detail table and link
// column, and patient column. One result line per table goes to the log.
#pragma once

#include "columnkinds.h"
#include "datafile.h"
#include "tableregistry.h"

#include <QStringList>

#include <functional>

class CTableRecord;
class CXmlDomOpt;

enum DataOperation : int {
    DATA_OP_IMPORT = 1,
    DATA_OP_EXPORT = 2,
    DATA_OP_CLEAN = 3,
    DATA_OP_UPGRADE = 4,
    DATA_OP_EXPORT_PATIENTS = 5,
};

// Answers of the overwrite question; 0 (closed otherwise) counts as a skip.
enum OverwriteAnswer : int {
    OVERWRITE_ONE = 1,
    OVERWRITE_SKIP = 2,
    OVERWRITE_ALL = 3,
    OVERWRITE_SKIP_ALL = 4,
};

class CDataOperation {
public:
    using LineSink = std::function<void(const QString &line)>;
    // Shown for an imported row whose key exists already.
    using OverwriteAsker = std::function<int(CTableRecord &imported, CTableRecord &existing)>;

    CDataOperation(PFN_BUS_SEND busSend, LineSink log, OverwriteAsker ask);

    // document: for export and import; patientIds: only for the export of
    // chosen patients.
    void Run(int operation, const TABLE_DESC_LIST &tables, const DATA_RANGE &range, CXmlDomOpt *document,
             const QStringList *patientIds = nullptr);

    // The word of an operation in result lines and summaries.
    static QString OperationWord(int operation);
    // Rows of the last import left out: unreadable in the file or refused by the server.
    int Refused() const { return m_refused; }
    // The last run had a connection; without one nothing was done.
    bool Connected() const { return m_connected; }

private:
    struct Table {
        TABLE_DESC *desc = nullptr;
        CTableRecord *record = nullptr;
        QString name;
        QString key;
        bool dated = false;
        XmlNode list;
        bool hasDetail = false;
        QString detailName;
        XmlNode detailList;
        CColumnKinds kinds;
        CColumnKinds detailKinds;
        int refused = 0;
        QStringList reasons;   // each once, in the order met
    };
    enum class Result { Success, Failure, None };
    enum class RowOutcome { Written, Skipped, Refused };

    bool Describe(TABLE_DESC *desc, const DATA_RANGE &range, CXmlDomOpt *document, Table &table);
    Result Export(Table &table, const DATA_RANGE &range, CXmlDomOpt &document, const QStringList *patientIds);
    QString ExportStatement(const Table &table, const DATA_RANGE &range, const QStringList *patientIds);
    void ExportRow(CXmlDomOpt &document, const XmlNode &list, const QString &name, const CColumnKinds &kinds,
                   IDbRecordset *recordset);
    // The table's columns (and its detail table's), or false.
    bool ReadKinds(Table &table);
    void ExportDetails(Table &table, CXmlDomOpt &document, const QString &keyValue);
    Result Import(Table &table, const DATA_RANGE &range, CXmlDomOpt &document);
    bool InRange(const Table &table, const DATA_RANGE &range, CXmlDomOpt &document, const XmlNode &row);
    RowOutcome ImportRow(Table &table, CXmlDomOpt &document, const XmlNode &row, int &answer);
    void ImportDetails(Table &table, CXmlDomOpt &document, const QString &keyValue);
    static bool ReadRow(Table &table, const CColumnKinds &kinds, CTableRecord *record, CXmlDomOpt &document,
                        const XmlNode &row, QStringList &nulls);
    static bool ReadUndeclared(Table &table, const CColumnKinds &kinds, CTableRecord *record, CXmlDomOpt &document,
                               const XmlNode &row, QStringList &nulls);
    static bool Declares(CTableRecord *record, const QString &column);
    bool WriteOthers(const QString &tableName, CTableRecord *record, const QString &key, const QStringList &nulls);
    static RowOutcome Refuse(Table &table, const QString &reason);
    QString ServerRefusal(CTableRecord *record);
    QString ResultLine(const Table &table, int operation, Result result) const;
    Result CleanUp(Table &table, const DATA_RANGE &range);
    bool ExecuteLogged(const QString &sql);
    static QString DateText(const TABLE_DESC *desc, const QDateTime &date);
    static QString DateCondition(const Table &table, const DATA_RANGE &range);

    PFN_BUS_SEND m_busSend;
    LineSink m_log;
    OverwriteAsker m_ask;
    IDbRecordset *m_recordset = nullptr;   // the run's own, for its whole length
    int m_refused = 0;
    bool m_connected = false;
};
