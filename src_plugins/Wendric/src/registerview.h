// The editable register grid both registers share: the entries of a date
// range, typed over in place, new ones in the empty rows below, an entry
// removed by clearing its required date (column 5), saved row by row, and
// exported to Excel. A register says its columns, where a row keeps its
// table id, and how a row reads from and writes to its record. A save
// writes a row's changed columns on condition another desk has not changed
// them since the query; an entry another desk deleted counts as removed.
//
// Per row in the grid: the table id (empty: not stored yet) where RowId
// finds it, the change mark as the item data of column 2.
#pragma once

#include "bus.h"
#include "gridmgr.h"
#include "tablerecord.h"

#include <QHash>
#include <QMap>
#include <QWidget>

#include <memory>
#include <span>

class CGridCtrl;
class CSaveWait;
class QDateEdit;
class QPushButton;
struct NM_GRIDVIEW;

class CRegisterView : public QWidget {
    Q_OBJECT
public:
    // Amount: a fee, never below zero; a typed text the shared parser refuses
    // goes back to what the cell held.
    enum class CellKind { Text, Choice, Date, ReadOnly, Amount };
    struct Column {
        const char *header;
        int width;
        CellKind kind;
    };

    static constexpr int kGridId = 2000;
    static constexpr int kRequiredDate = 5;

    // The bus of the views the host builds.
    static void SetModuleBus(PFN_BUS_SEND busSend);

    void OnQuery();
    void OnSave();
    void OnExportExcel();

    CGridCtrl *Grid() const { return m_grid; }
    QDateEdit *From() const { return m_from; }
    QDateEdit *To() const { return m_to; }

protected:
    CRegisterView(PFN_BUS_SEND busSend, QWidget *parent);

    // Builds the controls and the grid, then queries: called once by the
    // register's constructor, when its own lists are ready.
    void Build(const QString &title, const QString &hint);
    // Asks whether to save unsaved edits: from the register's destructor.
    void SaveBeforeClosing(const QString &question);

    virtual std::span<const Column> Columns() const = 0;
    virtual QStringList Choices(int col) const = 0;
    virtual QString SelectByDate(const QDate &from, const QDate &to) const = 0;
    virtual std::unique_ptr<CTableRecord> NewRecord(IDbRecordset *recordset) const = 0;
    virtual QString RowId(int row) const = 0;
    virtual void SetRowId(int row, const QString &id) = 0;
    // The record's current row into the grid row.
    virtual void ShowRecord(int row, CTableRecord &record) = 0;
    // The grid row into the empty record: every column but id and register.
    virtual void TakeRow(int row, CTableRecord &record) = 0;

    // The amount of an amount cell, which the edit already checked.
    double CellAmount(int row, int col) const;
    // The date of a date cell as "yyyy-MM-dd"; empty when the cell is.
    QString CellDate(int row, int col) const;
    void SetCellDate(int row, int col, const QString &stored);

    PFN_BUS_SEND m_busSend;

private:
    QWidget *BuildFilters(const QString &hint);
    void BuildGrid();
    void PrepareRow(int row);
    void ShowRows(IDbRecordset *recordset, int found);
    CTableRecord::WriteResult SaveRow(int row, CTableRecord &record, const QString &userId, CSaveWait &wait);
    CTableRecord::WriteResult DeleteRow(CTableRecord &record);
    void LoadStoredValues(CTableRecord &record, const QString &id);
    void KeepStoredValues(CTableRecord &record);
    void OnGridNotice(const NM_GRIDVIEW &nm);
    bool IsAmountColumn(int col) const;
    bool AmountsParse() const;
    void MarkSaved();

    CGridCtrl *m_grid = nullptr;
    CGridMgr m_mgr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QPushButton *m_save = nullptr;
    // Table id -> the row's columns as last read or written, which a save
    // writes against.
    QHash<QString, QMap<QString, QString>> m_stored;
    QString m_editStart;   // the text of the cell being edited, as it began
};
