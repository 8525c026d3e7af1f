// "设置病历追踪分类": picks a record class, a major disease class and
// optionally one of its minor classes.
#pragma once

#include <QDialog>

class CTreatmentCache;
class QComboBox;

class CDlgType : public QDialog {
    Q_OBJECT

public:
    // On Accepted, result holds the chosen class's name.
    CDlgType(QString *result, CTreatmentCache &cache, QWidget *parent = nullptr);

    QComboBox *majorClass() const { return m_major; }
    QComboBox *minorClass() const { return m_minor; }

    void accept() override;

private:
    void OnMajorChanged();

    QString *m_result;
    CTreatmentCache &m_cache;
    QComboBox *m_major;
    QComboBox *m_minor;
};
