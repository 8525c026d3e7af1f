// A page of the settings sheets. Each module keeps its pages for the whole
// run and registers them with PM_SETTING_ADD_PAGE (a = the page, b = 0 for
// the local sheet, non-zero for the system sheet); the sheet shows them
// under their window titles and saves them when the user confirms.
#pragma once

#include <QWidget>

class CSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit CSettingsPage(QWidget *parent = nullptr);

    // The controls from the settings; the sheet calls it each time it opens.
    virtual void Load() = 0;
    // Saves what the page shows. False: the page has told the user why, and
    // the sheet stays open.
    virtual bool OnApply() = 0;

    bool IsModified() const { return m_modified; }

signals:
    void Modified();   // the sheet enables its Apply button

protected:
    // true also tells the sheet.
    void SetModified(bool modified = true);

private:
    bool m_modified = false;
};
