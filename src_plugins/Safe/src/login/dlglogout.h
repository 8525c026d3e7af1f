// The close-system dialog: log off, close, close and back the database up,
// or stay.
#pragma once

#include "bus.h"

#include <QDialog>

enum LOGOUT_CHOICE { LOGOUT_LOGOFF = 1, LOGOUT_CLOSE = 2, LOGOUT_CANCEL = 3 };

class CDlgLogout : public QDialog {
    Q_OBJECT
public:
    explicit CDlgLogout(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    LOGOUT_CHOICE Choice() const { return m_choice; }

    // The backup program beside this one, with -auto, left running on its
    // own; false when it could not be started (nobody is told).
    static bool StartBackupTool();

public slots:
    void reject() override;

private:
    void Choose(LOGOUT_CHOICE choice);

    LOGOUT_CHOICE m_choice = LOGOUT_CANCEL;
};
