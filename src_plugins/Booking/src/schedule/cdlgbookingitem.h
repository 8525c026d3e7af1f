// "预约事项维护": the appointment item types in a grid with their editors.
// Saves and deletes go to the table and the module's item-type cache at
// once; Changed() tells the opener to reload what shows them.
#pragma once

#include "bookingitemcache.h"

#include <QColor>
#include <QDialog>

class CGridCtrl;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

class CDlgBookingItem : public QDialog {
    Q_OBJECT
public:
    explicit CDlgBookingItem(QWidget *parent = nullptr);

    bool Changed() const { return m_changed; }
    CGridCtrl *Grid() const { return m_grid; }

    void OnNew();
    bool OnSave();
    void OnDelete();
    void OnSelChanged(int row);
    void OnEditChange();
    void OnColourChosen(const QColor &colour);
    QColor ChosenColour() const { return m_colour; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillRow(int row, const BookingItemType &item);
    void FillRows();   // every cached type, the table's as loaded
    int RowOf(const QString &id) const;
    void ClearEditors(bool enabled);
    void PaintSwatch();

    PFN_BUS_SEND m_busSend;
    CBookingItemCache &m_cache;
    QString m_currentId;  // empty: none or a new type not yet saved
    QColor m_colour = Qt::black;
    bool m_changed = false;

    CGridCtrl *m_grid = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_tag = nullptr;
    QLineEdit *m_length = nullptr;
    QCheckBox *m_noPatient = nullptr;
    QWidget *m_swatch = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
};
