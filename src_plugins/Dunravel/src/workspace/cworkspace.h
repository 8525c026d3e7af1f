// The left-bar page "加工单区": the orders sent recently, loaded the first
// time the page shows and then kept current by the order announcements of
// every workstation. Choosing a row shows that order.
#pragma once

#include "bus.h"

#include <QWidget>

class CGridCtrl;
class CGridMgr;
struct NM_GRIDVIEW;
struct WorkSpaceOrder;

class CWorkSpace : public QWidget
{
    Q_OBJECT
public:
    explicit CWorkSpace(PFN_BUS_SEND busSend, QWidget *parent = nullptr);
    ~CWorkSpace() override;

    // On the interface thread; the record's data only during the call.
    void OnNetRecord(const NET_RECORD &record, bool localEcho);

    CGridCtrl *Grid() const { return m_grid; }
    bool IsLoaded() const { return m_loaded; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Load();
    void AppendRow(const WorkSpaceOrder &order);
    int RowOf(const QString &orderId) const;
    void OnOrderAdded(const QString &orderId, bool localEcho);
    void OnOrderChanged(const NET_RECORD &record);
    void OnStageChanged(const QString &orderId, const QString &stage, bool localEcho);
    void OnGridNotify(const NM_GRIDVIEW &nm);
    void SetProductCells(int row, const QString &productId);

    PFN_BUS_SEND m_busSend;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_mgr = nullptr;
    bool m_loaded = false;
};
