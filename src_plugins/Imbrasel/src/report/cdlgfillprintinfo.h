// "填写影像打印信息": the doctor's diagnosis and the treatment plan typed for
// the picture report. "确定" hands both texts back; "取消" and Esc empty them.
#pragma once

#include "bus.h"

#include <QDialog>

class QPlainTextEdit;

class CDlgFillPrintInfo : public QDialog {
    Q_OBJECT

public:
    CDlgFillPrintInfo(PFN_BUS_SEND busSend, QString *diagnosis, QString *plan, QWidget *parent = nullptr);

    QPlainTextEdit *diagnosisEdit() const { return m_diagnosisEdit; }
    QPlainTextEdit *planEdit() const { return m_planEdit; }

    void accept() override;
    void reject() override;

private:
    QString *m_diagnosis;
    QString *m_plan;
    QPlainTextEdit *m_diagnosisEdit;
    QPlainTextEdit *m_planEdit;
};
