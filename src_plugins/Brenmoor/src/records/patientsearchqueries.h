// The statements of the patient pages of the combined search window. Each
// leaves its rows in the caller's recordset and answers what Query answers
// (the row count with the first row current, or -1). Typed texts are
// compared in their stored form and quoted here; own is the own-patients condition over table patient ("1=1" for
// all); dates are "yyyyMMdd" texts; offset starts a screen of kScreenRows.
#pragma once

#include "bus.h"

#include <QString>

#include <optional>

namespace PatientSearchQueries {

constexpr int kScreenRows = 100;

// Patients whose column holds text anywhere, byte for byte.
int ByName(IDbRecordset *rs, const QString &text, const QString &own);
int ByFriend(IDbRecordset *rs, const QString &text, const QString &own);
int ByWorkUnit(IDbRecordset *rs, const QString &text, const QString &own);
// The typed parts (between ",", "，" and blanks) in their order, anything between.
int ByAddress(IDbRecordset *rs, const QString &text, const QString &own);
int ByNote(IDbRecordset *rs, const QString &text, const QString &from, const QString &to, const QString &own);
// Phone or mobile containing text.
int ByPhone(IDbRecordset *rs, const QString &text, const QString &own);
// doctor empty: any first doctor.
int ByFirstDoctor(IDbRecordset *rs, const QString &doctor, const QString &from, const QString &to, const QString &own,
                  int offset);
int ByLastDate(IDbRecordset *rs, bool before, const QString &date, const QString &own, int offset);
// month or day 0: any.
int BornOn(IDbRecordset *rs, int month, int day, const QString &own);
// "MMdd" bounds; a range past the year end continues in January.
int BornBetween(IDbRecordset *rs, const QString &start, const QString &end, const QString &own);
// state -1, doctor and category empty: any.
int ByAimAndState(IDbRecordset *rs, const QString &from, const QString &to, int state, const QString &doctor,
                  const QString &category, const QString &own, int offset);
// Registrations (type 0) from the first to the last day ("yyyy-MM-dd");
// doctor and aim empty: any.
int Registrations(IDbRecordset *rs, const QString &doctor, const QString &aim, const QString &from, const QString &to,
                  const QString &own, int offset);

// The conditions of the advanced patient query, already checked; empty
// texts, unset numbers and empty date pairs add nothing.
struct AdvancedConditions {
    QString own;                    // the user's id under right 1861
    QString name, numberFrom, numberTo, phone, sex;
    QString bornUpTo, bornFrom;     // birth years from the ages
    QString birthdayStart, birthdayEnd;   // "MMdd", both or neither
    QString sort;
    int state = -1;
    QString keeper, occupation, workUnit, nation, country, address, howKnow, introducer, note;
    QString madeFrom, madeTo, firstFrom, firstTo, lastFrom, lastTo;   // "yyyyMMdd"
    QString firstDoctor, lastDoctor;
    std::optional<double> debt, spentFrom, spentTo;
};
// The from and where part of the query over the clinic's patients.
QString AdvancedClause(const AdvancedConditions &conditions);

constexpr int kAdvancedPageRows = 1000;
// The number of patients of the clause as field c1.
int AdvancedCount(IDbRecordset *rs, const QString &clause);
// Page from 0 of the patients with their balance (bbalance) and spending
// (bsum); page -1: all of them.
int AdvancedRows(IDbRecordset *rs, const QString &clause, int page);

// The patient query by a part of the name, a part of phone or mobile and the
// whole record number; empty when nothing is given. The same text goes to
// the head office.
QString QuickStatement(const QString &name, const QString &phone, const QString &number);
int QuickRows(IDbRecordset *rs, const QString &statement);
// The head office's member-card rows of a patient.
QString MemberCardsStatement(const QString &patientId);

} // namespace PatientSearchQueries
