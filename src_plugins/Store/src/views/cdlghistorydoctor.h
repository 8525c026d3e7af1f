// A stock recipient's use and receive records of one item (and batch): two
// tabs over one grid, each closed by a total row; a use can be undone here,
// which adds an undo row and leaves the use as it was.
#pragma once

#include "bus.h"

#include <QDialog>

class CGridCtrl;
class CStoreCache;
class QLabel;
class QPushButton;
class QTabBar;

class CDlgHistoryDoctor : public QDialog {
    Q_OBJECT

public:
    enum Tab { kUseTab, kReceiveTab };

    CDlgHistoryDoctor(PFN_BUS_SEND busSend, CStoreCache &cache, const QString &itemId, const QString &receiverId,
                      const QString &name, const QString &size, const QString &unit, const QString &batch,
                      QWidget *parent = nullptr);

    void ShowTab();
    void OnUndoUse();

    // For test drivers.
    QTabBar *Tabs() const { return m_tabs; }
    CGridCtrl *Grid() const { return m_grid; }
    QPushButton *UndoButton() const { return m_undo; }

private:
    void ShowReceives();
    void ShowUses();

    PFN_BUS_SEND m_busSend;
    QString m_itemId, m_receiverId, m_batch;
    bool m_batchMode = false;
    QTabBar *m_tabs = nullptr;
    CGridCtrl *m_grid = nullptr;
    QPushButton *m_undo = nullptr;
};
