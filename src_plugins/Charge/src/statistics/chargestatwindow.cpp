/*
 * Builds the common frame of the charge statistics windows: a row of filters on top, one grid
 * under it, and a hash from control id to widget that ties them together. A derived window adds
 * its filters from left to right and then closes the row with the stretch. The reading functions
 * find a widget again by its id and cast it to the type it was added as, so both sides must agree
 * on the id. Cashier entries in a combo box point into members of the window, which therefore must
 * stay in place while the box is in use.
 */
#include "chargestatwindow.h"

#include "chargemodule.h"

#include "gridctrl.h"
#include "hostnow.h"
#include "hostwindow.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"
#include "workername.h"

#include <QApplication>
#include <QComboBox>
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
    // The manager is created without an owner, so it is freed here. The grid is a child widget and
    // goes later, in the base class destructor.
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
    // A second widget under the same id would replace the first in the hash, so ids must be unique
    // within a window.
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

void CChargeStatWindow::AddTodayRange()
{
    // The host's date is asked once for both pickers, so they agree even when midnight passes in
    // between.
    const QDate today = HostNow(m_busSend).date();
    AddDate(1185, QStringLiteral("从"))->setDate(today);
    AddDate(1186, QStringLiteral("到"))->setDate(today);
}

QPushButton *CChargeStatWindow::AddButton(int id, const QString &text)
{
    auto *button = new QPushButton(text, this);
    // Push buttons in a QDialog are auto-default, so Enter pressed in a filter would otherwise
    // click one of them.
    button->setAutoDefault(false);
    AddLabelled(id, button, QString());
    return button;
}

void CChargeStatWindow::EndFilterRow()
{
    m_filters->addStretch(1);
}

QLabel *CChargeStatWindow::AddNoteRow(int id)
{
    auto *note = new QLabel(this);
    note->setObjectName(QString::number(id));
    note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Index 1 lies just behind the filter row at 0 and pushes the grid down. The cast holds
    // because the constructor installs a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, note);
    m_controls.insert(id, note);
    return note;
}

void CChargeStatWindow::PutTitleRowAbove()
{
    // Needs the grid's columns to be set already: the merge and the formats cover the columns
    // present now. After the insertion the former header is row 1.
    const int columns = m_grid->GetColumnCount();
    m_grid->InsertRow(QString(), 0);
    m_grid->SetFixedRowCount(2);
    m_grid->SetCellCombine(0, 0, 0, columns - 1);
    for (int c = 0; c < columns; ++c) {
        m_grid->SetItemFormat(0, c, ListGrid::kHeaderFormat);
        m_grid->SetItemFormat(1, c, ListGrid::kHeaderFormat);
    }
}

QComboBox *CChargeStatWindow::AddCashierChooser(int id, int pickId, bool ownOnly)
{
    auto *cashiers = AddControl(id, new QComboBox(this), QStringLiteral("收款员"));
    auto *pick = AddButton(pickId, QStringLiteral("选"));
    connect(pick, &QPushButton::clicked, this,
            [this, cashiers] { BusSend<PM_STAFF_PICK_IN_COMBO>(m_busSend, WORKER_SORT_CASHIER, cashiers); });
    if (ownOnly) {
        BusSend<PM_USER_GET_ID>(m_busSend, 0, &m_ownCashier.id);
        m_ownCashier.name = GetWorkerName(m_busSend, m_ownCashier.id);
        cashiers->addItem(m_ownCashier.name, QVariant::fromValue(static_cast<void *>(&m_ownCashier)));
        pick->hide();
    } else {
        cashiers->addItem(QStringLiteral("全部"));
        // The list is filled completely before addresses of its items go into the combo box.
        // Filling m_cashiers again would leave the older entries pointing at freed items.
        BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_CASHIER, &m_cashiers);
        for (WORKER_ITEM &worker : m_cashiers)
            cashiers->addItem(worker.name, QVariant::fromValue(static_cast<void *>(&worker)));
    }
    cashiers->setCurrentIndex(0);
    return cashiers;
}

QString CChargeStatWindow::ChosenCashier(int id) const
{
    // "全部" carries no data and an empty selection gives an invalid QVariant; both read as a null
    // pointer and so as an empty id.
    const auto *cashier =
        static_cast<const WORKER_ITEM *>(static_cast<QComboBox *>(Control(id))->currentData().value<void *>());
    return cashier ? cashier->id : QString();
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
