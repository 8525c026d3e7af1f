// "批量开卡": a run of blank cards of one type, numbered prefix + running
// number + suffix, each written with its opening row on its own; numbers
// already taken are listed, not overwritten. A long run shows its progress
// and can be stopped after the card being written.
#pragma once

#include "bus.h"

#include <QDialog>

#include <functional>

class CPlanCache;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

class CDlgBatchStart : public QDialog {
    Q_OBJECT

public:
    CDlgBatchStart(PFN_BUS_SEND busSend, CPlanCache &cache, QWidget *parent = nullptr);

    // Refused with "请添加会员类型！" without an active card type.
    int Run();
    static std::function<int(CDlgBatchStart &)> &Runner();

    void OnRun();
    QLineEdit *Field(int id) const;

    struct Result {
        int opened = 0;
        int failed = 0;
        QString failedNumbers;   // each followed by ";"
        bool stopped = false;
    };
    const Result &LastResult() const { return m_result; }

private:
    void BuildControls();
    bool Validate();
    void OpenRange(qint64 first, qint64 last);

    PFN_BUS_SEND m_busSend;
    CPlanCache &m_cache;
    QComboBox *m_types = nullptr;
    QComboBox *m_salesman = nullptr;
    QCheckBox *m_hasEnd = nullptr;
    QDateEdit *m_end = nullptr;
    Result m_result;
};
