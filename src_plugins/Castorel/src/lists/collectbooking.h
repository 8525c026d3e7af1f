// "预约未到表": every missed appointment of the range, one row each, with the
// patient's record number and mobile, the booked items and who booked.
#pragma once

#include "listreport.h"

class CCollectBooking : public CListReport {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CCollectBooking(QWidget *parent = nullptr);

protected:
    void OnInitialUpdate() override;

    Fill::Reader ReadList(bool countOnly, const QStringList *after, int limit) const override;
    void WriteListRow(const QStringList &row, int gridRow) override;

private:
    QHash<QString, QString> m_itemNames;   // the booked items' names by their tags
};
