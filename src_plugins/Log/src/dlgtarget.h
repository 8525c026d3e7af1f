// The history window of one object: every log entry written about one row
// id, those cleared from the query window included.
#pragma once

#include "bus.h"
#include "loggrid.h"

#include <QDialog>

class CDlgTarget : public QDialog {
    Q_OBJECT
public:
    CDlgTarget(PFN_BUS_SEND busSend, const QString &objId, QWidget *parent = nullptr);

    CGridCtrl *Grid() const { return m_list.Grid(); }

private:
    CLogGrid m_list;
};
