// The basic-information form of the current patient, opened as a view: every
// column of CurrentPatient for editing, the photo, dialling, the dialogs of
// the patient's card, relatives, introducer, first visit and WeChat id, the
// save, delete and seal actions, the refresh from the head office, and the
// history tabs that follow the workstation events of the patient.
#pragma once

#include "historygrid.h"
#include "visitmannerboxes.h"

#include "patientrecord.h"
#include "tablerecord.h"

#include <QHash>
#include <QMap>
#include <QPixmap>
#include <QWidget>

#include <optional>

struct NET_RECORD;
class CEditDate;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabBar;
class CRemoteRefresh;

class CKvBasicInfoForm : public QWidget {
    Q_OBJECT

public:
    Q_INVOKABLE explicit CKvBasicInfoForm(QWidget *parent = nullptr);
    ~CKvBasicInfoForm() override;

    // Fills every control from CurrentPatient.
    void ShowPatient();
    // Text edits refuse what their patient column could not hold.
    void LimitTextEdits();
    // True when the form may be left: nothing changed, or the user dropped or saved the changes.
    bool AskSaveChanges();
    // True while the form holds edits not yet saved.
    bool IsModified() const;
    // Shows the picture named by CurrentPatient's photo column.
    void LoadPhoto();
    // A workstation record (WM_NET_RECORD); localEcho true for this workstation's own.
    void OnNetRecord(const NET_RECORD *record, bool localEcho);

    QString GetVisitManner(int classId) const;
    void SetVisitManner(const QString &text, int classId);
    void ClearVisitManner();
    // The change rule: a field was edited.
    void OnFieldChanged(unsigned controlId);

    // The write actions; true when the patient was written.
    bool SavePatient();
    // The fields the user changed since the form showed the patient, written
    // on condition the row still holds what was shown; number replaces the
    // record number when given, checked first as free at this branch when
    // checkNumber.
    enum class StoreOutcome { Failed, Done, ChangedElsewhere, NumberTaken };
    StoreOutcome StoreFormToPatient(int birthYear, const std::optional<QString> &number, bool checkNumber);
    void DeletePatient();
    void ToggleSeal();
    void RequestPatientSync();
    // The head office's answer (result -1: none in time).
    void OnSyncAnswer(int result);

    void FillHistoryGrid();
    void RequestRemoteRefresh();
    CRemoteRefresh *RemoteRefreshOf(uint16_t kind);

    // The control that had this id in the form's template; nullptr when none.
    QWidget *Control(int id) const { return m_controls.value(id); }
    // How long an unanswered request to the head office may wait.
    void SetSyncTimeout(int milliseconds) { m_syncTimeout = milliseconds; }

public slots:
    void syncRefreshDone(QString key, int result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Building the window.
    void BuildControls();
    QWidget *BuildHeader();
    QWidget *BuildFields();
    QWidget *BuildStatus();
    QWidget *BuildHistory();
    QWidget *BuildVisitDetails();
    QWidget *BuildNotes();
    template <class Widget>
    Widget *Add(int id, Widget *control);
    QLineEdit *NewEdit(int id);
    QComboBox *NewCombo(int id, bool editable, int termClass = 0);
    QAbstractButton *NewButton(int id, const char *caption);
    QLabel *NewStatic(int id);
    void ConnectChanges();
    void SetTabOrder();
    void SetUp();
    void ApplyRights();

    // Controls by their template id.
    QLineEdit *Edit(int id) const;
    QComboBox *Combo(int id) const;
    QAbstractButton *Button(int id) const;
    QLabel *Static(int id) const;
    QPlainTextEdit *Memo(int id) const;
    void Enable(int id, bool enable);

    void ShowTexts();
    void ShowFileState();
    void ShowContactTimes();
    void SelectHowKnow(const QString &howKnow);
    void OnNameChanged();
    void OnBirthdayChanged();
    void OnRadioClicked();
    void AppendPhrase(int listId, int memoId);
    void FillFromForm(CPatientRecord &record, int birthYear);
    bool ReadBirthYear(int &birthYear);
    bool MemosFit();
    int SelectedTab() const;
    void PaintPhoto(QWidget *frame);

    // The buttons of the form.
    void OnNewPatient();
    void OnReadCard();
    void OnBindCard();
    void OnRemoveCard();
    void OnFriends();
    void OnModifyFirst();
    void OnWeChat();
    void OnIntroducer();
    void OnDial(int editId);
    void OnInsertPhoto();
    void OnCamera();
    void OnGridDoubleClick(int row);
    void OnPatientLog();
    void OnRegistrationLog();
    void HandleNetRecord(uint32_t flags, const QByteArray &data, bool localEcho);

    QMap<int, QWidget *> m_controls;
    CEditDate *m_birthday = nullptr;
    QString m_birthdayText;
    CPatientRecord m_shown;   // the patient as the form last showed him
    QString m_saveFailure;    // what the last failed save tells
    QMap<int, int> m_memoLimits;   // memo id -> its column's length
    CVisitMannerBoxes m_visitManner;
    QWidget *m_photoFrame = nullptr;
    QPixmap m_photo;
    QSize m_photoSize;
    QTabBar *m_tabs = nullptr;
    CHistoryGrid m_history;
    CRemoteRefresh *m_syncRefresh = nullptr;
    QHash<uint16_t, CRemoteRefresh *> m_remoteRefreshes;   // by the kind of rows asked for
    int m_syncTimeout = 35000;
    bool m_synced = false;
    bool m_editsLimited = false;
    bool m_chainMode = false;
    bool m_headOffice = false;
};
