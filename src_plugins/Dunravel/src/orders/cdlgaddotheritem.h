// "添加其他修复体": one further restoration of an order picked from the
// catalogue of the lab chosen in the order view, with its teeth, shade,
// quantity and warranty.
#pragma once

#include "bus.h"
#include "otheritem.h"

#include <QDialog>

class CTrevassa;
class QComboBox;
class QLineEdit;

class CDlgAddOtherItem : public QDialog
{
    Q_OBJECT
public:
    // labId: empty for "待定"; item is filled on OK.
    CDlgAddOtherItem(PFN_BUS_SEND busSend, const QString &labId, OTHER_ITEM *item, QWidget *parent = nullptr);

    QComboBox *OrderTypes() const { return m_types; }
    QComboBox *Products() const { return m_products; }
    QComboBox *Shades() const { return m_shades; }
    CTrevassa *Teeth() const { return m_teeth; }
    QLineEdit *Quantity() const { return m_quantity; }
    QLineEdit *Period() const { return m_period; }

    void accept() override;

private:
    OTHER_ITEM *m_item;
    QComboBox *m_types;
    QComboBox *m_products;
    QComboBox *m_shades;
    CTrevassa *m_teeth;
    QLineEdit *m_quantity;
    QLineEdit *m_period;
};
