// What the data manager does after a wizard ended with Finish: the export,
// import and clean-up commands and the export of chosen patients, each
// around one run of the engine, with the file handling and the closing
// message.
#pragma once

#include "datafile.h"
#include "dataoperation.h"

class CDataLog;

// What a wizard chose.
struct DATA_CHOICE {
    TABLE_DESC_LIST tables;
    DATA_RANGE range;   // begin invalid: no range
    QString path;
};

class CDataCommands {
public:
    // ask: the overwrite question; by default the modal dialog.
    CDataCommands(PFN_BUS_SEND busSend, CDataLog &log, CDataOperation::OverwriteAsker ask = {});

    void Export(const DATA_CHOICE &choice);
    void Import(const DATA_CHOICE &choice);
    void CleanUp(const DATA_CHOICE &choice);
    void ExportPatients(const DATA_CHOICE &choice, const QStringList &patientIds);

private:
    void ExportTo(const DATA_CHOICE &choice, const DATA_RANGE *fileRange, const QStringList *patientIds);
    CDataOperation Engine();

    PFN_BUS_SEND m_busSend;
    CDataLog &m_log;
    CDataOperation::OverwriteAsker m_ask;
};
