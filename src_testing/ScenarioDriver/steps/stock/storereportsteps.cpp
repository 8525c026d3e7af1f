// Stock taken in from a supplier and issued through the sheet dialogs of
// "库存/药品", and the store's reports that list it: "供应商统计" merges
// the stock-in lines per supplier and item, "有效期查询" finds a batch by
// the month of its expiry, and an item's history counts the gift of a
// stock-in in its running stock.
#include "directoryhands.h"
#include "gridhands.h"
#include "stockitemsteps.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeWidget>

namespace {

const QString kStoreReportStoreGroup = QStringLiteral("库存/药品");
const QString kStoreReportSupplier = QStringLiteral("华美义齿");
const QString kGauze = QStringLiteral("纱布");
const QString kFloss = QStringLiteral("牙线");
const QString kFlossBatch = QStringLiteral("YX2811");
const QString kFlossExpiry = QStringLiteral("20281130");

bool StoreReportNear(const QString &text, double value)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && qAbs(number - value) < 0.005;
}

void StoreReportFailOnBox(CDriver &d, const QString &doing)
{
    if (QMessageBox *box = d.messageBox())
        throw StepFailed(doing + QStringLiteral(" was refused: ") + CDriver::boxText(box));
}

// Opens the sheet dialog of button, names the supplier or the receiver (none
// when party is null), and puts one line of the item into the sheet through
// the line form; each pair is a field of the form and the text typed.
void FillSheet(Step &s, const QString &button, const QString &operation, const char *party, const QString &name,
               const QString &item, QList<std::pair<const char *, QString>> fields)
{
    const QString title = QStringLiteral("库存管理 >> ") + operation;
    const QString form = QStringLiteral("库存操作 >> ") + operation;
    OpenFromMenu(s, kStoreReportStoreGroup, button);
    s.waitFor(QStringLiteral("the dialog ") + title, [title](CDriver &d) { return d.findWindow(title); });
    s.act([title, party, name](CDriver &d) {
        QWidget *dialog = d.window(title);
        if (party) {
            d.choose(d.child<QComboBox>(dialog, party), name);
            if (d.child<QComboBox>(dialog, party)->currentText() != name)
                throw StepFailed(QStringLiteral("the dialog offers no ") + name);
        }
        ClickTreeItem(dialog->findChild<QTreeWidget *>(), QStringLiteral("药品"));
    });
    ClickCellWhenShown(s, item + QStringLiteral(" among the items"), [title, item](CDriver &d) {
        for (QWidget *grid : d.grids(d.window(title))) {
            if (CDriver::rowTexts(grid, 0).value(1) != QStringLiteral("类别"))
                continue;
            const int row = GridRow(grid, 0, item);
            return row > 0 ? ShownCell{grid, row, 0} : ShownCell{};
        }
        return ShownCell{};
    }, CellClick::Twice);
    s.waitFor(QStringLiteral("the line form ") + form, [form](CDriver &d) { return d.findWindow(form); });
    s.act([form, fields](CDriver &d) {
        QWidget *line = d.window(form);
        for (const auto &[field, text] : fields)
            d.type(d.child<QLineEdit>(line, field), text);
        d.clickLater(d.button(line, QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the line in the sheet"), [title, form, item](CDriver &d) {
        StoreReportFailOnBox(d, QStringLiteral("the line"));
        if (d.findWindow(form))
            return false;
        for (QWidget *grid : d.grids(d.window(title)))
            if (CDriver::rowTexts(grid, 0).value(1) == QStringLiteral("批次"))
                return CDriver::rowTexts(grid, 1).value(0) == item;
        return false;
    });
}

// Saves the sheet, confirming the question; the dialog closes.
void StoreReportSaveSheet(Step &s, const QString &operation)
{
    const QString title = QStringLiteral("库存管理 >> ") + operation;
    s.act([title](CDriver &d) { d.clickLater(d.button(d.window(title), QStringLiteral("保存"))); });
    AnswerBox(s, QStringLiteral("请仔细检查物品操作填写正确"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("the dialog to close after saving"), [title](CDriver &d) {
        StoreReportFailOnBox(d, QStringLiteral("the save"));
        return !d.findWindow(title);
    });
}

void AwaitStock(Step &s, const QString &item, double quantity)
{
    s.waitFor(QStringLiteral("%1 stored at %2").arg(item).arg(quantity), [item, quantity](CDriver &d) {
        const QString stored = d.sqlValue(QStringLiteral("select quantity from rescode where name=") + SqlQuote(item), "quantity");
        d.note(stored);
        return StoreReportNear(stored, quantity);
    });
}

// Double-clicks the row holding text in the grid find gives, once it is shown.
void OpenRow(Step &s, const QString &what, std::function<QWidget *(CDriver &)> find, const QString &text)
{
    ClickCellWhenShown(s, what, [find, text](CDriver &d) {
        QWidget *grid = find(d);
        const int row = grid ? RowWith(grid, text) : 0;
        return row > 0 ? ShownCell{grid, row, 1} : ShownCell{};
    }, CellClick::Twice);
}

// 库存查询 from its button, refreshed (its list was filled before the
// latest items came), and the item's row double-clicked.
void OpenFromStockList(Step &s, const QString &item)
{
    const QString view = QStringLiteral("库存查询");
    OpenFromMenu(s, kStoreReportStoreGroup, QStringLiteral("查询统计"));
    s.waitFor(QStringLiteral("the view ") + view, [view](CDriver &d) { return d.findView(view); });
    s.act([view](CDriver &d) { d.click(d.button(d.findView(view), QStringLiteral("刷新"))); });
    OpenRow(s, item + QStringLiteral(" in the stock list"), [view](CDriver &d) {
        QWidget *shown = d.findView(view);
        return shown ? d.child<QWidget>(shown, "3000") : nullptr;
    }, item);
}

// The rows of the item history shown, each as type, quantity and the stock
// after it; the total row names itself in its first cell.
QStringList HistoryRows(CDriver &d, const QString &dialog)
{
    QWidget *shown = d.findWindow(dialog);
    QWidget *grid = shown ? d.grids(shown).value(0) : nullptr;
    QStringList rows;
    for (int row = 1; grid && row < CDriver::rowCount(grid); ++row) {
        const QStringList cells = CDriver::rowTexts(grid, row);
        const QString type = cells.value(0) == QStringLiteral("合计") ? cells.value(0) : cells.value(1);
        rows << QStringLiteral("%1 %2 %3").arg(type).arg(cells.value(2).toDouble()).arg(cells.value(3).toDouble());
    }
    d.note(rows.join(QStringLiteral(" / ")));
    return rows;
}

void CloseWindow(Step &s, const QString &title)
{
    s.act([title](CDriver &d) { d.keyLater(d.window(title), Qt::Key_Escape); });
    s.waitFor(title + QStringLiteral(" to close"), [title](CDriver &d) { return !d.findWindow(title); });
}

// Four packs and one given free come in from the supplier, and all five go
// to 张护士, so the store is empty again.
const StepRegistrar storeReportIssue("issue 5 纱布 to 张护士", [](Step &s) {
    FillSheet(s, QStringLiteral("物品入库"), QStringLiteral("入库"), "supplier", kStoreReportSupplier, kGauze,
              {{"quantity", QStringLiteral("4")}, {"gift", QStringLiteral("1")}});
    StoreReportSaveSheet(s, QStringLiteral("入库"));
    AwaitStock(s, kGauze, 5);
    FillSheet(s, QStringLiteral("物品出库"), QStringLiteral("出库"), "receiver", QStringLiteral("张护士"), kGauze,
              {{"quantity", QStringLiteral("5")}});
    StoreReportSaveSheet(s, QStringLiteral("出库"));
    AwaitStock(s, kGauze, 0);
});

// The stores keep batches by now; an item whose expiry is kept, put in by
// SQL and taken into the running program by the maintenance run, comes in
// from the supplier with a gift.
const StepRegistrar floss("take 6 牙线 and 2 free into a batch with its expiry through 物品入库", [](Step &s) {
    s.act([](CDriver &d) {
        d.sql(QStringLiteral("INSERT INTO resCode (id, name, unit, size, price_in, price_out, class, spell, CheckDate, bShow) "
                             "VALUES ('scenario-floss', %1, '盒', '50m', 4, 6, '0', 'yx', 1, 1)")
                  .arg(SqlQuote(kFloss)));
    });
    RunDataMaintenance(s);
    FillSheet(s, QStringLiteral("物品入库"), QStringLiteral("入库"), "supplier", kStoreReportSupplier, kFloss,
              {{"batch", kFlossBatch}, {"validDate", kFlossExpiry}, {"quantity", QStringLiteral("6")}, {"gift", QStringLiteral("2")}});
    StoreReportSaveSheet(s, QStringLiteral("入库"));
    AwaitStock(s, kFloss, 8);
});

// A stock-in whose supplier is not in the directory yet: the line typed
// first, the supplier added from the sheet through "新增供应商" and chosen
// there, and the sheet saved with it.
const StepRegistrar supplierFromSheet("add the supplier 康泰医疗 from the 入库 form and save the stock-in", [](Step &s) {
    const QString gloves = QStringLiteral("一次性手套");
    const QString supplier = QStringLiteral("康泰医疗");
    const QString title = QStringLiteral("库存管理 >> 入库");
    // In batch mode a new item keeps its expiry.
    CreateItemInMaster(s, gloves, QStringLiteral("M号"), QString());
    FillSheet(s, QStringLiteral("物品入库"), QStringLiteral("入库"), nullptr, QString(), gloves,
              {{"batch", QStringLiteral("ST2612")},
               {"validDate", QStringLiteral("20291231")},
               {"inPrice", QStringLiteral("1.5")},
               {"quantity", QStringLiteral("10")}});
    s.act([title](CDriver &d) { d.clickLater(d.child<QAbstractButton>(d.window(title), "newSupplier")); });
    s.waitFor(QStringLiteral("the directory editor over the sheet"),
              [](CDriver &d) { return d.findWindow(DirectoryHands::kEditor); });
    DirectoryHands::NameNewEntry(s, supplier, QStringLiteral("库存供应商"));
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-stock-in-new-supplier"), d.window(DirectoryHands::kEditor)); });
    DirectoryHands::CloseEditor(s);
    s.waitFor(supplier + QStringLiteral(" chosen and the line kept"), [title, supplier, gloves](CDriver &d) {
        QWidget *dialog = d.window(title);
        QStringList line;
        for (QWidget *grid : d.grids(dialog))
            if (CDriver::rowTexts(grid, 0).value(1) == QStringLiteral("批次"))
                line = CDriver::rowTexts(grid, 1);
        const QString chosen = d.child<QComboBox>(dialog, "supplier")->currentText();
        d.note(chosen + QLatin1Char(' ') + line.value(0));
        return chosen == supplier && line.value(0) == gloves;
    });
    StoreReportSaveSheet(s, QStringLiteral("入库"));
    AwaitStock(s, gloves, 10);
});

// The month's stock-in lines, one row per supplier and item, gifts left out;
// 精密印模材料 came in earlier in the day with its exact figure.
const StepRegistrar statistic("list the month's stock-in per supplier and item in 供应商统计", [](Step &s) {
    const QString dialog = QStringLiteral("供应商统计");
    OpenFromMenu(s, kStoreReportStoreGroup, dialog);
    s.waitFor(QStringLiteral("the dialog ") + dialog, [dialog](CDriver &d) { return d.findWindow(dialog); });
    s.act([dialog](CDriver &d) { d.clickLater(d.button(d.window(dialog), QStringLiteral("统计"))); });
    s.waitFor(QStringLiteral("one row per supplier and item"), [dialog](CDriver &d) {
        QWidget *grid = d.grids(d.window(dialog)).value(0);
        if (!grid)
            return false;
        const QMap<QString, double> expected = {
            {kGauze, 4}, {kFloss, 6}, {QStringLiteral("碘伏棉签"), 8}, {QStringLiteral("医用口罩"), 20},
            {QStringLiteral("精密印模材料"), 12345.67}};
        QStringList seen;
        bool same = CDriver::rowCount(grid) == expected.size() + 1;
        for (int row = 1; row < CDriver::rowCount(grid); ++row) {
            const QStringList cells = CDriver::rowTexts(grid, row);
            seen << cells.mid(0, 3).join(QLatin1Char('|'));
            same = same && cells.value(0) == kStoreReportSupplier && expected.contains(cells.value(1))
                   && StoreReportNear(cells.value(2), expected.value(cells.value(1)));
        }
        d.note(seen.join(QStringLiteral(" / ")));
        return same;
    });
    s.act([dialog](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-supplier-statistic"), d.window(dialog));
        d.keyLater(d.window(dialog), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close"), [dialog](CDriver &d) { return !d.findWindow(dialog); });
});

// A month lists the batch expiring on a day of it, an earlier month and an
// empty text do not; listed and not listed take turns, so each wait sees
// its own query's rows.
const StepRegistrar expiry("find the batch of 牙线 by its expiry month in 有效期查询", [](Step &s) {
    const QString dialog = QStringLiteral("物品有效期查询");
    OpenFromMenu(s, kStoreReportStoreGroup, QStringLiteral("有效期查询"));
    s.waitFor(QStringLiteral("the dialog ") + dialog, [dialog](CDriver &d) { return d.findWindow(dialog); });
    const struct {
        QString typed;
        bool listed;
    } queries[] = {{kFlossExpiry.left(6), true}, {QString(), false}, {kFlossExpiry, true}, {QStringLiteral("202810"), false}};
    for (const auto &query : queries) {
        s.act([dialog, query](CDriver &d) {
            QWidget *shown = d.window(dialog);
            d.type(shown->findChild<QLineEdit *>(), query.typed);
            d.clickLater(d.button(shown, QStringLiteral("查询")));
        });
        s.waitFor(QStringLiteral("\"%1\" %2 the batch").arg(query.typed, query.listed ? QStringLiteral("listing") : QStringLiteral("not listing")),
                  [dialog, query](CDriver &d) {
            QWidget *grid = d.grids(d.window(dialog)).value(0);
            const int row = grid ? GridRow(grid, 1, kFlossBatch) : -1;
            const QStringList cells = row > 0 ? CDriver::rowTexts(grid, row) : QStringList();
            d.note(cells.join(QLatin1Char('|')));
            if (!query.listed)
                return grid && row < 0;
            return cells.value(0) == kFloss && cells.value(8) == kFlossExpiry && StoreReportNear(cells.value(6), 8);
        });
    }
    s.act([dialog](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-expiry-query"), d.window(dialog));
        d.clickLater(d.button(d.window(dialog), QStringLiteral("退出")));
    });
    s.waitFor(QStringLiteral("the dialog to close"), [dialog](CDriver &d) { return !d.findWindow(dialog); });
});

const QString kStoreReportHistory = QStringLiteral("库存操作记录查看");

// Before batches are kept: 纱布's history runs 5 after the stock-in of 4
// with one free, 0 after the issue, 7 after the count.
const StepRegistrar gauzeHistory("see the gift of 纱布 in the running stock of its history from 库存查询", [](Step &s) {
    OpenFromStockList(s, kGauze);
    s.waitFor(QStringLiteral("the running stock 5, 0, 7 in ") + kStoreReportHistory, [](CDriver &d) {
        return HistoryRows(d, kStoreReportHistory)
               == QStringList{QStringLiteral("入库 4 5"), QStringLiteral("出库 5 0"), QStringLiteral("盘库 7 7"), QStringLiteral("合计 0 7")};
    });
    CloseWindow(s, kStoreReportHistory);
});

// With batches: the item's batches, then the batch's history, where the
// stock-in of 6 leaves 8 with the gift.
const StepRegistrar flossHistory("see the gift in the running stock of 牙线's batch history from 库存查询", [](Step &s) {
    const QString batches = QStringLiteral("物品各批次信息");
    OpenFromStockList(s, kFloss);
    OpenRow(s, QStringLiteral("the batch in ") + batches, [batches](CDriver &d) {
        QWidget *shown = d.findWindow(batches);
        return shown ? d.grids(shown).value(0) : nullptr;
    }, kFlossBatch);
    s.waitFor(QStringLiteral("the stock-in of 6 leaving 8 from ") + kStoreReportSupplier, [](CDriver &d) {
        QWidget *grid = d.grids(d.window(kStoreReportHistory)).value(0);
        return HistoryRows(d, kStoreReportHistory).value(0) == QStringLiteral("入库 6 8") && CDriver::rowTexts(grid, 1).value(5) == kStoreReportSupplier;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-batch-history"), d.window(kStoreReportHistory)); });
    CloseWindow(s, kStoreReportHistory);
    CloseWindow(s, batches);
});

} // namespace
