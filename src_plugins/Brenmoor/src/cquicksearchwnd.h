// The quick-search bar on the menu bar: the shared search edit over the
// quick-lookup block, which other modules copy with PM_PATIENT_GET_QUICK_SEARCH.
#pragma once

#include <QWidget>

class CPindlow;

class CQuickSearchWnd : public QWidget {
    Q_OBJECT

public:
    explicit CQuickSearchWnd(QWidget *parent = nullptr);

    CPindlow *SearchEdit() const { return m_search; }
    // Only records whose doctor fields hold the aim are found; empty: all.
    void SetFilterAim(const QString &aim);

private:
    CPindlow *m_search;
};
