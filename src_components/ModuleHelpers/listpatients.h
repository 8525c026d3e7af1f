// The patients of a list's rows read from the patient table in one pass (a
// thousand ids a statement) instead of a bus question per row and cell, each
// a lookup under the patient module's cache lock and, for a refusal or a name
// the cache lacks, a database read. A patient the table lacks (the temporary
// "0", one deleted meanwhile, no patient at all) is still asked of the patient
// module, so each row shows what it showed; an empty list asks of it for
// every patient.
#pragma once

#include "bus.h"

#include <QHash>
#include <QString>
#include <QStringList>

class CListPatients {
public:
    // Reads the given patients (repeats and empty ids allowed); a read that
    // fails leaves them to be asked one by one.
    CListPatients(PFN_BUS_SEND busSend, const QStringList &patientIds);
    // The patients of a result's column, read before its rows are walked: the
    // result is back at its first row afterwards.
    static CListPatients OfColumn(PFN_BUS_SEND busSend, IDbRecordset *rs, const char *column);

    QString Name(const QString &patientId) const;
    QString Number(const QString &patientId) const;
    QString Mobile(const QString &patientId) const;
    QString Phone(const QString &patientId) const;
    bool RefusesSms(const QString &patientId) const;

private:
    struct Row {
        QString name, number, mobile, phone;
        bool refusesSms = false;
    };
    template <int Message> QString Text(const QString &patientId, QString Row::*field) const;

    PFN_BUS_SEND m_busSend;
    QHash<QString, Row> m_rows;
};
