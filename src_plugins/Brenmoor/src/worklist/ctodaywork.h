// Today's work, the middle list of the work list: one row per registration
// of the day with its doctor, aim, times and live waiting time, coloured by
// how long the patient has waited. Ids the actions need ride in hidden cell
// names at fixed columns that do not move with the optional "转" column.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

class CGridCtrl;
class CPatlogRecord;

// Columns whose hidden cell name holds a registration's ids and times.
enum TodayHidden {
    kHidPatient = 1,
    kHidRegistration = 2,
    kHidFavorit = 4,
    kHidDoctor = 5,
    kHidStartPatient = 6,
    kHidEndDoctor = 7,
    kHidEndPatient = 8,
    kHidStartDoctor = 10,
};

class CTodayWork {
public:
    explicit CTodayWork(CGridCtrl *grid);

    // Columns, headers and looks; with the referral column when transLog is set.
    void Setup(bool transLog);
    CGridCtrl *Grid() const { return m_grid; }
    // The "完成时间" column: 10, or 11 with the referral column.
    int FinishColumn() const { return m_base + 5; }
    int WaitColumn() const { return m_base + 4; }

    // Writes one registration at row (-1 appends); returns the row.
    int FillRow(CPatlogRecord &rec, int row, bool withExtras, const QString &today);
    // The first row whose hidden name in col is id, else -1.
    int FindRow(int col, const QString &id) const;
    QString Hidden(int row, int col) const;
    int RowCount() const;

    void MarkOwing(int row, bool owing);
    void SetReminder(int row, const QString &remind);
    void MarkFirstExam(int row, bool today);
    // The reminder as the list shows it: CR and LF turned into blanks.
    static QString ReminderMemo(QString remind);

    // Live waiting times and colours; rows waiting a day or longer go.
    void UpdateWaitingTimes(const QDateTime &now, bool preciseWaiting);
    // The background for minutes waited; invalid for a row to be removed.
    static QColor WaitingColour(qint64 minutes);
    void SetRowBackground(int row, const QColor &colour);

private:
    void FillNameAndNumber(CPatlogRecord &rec, int row, const QString &memo);
    void ReadExtras(const QString &patient, int row, const QString &today, QString &memo);

    CGridCtrl *m_grid;
    int m_base = 5;   // first column after "N" (and "转")
    bool m_transLog = false;
};
