// Reads a magnetic card swipe and finds or binds its patient.
// The reader types the track into the card edit and ends it with Enter: a
// card a patient owns makes him current; any other card is bound to the
// patient given (bind mode) or to one the user picks (read mode). At a
// self-service station only a found card closes the dialog.
#pragma once

#include <QDialog>

class CPindlow;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlg_Card : public QDialog {
    Q_OBJECT

public:
    explicit CDlg_Card(QWidget *parent = nullptr);

    QString patientId;   // empty: read mode; else the patient to bind the card to

    // The card as it is stored and looked up: blanks around it and the
    // track sentinels dropped, full-width marks made half-width, quotes and
    // backslashes in their stored form.
    static QString NormaliseCard(const QString &swiped);

    // Enter in the card edit.
    void OnSwipe();
    // A patient chosen in the search edit (read mode, card not found).
    void OnSearchPicked(int controlId, const QString &patient);
    // True when the card was written to the patient's row.
    bool BindCard(const QString &card, const QString &patient);

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void CreateSearchEdit();

    bool m_selfMode;
    QLineEdit *m_card = nullptr;
    QLabel *m_notice = nullptr;
    QPushButton *m_cancel = nullptr;
    CPindlow *m_search = nullptr;   // outside self mode only
};
