// The form of one item line of a stock document: batch, prices, quantity,
// gift, expiry and the maker's data. In batch mode it lists the item's
// batches (or, for a prescription from the user's own store, what the user
// holds of each) to pick from, and it checks the quantity against the stock
// and a stock-in batch against the stored one. It writes nothing.
#pragma once

#include "bus.h"
#include "storecache.h"

#include <QDialog>

class CGridCtrl;
class CGridMgr;
class QLabel;
class QLineEdit;

class CDlgStoreDetail : public QDialog {
    Q_OBJECT

public:
    // The texts of a line, as the user sees them.
    struct Fields {
        QString batch, inPrice, quantity, validDate, srcBatch, card, producer, regist, licence, unit, size,
            outPrice, brand, gift;
    };

    // A new line of the item.
    CDlgStoreDetail(PFN_BUS_SEND busSend, CStoreCache &cache, int type, StockItem item, double available,
                    QWidget *parent = nullptr);
    // An existing line, every field preset.
    CDlgStoreDetail(PFN_BUS_SEND busSend, CStoreCache &cache, int type, StockItem item, const Fields &preset,
                    double available, QWidget *parent = nullptr);
    ~CDlgStoreDetail() override;

    // The set-up and the modal loop; 0 when the set-up ended the form.
    int exec() override;
    // The set-up alone, once (exec runs it); false when it ended the form.
    bool Prepare();
    // The checks of the confirmed values; the form stays open on a refusal.
    void accept() override;

    const Fields &GetFields() const { return m_fields; }
    const StockItem &Item() const { return m_item; }

    // For test drivers: the controls as the user reaches them.
    QLineEdit *Edit(const char *field) const;
    CGridCtrl *BatchGrid() const { return m_batchGrid; }
    QString AvailableText() const;

    // The scanned code in the edit without the scanner's noise, selected.
    static void CleanScannedCode(QLineEdit *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Setup();
    void BuildLayout();
    void PresetFields();
    void SetReadOnly();
    void FillBatches();
    void FillHoldings();
    void OnBatchSelected(int row);
    void ReadFields();
    bool Refuse(const char *text);
    // The checks of accept(); true when accepted.
    bool Check();

    PFN_BUS_SEND m_busSend;
    CStoreCache &m_cache;
    int m_type;
    StockItem m_item;
    Fields m_fields;
    double m_available;
    bool m_newLine;
    int m_batchMode = 0;
    bool m_setUp = false;
    bool m_prepared = false;

    QLineEdit *m_batch, *m_srcBatch, *m_inPrice, *m_outPrice, *m_quantity, *m_validDate, *m_card, *m_producer,
        *m_regist, *m_licence, *m_unit, *m_size, *m_brand, *m_gift;
    QLabel *m_name, *m_category, *m_note, *m_availableLabel, *m_hint;
    CGridCtrl *m_batchGrid = nullptr;
    CGridMgr *m_batchMgr = nullptr;
};
