// The doctors' small stores: for one stock recipient, per item (and batch in
// batch mode), what was received from the store and what remains after the
// recorded uses. Uses are recorded and undone from here; a use saved on any
// workstation updates the remaining quantity at once.
#pragma once

#include "bus.h"

#include <QWidget>

#include <functional>

class CGridCtrl;
class CPindlow;
class CStoreCache;
class Nettleby;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

class CFormSheetDoctor : public QWidget {
    Q_OBJECT

public:
    // The host's way: the module's bus and caches.
    Q_INVOKABLE explicit CFormSheetDoctor(QWidget *parent = nullptr);
    CFormSheetDoctor(PFN_BUS_SEND busSend, CStoreCache &cache, QWidget *parent = nullptr);

    // Rebuilds the grid for the selected recipient; with an item id, that
    // item alone.
    void FillStore(const QString &itemId = QString());
    void OnUse();
    void ShowHistory(int row);
    void OnNetRecord(const NET_RECORD &record);

    // Tests answer the use and history dialogs instead of running them.
    using DialogRunner = std::function<int(QDialog &)>;
    static void SetDialogRunner(DialogRunner runner);

    // For test drivers: the controls as the user reaches them.
    CGridCtrl *Grid() const { return m_grid; }
    QComboBox *Recipients() const { return m_recipients; }
    Nettleby *Categories() const { return m_categories; }
    CPindlow *Search() const { return m_search; }
    QCheckBox *ExpiryCheck() const { return m_expiryCheck; }
    QLineEdit *ExpiryText() const { return m_expiryText; }
    QPushButton *UseButton() const { return m_use; }
    bool BatchMode() const { return m_batchMode; }
    // Column of "领用数" and "剩余数".
    int ReceivedColumn() const;
    int RemainingColumn() const;

private:
    void Setup();
    void FillSearch();
    void FillRecipients();
    void FillCategories();
    QString RecipientId() const;
    QString ChosenCategory() const;
    // The row of name, size (and batch), or 0.
    int FindRow(const QString &name, const QString &size, const QString &batch) const;
    int AddItemRow(const QString &itemId, const QString &name, const QString &size, const QString &batch,
                   const QString &validdate, const QString &unit);
    int RunDialog(QDialog &dialog);

    PFN_BUS_SEND m_busSend;
    CStoreCache &m_cache;
    bool m_batchMode = false;
    WORKER_LIST m_recipientList;
    QStringList m_categoryIds;   // tree item data n is m_categoryIds[n - 1]
    CGridCtrl *m_grid = nullptr;
    QComboBox *m_recipients = nullptr;
    Nettleby *m_categories = nullptr;
    CPindlow *m_search = nullptr;
    QPushButton *m_use = nullptr;
    QCheckBox *m_expiryCheck = nullptr;
    QLineEdit *m_expiryText = nullptr;
    QLabel *m_expiryLabel = nullptr;
};
