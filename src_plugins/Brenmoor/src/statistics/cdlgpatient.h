// "患者信息统计": the patients whose records were made on the days, by whole
// name or record number, with visit card, member card and phones; the same
// selection straight into a workbook, which also lists each patient's id. A new window on every command.
#pragma once

#include "statisticframe.h"

class QLineEdit;

class CDlgPatient : public CStatisticFrame {
    Q_OBJECT

public:
    explicit CDlgPatient();

    void Run() override;
    // Asks for the file, then ExportTo.
    void ExportToExcel() override;
    // Writes the selection the grid shows; a name without extension gets
    // ".xlsx". False after the message that tells why.
    bool ExportTo(QString path);

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *numberEdit() const { return m_number; }

private:
    // False when no statement ran.
    bool Query(IDbRecordset *rs);
    // Card, id, name, record number, member card, mobile, phone, made on.
    QStringList RowTexts(IDbRecordset *rs) const;

    QLineEdit *m_name;
    QLineEdit *m_number;

    bool m_showsPatientIds = false;   // the one customer who works with patient ids
};
