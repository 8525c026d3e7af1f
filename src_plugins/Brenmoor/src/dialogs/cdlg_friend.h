// The relatives and friends of one patient: list, add, delete, jump to.
// A link is one row of table friends naming two patients; it shows in the
// dialogs of both.
#pragma once

#include <QDialog>

#include <memory>

class CGridCtrl;
class CGridMgr;
class CPindlow;
class QGridLayout;
class QLineEdit;

class CDlg_Friend : public QDialog {
    Q_OBJECT

public:
    explicit CDlg_Friend(QWidget *parent = nullptr);
    ~CDlg_Friend() override;

    QString patientId;   // whose links are shown; set before exec()

    CGridCtrl *Grid() const { return m_grid; }

    void LoadList();
    void OnSearchPicked(int controlId, const QString &patient);
    void OnAdd();
    void OnDelete();
    void OnJump();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void CreateSearchEdit(QGridLayout *layout);
    void SetUpGrid();

    QLineEdit *m_number = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_note = nullptr;
    CPindlow *m_search = nullptr;
    CGridCtrl *m_grid = nullptr;
    std::unique_ptr<CGridMgr> m_gridMgr;
    QString m_pickedId;
    QString m_pickedName;
    QString m_pickedNumber;
    bool m_loaded = false;
};
