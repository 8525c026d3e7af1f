// The instrument repair register "器械维修": importance and state chosen
// from fixed lists, the repair date required, the cost in money, very urgent
// cases tinted. A row keeps its table id as the memo of column 1.
#pragma once

#include "registerview.h"

class CFormMaintenance : public CRegisterView {
    Q_OBJECT
public:
    // The host builds it through this constructor, on the module's bus.
    Q_INVOKABLE explicit CFormMaintenance(QWidget *parent = nullptr);
    CFormMaintenance(PFN_BUS_SEND busSend, QWidget *parent);
    ~CFormMaintenance() override;

    // The text at the index; empty outside the list. Index of the text; -1 when none.
    static QString GetLevelText(int index);
    static int GetLevelIndex(const QString &text);
    static QString GetStateText(int index);
    static int GetStateIndex(const QString &text);

protected:
    std::span<const Column> Columns() const override;
    QStringList Choices(int col) const override;
    QString SelectByDate(const QDate &from, const QDate &to) const override;
    std::unique_ptr<CTableRecord> NewRecord(IDbRecordset *recordset) const override;
    QString RowId(int row) const override;
    void SetRowId(int row, const QString &id) override;
    void ShowRecord(int row, CTableRecord &record) override;
    void TakeRow(int row, CTableRecord &record) override;
};
