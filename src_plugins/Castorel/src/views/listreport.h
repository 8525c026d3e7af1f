// What the list reports share: table only (no chart, not comparable), the
// columns set once with their widths and centred headers, and what the
// patient services answer about a patient.
#pragma once

#include "baseview.h"

#include <QHash>
#include <QList>
#include <QPair>

class CListReport : public CBaseView {
    Q_OBJECT
public:
    explicit CListReport(QWidget *parent = nullptr);

protected:
    // Hides the chart choice; one fixed row of the headers, each with its width.
    void SetListColumns(const QList<QPair<const char *, int>> &columns);
    // Appends the data rows at once, kept packed: a year of a chain lists
    // tens of thousands, which a cell object per cell would make slow.
    void AppendRows(const QList<QStringList> &rows);
    // The worker's name, asked once per list.
    QString WorkerName(const QString &workerId);

    static QString PatientName(const QString &patientId);
    static QString PatientNumber(const QString &patientId);
    static QString PatientMobile(const QString &patientId);

private:
    QHash<QString, QString> m_workerNames;
};
