// The engine of export, import and clean-up: works on any registered table
// through its descriptor and record prototype, knowing a table only by its
// name, field dictionary, key, date column and format, detail table and link
// column, and patient column. One result line per table goes to the log.
#pragma once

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
    };
    enum class Result { Success, Failure, None };

    bool Describe(TABLE_DESC *desc, const DATA_RANGE &range, CXmlDomOpt *document, Table &table);
    Result Export(Table &table, const DATA_RANGE &range, CXmlDomOpt &document, const QStringList *patientIds);
    QString ExportStatement(const Table &table, const DATA_RANGE &range, const QStringList *patientIds);
    void ExportRow(CXmlDomOpt &document, const XmlNode &list, const QString &name, CTableRecord *record,
                   IDbRecordset *recordset);
    void ExportDetails(Table &table, CXmlDomOpt &document, const QString &keyValue);
    Result Import(Table &table, const DATA_RANGE &range, CXmlDomOpt &document);
    bool InRange(const Table &table, const DATA_RANGE &range, CXmlDomOpt &document, const XmlNode &row);
    bool ImportRow(Table &table, CXmlDomOpt &document, const XmlNode &row, int &answer);
    void ImportDetails(Table &table, CXmlDomOpt &document, const QString &keyValue);
    Result CleanUp(Table &table, const DATA_RANGE &range);
    void ExecuteLogged(const QString &sql);
    static QString DateText(const TABLE_DESC *desc, const QDateTime &date);
    static QString DateCondition(const Table &table, const DATA_RANGE &range);

    PFN_BUS_SEND m_busSend;
    LineSink m_log;
    OverwriteAsker m_ask;
    IDbRecordset *m_recordset = nullptr;   // the run's own, for its whole length
};
