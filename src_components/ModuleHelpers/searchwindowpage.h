// A page of the combined search window "搜索": a dialog the window embeds, so
// Enter and Esc must not close it.
#pragma once

#include <QDialog>

class CSearchWindowPage : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void accept() override {}
    void reject() override {}
};
