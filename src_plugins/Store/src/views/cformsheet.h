// The stock sheets of a period, optionally of one operation type, with the
// ledger lines of the sheet the user picks. Read only.
#pragma once

#include "bus.h"

#include <QWidget>

class CGridCtrl;
class CStoreCache;
class QComboBox;
class QDateEdit;
class QLabel;

class CFormSheet : public QWidget {
    Q_OBJECT

public:
    Q_INVOKABLE explicit CFormSheet(QWidget *parent = nullptr);
    CFormSheet(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    void OnQuery();
    void ShowSheetLines(int row);
    // The sheet type of an entry of the type list; 0 for every type.
    static int TypeOfEntry(int entry);

    // For test drivers.
    QDateEdit *FromDate() const { return m_from; }
    QDateEdit *ToDate() const { return m_to; }
    QComboBox *Types() const { return m_types; }
    CGridCtrl *Sheets() const { return m_sheets; }
    CGridCtrl *Lines() const { return m_lines; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    PFN_BUS_SEND m_busSend;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QComboBox *m_types = nullptr;
    QLabel *m_linesLabel = nullptr;
    QLabel *m_sheetsLabel = nullptr;
    CGridCtrl *m_sheets = nullptr;
    CGridCtrl *m_lines = nullptr;
};
