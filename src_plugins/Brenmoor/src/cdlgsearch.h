// The advanced patient query.
#pragma once

#include <QDialog>

class CDlgSearch : public QDialog {
    Q_OBJECT

public:
    explicit CDlgSearch(QWidget *parent = nullptr);
};
