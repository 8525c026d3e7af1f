// One row of table overall_check: a patient's record front page (chief
// complaint, duration, questionnaire on present and past history and on
// medication) and oral examination (tooth positions per finding and degree).
// Positions columns hold tooth-picker selections ("*16*26"); group columns
// hold the captions of the ticked boxes of one group, each followed by ";".
#pragma once

#include "tablerecord.h"

#include <QStringList>

// Puts named accessors on the columns of overall_check: a getter or setter hands its column name
// as text to the base class, which keeps the values in a map. These names have to match the list
// GetFieldList returns, so a new or renamed column means a change to the list, the getter and the
// setter. OverallCheckFile loads and saves the record and lends it a recordset just for the call.
// Whether the map holds an id decides there between updating a row and inserting one.
class COverallCheckRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("overall_check"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The object comes from plain new and nothing here keeps it, so it belongs to whoever called.
    // It gets the same recordset pointer as this record, which is null while OverallCheckFile has
    // none lent to it.
    CTableRecord *CreateNew() override { return new COverallCheckRecord(m_pRecordset); }

    // The captions a group text names: the pieces before each ";" in order;
    // whatever follows the last ";" is no caption.
    static QStringList SplitGroup(const QString &text);

    // Empty on a page that was never stored. Save reads the same column from the value map and
    // takes the insert path when it is empty.
    QString GetId() { return GetText("id"); }
    QString GetPatient() { return GetText("patient"); }
    QString GetDate() { return GetText("date"); }
    // One column per degree, 1 to 5, so a tooth's degree is told by the column that names it and
    // not by anything in the value.
    QString GetCavity1() { return GetText("cavity1"); }
    QString GetCavity2() { return GetText("cavity2"); }
    QString GetCavity3() { return GetText("cavity3"); }
    QString GetCavity4() { return GetText("cavity4"); }
    QString GetCavity5() { return GetText("cavity5"); }
    // Text and positions of a filling belong together by number: fillTxt2 describes the teeth in
    // fillPos2.
    QString GetFillTxt1() { return GetText("fillTxt1"); }
    QString GetFillTxt2() { return GetText("fillTxt2"); }
    QString GetFillTxt3() { return GetText("fillTxt3"); }
    QString GetFillPos1() { return GetText("fillPos1"); }
    QString GetFillPos2() { return GetText("fillPos2"); }
    QString GetFillPos3() { return GetText("fillPos3"); }
    // Only the third kind of defect has a text beside its positions; the first two are positions
    // alone.
    QString GetDefectPos1() { return GetText("defectPos1"); }
    QString GetDefectPos2() { return GetText("defectPos2"); }
    QString GetDefectPos3() { return GetText("defectPos3"); }
    QString GetDefectTxt3() { return GetText("defectTxt3"); }
    // Repairs of defective teeth, with a text only for kinds 2 and 4. The repair2 columns further
    // down are a separate set, for missing teeth.
    QString GetRepairPos1() { return GetText("repairPos1"); }
    QString GetRepairPos2() { return GetText("repairPos2"); }
    QString GetRepairTxt2() { return GetText("repairTxt2"); }
    QString GetRepairPos3() { return GetText("repairPos3"); }
    QString GetRepairPos4() { return GetText("repairPos4"); }
    QString GetRepairTxt4() { return GetText("repairTxt4"); }
    QString GetLosePos() { return GetText("losePos"); }
    // Repairs of missing teeth. Unlike the repair columns above, all three kinds here have both
    // positions and a text.
    QString GetRepair2Pos1() { return GetText("repair2Pos1"); }
    QString GetRepair2Txt1() { return GetText("repair2Txt1"); }
    QString GetRepair2Pos2() { return GetText("repair2Pos2"); }
    QString GetRepair2Txt2() { return GetText("repair2Txt2"); }
    QString GetRepair2Pos3() { return GetText("repair2Pos3"); }
    QString GetRepair2Txt3() { return GetText("repair2Txt3"); }
    // The arrangement of the teeth in four kinds, of which 3 and 4 also carry a text.
    QString GetDeformPos1() { return GetText("deformPos1"); }
    QString GetDeformPos2() { return GetText("deformPos2"); }
    QString GetDeformPos3() { return GetText("deformPos3"); }
    QString GetDeformTxt3() { return GetText("deformTxt3"); }
    QString GetDeformPos4() { return GetText("deformPos4"); }
    QString GetDeformTxt4() { return GetText("deformTxt4"); }
    QString GetConcretionPos1() { return GetText("concretionPos1"); }
    QString GetConcretionPos2() { return GetText("concretionPos2"); }
    QString GetConcretionPos3() { return GetText("concretionPos3"); }
    QString GetGumPos1() { return GetText("gumPos1"); }
    QString GetGumPos2() { return GetText("gumPos2"); }
    QString GetGumPos3() { return GetText("gumPos3"); }
    // The numbers run from 4 to 6 because the columns are named so; there is no pocketPos1 to
    // pocketPos3 to ask for.
    QString GetPocketPos4() { return GetText("pocketPos4"); }
    QString GetPocketPos5() { return GetText("pocketPos5"); }
    QString GetPocketPos6() { return GetText("pocketPos6"); }
    QString GetLoosePos1() { return GetText("loosePos1"); }
    QString GetLoosePos2() { return GetText("loosePos2"); }
    QString GetLoosePos3() { return GetText("loosePos3"); }
    QString GetOther() { return GetText("other"); }
    QString GetAdvice() { return GetText("advice"); }
    // The chief complaint is split in two: its wording here and the teeth it concerns in
    // complaintPos.
    QString GetComplaint() { return GetText("complaint"); }
    QString GetComplaintPos() { return GetText("complaintPos"); }
    // The duration lies in four separate text columns, for years, months, days and hours. A caller
    // that wants one duration has to put them together itself.
    QString GetSpanYears() { return GetText("spanYears"); }
    QString GetSpanMonths() { return GetText("spanMonths"); }
    QString GetSpanDays() { return GetText("spanDays"); }
    QString GetSpanHours() { return GetText("spanHours"); }
    // Of the six questions on the present illness only the first has a companion text, which the
    // field list labels as a time.
    QString GetPresent1() { return GetText("present1"); }
    QString GetPresent1txt() { return GetText("present1txt"); }
    QString GetPresent2() { return GetText("present2"); }
    QString GetPresent3() { return GetText("present3"); }
    QString GetPresent4() { return GetText("present4"); }
    QString GetPresent5() { return GetText("present5"); }
    QString GetPresent6() { return GetText("present6"); }
    // Past history questions 1 to 4 have one text each, while question 5 has two, previous5txt1
    // and previous5txt2.
    QString GetPrevious1() { return GetText("previous1"); }
    QString GetPrevious1txt() { return GetText("previous1txt"); }
    QString GetPrevious2() { return GetText("previous2"); }
    QString GetPrevious2txt() { return GetText("previous2txt"); }
    QString GetPrevious3() { return GetText("previous3"); }
    QString GetPrevious3txt() { return GetText("previous3txt"); }
    QString GetPrevious4() { return GetText("previous4"); }
    QString GetPrevious4txt() { return GetText("previous4txt"); }
    QString GetPrevious5() { return GetText("previous5"); }
    QString GetPrevious5txt1() { return GetText("previous5txt1"); }
    QString GetPrevious5txt2() { return GetText("previous5txt2"); }
    // The medication columns are not regular: 1 to 3 have a value and a text, 4 has a value only
    // and 5 has a text only.
    QString GetMedicine1() { return GetText("medicine1"); }
    QString GetMedicine1txt() { return GetText("medicine1txt"); }
    QString GetMedicine2() { return GetText("medicine2"); }
    QString GetMedicine2txt() { return GetText("medicine2txt"); }
    QString GetMedicine3() { return GetText("medicine3"); }
    QString GetMedicine3txt() { return GetText("medicine3txt"); }
    QString GetMedicine4() { return GetText("medicine4"); }
    QString GetMedicine5txt() { return GetText("medicine5txt"); }
    // The one column read as a number. 0 means that neither urgent nor chronic was ticked.
    int GetUrgency() { return GetInt("urgency"); }

    // Save calls this with a fresh id for a new page and removes the id again when the insert
    // fails. An id set beforehand sends Save down the update path instead.
    void SetId(const QString &value) { SetText("id", value); }
    // Save fills this in from its own argument, but only for a new page; on the update path it
    // leaves the column as it was loaded.
    void SetPatient(const QString &value) { SetText("patient", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    // The value is a whole tooth-picker selection such as "*16*26", passed on as it is; the setter
    // does not check that it has this form.
    void SetCavity1(const QString &value) { SetText("cavity1", value); }
    void SetCavity2(const QString &value) { SetText("cavity2", value); }
    void SetCavity3(const QString &value) { SetText("cavity3", value); }
    void SetCavity4(const QString &value) { SetText("cavity4", value); }
    void SetCavity5(const QString &value) { SetText("cavity5", value); }
    void SetFillTxt1(const QString &value) { SetText("fillTxt1", value); }
    void SetFillTxt2(const QString &value) { SetText("fillTxt2", value); }
    void SetFillTxt3(const QString &value) { SetText("fillTxt3", value); }
    void SetFillPos1(const QString &value) { SetText("fillPos1", value); }
    void SetFillPos2(const QString &value) { SetText("fillPos2", value); }
    void SetFillPos3(const QString &value) { SetText("fillPos3", value); }
    void SetDefectPos1(const QString &value) { SetText("defectPos1", value); }
    void SetDefectPos2(const QString &value) { SetText("defectPos2", value); }
    void SetDefectPos3(const QString &value) { SetText("defectPos3", value); }
    void SetDefectTxt3(const QString &value) { SetText("defectTxt3", value); }
    void SetRepairPos1(const QString &value) { SetText("repairPos1", value); }
    void SetRepairPos2(const QString &value) { SetText("repairPos2", value); }
    void SetRepairTxt2(const QString &value) { SetText("repairTxt2", value); }
    void SetRepairPos3(const QString &value) { SetText("repairPos3", value); }
    void SetRepairPos4(const QString &value) { SetText("repairPos4", value); }
    void SetRepairTxt4(const QString &value) { SetText("repairTxt4", value); }
    void SetLosePos(const QString &value) { SetText("losePos", value); }
    void SetRepair2Pos1(const QString &value) { SetText("repair2Pos1", value); }
    void SetRepair2Txt1(const QString &value) { SetText("repair2Txt1", value); }
    void SetRepair2Pos2(const QString &value) { SetText("repair2Pos2", value); }
    void SetRepair2Txt2(const QString &value) { SetText("repair2Txt2", value); }
    void SetRepair2Pos3(const QString &value) { SetText("repair2Pos3", value); }
    void SetRepair2Txt3(const QString &value) { SetText("repair2Txt3", value); }
    void SetDeformPos1(const QString &value) { SetText("deformPos1", value); }
    void SetDeformPos2(const QString &value) { SetText("deformPos2", value); }
    void SetDeformPos3(const QString &value) { SetText("deformPos3", value); }
    void SetDeformTxt3(const QString &value) { SetText("deformTxt3", value); }
    void SetDeformPos4(const QString &value) { SetText("deformPos4", value); }
    void SetDeformTxt4(const QString &value) { SetText("deformTxt4", value); }
    void SetConcretionPos1(const QString &value) { SetText("concretionPos1", value); }
    void SetConcretionPos2(const QString &value) { SetText("concretionPos2", value); }
    void SetConcretionPos3(const QString &value) { SetText("concretionPos3", value); }
    void SetGumPos1(const QString &value) { SetText("gumPos1", value); }
    void SetGumPos2(const QString &value) { SetText("gumPos2", value); }
    void SetGumPos3(const QString &value) { SetText("gumPos3", value); }
    void SetPocketPos4(const QString &value) { SetText("pocketPos4", value); }
    void SetPocketPos5(const QString &value) { SetText("pocketPos5", value); }
    void SetPocketPos6(const QString &value) { SetText("pocketPos6", value); }
    void SetLoosePos1(const QString &value) { SetText("loosePos1", value); }
    void SetLoosePos2(const QString &value) { SetText("loosePos2", value); }
    void SetLoosePos3(const QString &value) { SetText("loosePos3", value); }
    void SetOther(const QString &value) { SetText("other", value); }
    void SetAdvice(const QString &value) { SetText("advice", value); }
    void SetComplaint(const QString &value) { SetText("complaint", value); }
    void SetComplaintPos(const QString &value) { SetText("complaintPos", value); }
    // The four parts are set independently and nothing carries over: 14 months stays 14 in
    // spanMonths and leaves spanYears alone.
    void SetSpanYears(const QString &value) { SetText("spanYears", value); }
    void SetSpanMonths(const QString &value) { SetText("spanMonths", value); }
    void SetSpanDays(const QString &value) { SetText("spanDays", value); }
    void SetSpanHours(const QString &value) { SetText("spanHours", value); }
    void SetPresent1(const QString &value) { SetText("present1", value); }
    void SetPresent1txt(const QString &value) { SetText("present1txt", value); }
    void SetPresent2(const QString &value) { SetText("present2", value); }
    void SetPresent3(const QString &value) { SetText("present3", value); }
    void SetPresent4(const QString &value) { SetText("present4", value); }
    void SetPresent5(const QString &value) { SetText("present5", value); }
    void SetPresent6(const QString &value) { SetText("present6", value); }
    // A setter touches its own column only. Clearing previous1 leaves previous1txt as it was, so a
    // caller that unticks an answer has to clear the text as well.
    void SetPrevious1(const QString &value) { SetText("previous1", value); }
    void SetPrevious1txt(const QString &value) { SetText("previous1txt", value); }
    void SetPrevious2(const QString &value) { SetText("previous2", value); }
    void SetPrevious2txt(const QString &value) { SetText("previous2txt", value); }
    void SetPrevious3(const QString &value) { SetText("previous3", value); }
    void SetPrevious3txt(const QString &value) { SetText("previous3txt", value); }
    void SetPrevious4(const QString &value) { SetText("previous4", value); }
    void SetPrevious4txt(const QString &value) { SetText("previous4txt", value); }
    void SetPrevious5(const QString &value) { SetText("previous5", value); }
    void SetPrevious5txt1(const QString &value) { SetText("previous5txt1", value); }
    void SetPrevious5txt2(const QString &value) { SetText("previous5txt2", value); }
    void SetMedicine1(const QString &value) { SetText("medicine1", value); }
    void SetMedicine1txt(const QString &value) { SetText("medicine1txt", value); }
    void SetMedicine2(const QString &value) { SetText("medicine2", value); }
    void SetMedicine2txt(const QString &value) { SetText("medicine2txt", value); }
    void SetMedicine3(const QString &value) { SetText("medicine3", value); }
    void SetMedicine3txt(const QString &value) { SetText("medicine3txt", value); }
    void SetMedicine4(const QString &value) { SetText("medicine4", value); }
    void SetMedicine5txt(const QString &value) { SetText("medicine5txt", value); }
    // Takes a number where the other setters take text. Save supplies 0 by itself only when a new
    // page has no value here, so an update writes what the caller set.
    void SetUrgency(int value) { SetInt("urgency", value); }
};
