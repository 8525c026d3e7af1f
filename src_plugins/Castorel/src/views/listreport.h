// What the list reports share: table only (no chart, not comparable), the
// columns set once with their widths and centred headers, and what the
// patient services answer about a patient.
#pragma once

#include "baseview.h"

#include <QList>
#include <QPair>

class CListReport : public CBaseView {
    Q_OBJECT
public:
    explicit CListReport(QWidget *parent = nullptr);

protected:
    // Hides the chart choice; one fixed row of the headers, each with its width.
    void SetListColumns(const QList<QPair<const char *, int>> &columns);
    // Appends a data row of the texts; the row index.
    int AppendRow(const QStringList &cells);

    static QString PatientName(const QString &patientId);
    static QString PatientNumber(const QString &patientId);
    static QString PatientMobile(const QString &patientId);
};
