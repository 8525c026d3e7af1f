// The advanced patient query "患者高级查询": the clinic's patients by up to
// thirty conditions, a page of 1000 at a time with their debt and spending;
// a chosen row makes its patient current; the whole result into a workbook.
// A new window on every command.
#pragma once

#include "bus.h"
#include "patientquerygrid.h"
#include "patientsearchqueries.h"

#include <QDialog>
#include <QHash>

#include <memory>
#include <optional>

class CGridCtrl;
class CPatientWorkbook;
class CGridMgr;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgSearch : public QDialog {
    Q_OBJECT

public:
    static constexpr int kRightOwnPatients = 1861;
    static constexpr int kRightPhones = 201;

    explicit CDlgSearch(QWidget *parent = nullptr);
    ~CDlgSearch() override;

    void Search();
    void PreviousPage();
    void NextPage();
    void Clear();
    void ToggleConditions();
    // Asks for the file, then ExportTo.
    void Export();
    // The whole result of the last search; a name without extension gets
    // ".xlsx". False after the message that tells why.
    bool ExportTo(QString path);

    // The condition controls by caption ("姓名", "病历号从", ...); the second
    // of a pair by its caption and "到".
    QLineEdit *edit(const QString &caption) const;
    QComboBox *box(const QString &caption) const;
    QDateEdit *date(const QString &caption, bool to) const;
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QLabel *pageLabel() const { return m_pageLabel; }
    QLabel *countLabel() const { return m_countLabel; }
    CGridCtrl *grid() const { return m_grid; }
    QString clause() const { return m_clause; }
    // The introducer as the picker hands him over.
    void SetIntroducer(const QString &id, const QString &name);

private:
    QWidget *BuildConditions();
    QLineEdit *AddEdit(QGridLayout *layout, int row, int col, const QString &caption);
    QComboBox *AddBox(QGridLayout *layout, int row, int col, const QString &caption, const QStringList &items);
    void AddDates(QGridLayout *layout, int row, int col, const QString &caption);
    void FillTerms(QComboBox *box, int termClass);
    void FillDoctors(QComboBox *box);
    // False, after the message, when a typed value is not valid.
    bool Gather(PatientSearchQueries::AdvancedConditions *conditions);
    bool GatherBirthday(PatientSearchQueries::AdvancedConditions *conditions);
    bool GatherAmount(const QString &caption, std::optional<double> *value);
    QString BornYear(const QString &caption, bool *ok) const;
    QString DayText(const QString &caption, bool to) const;
    QString DoctorOf(const QString &caption) const;
    void FillPage();
    void WriteSheetRow(CPatientWorkbook *book, int row, IDbRecordset *rs, const PatientQueryGrid::Form &form);
    void OnSelected(int row);

    QWidget *m_conditions = nullptr;
    QPushButton *m_toggle;
    QPushButton *m_previous;
    QPushButton *m_next;
    QLabel *m_pageLabel;
    QLabel *m_countLabel;
    QLineEdit *m_introducerId;
    QLineEdit *m_introducerName;
    QHash<QString, QLineEdit *> m_edits;
    QHash<QString, QComboBox *> m_boxes;
    QHash<QString, QDateEdit *> m_dates;
    WORKER_LIST m_firstDoctors;
    WORKER_LIST m_lastDoctors;
    std::unique_ptr<CGridMgr> m_gridMgr;
    CGridCtrl *m_grid;
    QString m_clause;
    int m_page = 0;
};
