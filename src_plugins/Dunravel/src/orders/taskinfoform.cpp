// See taskinfoform.h.
#include "taskinfoform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace TaskInfoForm {

namespace {

// Creates the widgets of the order form from tables of control ids and places them in nested
// layouts. Build runs first and files each widget in the map under its id; Arrange then only looks
// widgets up, so an id used in a layout must have been put there by Build or, for the grids 1194
// and 1195, by the caller. The map is the only link between the two halves. Captions beside fields
// have no id and are made while arranging. The widgets are children of the view or of a group box
// in it, so they are destroyed with it.
struct TaskInfoText {
    int id;
    const char *text;
};

const TaskInfoText kTaskInfoTexts[] = {
    {1182, "新增"},     {1181, "保存"},     {1183, "删除"},     {1186, "打印"},         {2125, "远程刷新"},
    {2071, "添加修复体"}, {2072, "删除修复体"}, {1184, "患者影像"}, {1189, "图像文件"},     {1190, "内窥镜"},
    {1007, "删除选中图像"}, {1028, "登记流程"}, {1030, "删除流程"},
};

// Labels read or written later; the captions beside fields are made by Arrange.
const TaskInfoText kTaskInfoLabels[] = {
    {1107, ""}, {2025, ""}, {2067, "域："}, {2068, ""}, {2039, ""}, {2040, ""},
    {2074, "老版本方式的修复体"}, {2065, "--- 以下是加工单流程 ---"},
};

struct TaskInfoCombo {
    int id;
    bool editable;
};

// The editable boxes, 1112 for the shade and 1111 for the urgency, accept text outside their list;
// the others allow only a choice from it.
const TaskInfoCombo kTaskInfoCombos[] = {
    {2042, false}, {1106, false}, {1066, false}, {1065, false}, {1112, true},
    {1105, false}, {1111, true},  {2017, false}, {2016, false},
};

// AddTexts adjusts some of these after creating them and casts them back to QLineEdit, so 1003,
// 2076 and 2192 must stay in this list.
const int kTaskInfoEdits[] = {2194, 2198, 2076, 2196, 2192, 1003};

struct TaskInfoDate {
    int dateId;
    int timeId;
    bool canBeUnset;
};

// The date sent, 2003, always holds a date; completion and try-in may be left unset.
const TaskInfoDate kTaskInfoDates[] = {{2003, 2008, false}, {2005, 2012, true}, {2004, 2011, true}};

// The editor's fields in two columns of caption and field, row by row.
struct TaskInfoField {
    const char *caption;
    int id;
};

const TaskInfoField kTaskInfoFields[][2] = {
    {{"加工厂", 2042}, {"业务员", 1106}}, {{"订单类型", 1066}, {"修复体", 1065}}, {{"比色", 1112}, {"数量", 2194}},
    {{"保修期", 2198}, {"单号", 2196}},   {{"医生", 1105}, {"加工费", 2192}},
};

// The three dates with caption, time and the label of the time left or past.
struct TaskInfoDateRow {
    const char *caption;
    int dateId;
    int timeId;
    int labelId;   // 0: none
    int besideId;  // a hidden control kept in the row, 0: none
};

const TaskInfoDateRow kTaskInfoDateRows[] = {
    {"送件日", 2003, 2008, 0, 0}, {"完成日", 2005, 2012, 2039, 2074}, {"试戴日", 2004, 2011, 2040, 1003}};

// Returns the widget with its own type, so that callers can go on configuring it in the same
// expression, while the map keeps it as a plain QWidget. Ids must be unique: a second insert under
// the same id would replace the first widget in the map.
template <typename T>
T *Add(Controls &controls, T *widget, int id)
{
    widget->setObjectName(QString::number(id));
    controls.insert(id, widget);
    return widget;
}

QLabel *Caption(QWidget *view, const char *text)
{
    return new QLabel(QString::fromUtf8(text), view);
}

void AddDates(QWidget *view, Controls &controls)
{
    for (const TaskInfoDate &d : kTaskInfoDates) {
        auto *date = Add(controls, new QDateEdit(view), d.dateId);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
        // Qt shows the special text whenever the date equals the minimum, so UnsetDate has to be
        // the minimum here. The text is one blank because an empty one would switch the feature
        // off and show 2000-01-01.
        if (d.canBeUnset) {
            date->setMinimumDate(UnsetDate());
            date->setSpecialValueText(QStringLiteral(" "));
        }
        Add(controls, new QTimeEdit(view), d.timeId)->setDisplayFormat(QStringLiteral("HH:mm"));
    }
}

void AddTexts(QWidget *view, Controls &controls)
{
    for (const TaskInfoCombo &c : kTaskInfoCombos) {
        auto *box = Add(controls, new QComboBox(view), c.id);
        box->setEditable(c.editable);
        // The width follows the eight characters set below and not the longest entry, so filling a
        // list with long names does not widen the form.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
        // Without NoInsert, pressing Enter in an editable box would add the typed text to its
        // list.
        if (c.editable)
            box->setInsertPolicy(QComboBox::NoInsert);
    }
    for (int id : kTaskInfoEdits)
        Add(controls, new QLineEdit(view), id);
    // 2076 gets no place in Arrange; hidden, it does not appear loose in the view's corner. 1003
    // does get a place, beside the try-in date, but takes no room while hidden.
    controls[2076]->hide();
    controls[1003]->hide();
    static_cast<QLineEdit *>(controls[1003])->setReadOnly(true);
    static_cast<QLineEdit *>(controls[2192])->setReadOnly(true);
    Add(controls, new QPlainTextEdit(view), 2197)->setFixedHeight(30);
    Add(controls, new QPlainTextEdit(view), 2193)->setMinimumHeight(54);
}

// The buttons, patient and branch above the tabs.
QHBoxLayout *TopRow(QWidget *view, const Controls &controls)
{
    auto *row = new QHBoxLayout;
    for (int id : {1182, 1181, 1183, 1186})
        row->addWidget(controls[id]);
    row->addSpacing(12);
    row->addWidget(Caption(view, "患者："));
    row->addWidget(controls[1107]);
    row->addStretch(1);
    for (int id : {2075, 2125, 2025, 2067, 2068})
        row->addWidget(controls[id]);
    return row;
}

// The order's tabs over the tooth picker, its fields, dates and notes.
QVBoxLayout *EditorColumn(QWidget *view, const Controls &controls, QWidget *teeth)
{
    auto *column = new QVBoxLayout;
    column->addWidget(controls[2035]);
    auto *head = new QHBoxLayout;
    head->addWidget(teeth, 0, Qt::AlignTop);
    auto *fields = new QGridLayout;
    // Each side takes two grid columns, caption then field: side 0 uses columns 0 and 1, side 1
    // uses 2 and 3. Only the field columns stretch.
    for (int row = 0; row < int(std::size(kTaskInfoFields)); ++row) {
        for (int side = 0; side < 2; ++side) {
            const TaskInfoField &field = kTaskInfoFields[row][side];
            fields->addWidget(Caption(view, field.caption), row, side * 2);
            fields->addWidget(controls[field.id], row, side * 2 + 1);
        }
    }
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    head->addLayout(fields, 1);
    column->addLayout(head);
    auto *dates = new QGridLayout;
    for (int row = 0; row < int(std::size(kTaskInfoDateRows)); ++row) {
        const TaskInfoDateRow &d = kTaskInfoDateRows[row];
        dates->addWidget(Caption(view, d.caption), row, 0);
        dates->addWidget(controls[d.dateId], row, 1);
        dates->addWidget(controls[d.timeId], row, 2);
        // The row of the date sent has 0 for both ids, as it has no label and no hidden neighbour;
        // 0 is not a control id and must not be looked up.
        if (d.labelId)
            dates->addWidget(controls[d.labelId], row, 3);
        if (d.besideId)
            dates->addWidget(controls[d.besideId], row, 4);
    }
    dates->setColumnStretch(3, 1);
    column->addLayout(dates);
    auto *notes = new QGridLayout;
    notes->addWidget(Caption(view, "紧急程度"), 0, 0);
    notes->addWidget(controls[1111], 0, 1);
    notes->addWidget(Caption(view, "附件"), 1, 0);
    notes->addWidget(controls[2017], 1, 1);
    // Spans both columns of the left half. On the right, 2193 starts one row higher and covers two
    // rows, so the two text boxes end level.
    notes->addWidget(controls[2197], 2, 0, 1, 2);
    notes->addWidget(Caption(view, "备注"), 0, 2);
    notes->addWidget(controls[2016], 0, 3);
    notes->addWidget(controls[2193], 1, 2, 2, 2);
    notes->setColumnStretch(1, 1);
    notes->setColumnStretch(3, 1);
    column->addLayout(notes);
    column->addStretch(1);
    return column;
}

// The pane of further restorations or of the order's images.
QVBoxLayout *PaneColumn(const Controls &controls, QWidget *images)
{
    auto *column = new QVBoxLayout;
    column->addWidget(controls[2070]);
    // The grid and the image box share the column with equal stretch. A hidden widget takes no
    // space, so whichever is shown alone gets the full height.
    column->addWidget(controls[1195], 1);
    column->addWidget(images, 1);
    auto *group = static_cast<QGroupBox *>(controls[2018]);
    // This layout belongs to the group box, so the four buttons added to it become children of the
    // group and are hidden or disabled along with it.
    auto *sources = new QGridLayout(group);
    sources->addWidget(controls[1184], 0, 0);
    sources->addWidget(controls[1189], 0, 1);
    sources->addWidget(controls[1190], 1, 0);
    sources->addWidget(controls[1007], 1, 1);
    column->addWidget(group);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(controls[2071]);
    buttons->addWidget(controls[2072]);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return column;
}

} // namespace

QDate UnsetDate()
{
    // Anything comparing or storing an optional date must treat this day as no date. An earlier
    // date set in such a picker is raised to it and so appears blank as well.
    return QDate(2000, 1, 1);
}

void Build(QWidget *view, Controls &controls)
{
    for (const TaskInfoText &b : kTaskInfoTexts)
        Add(controls, new QPushButton(QString::fromUtf8(b.text), view), b.id);
    controls[2125]->hide();
    Add(controls, new QCheckBox(QStringLiteral("显示远程记录"), view), 2075)->hide();
    for (const TaskInfoText &l : kTaskInfoLabels)
        Add(controls, new QLabel(QString::fromUtf8(l.text), view), l.id);
    // Explicitly hidden widgets stay hidden when the view is shown; they keep their places in the
    // layout, ready to be shown later.
    for (int hidden : {2067, 2068, 2074})
        controls[hidden]->hide();
    Add(controls, new QTabBar(view), 2035)->setExpanding(false);
    Add(controls, new QTabBar(view), 2070)->setExpanding(false);
    Add(controls, new QGroupBox(QStringLiteral("从不同来源插入图像"), view), 2018);
    AddTexts(view, controls);
    AddDates(view, controls);
}

void Arrange(QWidget *view, const Controls &controls, QWidget *teeth, QWidget *images)
{
    // A widget takes only one layout, so Arrange is to be called once for each view.
    auto *page = new QVBoxLayout(view);
    page->setContentsMargins(10, 6, 10, 10);
    page->addLayout(TopRow(view, controls));
    auto *middle = new QHBoxLayout;
    middle->addLayout(EditorColumn(view, controls, teeth), 3);
    middle->addLayout(PaneColumn(controls, images), 2);
    page->addLayout(middle);
    auto *steps = new QHBoxLayout;
    for (int id : {1028, 1030, 2065})
        steps->addWidget(controls[id]);
    steps->addStretch(1);
    page->addLayout(steps);
    // The grid has the only stretch in the page's column, so spare height goes to it; the minimum
    // keeps it usable in a low window.
    controls[1194]->setMinimumHeight(90);
    page->addWidget(controls[1194], 1);
}

} // namespace TaskInfoForm
