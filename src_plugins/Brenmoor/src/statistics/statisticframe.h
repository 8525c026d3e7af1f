// The frame the patient statistics windows share: the date range, the
// branch box at the head office, the doctor box with its picker "选", the
// buttons "统计", "导出到Excel" and "打印", a note under the grid, and a
// selected row making its patient the current one. A window adds its
// columns and its own statistic.
#pragma once

#include "bus.h"
#include "statisticsdata.h"

#include <QDialog>

#include <memory>
#include <span>

class CGridCtrl;
class CGridMgr;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPrinter;
class QPushButton;

struct StatisticColumn {
    const char *header;
    int width;
};

class CStatisticFrame : public QDialog {
    Q_OBJECT

public:
    static constexpr int kRightPhoneNumbers = 201;
    static constexpr int kRightOwnRegistrations = 1863;
    static constexpr int kRightTodayOnly = 1880;
    static constexpr int kRightListedBranches = 1882;

    ~CStatisticFrame() override;

    virtual void Run() = 0;
    // The grid's own export, then "导出完成！"; a window may write its own.
    virtual void ExportToExcel();
    bool Print(QPrinter *printer = nullptr);
    // Centred on the main window, shown and raised.
    void ShowCentred();

    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    QComboBox *branchBox() const { return m_branches; }
    QComboBox *doctorBox() const { return m_doctors; }
    QPushButton *pickButton() const { return m_pick; }
    QPushButton *exportButton() const { return m_export; }
    CGridCtrl *grid() const { return m_grid; }

protected:
    CStatisticFrame(const QString &title, const QString &dateCaption, const QString &note, const char *printCaption,
                    const QString &doctorCaption = QStringLiteral("医生"),
                    const QString &runCaption = QStringLiteral("统计"));

    static bool IsHeadOfficeAsked();
    void SetColumns(std::span<const StatisticColumn> columns);
    bool HeadOffice() const { return m_headOffice; }
    // A window that lists every branch's rows alike.
    void HideBranchBox();
    // A window without a doctor choice.
    void HideDoctorBox();
    // A caption and field of the window's own, before the buttons.
    void AddFilter(const QString &caption, QWidget *field);
    // The checked days and doctor of a run: false when there is nothing to
    // run (a reversed range is told). Under right 1880 both days are today.
    bool QueryRange(QDate *from, QDate *to, QString *doctor);
    // "全部" and the branches the user may see, at the head office; hidden elsewhere.
    void FillBranchBox();
    // "全部" and the workers of the list, the first entry selected.
    void FillDoctorBox(WORKER_LIST workers);
    // Only the logged-in user, selected.
    void OwnDoctorOnly();
    // Today in both pickers (fixed under right 1880), the user alone under
    // right 1863 or "全部" and the active doctors, and the branch box.
    void ShowOwnOrAllDoctorsToday();
    // As SelectedDoctor; under right 1863 always the user.
    bool ChosenDoctor(QString *id) const;
    // False without a selection; the id empty for "全部".
    bool SelectedDoctor(QString *id) const;
    StatisticsData::BranchChoice Branches() const;
    // The patient a selected row stands for; empty for none.
    virtual QString PatientOfRow(int row) const;
    // A new data row of the grid at the default height.
    int AddRow(const QString &heading = QString());
    void PaintRow(int row, const QColor &colour);
    QString PhoneText(const QString &phone) const;

private:
    void OnSelected(int row);

    bool m_headOffice = false;
    bool m_phones = false;
    WORKER_LIST m_workers;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLabel *m_branchLabel;
    QComboBox *m_branches;
    QLabel *m_doctorLabel;
    QComboBox *m_doctors;
    QPushButton *m_pick;
    QPushButton *m_export;
    QHBoxLayout *m_top;
    int m_filterAt;
    std::unique_ptr<CGridMgr> m_gridMgr;
    CGridCtrl *m_grid;
};
