// The stock query view "库存查询": a stock list of every item with its
// quantity, prices and value, six lists of ledger lines of one operation type
// over a period, a period statistic per item and a statistic of what one
// recipient took and returned. Quick search, the category tree and the
// low-stock switch filter every tab. The stock list follows other
// workstations' item changes while it is shown.
#pragma once

#include "storecache.h"
#include "storecontext.h"
#include "storeviewdata.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>

class CGridCtrl;
class CGridMgr;
class CPindlow;
class Nettleby;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QStandardItem;
class QTabBar;
struct NM_GRIDVIEW;

class CStoreForm : public QWidget {
    Q_OBJECT

public:
    // The tab types, each tab's data.
    enum TabType { kStockList = 0, kStatistics = 12, kRecipients = 13 };

    Q_INVOKABLE explicit CStoreForm(QWidget *parent = nullptr);   // the module's own context
    explicit CStoreForm(const StoreContext &context, QWidget *parent = nullptr);
    ~CStoreForm() override;

    // Once, when the view first shows: controls filled, tab 0 listed.
    void OnInitialUpdate();
    void OnTabChanged(int index);
    void Refresh();
    void OnStatisticModeChanged();
    void OnCategoryPicked();
    void OnSearchTextChanged(const QString &text);
    void OnSearchPicked(const QString &itemId);
    void OnFuzzySearch();
    void OnRecipientChanged();
    void OnGridDblClk(int row, int col);
    void OnNetRecord(const NET_RECORD &record);

    // A double click on an item row opens its batches in batch mode, else its
    // history; tests put their own opener in.
    using ItemOpener = std::function<void(QWidget *parent, const StockItem &item, bool batchMode)>;
    static void SetItemOpener(ItemOpener opener);

    // For test drivers: the controls as the user reaches them.
    CGridCtrl *Grid() const { return m_grid; }
    CGridMgr *GridMgr() const { return m_mgr; }
    QTabBar *Tabs() const { return m_tabs; }
    CPindlow *SearchEdit() const { return m_search; }
    Nettleby *Categories() const { return m_categories; }
    QComboBox *LowStock() const { return m_lowStock; }
    QComboBox *StatisticMode() const { return m_statMode; }
    QListWidget *RecipientList() const { return m_recipients; }
    QLabel *Status() const { return m_status; }
    QDateEdit *StartDate() const { return m_start; }
    QDateEdit *EndDate() const { return m_end; }
    int TabType() const { return m_tabType; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void BuildHeader();
    void ShowTabControls();
    void FillSearch();
    QString SearchEntry(const StockItem &item);
    void FillCategories(QStandardItem *parent, const QString &parentId, int depth);
    void FillRecipients();
    void BeginRefresh();
    StoreViewData::Filter CurrentFilter();
    bool ReadDates(QString &start, QString &end);

    void RefreshStock();
    void SetStockRow(int row, const StockItem &item);
    void ColourStockRow(int row, const StockItem &item);
    int FindStockRow(const QString &itemId) const;
    void RefreshMovements(const QString &start, const QString &end);
    void RefreshStatistics(const QString &start, const QString &end);
    void RefreshRecipient(const QString &start, const QString &end);
    int StatisticRow(QHash<QString, int> &rows, const StoreViewData::GroupSum &sum);
    void AddTotalsRow(const QString &caption);

    QString Quantity(double value) const;
    QString Money(double value) const;
    QString CategoryNameOfItem(const QString &itemId);
    QString WorkerName(const QString &id);
    QString ProviderName(const QString &id);

    StoreContext m_context;
    int m_tabType = kStockList;
    bool m_initialised = false;
    bool m_showMoney = false;
    QString m_precision;
    QStringList m_quickIds;
    QSet<QString> m_quickSet;
    StockCategory m_category;
    QList<StockCategory> m_treeCategories;   // data of the tree items, 1-based
    WORKER_LIST m_recipientList;
    const WORKER_ITEM *m_recipient = nullptr;
    QHash<QString, QString> m_categoryNames;   // per refresh
    QHash<QString, QString> m_workerNames;     // per refresh
    QHash<QString, QString> m_providerNames;   // per refresh

    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_mgr = nullptr;
    QTabBar *m_tabs = nullptr;
    CPindlow *m_search = nullptr;
    Nettleby *m_categories = nullptr;
    QComboBox *m_lowStock = nullptr;
    QComboBox *m_statMode = nullptr;
    QComboBox *m_domain = nullptr;
    QListWidget *m_recipients = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_lowPicture = nullptr;
    QLabel *m_lowText = nullptr;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QPushButton *m_fuzzy = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_export = nullptr;
};
