// Fixture of the patient dialogs' tests: the module's tables in a database
// of the test's own, fakes of the staff register, term dictionary, patient
// cache and log, and a record of what the dialogs sent and asked.
#pragma once

#include "patienttestbase.h"

#include <QByteArray>
#include <QMessageBox>

#include <list>

class DialogsTest : public PatientTestBase {
protected:
    void SetUp() override;

    // The zero-ended text at offset of an event's data.
    static QString Field(const QByteArray &data, int offset);
    // Makes the patient current as the patient service would.
    static void MakeCurrent(const PatientRow &row);
    void AddWorker(WORKER_LIST &list, const QString &id, const QString &name, const QString &branch);
    QString Value(const QString &sql) { return db.Value(sql); }

    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QStringList boxes;   // texts of the boxes shown
    QList<CTestFakes::SentRecord> &events = fakes.sent;
    QStringList selected;   // ids sent with PM_PATIENT_SELECT
    QList<QStringList> logs;   // action, object, id, note, token: lines written inside the save's transaction
    int refusedLogToken = -1;  // the log module fails to write lines of this token
    QMap<QString, QString> cachedNames;
    QMap<QString, QString> cachedNumbers;
    QMap<QString, QString> &workerNames = fakes.staffNames;
    QMap<QString, QString> branches;
    WORKER_LIST doctors;
    WORKER_LIST nurses;
    std::list<TERM_ITEM> departments;
    int selfMode = 0;
    // In the table and the quick-lookup cache; nobody is current.
    PatientRow zhang{PatientId(1), QStringLiteral("张三"), {}, QStringLiteral("0001")};
    PatientRow li{PatientId(2), QStringLiteral("李四"), {}, QStringLiteral("0002")};
};
