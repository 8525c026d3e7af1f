// The report toolbar, the content of the group tab "报表中心": the date
// range, the doctor tree under "全部", the report kind, the compare button
// and the eleven report names painted as links. A click on a name opens that
// report as a new tab, which copies the filter as it stands; the compare
// draws the ticked tabs of one report and kind in "报表分析".
// One per module, made at the first login with the right and kept.
#pragma once

#include "bus.h"
#include "reportfilter.h"
#include "reportlist.h"

#include <QWidget>

class CDlg_Chart;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgToolbar : public QWidget {
    Q_OBJECT
public:
    explicit CDlgToolbar(PFN_BUS_SEND busSend, QWidget *parent = nullptr);
    ~CDlgToolbar() override;

    static CDlgToolbar *Instance();
    static QString GetReportName(const QMetaObject *viewClass);

    ReportFilter CurrentFilter() const;
    int GetReportKind() const;
    const QList<REPORT_ITEM> &Items() const { return m_items; }
    // Where the report's name is drawn (for test drivers); empty when none.
    Q_INVOKABLE QRect ReportRect(const QString &name);

    // A click on the report's name; false when a message refused it.
    bool OpenReport(int index);
    // The compare button: the window made, or null after a message.
    CDlg_Chart *Compare();

    QDateEdit *BeginDate() const { return m_begin; }
    QDateEdit *EndDate() const { return m_end; }
    QTreeWidget *DoctorTree() const { return m_tree; }
    void SetReportKind(int kind);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void FillDoctors();
    void OnDoctorTicked(QTreeWidgetItem *item);
    void LayoutItems();
    int ItemAt(const QPoint &point) const;
    void SetHover(int index);

    static CDlgToolbar *s_instance;
    PFN_BUS_SEND m_busSend;
    QList<REPORT_ITEM> m_items;
    QDateEdit *m_begin = nullptr;
    QDateEdit *m_end = nullptr;
    QTreeWidget *m_tree = nullptr;
    QRadioButton *m_byDoctor = nullptr;
    QRadioButton *m_byDay = nullptr;
    QRadioButton *m_byMonth = nullptr;
    QPushButton *m_compare = nullptr;
    bool m_syncingTicks = false;
};
