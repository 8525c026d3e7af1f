// The branch chooser shown at start when Config.xml lists LoginServers: the
// user picks the branch whose database this run works on.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;

class CDlgSelectServer : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSelectServer(const QString &currentServer, QWidget *parent = nullptr);

    QString ChosenServer() const { return m_chosen; }
    void accept() override;

private:
    void LoadBranches();

    QString m_current;
    QString m_chosen;
    QComboBox *m_branches;
};
