// The record page: the current patient's visit records as a printable page
// laid out by "diagnose.xml" beside the program, with the button strip of
// CButtonCmd above the clicked record.
#pragma once

#include "cbuttoncmd.h"
#include "pelloran.h"

#include <QList>

class CKvDiagnoseView : public CGlyphView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKvDiagnoseView(QWidget *parent = nullptr);
    ~CKvDiagnoseView() override;

    // Reloads the current patient's records and refreshes the page.
    void LoadRecords();
    // LoadRecords of every open record page (the patient changed).
    static void LoadAll();
    CButtonCmd &Command() { return m_command; }
    // Where a user finds the strip button with that caption, in viewport
    // coordinates (for drivers outside the module); null when not shown.
    Q_INVOKABLE QPoint ButtonPoint(const QString &caption) const;

    // The folder of the layout file: the program's folder unless set (tests).
    static QString &LayoutFolder();

private:
    void OnInitialUpdate();

    CRecord m_rows;
    CButtonCmd m_command;

    static QList<CKvDiagnoseView *> s_open;
};
