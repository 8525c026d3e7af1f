// "折扣方案明细设置": one special discount of a plan, on a charge item or a
// top charge category. Fills the record only; the plan editor writes it.
#pragma once

#include "bus.h"
#include "formatamount.h"

#include <QDialog>

#include <functional>

class CDiscountItemRecord;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgItem : public QDialog {
    Q_OBJECT

public:
    CDlgItem(PFN_BUS_SEND busSend, CDiscountItemRecord &item, QWidget *parent = nullptr);

    int Run();
    // Tests and the clinic day answer the modal run themselves.
    using Runner = std::function<int(CDlgItem &)>;
    static void SetRunner(Runner runner);

    // "保存": the checks, the record filled, the dialog accepted; false when a check failed.
    bool Save();

    // A plan's counts (a promotion's 限制次数, an item's times a year or in
    // all) go into SMALLINT columns: whole, never below zero, four digits.
    static constexpr AmountRule kTimesRule{.decimals = 0, .wholeDigits = 4};
    static constexpr char kWrongTimes[] = "请输入正确的次数（0-9999）！";

private:
    void BuildControls();
    void ShowRecord();
    void ShowLimit(int span, int times);
    void ShowAmount(int radio, double sum);
    void OnTypeChanged();
    void OnCategoryChanged();
    void FillItems();
    void SetLimitEnabled(bool enabled);
    bool ReadAmount();
    bool ReadLimit();
    bool ReadContent();
    void Changed();

    PFN_BUS_SEND m_busSend;
    CDiscountItemRecord &m_item;
    ID_NAME_LIST m_categories;
    QComboBox *m_type = nullptr;       // 2039
    QComboBox *m_category = nullptr;   // 2040
    QComboBox *m_charge = nullptr;     // 2041
    QRadioButton *m_rateRadio = nullptr, *m_priceRadio = nullptr, *m_offRadio = nullptr;   // 2116, 2142, 2117
    QLineEdit *m_rate = nullptr, *m_price = nullptr, *m_off = nullptr;                     // 2042, 2044, 2043
    QRadioButton *m_yearRadio = nullptr, *m_totalRadio = nullptr;                          // 2127, 2128
    QLineEdit *m_year = nullptr, *m_total = nullptr;                                       // 1003, 1006
    QPushButton *m_save = nullptr;                                                         // 1
};
