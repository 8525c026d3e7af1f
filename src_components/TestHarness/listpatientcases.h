// The patients a list meets, for tests of lists that show a patient's name,
// number, mobile or phone: one in the patient table, one the table lost but the
// patient module still answers for (deleted while its cache held him), the
// temporary patient "0", and no patient. The bus answers as the patient module
// does, so a list's rows can be compared with what a question per row gave.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CTestDatabase;

struct ListPatientCase {
    QString id;
    QString name, number, mobile, phone;
    bool inTable = false;
    bool refusesSms = false;
};

const QList<ListPatientCase> &ListPatientCases();
const ListPatientCase &ListPatientCaseOf(const QString &id);
// The cases' ids, sorted, to compare with the ids a list shows.
QStringList ListPatientIds();

// Makes the patient table when the test has none and adds the table's cases.
bool AddListPatients(CTestDatabase &db);
// Handlers of the patient module's questions, after those added so far.
void AnswerListPatients();
// Questions answered since AnswerListPatients about patients the table holds:
// none when a list reads them with its rows.
int ListPatientTableAsks();
