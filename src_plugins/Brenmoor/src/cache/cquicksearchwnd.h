// The quick-search bar on the menu bar: the shared search edit over the
// quick-lookup block, which other modules copy with PM_PATIENT_GET_QUICK_SEARCH,
// the number of cached patients, the logged-in user, and the button that
// opens the patient query.
#pragma once

#include <QFont>
#include <QWidget>

class CPindlow;
class QLabel;
class QPushButton;

class CQuickSearchWnd : public QWidget {
    Q_OBJECT

public:
    static constexpr int kEditId = 32785;
    static constexpr int kButtonId = 33000;

    explicit CQuickSearchWnd(QWidget *parent = nullptr);

    // Null when the edit could not be made.
    CPindlow *SearchEdit() const { return m_search; }
    QPushButton *QueryButton() const { return m_button; }
    // Only records whose doctor fields hold the aim are found; empty: all.
    void SetFilterAim(const QString &aim);
    // The cached patients and the user as they are now.
    void ShowCounts();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool CreateEdit();
    void BuildLayout();
    void OnSelect(int controlId, const QString &patientId);
    void OnQuery();

    CPindlow *m_search = nullptr;
    QPushButton *m_button = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_userName = nullptr;
    QFont m_font;
};
