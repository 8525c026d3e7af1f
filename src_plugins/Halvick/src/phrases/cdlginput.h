// The phrase window of one entry field: the phrases of the field's kind
// for a chosen disease class in four columns, tooth pickers and a line to
// compose, all typed into the field at its caret.
#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

class CGridCtrl;
class CGridMgr;
class CTreatTermRecord;
class CTreatmentCache;
class CTrevassa;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CDlgInput : public QDialog {
    Q_OBJECT

public:
    // current is the owner's class, read at open and written on a choice
    // of a minor class, so that the next window starts there.
    CDlgInput(int kind, CTreatTermRecord **current, QPlainTextEdit *target, CTreatmentCache &cache,
              QWidget *parent = nullptr);
    ~CDlgInput() override;

    int Kind() const { return m_kind; }

    QComboBox *majorClass() const { return m_major; }
    QComboBox *minorClass() const { return m_minor; }
    CGridCtrl *column(int index) const { return m_grids[index]; }
    QLineEdit *composeLine() const { return m_compose; }

    void TypeText(const QString &text);
    void InsertTeeth();
    void InsertComposed();

private:
    void OnMajorChanged();
    void OnMinorChanged();

    int m_kind;
    CTreatTermRecord **m_current;
    QPointer<QPlainTextEdit> m_target;
    CTreatmentCache &m_cache;
    CTrevassa *m_permanent;
    CTrevassa *m_primary;
    std::unique_ptr<CGridMgr> m_managers[4];
    CGridCtrl *m_grids[4] = {};
    QComboBox *m_major;
    QComboBox *m_minor;
    QLineEdit *m_compose;
};
