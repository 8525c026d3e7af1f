#include "chargeworkbook.h"

#include "gridmgr.h"
#include "messagebox.h"

namespace ChargeWorkbook {

std::unique_ptr<CXlsxBook> Open(QWidget *parent, const QString &title)
{
    const QString path = CGridMgr::ChooseExportFile(parent, title, QStringLiteral("数据文件(*.xlsx)"));
    if (path.isEmpty())
        return nullptr;
    auto book = std::make_unique<CXlsxBook>(path);
    if (!book->IsValid()) {
        ShowMessageBox(QStringLiteral("Excel文件创建失败！请联系程序支持！"), title);
        return nullptr;
    }
    if (!book->AddSheet(QStringLiteral("Sheet1"))) {
        ShowMessageBox(QStringLiteral("Sheet创建失败！请联系程序支持！"), title);
        return nullptr;
    }
    return book;
}

bool Save(CXlsxBook &book, const QString &title)
{
    if (!book.Save()) {
        ShowMessageBox(book.LastError(), title);
        ShowMessageBox(QStringLiteral("Excel文件保存失败！"), title);
        return false;
    }
    ShowMessageBox(QStringLiteral("导出完成！"), title);
    return true;
}

} // namespace ChargeWorkbook
