// The host's application object: start-up (single instance, module loading,
// the start-up protocol on the bus, the main frame) and the exit sequence.
#pragma once

#include <QMap>
#include <QString>

#include <memory>

class CMainFrame;
class SingleInstance;

class CHostApp {
public:
    CHostApp();
    ~CHostApp();

    static CHostApp *instance();

    // True: run the event loop. False: end (ExitInstance still runs).
    bool InitInstance();
    int ExitInstance();

    int selfMode() const { return m_selfMode; }
    int headOffice() const { return m_headOffice; }
    const QString &versionText() const { return m_versionText; }
    const QMap<QString, int> &versionTable() const { return m_versions; }
    CMainFrame *mainFrame() const { return m_mainFrame.get(); }
    static QString programFolder();

private:
    bool loadModules();
    void registerHostRight();
    void takeHeadOfficeFlag();

    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<CMainFrame> m_mainFrame;
    QMap<QString, int> m_versions;
    QString m_versionText;
    int m_selfMode = 0;
    int m_headOffice = 1;
    int m_exitCode = 0;
};
