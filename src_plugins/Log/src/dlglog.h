// The log query window: filters the log by date range, user, action, object,
// description and event code, exports what it lists, and clears the log for
// a user who may. The host opens it as a view; each opening is a new one.
#pragma once

#include "bus.h"
#include "loggrid.h"

#include <QWidget>

#include <optional>

class CEditDate;
class QLineEdit;

class CDlgLog : public QWidget {
    Q_OBJECT
public:
    // The host builds it through this constructor, on the module's bus.
    Q_INVOKABLE explicit CDlgLog(QWidget *parent = nullptr);
    CDlgLog(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    // The bus of the windows the host builds.
    static void SetModuleBus(PFN_BUS_SEND busSend);

    CGridCtrl *Grid() const { return m_list.Grid(); }

    void OnQuery();
    void OnExport();
    void OnClear();

private:
    QLineEdit *AddEdit(QLayout *row, const char *label, const char *name);
    QWidget *BuildFilters();
    std::optional<LogFilter> ReadFilter();

    PFN_BUS_SEND m_busSend;
    CLogGrid m_list;
    CEditDate *m_from = nullptr;
    CEditDate *m_to = nullptr;
    QLineEdit *m_client = nullptr;
    QLineEdit *m_oper = nullptr;
    QLineEdit *m_obj = nullptr;
    QLineEdit *m_note = nullptr;
    QLineEdit *m_token = nullptr;
};
