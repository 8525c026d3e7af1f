#include "chargestatwindow.h"

#include "chargemodule.h"

#include "gridctrl.h"
#include "hostwindow.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CChargeStatWindow::CChargeStatWindow(CChargeModule &module, const QString &title)
    : QDialog(nullptr)
    , m_module(module)
    , m_busSend(module.BusSend())
    , m_gridMgr(new CGridMgr)
{
    setWindowTitle(title);
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    m_filters = new QHBoxLayout;
    layout->addLayout(m_filters);
    m_grid = new CGridCtrl(1, 1, 1, 0);
    m_grid->Create(QRect(), this, 2121);
    m_grid->setObjectName(QStringLiteral("2121"));
    m_controls.insert(2121, m_grid);
    ListGrid::SetLook(m_grid, m_gridMgr);
    layout->addWidget(m_grid, 1);
    resize(900, 560);
}

CChargeStatWindow::~CChargeStatWindow()
{
    delete m_gridMgr;
}

void CChargeStatWindow::ShowCentred()
{
    HostWindow::CentreOverMain(this);
    showNormal();
    raise();
    activateWindow();
}

void CChargeStatWindow::AddLabelled(int id, QWidget *widget, const QString &label)
{
    if (!label.isEmpty())
        m_filters->addWidget(new QLabel(label, this));
    widget->setObjectName(QString::number(id));
    m_filters->addWidget(widget);
    m_controls.insert(id, widget);
}

QDateEdit *CChargeStatWindow::AddDate(int id, const QString &label)
{
    auto *date = new QDateEdit(this);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    AddLabelled(id, date, label);
    return date;
}

QPushButton *CChargeStatWindow::AddButton(int id, const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setAutoDefault(false);
    AddLabelled(id, button, QString());
    return button;
}

void CChargeStatWindow::EndFilterRow()
{
    m_filters->addStretch(1);
}

bool CChargeStatWindow::ReadDates(int fromId, int toId, QDate &begin, QDate &end) const
{
    begin = static_cast<QDateEdit *>(Control(fromId))->date();
    end = static_cast<QDateEdit *>(Control(toId))->date();
    return begin.isValid() && end.isValid();
}

bool CChargeStatWindow::ExportGrid()
{
    if (!m_gridMgr->ExportToExcel())
        return false;
    ShowMessageBox(QStringLiteral("导出完成！"), windowTitle());
    return true;
}

bool CChargeStatWindow::PrintGrid()
{
    return m_grid->Print();
}
