// What the message module keeps in memory: the automatic tasks, the message
// templates, the task kinds other modules registered and the four settings
// (gateway account, hospital name, appointment phone). The lists are filled
// from sms_template on first use and then changed in place; the module owns
// every object in them. They belong to the user-interface thread; the
// settings are also read by the sending station's thread, under a lock.
#pragma once

#include "bus.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

struct SmsSettings {
    QString user;
    QString password;
    QString hospital;   // replaces <Hospital>
    QString phone;      // replaces <Tel>
};

class CSmsLists {
public:
    struct Kind {
        int kind;
        QString name;
    };

    explicit CSmsLists(PFN_BUS_SEND busSend);
    ~CSmsLists();
    CSmsLists(const CSmsLists &) = delete;
    CSmsLists &operator=(const CSmsLists &) = delete;

    // The task list (tasks) or the template list, read from the table while empty.
    const QList<SMS_TASK *> &LoadSmsList(bool tasks);
    SMS_TASK *FindSmsTask(const QString &id);
    // The first active task of the kind, or null.
    SMS_TASK *FindActiveTask(int kind);

    void AppendTask(SMS_TASK *task);         // takes it over
    void AppendTemplate(SMS_TASK *task);     // takes it over
    void DeleteTask(SMS_TASK *task);         // out of its list and freed
    void DeleteTemplate(SMS_TASK *task);
    enum class RowState { Read, Gone, Unknown };
    // Every column of the row of that id over the task in memory, or a new one.
    // Gone: no row has the id any more; the task in memory is left for the caller
    // to free once nothing shows it. Unknown: no connection or a failed query.
    RowState RefreshTask(const QString &id);
    void Clear();   // frees every task and template

    void AddKind(int kind, const QString &name) { m_kinds.append({kind, name}); }
    const QList<Kind> &Kinds() const { return m_kinds; }

    // Read once from the settings rows when not yet read.
    SmsSettings Settings();
    void SetSettings(const SmsSettings &settings);
    // <Hospital> and <Tel> replaced by this clinic's values.
    QString ReplaceClinicTags(QString text);

    // One row of sms_template as a task (the current row of the recordset).
    static SMS_TASK ReadTask(IDbRecordset *recordset);
    static bool IsSettingsRow(const QString &id) { return id.size() < 3; }

private:
    // A settings row's values into settings; other short ids are ignored.
    static void ReadSettingsRow(IDbRecordset *recordset, SmsSettings &settings);
    bool LoadRows(const char *sql, QList<SMS_TASK *> &list);

    PFN_BUS_SEND m_busSend;
    QList<SMS_TASK *> m_tasks;
    QList<SMS_TASK *> m_templates;
    QList<Kind> m_kinds;
    QMutex m_settingsLock;
    SmsSettings m_settings;
    bool m_settingsRead = false;
};
