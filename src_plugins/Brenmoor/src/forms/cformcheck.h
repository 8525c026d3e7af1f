// The view "病历首页": a patient's record front page and oral examination,
// painted as two paper forms on a scrolled canvas. Check boxes, tooth
// pickers and the urgency radios are child windows placed by the painting
// the first time a page is drawn; texts are typed into small editors that
// open in place over the drawn field that was clicked. One row of
// overall_check per patient holds everything; "保存修改" writes it.
#pragma once

#include "overallcheckrecord.h"
#include "patientread.h"

#include <QFont>
#include <QList>
#include <QMap>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <span>

class CTrevassa;
class QCheckBox;
class QLabel;
class QPainter;
class QPushButton;
class QScrollArea;
class QTabBar;

class CFormCheck : public QWidget {
    Q_OBJECT

public:
    // The check-box groups, each stored in a column of its own.
    enum Group {
        Complaint,
        Present1, Present2, Present3, Present4, Present5, Present6,
        Previous1, Previous2, Previous3, Previous4, Previous5,
        Medicine1, Medicine2, Medicine3, Medicine4,
        GroupCount
    };
    enum Page { FrontPage = 0, ExamPage = 1 };

    using Getter = QString (COverallCheckRecord::*)();
    using Setter = void (COverallCheckRecord::*)(const QString &);
    struct COLUMN_OF_CONTROL {
        int id;
        Getter get;
        Setter set;
        const char *column = nullptr;   // an editor's column, whose length it takes
    };

    Q_INVOKABLE explicit CFormCheck(QWidget *parent = nullptr);
    ~CFormCheck() override;

    // Refills the page from CurrentPatient's overall_check row, read on a worker.
    void LoadCheck();
    // The row is being read.
    bool Loading() const { return m_read.Busy(); }
    void SaveCheck();

    // "caption;" for every ticked box, in box order.
    static QString JoinChecked(const QList<QCheckBox *> &group);
    // Ticks the boxes a group text names; never unticks.
    static void CheckByCaptions(const QList<QCheckBox *> &group, const QString &text);

    QString GetPickerPos(int id) const;
    void SetPickerPos(int id, const QString &text);
    int NextFreeId(int id) const;
    QWidget *Control(int id) const { return m_controls.value(id); }

    const QList<QCheckBox *> &Boxes(Group group) const { return m_groups[group]; }
    QRect ClickArea(int id) const { return m_areas.value(id); }
    QSize PageExtent(Page page) const { return m_extent[page]; }
    int SeparatorY(int n) const { return m_separator[n]; }
    QWidget *Canvas() const { return m_canvas; }
    COverallCheckRecord &Record() { return m_record; }

    int CurrentPage() const;
    void SelectPage(Page page);
    // A click on the canvas, in its (logical) coordinates.
    void OnLButtonDown(const QPoint &point);
    // The editor lost the focus: its text goes into its column.
    void OnKillFocusField(int id);

public slots:
    void OnSave();
    void OnSelchangeTab(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Windows-style rectangle of the running layout: right and bottom exclusive.
    struct RUN_RECT {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    };

    static std::span<const COLUMN_OF_CONTROL> PickerColumns();
    static std::span<const COLUMN_OF_CONTROL> EditorColumns();
    static const COLUMN_OF_CONTROL *FindColumn(std::span<const COLUMN_OF_CONTROL> table, int id);
    static std::span<const COLUMN_OF_CONTROL> GroupColumns();

    static QFont FormFont(int points);   // "宋体", or the CJK font installed here

    void OnInitialUpdate();
    void BuildControls();
    void AddEditors();
    void AddControl(int id, QWidget *control);
    void CloseEditors(bool keepText);
    void ApplyExtent(Page page);
    void ShowRecord();   // m_record and the current patient onto the page

    // Painting (cformcheckpaint.cpp).
    void OnPaint();
    void PaintFrontPage(QPainter &painter, int y0);
    void PaintComplaintRow(QPainter &painter, int y0);
    void PaintComplaintBoxes(QPainter &painter);
    void BeginSection(QPainter &painter, const QString &heading, int lineAbove);
    void EndSection(int separator);
    void PaintPresentHistory(QPainter &painter);
    void PaintPastHistory(QPainter &painter);
    void PaintMedication(QPainter &painter);
    void PaintExamPage(QPainter &painter, int y0);
    void PaintExamAreas(QPainter &painter, const QMap<int, QRect> &labels);
    void Heading(QPainter &painter, const QString &text, int flags);
    QRect DrawValueField(QPainter &painter, const QString &value, const QString &suffix, int minWidth, int format);
    QRect DrawLabelField(QPainter &painter, const QString &label, const QString &value, int minWidth, int format);
    QCheckBox *NewBox(Group group, const QString &caption, const QRect &rect);
    void AddCheckBox(QPainter &painter, Group group, const QString &caption, int minWidth);
    // A run of boxes of a group: created the first time, only stepped over
    // afterwards; the group takes its column's value after its last run.
    void AddBoxes(QPainter &painter, Group group, int run, const QList<QPair<QString, int>> &boxes,
                  bool lastRun = true);
    QRect DrawToothRow(QPainter &painter, int id, const QString &label, const QString &positions, int minWidth);
    void DrawQuestion(QPainter &painter, const QString &text, int gap, bool newRow);
    void KeepExtent(Page page);
    void PlaceChild(QWidget *child, const QRect &rect);

    COverallCheckRecord m_record{nullptr};
    QString m_loadedPatient;   // whose row the page shows; empty: nobody's
    QFont m_font;
    QSize m_pickerSize{137, 39};
    QList<CTrevassa *> m_examPickers;
    CTrevassa *m_complaintPicker = nullptr;
    QList<QCheckBox *> m_groups[GroupCount];
    QMap<int, QWidget *> m_controls;
    QMap<int, QRect> m_areas;
    QMap<int, int> m_runEnd;   // right end of each run of boxes, kept from their creation
    int m_complaintRight = 0;
    int m_separator[4] = {};
    QPoint m_healedTextPos;
    int m_healedTextEnd = 0;
    QSize m_extent[2] = {QSize(0, 0), QSize(0, 0)};   // 0 until the page was drawn

    QScrollArea *m_scroll = nullptr;
    QWidget *m_canvas = nullptr;
    QTabBar *m_tab = nullptr;
    QLabel *m_number = nullptr;
    QLabel *m_name = nullptr;
    QPushButton *m_save = nullptr;

    // Running layout of one painting.
    RUN_RECT m_r;
    int m_maxX = 0;
    int m_maxY = 0;

    CPatientRead m_read;   // its end abandons a read under way
};
