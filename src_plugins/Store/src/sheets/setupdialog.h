// A dialog whose set-up reads the database and may end it before it shows:
// exec() runs the set-up once, then the modal loop; test drivers run the
// set-up alone and answer in place of a user.
#pragma once

#include <QDialog>

class CSetupDialog : public QDialog {
public:
    using QDialog::QDialog;

    // 0 when the set-up ended the dialog.
    int exec() override { return Setup() ? QDialog::exec() : 0; }
    // The set-up alone, once; false when the dialog ended.
    bool Setup()
    {
        if (!m_setUp) {
            m_setUp = true;
            m_alive = SetupOnce();
        }
        return m_alive;
    }

protected:
    virtual bool SetupOnce() = 0;

private:
    bool m_setUp = false;
    bool m_alive = false;
};
