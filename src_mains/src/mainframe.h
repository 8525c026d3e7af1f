// The host's main window: an MDI frame the modules open their views in. It
// asks the modules before it closes and takes the copy-data records that
// reach the host from outside.
#pragma once

#include <QMainWindow>

class QMdiArea;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(const QString &versionText, QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return m_mdiArea; }

    // A record from a second copy (empty) or from the local communication server.
    void OnCopyData(const QByteArray &data);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QMdiArea *m_mdiArea;
};
