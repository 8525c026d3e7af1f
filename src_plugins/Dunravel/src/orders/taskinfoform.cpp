// See taskinfoform.h.
#include "taskinfoform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimeEdit>

namespace TaskInfoForm {

namespace {

struct TaskInfoButton {
    int id;
    const char *text;
    QRect rect;
};

const TaskInfoButton kTaskInfoButtons[] = {
    {1182, "新增", {10, 6, 70, 26}},           {1181, "保存", {86, 6, 70, 26}},
    {1183, "删除", {162, 6, 70, 26}},          {1186, "打印", {238, 6, 70, 26}},
    {2125, "远程刷新", {560, 6, 80, 26}},      {2071, "添加修复体", {640, 330, 90, 24}},
    {2072, "删除修复体", {736, 330, 90, 24}},  {1184, "患者影像", {652, 300, 70, 24}},
    {1189, "图像文件", {726, 300, 70, 24}},    {1190, "内窥镜", {800, 300, 70, 24}},
    {1007, "删除选中图像", {874, 300, 96, 24}}, {1028, "登记流程", {10, 386, 80, 24}},
    {1030, "删除流程", {96, 386, 80, 24}},
};

struct TaskInfoLabel {
    int id;   // 0: a caption nobody reads back
    const char *text;
    QRect rect;
};

const TaskInfoLabel kTaskInfoLabels[] = {
    {0, "患者：", {320, 10, 40, 20}},        {1107, "", {360, 10, 120, 20}},
    {2025, "", {650, 10, 150, 20}},          {2067, "域：", {810, 10, 30, 20}},
    {2068, "", {840, 10, 130, 20}},          {0, "加工厂", {200, 76, 50, 22}},
    {0, "业务员", {440, 76, 50, 22}},        {0, "订单类型", {200, 104, 50, 22}},
    {0, "修复体", {440, 104, 50, 22}},       {0, "比色", {200, 132, 50, 22}},
    {0, "数量", {440, 132, 50, 22}},         {0, "保修期", {200, 160, 50, 22}},
    {0, "单号", {440, 160, 50, 22}},         {0, "医生", {200, 188, 50, 22}},
    {0, "加工费", {440, 188, 50, 22}},       {0, "送件日", {10, 220, 50, 22}},
    {0, "完成日", {10, 248, 50, 22}},        {0, "试戴日", {10, 276, 50, 22}},
    {2039, "", {290, 248, 200, 22}},         {2040, "", {290, 276, 200, 22}},
    {0, "紧急程度", {10, 304, 50, 22}},      {0, "附件", {10, 332, 50, 22}},
    {0, "备注", {330, 304, 40, 22}},         {2074, "老版本方式的修复体", {500, 248, 120, 22}},
    {2065, "--- 以下是加工单流程 ---", {190, 390, 300, 20}},
};

struct TaskInfoCombo {
    int id;
    bool editable;
    QRect rect;
};

const TaskInfoCombo kTaskInfoCombos[] = {
    {2042, false, {254, 76, 140, 22}}, {1106, false, {494, 76, 140, 22}}, {1066, false, {254, 104, 140, 22}},
    {1065, false, {494, 104, 140, 22}}, {1112, true, {254, 132, 140, 22}}, {1105, false, {254, 188, 140, 22}},
    {1111, true, {64, 304, 120, 22}},  {2017, false, {190, 332, 120, 22}}, {2016, false, {374, 304, 120, 22}},
};

struct TaskInfoEdit {
    int id;
    QRect rect;
};

const TaskInfoEdit kTaskInfoEdits[] = {
    {2194, {494, 132, 140, 22}}, {2198, {254, 160, 140, 22}}, {2076, {0, 0, 0, 0}},
    {2196, {494, 160, 140, 22}}, {2192, {494, 188, 140, 22}}, {1003, {500, 276, 120, 22}},
};

struct TaskInfoDate {
    int dateId;
    int timeId;
    bool canBeUnset;
    int top;
};

const TaskInfoDate kTaskInfoDates[] = {{2003, 2008, false, 220}, {2005, 2012, true, 248}, {2004, 2011, true, 276}};

template <typename T>
T *Add(Controls &controls, T *widget, int id, const QRect &rect)
{
    widget->setObjectName(QString::number(id));
    widget->setGeometry(rect);
    controls.insert(id, widget);
    return widget;
}

void AddDates(QWidget *view, Controls &controls)
{
    for (const TaskInfoDate &d : kTaskInfoDates) {
        auto *date = Add(controls, new QDateEdit(view), d.dateId, QRect(64, d.top, 120, 22));
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
        if (d.canBeUnset) {
            date->setMinimumDate(UnsetDate());
            date->setSpecialValueText(QStringLiteral(" "));
        }
        Add(controls, new QTimeEdit(view), d.timeId, QRect(190, d.top, 90, 22))->setDisplayFormat(QStringLiteral("HH:mm"));
    }
}

void AddTexts(QWidget *view, Controls &controls)
{
    for (const TaskInfoCombo &c : kTaskInfoCombos) {
        auto *box = Add(controls, new QComboBox(view), c.id, c.rect);
        box->setEditable(c.editable);
        if (c.editable)
            box->setInsertPolicy(QComboBox::NoInsert);
    }
    for (const TaskInfoEdit &e : kTaskInfoEdits)
        Add(controls, new QLineEdit(view), e.id, e.rect);
    controls[2076]->hide();
    controls[1003]->hide();
    static_cast<QLineEdit *>(controls[1003])->setReadOnly(true);
    static_cast<QLineEdit *>(controls[2192])->setReadOnly(true);
    Add(controls, new QPlainTextEdit(view), 2197, QRect(10, 358, 300, 26));
    Add(controls, new QPlainTextEdit(view), 2193, QRect(330, 330, 300, 54));
}

} // namespace

QDate UnsetDate()
{
    return QDate(2000, 1, 1);
}

void Build(QWidget *view, Controls &controls)
{
    for (const TaskInfoButton &b : kTaskInfoButtons)
        Add(controls, new QPushButton(QString::fromUtf8(b.text), view), b.id, b.rect);
    controls[2125]->hide();
    Add(controls, new QCheckBox(QStringLiteral("显示远程记录"), view), 2075, QRect(450, 8, 110, 22))->hide();
    for (const TaskInfoLabel &l : kTaskInfoLabels) {
        auto *label = new QLabel(QString::fromUtf8(l.text), view);
        label->setGeometry(l.rect);
        if (l.id)
            Add(controls, label, l.id, l.rect);
    }
    for (int hidden : {2067, 2068, 2074})
        controls[hidden]->hide();
    Add(controls, new QTabBar(view), 2035, QRect(10, 38, 620, 28))->setExpanding(false);
    Add(controls, new QTabBar(view), 2070, QRect(640, 38, 330, 28));
    Add(controls, new QGroupBox(QStringLiteral("从不同来源插入图像"), view), 2018, QRect(640, 282, 334, 48))->lower();
    AddTexts(view, controls);
    AddDates(view, controls);
}

} // namespace TaskInfoForm
