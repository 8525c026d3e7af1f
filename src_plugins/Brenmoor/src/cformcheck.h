// The oral-examination page of the current patient, opened as a view.
#pragma once

#include <QWidget>

class CFormCheck : public QWidget {
    Q_OBJECT

public:
    Q_INVOKABLE explicit CFormCheck(QWidget *parent = nullptr);

    // Refills the page from CurrentPatient's overall_check row.
    void LoadCheck();
};
