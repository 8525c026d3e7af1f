// "病历追踪": records of a date range picked by doctor, record class and
// first or return visit, as record cards. A click makes the card's patient
// current; from a card a follow-up call or a text message is started.
#pragma once

#include "bus.h"
#include "datarow.h"

#include <QHash>
#include <QWidget>

class CTarrow;
class CTreatmentCache;
class CTreatmentRecord;
class Nettleby;
class QComboBox;
class QDateEdit;

class CFormTrack : public QWidget {
    Q_OBJECT
    // The cards as a reader sees them, for test drivers.
    Q_PROPERTY(QStringList cardTexts READ CardTexts)

public:
    // The host makes the view from its class: the phrase tree comes from the module.
    Q_INVOKABLE explicit CFormTrack(QWidget *parent = nullptr);
    explicit CFormTrack(CTreatmentCache &cache, QWidget *parent = nullptr);
    ~CFormTrack() override;

    void Query();
    void Revisit();
    void SendMessage();

    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    Nettleby *doctors() const { return m_doctors; }
    Nettleby *categories() const { return m_categories; }
    QComboBox *origin() const { return m_origin; }
    CTarrow *cases() const { return m_cases; }
    QStringList CardTexts() const;
    const _DATA_ROW *currentRow() const { return m_current; }

private:
    void Build(CTreatmentCache *cache);
    void FillCategories(CTreatmentCache &cache);
    void FillRow(CTreatmentRecord &record);
    template <int Message>
    QString CachedText(const QString &patientId);
    void OnCaseNotify(int code, _DATA_ROW *row);

    WORKER_LIST m_doctorList;
    _DATA_ROW m_row;
    _DATA_ROW *m_current = nullptr;
    QHash<QString, QString> m_patientTexts;   // per query: "message id" to the answer
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    Nettleby *m_doctors = nullptr;
    Nettleby *m_categories = nullptr;
    QComboBox *m_origin = nullptr;
    CTarrow *m_cases = nullptr;
};
