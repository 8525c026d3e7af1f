// The settings sheet: "本地配置" (options of this workstation) or "系统配置"
// (options of the whole clinic), one tab per registered page, in order. A
// page is filled when its tab is first shown, and only filled pages are
// saved, when the user confirms or applies.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class CSettingsPage;
class QPushButton;
class QTabBar;
class QVBoxLayout;

class CDlg_SysCfg : public QDialog {
    Q_OBJECT
public:
    // The pages stay their modules'; a page may stand twice in the list.
    CDlg_SysCfg(bool system, const QList<CSettingsPage *> &pages);
    ~CDlg_SysCfg() override;

    QTabBar *tabBar() const { return m_tabs; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *applyButton() const { return m_apply; }
    CSettingsPage *currentPage() const { return m_current; }

public slots:
    void accept() override;
    void Apply();

private:
    void ShowTab(int index);
    bool ApplyPages();

    QList<QPointer<CSettingsPage>> m_pages;
    QList<CSettingsPage *> m_loaded;
    QPointer<CSettingsPage> m_current;
    QTabBar *m_tabs;
    QWidget *m_content;
    QVBoxLayout *m_contentLayout;
    QPushButton *m_ok;
    QPushButton *m_apply;
};
