// "病历信息": every visit record of the current patient as foldable cards,
// with the commands around them (new, change, delete, print, save as a
// template, revisit), following the current patient and the records other
// workstations announce; in a chain also the records of other branches.
#pragma once

#include "patientread.h"
#include "bus.h"
#include "datarow.h"

#include <QWidget>

class CRemoteRefresh;
class CTarrow;
class CTreatmentCache;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
struct TreatmentSettings;

class CFormTreatment : public QWidget {
    Q_OBJECT
    // The cards as a reader sees them, for test drivers.
    Q_PROPERTY(QStringList cardTexts READ CardTexts)

public:
    // The host makes the view from its class: the settings are the module's.
    Q_INVOKABLE explicit CFormTreatment(QWidget *parent = nullptr);
    explicit CFormTreatment(TreatmentSettings &settings, CTreatmentCache *cache = nullptr, QWidget *parent = nullptr);
    ~CFormTreatment() override;

    void LoadRecords();
    void OnNetRecord(const NET_RECORD *record, intptr_t localEcho);

    void NewRecord();
    void ModifyRecord();
    void DeleteRecord();
    // Mode 0 every card, 1 the selected ones; without a printer the cases list asks.
    void PrintRecords(int mode, QPrinter *printer = nullptr);
    void SaveAsTemplate();
    void Revisit();
    void SetPickMulti(bool on);
    void SetFoldAll(bool open);
    void SetShowOuter(bool on);
    void RemoteRefresh();

    CTarrow *cases() const { return m_cases; }
    QStringList CardTexts() const;
    const _DATA_ROW *selectedRow() const { return m_selected; }
    QLineEdit *patientName() const { return m_name; }
    QLineEdit *recordNumber() const { return m_number; }
    QLabel *status() const { return m_status; }
    QCheckBox *showOuterBox() const { return m_showOuter; }
    // The current patient's records are being read.
    bool Loading() const { return m_read.Busy(); }
    QPushButton *remoteRefreshButton() const { return m_remoteRefresh; }

private:
    void Build();
    QString CurrentPatientId() const;
    bool Insert(const QString &recordId, bool added);
    void OnCaseNotify(int code, _DATA_ROW *row);
    // The entry dialog for a new (empty id) or stored record.
    void OpenEntryDialog(const QString &recordId);
    CTreatmentCache *Cache() const;

    TreatmentSettings &m_settings;
    CTreatmentCache *m_cache = nullptr;   // the module's when null
    _DATA_ROW m_row;   // the template of every inserted card
    _DATA_ROW *m_selected = nullptr;
    CTarrow *m_cases = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_number = nullptr;
    QLabel *m_status = nullptr;
    QCheckBox *m_pickMulti = nullptr;
    QCheckBox *m_foldAll = nullptr;
    QCheckBox *m_showOuter = nullptr;
    QPushButton *m_remoteRefresh = nullptr;
    CRemoteRefresh *m_remote = nullptr;
    CPatientRead m_read;   // its end abandons a read under way
};
