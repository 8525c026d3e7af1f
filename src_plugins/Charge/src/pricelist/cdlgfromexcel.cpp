// See cdlgfromexcel.h.
#include "cdlgfromexcel.h"

#include "categoryrecord.h"
#include "chargemodule.h"
#include "controltext.h"
#include "standardimport.h"
#include "standardrecord.h"

#include "messagebox.h"
#include "savewait.h"
#include "qzndatabase.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Lets the user pick a workbook and a sheet, then either imports the rows as standards into one
// category or applies the sheet's stop flags. OpenWorkbook fills the sheet list, SheetName guards
// both actions, and StandardImport does the reading and writing while a CSaveWait is held.
// OnImport also needs a category and passes the stored records to the standards cache, whereas
// OnApplyStopFlags works from path and sheet alone. Both receive a count in which kFailed and
// kNotOpened stand for the two kinds of failure.
const char kHelp[] = "说明：程序自动识别以下字段，请将Excel表相对应的列名更改成【】中的文字。";
const char kFromExcelColumns[] = "【项目名称】：收费标准的名称。\n【单位】：收费标准单位。\n【单价】：收费标准单价。\n"
                        "【单价2】：收费标准第二套单价。\n【单价3】：收费标准第三套单价。\n"
                        "【单价4】：收费标准第四套单价。\n【项目内涵】：收费标准的内涵。\n"
                        "【说明】：收费标准的说明。\n【编码】：收费标准的编码。";
const char kNoFloat[] = "所有导入收费标准，默认为不可浮动修改价格，如需更改，请作批量更新。";
const char kNotOpened[] = "excel连接失败!, 无法打开excel文件";
constexpr int kRefusalsShown = 10;

// The refused rows for the message, the first few of a long list.
QString ImportRefusals(const QStringList &refused)
{
    QString text = refused.mid(0, kRefusalsShown).join(QLatin1Char('\n'));
    // Exactly ten refusals are listed without the ellipsis; twelve show the first ten and then
    // "……". The caller's text still gives the full number.
    if (refused.size() > kRefusalsShown)
        text += QStringLiteral("\n……");
    return text;
}

bool FromExcelAskYes(const QString &text)
{
    return ShowMessageBox(text, QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
           == QMessageBox::Yes;
}

} // namespace

CDlgFromExcel::CDlgFromExcel(CChargeModule &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
{
    setWindowTitle(QStringLiteral("从Excel导入收费标准"));
    resize(520, 420);
    (new QLabel(QStringLiteral("选择Excel文件"), this))->setGeometry(10, 10, 110, 22);
    auto *path = new QLineEdit(this);
    // The path is set through OpenWorkbook and cannot be typed, so it stays in step with the sheet
    // list read from the same file.
    path->setEnabled(false);
    PlaceControl(m_controls, path, 1003, QRect(120, 10, 300, 22));
    auto *choose = new QPushButton(QStringLiteral("选择"), this);
    PlaceControl(m_controls, choose, 1004, QRect(430, 10, 70, 24));
    (new QLabel(QStringLiteral("选择Sheet页"), this))->setGeometry(10, 40, 110, 22);
    PlaceControl(m_controls, new QComboBox(this), 2096, QRect(120, 40, 300, 22));
    (new QLabel(QStringLiteral("收费标准导入到："), this))->setGeometry(10, 70, 110, 22);
    auto *categories = new QComboBox(this);
    PlaceControl(m_controls, categories, 2088, QRect(120, 70, 300, 22));
    auto *help = new QLabel(QString::fromUtf8(kHelp) + QLatin1Char('\n') + QString::fromUtf8(kFromExcelColumns) + QLatin1Char('\n')
                                + QString::fromUtf8(kNoFloat),
                            this);
    help->setWordWrap(true);
    help->setGeometry(10, 100, 490, 250);
    struct ButtonDef {
        int id;
        const char *caption;
        int x;
    };
    for (const ButtonDef &def : {ButtonDef{1181, "导 入", 240}, ButtonDef{2065, "更新停用", 330}, ButtonDef{2, "关 闭", 420}}) {
        auto *button = new QPushButton(QString::fromUtf8(def.caption), this);
        // Push buttons in a QDialog react to Enter by default; turning that off keeps a stray
        // Enter from starting an import.
        button->setAutoDefault(false);
        PlaceControl(m_controls, button, def.id, QRect(def.x, 370, 80, 28));
    }
    connect(choose, &QPushButton::clicked, this, &CDlgFromExcel::OnChooseFile);
    connect(static_cast<QPushButton *>(Control(1181)), &QPushButton::clicked, this, &CDlgFromExcel::OnImport);
    connect(static_cast<QPushButton *>(Control(2065)), &QPushButton::clicked, this, &CDlgFromExcel::OnApplyStopFlags);
    connect(static_cast<QPushButton *>(Control(2)), &QPushButton::clicked, this, &QDialog::reject);
    // Charge and finance categories alike, in cache order.
    for (CCategoryRecord *category : module.Cache().GetCategories(true))
        categories->addItem(category->GetName(), QVariant::fromValue<void *>(category));
    // With no selection currentData() is an invalid QVariant whose pointer reads as null, which is
    // what OnImport tests for.
    categories->setCurrentIndex(-1);
}

void CDlgFromExcel::OnChooseFile()
{
    const QString path = QFileDialog::getOpenFileName(this, windowTitle(), QString(),
                                                      QStringLiteral("数据文件(*.xls *.xlsx)"));
    // An empty path means the file dialog was cancelled; the workbook chosen before stays in
    // place.
    if (!path.isEmpty())
        OpenWorkbook(path);
}

void CDlgFromExcel::OpenWorkbook(const QString &path)
{
    SetControlText(Control(1003), path);
    auto *sheets = static_cast<QComboBox *>(Control(2096));
    // The old names go before the new file is read. If it yields no sheets the list stays empty,
    // and SheetName then stops both actions.
    sheets->clear();
    const QStringList names = CQZNDataBase::SheetNames(path);
    for (int i = 0; i < names.size(); ++i)
        sheets->addItem(names[i], i + 1);
    // The first sheet is not taken for granted: both actions are refused until the user picks one.
    sheets->setCurrentIndex(-1);
    if (names.isEmpty())
        ShowMessageBox(QString::fromUtf8(kNotOpened), windowTitle());
}

QString CDlgFromExcel::SheetName() const
{
    const QString sheet = static_cast<QComboBox *>(Control(2096))->currentText();
    if (sheet.isEmpty())
        ShowMessageBox(QStringLiteral("请选择导入的Sheet工作页！"), windowTitle());
    // Empty also tells the caller that the message was already shown, so it only has to return.
    return sheet;
}

void CDlgFromExcel::OnImport()
{
    const QString sheet = SheetName();
    if (sheet.isEmpty())
        return;
    auto *categories = static_cast<QComboBox *>(Control(2088));
    // The combo holds plain pointers to records of the category cache; the dialog does not own
    // them.
    auto *category = static_cast<CCategoryRecord *>(categories->currentData().value<void *>());
    if (!category) {
        ShowMessageBox(QStringLiteral("请选择导入到的收费大类！"), windowTitle());
        return;
    }
    // The two-argument arg() replaces both places in one pass, so a sheet name that itself
    // contains "%2" is left as it is.
    if (!FromExcelAskYes(QStringLiteral("确定要将Sheet表【%1】中的数据导入到收费大类【%2】 吗？").arg(sheet, category->GetName())))
        return;
    QStringList refused;
    QList<CStandardRecord *> stored;
    const PFN_BUS_SEND busSend = m_module.BusSend();
    const int firstCode = m_module.Standards().GetNextStandardCode();
    const QString path = ControlText(Control(1003));
    // The id is copied before the wait, like the path and the first code, so the callback works on
    // locals and reads neither the controls nor the category record.
    const QString categoryId = category->GetId();
    // The dialog stays painted while the rows wait for the server.
    CSaveWait wait(this, busSend);
    // kFailed is named to RunFor as the failing result; kNotOpened is not, and is told apart below
    // with its own message.
    const int count = wait.RunFor<int>([&] {
        return StandardImport::StoreSheet(busSend, firstCode, path, sheet, categoryId, stored, &refused);
    }, {StandardImport::kFailed});
    if (count == StandardImport::kFailed || count == StandardImport::kNotOpened) {
        ShowMessageBox(count == StandardImport::kFailed ? wait.FailureText() : QString::fromUtf8(kNotOpened), windowTitle());
        return;
    }
    // Reached only when the run gave a real count, so a failed import adds nothing to the cache.
    StandardImport::Keep(m_module.Standards(), stored);
    QString text = QStringLiteral("导入成功!共导入%1条收费标准。").arg(count);
    // Refused rows do not fail the import: with three rows stored and two refused, the text
    // reports 3 imported and then lists the 2.
    if (!refused.isEmpty())
        text += QStringLiteral("\n%1行没有导入：\n%2").arg(refused.size()).arg(ImportRefusals(refused));
    ShowMessageBox(text, windowTitle());
}

void CDlgFromExcel::OnApplyStopFlags()
{
    const QString sheet = SheetName();
    // The order matters: without a sheet the user has already had a message and is not asked the
    // question as well.
    if (sheet.isEmpty() || !FromExcelAskYes(QStringLiteral("确定要将Sheet表【%1】中的停用启用状态导入吗？").arg(sheet)))
        return;
    const PFN_BUS_SEND busSend = m_module.BusSend();
    const QString path = ControlText(Control(1003));
    CSaveWait wait(this, busSend);
    const int count = wait.RunFor<int>([&] { return StandardImport::ApplyStopFlags(busSend, path, sheet); },
                                       {StandardImport::kFailed});
    // Trouble while storing is worded by the wait object, an unreadable workbook by a fixed text;
    // any other result is the number of updated standards.
    if (count == StandardImport::kFailed)
        ShowMessageBox(wait.FailureText(), windowTitle());
    else if (count == StandardImport::kNotOpened)
        ShowMessageBox(QString::fromUtf8(kNotOpened), windowTitle());
    else
        ShowMessageBox(QStringLiteral("更新成功!共更新%1条收费标准。").arg(count), windowTitle());
}
