// The designer's operations on the user-interface thread. Sizes on the page
// are tenths of a millimetre turned into pixels at the screen's logical dpi;
// the grid itself keeps its rows and columns in tenths.
#include "configprintform.h"

#include "designerunits.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "messagebox.h"
#include "myedit.h"
#include "ombrellemodule.h"
#include "packagetransfer.h"
#include "printfolders.h"
#include "ruler.h"
#include "rulerv.h"
#include "savefiledialog.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

// Lets the user pick a print task and one of its formats, shows that format's style file as a grid
// on a page, and writes changes back. Selecting leads to LoadFormat, which finds the style file
// and reads margins and grid, and then to ShowFormatOnPage, which places them. m_formatId,
// m_controlFile, m_styleFile and m_styleLoaded describe the format on the page, and saving relies
// on them. Placing the margins marks the form as modified, so loading code has to clear that mark
// last. Margins are kept in hundredths of a millimetre, page sizes in tenths, ruler margins in
// twips.
constexpr char kDesignerCaption[] = "打印配置";
constexpr char kAskSaveOnSwitch[] = "打印格式文件的内容已经改变，是否保存?";
constexpr char kAskSaveOnClose[] = "格式文件已经改变，要保存吗?";
constexpr char kAskRestore[] = "确定要恢复打印格式[%1]的默认出厂设置吗?";
constexpr char kStyleNotLoaded[] = "打印格式[%1]的样式文件%2不能加载，不能编辑和保存该格式!";
constexpr char kNoStyleFile[] = "打印格式[%1]没有指定样式文件(gmlfile)，不能编辑和保存该格式!";
constexpr char kSaveRefused[] = "打印格式[%1]的样式文件未能加载，不能保存!";
constexpr char kSaveFailed[] = "保存样式文件%1不成功!";
// The page's upper left corner within m_body. Rulers, position labels and the scroll area are
// placed from it, so it can be moved here alone.
constexpr int kPageLeft = 100;
constexpr int kPageTop = 92;

// One hook serves all designers, as it is a static inside the function. While it is empty, the
// real dialog is shown.
CConfigPrintForm::PageSetupHook &InstalledPageSetup()
{
    static CConfigPrintForm::PageSetupHook hook;
    return hook;
}

CConfigPrintForm::PackageChooser &InstalledPackageChooser()
{
    static CConfigPrintForm::PackageChooser chooser;
    return chooser;
}

// The package dialogs have no owner, as the old ones had none.
QString ChoosePackage(bool save, const QString &proposed)
{
    // An installed chooser answers in place of both dialogs. Callers treat an empty path as
    // cancelled.
    if (InstalledPackageChooser())
        return InstalledPackageChooser()(save, proposed);
    if (!save)
        return QFileDialog::getOpenFileName(nullptr, QString(), QString(), QStringLiteral("格式包文件 (*.sgp)"));
    // The proposed name is selected in the dialog's folder.
    return SaveFileDialog::Ask(nullptr, QString(), QStringLiteral("格式包文件(*.sgp)"), QStringLiteral("sgp"), proposed);
}

bool RunPageSetup(QPrinter &printer, QWidget *owner)
{
    if (InstalledPageSetup())
        return InstalledPageSetup()(printer, owner);
    QPageSetupDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

bool AskOkCancel(const QString &text)
{
    return ShowMessageBox(text, QString::fromUtf8(kDesignerCaption), QMessageBox::Ok | QMessageBox::Cancel,
                          QMessageBox::Information)
           == QMessageBox::Ok;
}

// Override cursors form a stack, so each set needs one restore. Doing it in the destructor covers
// early returns as well.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

QLineEdit *PositionLabel(QWidget *parent, const QRect &place, bool visible)
{
    auto *label = new QLineEdit(parent);
    label->setReadOnly(true);
    label->setGeometry(place);
    label->setVisible(visible);
    return label;
}

} // namespace

CConfigPrintForm::CConfigPrintForm(QWidget *parent) : QScrollArea(parent), m_gridMgr(std::make_unique<CGridMgr>())
{
    setObjectName(QStringLiteral("CConfigPrintForm"));
    setWindowTitle(QString::fromUtf8(kDesignerCaption));
    // The order matters: BuildLayout creates m_pageWnd, which BuildGrid needs as the grid's
    // parent, and InitialUpdate loads a format into that grid.
    BuildLayout();
    BuildGrid();
    InitialUpdate();
}

CConfigPrintForm::~CConfigPrintForm()
{
    // In the destructor's body the child widgets and m_gridMgr still exist, so unsaved edits can
    // still be written.
    Closing();
}

void CConfigPrintForm::SetPageSetupHook(PageSetupHook hook)
{
    InstalledPageSetup() = std::move(hook);
}

void CConfigPrintForm::SetPackageChooser(PackageChooser chooser)
{
    InstalledPackageChooser() = std::move(chooser);
}

void CConfigPrintForm::OnExportPackage()
{
    const QString package = ChoosePackage(true, m_formatId);
    if (package.isEmpty())
        return;
    PackageTransfer::Export(package, m_controlFile, m_styleFile);
}

// The designer starts again at the first kind, unsaved edits offered first.
void CConfigPrintForm::OnImportPackage()
{
    OfferSave();
    const QString package = ChoosePackage(false, QString());
    if (package.isEmpty() || !PackageTransfer::Import(package))
        return;
    FillKindList();
}

void CConfigPrintForm::BuildLayout()
{
    m_body = new QWidget;
    setWidget(m_body);
    // SetScrollSize sets the body's size itself; a resizable body would be fitted to the view
    // instead.
    setWidgetResizable(false);
    auto *kindLabel = new QLabel(QStringLiteral("打印任务:"), m_body);
    kindLabel->setGeometry(8, 10, 60, 22);
    m_kinds = new QComboBox(m_body);
    m_kinds->setObjectName(QStringLiteral("kindList"));
    m_kinds->setGeometry(70, 8, 150, 24);
    auto *formatLabel = new QLabel(QStringLiteral("打印格式:"), m_body);
    formatLabel->setGeometry(230, 10, 60, 22);
    m_formats = new QComboBox(m_body);
    m_formats->setObjectName(QStringLiteral("formatList"));
    m_formats->setGeometry(292, 8, 200, 24);
    // Both arrays must keep the same order, as button i gets text i. The buttons are 88 pixels
    // wide and start 92 apart, which leaves gaps of 4.
    QPushButton **buttons[] = {&m_pageSetup, &m_save, &m_restore, &m_import, &m_export};
    const char *texts[] = {"页面设置", "保存格式", "还原默认值", "导入格式包", "导出格式包"};
    for (int i = 0; i < 5; ++i) {
        *buttons[i] = new QPushButton(QString::fromUtf8(texts[i]), m_body);
        (*buttons[i])->setGeometry(500 + i * 92, 7, 88, 26);
    }
    // Each ruler has two labels in the same place: a hidden one that stays put and marks the zero
    // position, and one that is moved relative to it.
    m_tipXRest = PositionLabel(m_body, QRect(kPageLeft, 38, 64, 22), false);
    m_tipX = PositionLabel(m_body, m_tipXRest->geometry(), true);
    m_tipX->setObjectName(QStringLiteral("rulerTipX"));
    m_tipYRest = PositionLabel(m_body, QRect(6, kPageTop, 64, 22), false);
    m_tipY = PositionLabel(m_body, m_tipYRest->geometry(), false);
    m_tipY->setObjectName(QStringLiteral("rulerTipY"));
    // The two place widgets are never shown. They only hold the geometry from which CreateRulers
    // makes the real rulers.
    m_rulerPlaceX = new QWidget(m_body);
    m_rulerPlaceX->setObjectName(QStringLiteral("横向滚动条"));
    m_rulerPlaceX->setGeometry(kPageLeft, 62, 800, 28);
    m_rulerPlaceY = new QWidget(m_body);
    m_rulerPlaceY->setObjectName(QStringLiteral("竖向滚动条"));
    m_rulerPlaceY->setGeometry(kPageLeft - 28, kPageTop, 28, 1100);
    m_rulerPlaceX->hide();
    m_rulerPlaceY->hide();
    m_pageWnd = new CMyEdit(this, m_body);
    m_pageWnd->move(kPageLeft, kPageTop);

    // activated is emitted for the user's choices only, so filling the lists or setting an index
    // in code doesn't load a format.
    connect(m_kinds, &QComboBox::activated, this, [this] { OnSelectKind(); });
    connect(m_formats, &QComboBox::activated, this, [this] { OnSelectFormat(); });
    connect(m_pageSetup, &QPushButton::clicked, this, [this] { OnPageSetup(); });
    connect(m_save, &QPushButton::clicked, this, [this] { OnSaveFormat(); });
    connect(m_restore, &QPushButton::clicked, this, [this] { OnRestoreDefault(); });
    connect(m_import, &QPushButton::clicked, this, [this] { OnImportPackage(); });
    connect(m_export, &QPushButton::clicked, this, [this] { OnExportPackage(); });
}

void CConfigPrintForm::BuildGrid()
{
    m_grid = new CGridCtrl(0, 0, 0, 0);
    m_grid->Create(QRect(0, 0, 400, 300), m_pageWnd, 2001, true);
    // Grid and manager need to know each other: the manager fills the grid from the style file and
    // is the source when the style is written.
    m_gridMgr->SetGridCtrl(m_grid);
    m_grid->SetGridMgr(m_gridMgr.get());
    m_gridMgr->SetGridStyle(1);
    connect(m_grid, &CGridCtrl::notify, m_pageWnd, &CMyEdit::OnNotify);
}

void CConfigPrintForm::CreateRulers()
{
    m_ruler = new CRuler(true, m_body);
    m_ruler->Create(m_rulerPlaceX->geometry());
    m_ruler->SetDesigner(this);
    m_ruler->SetTrackWindow(m_pageWnd);
    m_rulerV = new CRulerV(true, m_body);
    m_rulerV->Create(m_rulerPlaceY->geometry());
    m_rulerV->SetDesigner(this);
    m_rulerV->SetTrackWindow(m_pageWnd);
}

void CConfigPrintForm::UpdateRulers()
{
    // Before CreateRulers has run there is nothing to update, hence the null check.
    for (CRuler *ruler : {m_ruler, static_cast<CRuler *>(m_rulerV)}) {
        if (!ruler)
            continue;
        ruler->SetPageSize(m_pageSize);
        ruler->UpdateFromDesigner();
    }
}

void CConfigPrintForm::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    UpdateRulers();
}

void CConfigPrintForm::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    UpdateRulers();
}

void CConfigPrintForm::InitialUpdate()
{
    // Rulers come first, because loading a format and setting the page size both pass values on to
    // them.
    CreateRulers();
    FillKindList();
    // The stored paper size is in hundredths of a millimetre: an A4 width of 21000 becomes 2100
    // tenths. If nothing can be loaded, the current m_pageSize is applied, so the widgets get a
    // size either way.
    if (m_paper.Load())
        SetPageSize(m_paper.size / 10);
    else
        SetPageSize(m_pageSize);
    // Leaves 100 mm beside the page and 40 mm below it.
    SetScrollSize(QSize(m_pageSize.width() + 1000, m_pageSize.height() + 400));
    FitGridToContent();
    UpdateRulers();
    // Comes last, so that nothing done during set-up counts as an edit; the save button starts
    // disabled.
    SetModified(false);
}

int CConfigPrintForm::PixelsX(int tenths) const
{
    // Across and down are converted separately, since the screen's dpi may differ. At 96 dpi, 254
    // tenths, which is one inch, give 96 pixels.
    return DesignerUnits::TenthsToPixels(tenths, logicalDpiX());
}

int CConfigPrintForm::PixelsY(int tenths) const
{
    return DesignerUnits::TenthsToPixels(tenths, logicalDpiY());
}

// The white page always has the paper's size; the vertical ruler's place
// is 5 % longer than the page.
void CConfigPrintForm::SetPageSize(const QSize &tenths)
{
    m_pageSize = tenths;
    const QSize pixels(PixelsX(tenths.width()), PixelsY(tenths.height()));
    m_pageWnd->resize(pixels);
    m_rulerPlaceX->resize(pixels.width(), m_rulerPlaceX->height());
    m_rulerPlaceY->resize(m_rulerPlaceY->width(), pixels.height() + static_cast<int>(pixels.height() * 0.05));
    // The horizontal ruler gets its width in pixels, while the vertical one is given the paper's
    // height in tenths.
    if (m_ruler) {
        m_ruler->resize(kPageLeft + pixels.width() + 1000, m_ruler->height());
        m_rulerV->SetRulerLength(tenths.height());
    }
}

void CConfigPrintForm::SetScrollSize(const QSize &tenths)
{
    m_scrollSize = tenths;
    m_body->resize(kPageLeft + PixelsX(tenths.width()), kPageTop + PixelsY(tenths.height()));
}

void CConfigPrintForm::FillKindList()
{
    m_kinds->clear();
    // Without a module the list stays empty and no format is loaded.
    if (COmbrelleModule *module = COmbrelleModule::Instance())
        m_kinds->addItems(module->Kinds());
    if (m_kinds->count() == 0)
        return;
    m_kinds->setCurrentIndex(0);
    LoadKindFormats(m_kinds->currentText());
}

void CConfigPrintForm::OnSelectKind()
{
    // The list already shows the new kind, but m_formatId and m_styleFile still belong to the old
    // format. Saving must therefore happen before LoadKindFormats replaces them.
    OfferSave();
    LoadKindFormats(m_kinds->currentText());
}

void CConfigPrintForm::OfferSave()
{
    // Asks only if there are edits, and clears the mark only if the save succeeded. Callers go on
    // whatever the answer was.
    if (m_modified && AskOkCancel(QString::fromUtf8(kAskSaveOnSwitch)) && OnSaveFormat())
        m_modified = false;
}

void CConfigPrintForm::TellDesigner(const QString &text) const
{
    ShowMessageBox(text, QString::fromUtf8(kDesignerCaption), QMessageBox::Ok, QMessageBox::Warning);
}

QList<DesignerFormat> CConfigPrintForm::ListKindFormats(const QString &kind) const
{
    return DesignerFormats::ListKindFormats(kind);
}

void CConfigPrintForm::LoadKindFormats(const QString &kind)
{
    if (kind.isEmpty())
        return;
    // The format used last is chosen again if this kind has it; otherwise the first one of the
    // list is taken.
    m_formatId = DesignerFormats::RecallFormat();
    const QList<DesignerFormat> formats = ListKindFormats(kind);
    m_formats->clear();
    int selected = -1;
    for (int i = 0; i < formats.size(); ++i) {
        m_formats->addItem(formats[i].id);
        if (formats[i].id == m_formatId) {
            m_controlFile = formats[i].controlFile;
            selected = i;
        }
    }
    // Adding the first item to an empty combo box selects it by itself, so the index is set
    // explicitly, also to -1 when there was no match.
    m_formats->setCurrentIndex(selected);
    if (formats.isEmpty())
        return;
    // Id and control file are replaced together, because LoadFormat looks up the style file with
    // both.
    if (selected < 0) {
        m_formatId = formats.first().id;
        m_controlFile = formats.first().controlFile;
        m_formats->setCurrentIndex(0);
    }
    LoadFormat();
    ShowFormatOnPage();
    // ShowFormatOnPage has just set the mark through SetRulerMargins; loading is no edit.
    SetModified(false);
}

void CConfigPrintForm::OnSelectFormat()
{
    OfferSave();
    const QString chosen = m_formats->currentText();
    // Choosing the format already shown does nothing. OnRestoreDefault clears m_formatId to get
    // past this check and force a reload.
    if (chosen.isEmpty() || chosen == m_formatId)
        return;
    WaitCursor wait;
    m_formatId = chosen;
    // Cleared first, so that a format not found in the list doesn't keep the previous one's
    // control file.
    m_controlFile.clear();
    for (const DesignerFormat &format : ListKindFormats(m_kinds->currentText())) {
        if (format.id == m_formatId) {
            m_controlFile = format.controlFile;
            break;
        }
    }
    LoadFormat();
    ShowFormatOnPage();
    // LoadKindFormats asks for this id when it next fills the list.
    DesignerFormats::RememberFormat(m_formatId);
    SetModified(false);
}

// The grid, the margins and the page fitted after a format was loaded.
void CConfigPrintForm::ShowFormatOnPage()
{
    MarginsToRulers();
    m_gridMgr->EnableDataLineValid(true);
    m_grid->EnableScrollBars(false);
    m_grid->EnableSelection(false);
    FitGridToContent();
}

void CConfigPrintForm::MarginsToRulers()
{
    const int left = DesignerUnits::MarginToTwips(m_marginLeft);
    const int top = DesignerUnits::MarginToTwips(m_marginTop);
    // Margins come back rounded to whole tenths: 1234, which is 12.34 mm, is stored again as 1230.
    // The form also counts as modified afterwards.
    SetRulerMargins(left, top);
    m_leftMarginTwips = left;
    m_topMarginTwips = top;
    UpdateRulers();
}

// A format whose style file does not load shows an empty page, never the
// previous format's layout under its name, and cannot be saved.
void CConfigPrintForm::LoadFormat()
{
    QString firstName;
    // An empty result means that no style file can be loaded. firstName then supplies the name for
    // the message, and if that is empty too, the format names no file at all.
    const QString loadable = DesignerFormats::StyleFileOf(m_controlFile, m_formatId, &firstName);
    m_styleFile = loadable.isEmpty() ? firstName : loadable;
    // OnSaveFormat checks this flag, which keeps the emptied grid from being written over the
    // file.
    m_styleLoaded = !loadable.isEmpty();
    if (!m_styleLoaded) {
        m_grid->DeleteAllItems();
        m_marginLeft = 0;
        m_marginTop = 0;
        TellDesigner(m_styleFile.isEmpty() ? QString::fromUtf8(kNoStyleFile).arg(m_formatId)
                                           : QString::fromUtf8(kStyleNotLoaded).arg(m_formatId, m_styleFile));
        return;
    }
    // The margins are only read here. They reach the grid and the rulers when the caller goes on
    // to ShowFormatOnPage.
    DesignerFormats::ReadMargins(PrintFolders::CustomStyles() + m_styleFile, m_marginLeft, m_marginTop);
    LoadGridFromStyle();
    SetModified(false);
}

void CConfigPrintForm::LoadGridFromStyle()
{
    if (m_styleFile.isEmpty())
        return;
    m_grid->DeleteAllItems();
    m_gridMgr->ParaseXMLTplFile(PrintFolders::CustomStyles() + m_styleFile, 1);
    // Filling the grid from the file must not look like a change made by the user.
    m_grid->SetGridChanged(false);
}

bool CConfigPrintForm::OnSaveFormat()
{
    // The name is appended to the styles folder, so only a plain file name is accepted.
    if (!m_styleLoaded || !PrintFolders::IsPlainFileName(m_styleFile)) {
        TellDesigner(m_styleFile.isEmpty() ? QString::fromUtf8(kNoStyleFile).arg(m_formatId)
                                           : QString::fromUtf8(kSaveRefused).arg(m_formatId));
        return false;
    }
    // The inner block restores the normal cursor before a message about a failed write appears.
    bool written = false;
    {
        WaitCursor wait;
        written = DesignerFormats::WriteStyle(*m_gridMgr, PrintFolders::CustomStyles() + m_styleFile, m_marginLeft, m_marginTop);
    }
    if (!written) {
        TellDesigner(QString::fromUtf8(kSaveFailed).arg(m_styleFile));
        return false;
    }
    // Reached only after a successful write, so a failed save keeps the mark and the save button
    // stays enabled.
    SetModified(false);
    DesignerFormats::RememberFormat(m_formatId);
    return true;
}

// Only the style file comes back; the control file stays as it is.
void CConfigPrintForm::OnRestoreDefault()
{
    const QString format = m_formats->currentText();
    if (m_kinds->currentText().isEmpty() || format.isEmpty())
        return;
    if (!AskOkCancel(QString::fromUtf8(kAskRestore).arg(format)))
        return;
    if (!PrintFolders::IsPlainFileName(m_styleFile))
        return;
    const QString delivered = PrintFolders::DefaultStyles() + m_styleFile;
    // Checked before the working file is removed: without a delivered copy the user's file stays
    // as it is.
    if (!QFileInfo::exists(delivered))
        return;
    const QString working = PrintFolders::CustomStyles() + m_styleFile;
    // QFile::copy doesn't overwrite an existing file, so the old one has to go first.
    QFile::remove(working);
    QFile::copy(delivered, working);
    // The copy takes over the permissions of its source. A delivered file that is read-only would
    // otherwise make later saves fail.
    QFile(working).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                  | QFileDevice::ReadOther);
    // With the id emptied, OnSelectFormat sees a different format and reads the restored file.
    m_formatId.clear();
    m_controlFile.clear();
    OnSelectFormat();
}

// Only the paper and the left and top margins are taken from the dialog.
void CConfigPrintForm::OnPageSetup()
{
    // The printer object only carries paper and margins into the dialog and back; nothing is
    // printed with it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(m_paper.PageSize());
    // Margins go from hundredths to millimetres: 1500 becomes 15.0. Right and bottom are passed as
    // 0.
    printer.setPageMargins(QMarginsF(m_marginLeft / 100.0, m_marginTop / 100.0, 0, 0), QPageLayout::Millimeter);
    if (!RunPageSetup(printer, this))
        return;
    const QPageLayout layout = printer.pageLayout();
    m_paper.Take(layout.pageSize());
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    // Rounding keeps a product that falls just below a whole number from losing a hundredth.
    m_marginLeft = qRound(margins.left() * 100);
    m_marginTop = qRound(margins.top() * 100);
    SetPageSize(m_paper.size / 10);
    SetScrollSize(QSize(m_pageSize.width(), m_pageSize.height() + 400));
    update();
    // Unlike after loading, the modified mark set on this way is left standing, so an accepted
    // dialog can be saved with the format.
    MarginsToRulers();
}

void CConfigPrintForm::SetRulerMargins(int leftTwips, int topTwips)
{
    // 567 twips are 10 mm and give 100 tenths. The grid moves by that distance within the page,
    // and the margin is stored as 1000 hundredths.
    const int mx = DesignerUnits::TwipsToTenths(leftTwips);
    const int my = DesignerUnits::TwipsToTenths(topTwips);
    m_grid->move(PixelsX(mx), PixelsY(my));
    m_grid->update();
    m_marginLeft = mx * 10;
    m_marginTop = my * 10;
    SetModified(true);
}

void CConfigPrintForm::SetModified(bool modified)
{
    m_modified = modified;
    // The save button follows the mark, so m_modified should be changed through this method.
    m_save->setEnabled(modified);
}

void CConfigPrintForm::FitGridToContent()
{
    // Layouts carry no heading row or column: every row and column is the page's.
    int width = 0;
    int height = 0;
    // Widths are added up in tenths and converted once at the end, so rounding errors of single
    // columns don't accumulate.
    for (int c = 0; c < m_grid->GetColumnCount(); ++c)
        width += m_grid->GetColumnWidth(c);
    for (int r = 0; r < m_grid->GetRowCount(); ++r)
        height += m_grid->GetRowHeight(r);
    // The 5 extra pixels leave a little room beyond the last row and column.
    m_grid->resize(PixelsX(width) + 5, PixelsY(height) + 5);
    m_grid->EnableScrollBars(false);
}

void CConfigPrintForm::ShowRulerTipX(bool show)
{
    m_tipX->setVisible(show);
}

void CConfigPrintForm::ShowRulerTipY(bool show)
{
    m_tipY->setVisible(show);
}

void CConfigPrintForm::MoveRulerTipX(int millimetres)
{
    m_tipX->setText(QStringLiteral("%1毫米").arg(millimetres));
    // Measured from the resting label, not from the current place, so repeated moves don't add up.
    // For 35 mm the label stands 350 tenths to the right of it.
    m_tipX->setGeometry(m_tipXRest->geometry().translated(PixelsX(millimetres * 10), 0));
}

void CConfigPrintForm::MoveRulerTipY(int millimetres)
{
    m_tipY->setText(QStringLiteral("%1毫米").arg(millimetres));
    m_tipY->setGeometry(m_tipYRest->geometry().translated(0, PixelsY(millimetres * 10)));
}

// Closing offers unsaved edits for saving and keeps the paper for next time.
void CConfigPrintForm::Closing()
{
    if (m_modified && AskOkCancel(QString::fromUtf8(kAskSaveOnClose)))
        OnSaveFormat();
    // The paper isn't part of the style file, so it is kept even if the user declines to save the
    // format.
    m_paper.Save();
}
