// The compose window "写短信": one per run, modeless. Other modules add
// recipients to its list (one patient, search rows, staff, bookings); the
// user picks a template or writes the text and hands it to the outbox, at
// once or at a chosen time. Hiding keeps the list and the text.
#pragma once

#include "bus.h"
#include "gridmgr.h"

#include <QDialog>

class CGridCtrl;
class CSmsModule;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTimeEdit;
struct SmsRecipientRow;

class CDlgSend : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSend(CSmsModule &module, QWidget *parent = nullptr);

    // Appends the recipient unless the mobile is listed; a given text replaces the content.
    void AddRecipient(const QString &name, const QString &mobile, const QString &salutation, const QString *text);
    // booking: the time (16 characters) and then the doctor's name, kept hidden in the row.
    void AddBookingRecipient(const QString &name, const QString &mobile, const QString &salutation,
                             const QString &booking);
    // A template the template editor just saved.
    void AddTemplate(SMS_TASK *task);
    void RemoveTemplate(SMS_TASK *task);

    QList<SmsRecipientRow> Recipients() const;

public slots:
    void accept() override;
    void reject() override;

private:
    void BuildControls();
    void AddStationNotice(QGridLayout *typed, int row);
    int AppendRow(const QString &name, const QString &mobile, const QString &salutation);
    int FindMobile(const QString &mobile) const;
    void ShowCount();
    void InsertTyped();
    void RemoveSelected();
    void ClearList();
    void LoadAllPatients();
    void ChooseTemplate(int index);
    void ShowLength();
    // The send time chosen; false after telling the user it lies in the past.
    bool SendTime(QDateTime &time);

    CSmsModule &m_module;
    CGridMgr m_gridMgr;
    CGridCtrl *m_grid = nullptr;
    QLabel *m_count = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_salutation = nullptr;
    QLineEdit *m_mobile = nullptr;
    QComboBox *m_templates = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLineEdit *m_length = nullptr;
    QRadioButton *m_now = nullptr;
    QRadioButton *m_timed = nullptr;
    QDateEdit *m_date = nullptr;
    QTimeEdit *m_time = nullptr;
};
