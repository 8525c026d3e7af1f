// Stock-in of a period per supplier: merged per supplier and item, or line
// by line. Read only; the grid can be exported.
#pragma once

#include "bus.h"

#include <QDialog>

class CGridCtrl;
class QComboBox;
class QDateEdit;
class QLineEdit;

class CDlgStatistic : public QDialog {
    Q_OBJECT

public:
    explicit CDlgStatistic(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    void OnStatistic();

    // For test drivers.
    QDateEdit *FromDate() const { return m_from; }
    QDateEdit *ToDate() const { return m_to; }
    QComboBox *Kind() const { return m_kind; }
    QLineEdit *Title() const { return m_title; }
    CGridCtrl *Grid() const { return m_grid; }

private:
    PFN_BUS_SEND m_busSend;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_title = nullptr;
    CGridCtrl *m_grid = nullptr;
};
