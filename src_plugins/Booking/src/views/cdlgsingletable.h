// One doctor's week in a second appointment chart, cloned from the list
// view's chart: it shares the weekly schedule, the tabs and the loader, and
// its notices go to the list view as the main chart's do.
#pragma once

#include "bus.h"

#include <QDate>
#include <QDialog>

class CLurovin;
class ILurovinOwner;

class CDlgSingleTable : public QDialog {
    Q_OBJECT
public:
    // owner null: the parent, when it answers chart notices.
    CDlgSingleTable(QWidget *parent, const QString &doctorId, const QDate &weekStart, CLurovin *source,
                    ILurovinOwner *owner = nullptr);

    CLurovin *Chart() const { return m_chart; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CLurovin *m_chart = nullptr;
};
