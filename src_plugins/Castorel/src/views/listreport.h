// What the list reports share: table only (no chart, not comparable), the
// columns set once with their widths and centred headers, the rows read a
// page at a time on a worker and put into the grid a part at a time with
// the count beside them ("n/查询中" until it is read), and what the patient
// services answer about a patient the patient table lacks.
#pragma once

#include "baseview.h"
#include "pagedfill.h"

#include <QHash>
#include <QList>
#include <QPair>

class QLabel;

class CListReport : public CBaseView {
    Q_OBJECT
public:
    explicit CListReport(QWidget *parent = nullptr);
    ~CListReport() override;

    // Rows still being read or put into the grid.
    bool Filling() const { return m_fill.Busy(); }
    QString CountText() const;
    // The pages of the lists opened after (tests take small ones).
    static void SetPageSizes(int firstPage, int page);

protected:
    using Fill = CPagedFill<QStringList>;
    // Hides the chart choice; one fixed row of the headers, each with its width.
    void SetListColumns(const QList<QPair<const char *, int>> &columns);
    // Empties the grid and reads the list anew.
    void StartList();
    // On the interface thread, what runs on a worker: the count alone, else
    // at most limit rows after *after (null: the first page).
    virtual Fill::Reader ReadList(bool countOnly, const QStringList *after, int limit) const = 0;
    virtual void WriteListRow(const QStringList &row, int gridRow) = 0;
    // A read list's row of texts as packed cells.
    void WritePackedRow(int gridRow, const QStringList &texts);
    // The worker's name, asked once per list.
    QString WorkerName(const QString &workerId);

    // A patient's name, number and mobile as read from the patient table
    // along with the list (known: its id there), else asked of the module.
    struct PatientTexts {
        QString name, number, mobile;
    };
    static PatientTexts Patient(const QString &patientId, const QString &known, const QString &name,
                                const QString &number, const QString &mobile);

    void resizeEvent(QResizeEvent *event) override;

private:
    QHash<QString, QString> m_workerNames;
    QLabel *m_countLabel = nullptr;
    // Last: a read under way ends before the rest goes.
    Fill m_fill;
};
