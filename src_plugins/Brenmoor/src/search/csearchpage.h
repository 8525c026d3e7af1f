// What the patient pages of the combined search window share: the window's
// grid emptied and headed, one row per patient found (a check box holding
// the patient's id, the record number, the name, the page's columns, phone
// columns masked without right 201) and the totals row "合 计" / "%d位".
// A page is created hidden by its owner and put into the window there.
#pragma once

#include "bus.h"
#include "searchwindowpage.h"

#include <functional>
#include <span>

class CGridCtrl;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;

class CSearchPage : public CSearchWindowPage {
    Q_OBJECT

public:
    // How a column shows its field.
    enum class Show { Text, Masked, Date, Doctor, State, Number, PatientName, Origin, Hours };
    struct Column {
        const char *header;
        int width;
        const char *field;
        Show show;
    };
    // What Fill answers when no connection was had: the page stopped before its statement.
    static constexpr int kNoConnection = -2;

    explicit CSearchPage(QWidget *parent = nullptr);

protected:
    using Statement = std::function<int(IDbRecordset *)>;

    // The window's grid emptied and headed with the check column and columns;
    // nullptr without a window.
    static CGridCtrl *SetUpGrid(std::span<const Column> columns);
    // The rows of the statement and the totals row; answers the statement's
    // row count (-1 leaves the header alone), or kNoConnection.
    static int Fill(CGridCtrl *grid, std::span<const Column> columns, const Statement &statement,
                    const char *idField = "id");
    // A screen's rows, lowering *page when that screen was the last.
    static void FillScreen(CGridCtrl *grid, std::span<const Column> columns, const Statement &statement, int *page,
                           const char *idField = "id");

    // The form of a page: a row of labelled inputs.
    QLineEdit *AddEdit(const QString &label, const QString &name);
    QDateEdit *AddDate(const QString &label, const QString &name);
    QComboBox *AddBox(const QString &label, const QString &name);
    void AddToRow(QWidget *widget);
    // "全部" (data empty) and the active doctors (data their id).
    static void FillDoctorBox(QComboBox *box);
    // "全部" and the phrase names of a term class.
    static void FillTermBox(QComboBox *box, int termClass);
    static QString DateText(const QDateEdit *edit);
    // The pickers "从" and "到": the first of this month to today.
    void AddRange();
    bool RangeValid() const;

    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;

private:
    QGridLayout *m_form;
    int m_column = 0;
};
