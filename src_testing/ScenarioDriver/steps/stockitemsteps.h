// The stock items the stock steps work with, put in place by SQL (the item
// master's own steps make theirs through its window), and the moves these
// steps share.
#pragma once

#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"
#include "sqlquote.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

struct ScenarioStockItem {
    const char *id;
    const char *name;
    const char *initials;
    const char *unit;
    double priceIn;
    double priceOut;
};

inline constexpr ScenarioStockItem kStockItems[] = {
    {"scenario-item-1", "碘伏棉签", "dfmq", "包", 2, 3.5},
    {"scenario-item-2", "医用口罩", "yykz", "个", 0.5, 1},
};

inline QString SqlText(const char *utf8)
{
    return SqlQuote(QString::fromUtf8(utf8));
}

// The stored total of an item, as a plain number.
inline QString ItemTotal(CDriver &d, const char *id)
{
    const QString value = d.sqlValue(QStringLiteral("SELECT quantity FROM resCode WHERE id = ") + SqlText(id), "quantity");
    return value.isEmpty() ? value : QString::number(value.toDouble(), 'g', 6);
}

inline const QString kStaffEditor = QStringLiteral("员工信息");

// Opens the staff editor from its button and chooses 李医生 in its list.
inline void OpenDoctorInStaffEditor(Step &s)
{
    OpenFromMenu(s, QStringLiteral("门诊管理"), QStringLiteral("员工管理"));
    ClickCellWhenShown(s, QStringLiteral("the staff editor listing ") + Text(kDoctorName), [](CDriver &d) {
        QWidget *editor = d.findWindow(kStaffEditor);
        for (QWidget *grid : editor ? d.grids(editor) : QList<QWidget *>())
            for (int row = 1; row < CDriver::rowCount(grid); ++row)
                if (const int col = CDriver::rowTexts(grid, row).indexOf(Text(kDoctorName)); col >= 0)
                    return ShownCell{grid, row, col};
        return ShownCell{};
    });
    s.waitFor(QStringLiteral("the doctor's fields"), [](CDriver &d) {
        auto *name = d.window(kStaffEditor)->findChild<QLineEdit *>(QStringLiteral("name"));
        return name && name->text() == Text(kDoctorName);
    });
}

inline const QString kItemMaster = QStringLiteral("库存管理 >> 物品设置");

// 物品设置 from its button, the item made under 药品 with its size and
// listed there, and the dialog closed after the shot.
inline void CreateItemInMaster(Step &s, const QString &name, const QString &size, const QString &shot)
{
    OpenFromMenu(s, QStringLiteral("库存/药品"), QStringLiteral("物品设置"));
    s.waitFor(QStringLiteral("the dialog ") + kItemMaster, [](CDriver &d) { return d.findWindow(kItemMaster); });
    s.act([name, size](CDriver &d) {
        QWidget *master = d.window(kItemMaster);
        ClickTreeItem(master->findChild<QTreeWidget *>(), QStringLiteral("药品"));
        d.click(d.button(master, QStringLiteral("新 增")));
        d.type(d.field(master, QStringLiteral("名称")), name);
        d.type(d.field(master, QStringLiteral("规格")), size);
        d.click(d.button(master, QStringLiteral("保 存")));
    });
    s.waitFor(name + QStringLiteral(" listed under 药品"), [name](CDriver &d) {
        const QList<QWidget *> grids = d.grids(d.window(kItemMaster));
        if (grids.isEmpty())
            return false;
        const int rows = CDriver::rowCount(grids.first());
        const QStringList last = rows > 1 ? CDriver::rowTexts(grids.first(), rows - 1) : QStringList();
        d.note(last.join(QLatin1Char('|')));
        return last.value(0) == name && last.value(2) == QStringLiteral("药品");
    });
    s.act([shot](CDriver &d) {
        if (!shot.isEmpty())
            d.screenshot(shot, d.window(kItemMaster));
        d.keyLater(d.window(kItemMaster), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kItemMaster); });
}
