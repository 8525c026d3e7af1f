// The treatment module's workstation settings (group Treatment of Config.xml,
// two keys of SysConfig) and its system parameters as read at start-up.
#pragma once

#include <QString>

class CXmlDomOpt;

struct TreatmentSettings {
    bool nOrder = false;          // SysConfig: records in date order, oldest first
    int nTreatTermTab = 0;        // SysConfig: phrase tab of the entry dialogs
    bool bNewVersion = true;      // record browser (else the record page view)
    bool bHideEmpty = true;
    bool bBigFont = true;
    bool bPrintTitle = true;
    QString strTitle = QStringLiteral("门诊病历");
    int marginLeft = 20;          // millimetres
    int marginTop = 20;
    int marginRight = 20;
    int marginBottom = 20;
    bool bPenThick = false;
    bool bPrintTail = true;
    bool bPickMulti = true;
    bool bFoldAll = true;
    bool bPrintImage = true;
    int nBlockSpace = 20;         // millimetres
    double fPrintLineTimes = 1.2;
    bool bRoman = false;
    bool bMorePat = false;
    bool bContact = false;
    bool bNoteInfo = false;
    bool bDocBZ = false;
    QString strNote;              // line breaks as CR LF
    bool bShowOuter = false;
    int bTreatLog = 0;            // columns of the outpatient log

    // System parameters.
    QString customName;           // CustomName: caption of the custom field
    int treatOver = 0;            // TreatOver

    // Reads every key whose element exists; at the head office bShowOuter is 1.
    void Load(CXmlDomOpt &xml, bool headOffice);
    // Writes the keys into Config.xml beside the program (bShowOuter excepted);
    // false when the file cannot be written.
    bool Save() const;
    // Writes Treatment/bShowOuter alone.
    bool SaveShowOuter() const;
};
