// CGlyphView: showing, clicking and printing a page.
#include "glyphview.h"

#include "buttoncommand.h"
#include "buttondecorator.h"
#include "buttonvisitor.h"
#include "glyphmanager.h"
#include "page.h"
#include "record.h"

#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>

#include <stdexcept>

// Keeps one page and its button strip in a scrolling widget, and sends both screen paints and
// print runs through OnPrepareDC and OnDraw. CreatePage has to come first: until then GetPage
// returns null, and painting, clicks and printing do nothing. Mouse points are turned into layout
// units, tried on the strip before the page, and reported to a ButtonCommand. Printing alters the
// page itself, by laying it out as paper or by moving one block, and a later screen draw undoes
// this.
CGlyphView::CGlyphView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
}

CGlyphView::~CGlyphView()
{
    OnDestroy();
}

Page *CGlyphView::GetPage() const { return m_helper ? m_helper->page : nullptr; }
ButtonDecorator *CGlyphView::GetButtonStrip() const { return m_helper ? m_helper->strip : nullptr; }
Decorator *CGlyphView::GetDecorator() const { return GetButtonStrip(); }

QString CGlyphView::GetPageName() const
{
    return GetPage() ? QString::fromUtf8(GetPage()->GetName()) : QString();
}

CGlyphViewHelper *CGlyphView::CreatePage(const char *name, const QString &xmlFile, CRecord *rows)
{
    // A second call changes nothing: its name, file and rows are ignored and the existing helper
    // comes back.
    if (m_helper)
        return m_helper;
    m_helper = new CGlyphViewHelper;
    m_helper->page = new Page;
    m_helper->page->SetName(name);
    // Kept because OnDraw reads the page properties from this file again after a full print.
    m_layoutFile = xmlFile;
    GlyphManager::Instance();
    m_helper->page->SetPageProp(xmlFile, viewport());
    m_rows = rows;
    m_helper->page->LoadXmlFile(xmlFile, rows);
    m_helper->strip = new ButtonDecorator;
    GlyphManager::Instance()->AddView(this);
    CalcScrollSize();
    return m_helper;
}

void CGlyphView::AddButtonCommand(ButtonCommand *command)
{
    if (Page *page = GetPage())
        page->SetCommand(command);
}

void CGlyphView::AddButtonCommand(const char *caption, ButtonCommand *command)
{
    Page *page = GetPage();
    if (!page)
        return;
    // The fallback is taken at this moment, so a page command set later does not reach the button.
    if (!command)
        command = page->GetCommand();
    // A caption already on the strip gets the new command instead of a second button.
    if (auto *button = dynamic_cast<ButtonVisitor *>(m_helper->strip->At(caption))) {
        button->SetCommand(command);
        return;
    }
    auto *button = new ButtonVisitor;
    button->SetName(caption);
    button->SetCommand(command);
    m_helper->strip->Add(button);
}

void CGlyphView::RefreshPage(CRecord *rows)
{
    Page *page = GetPage();
    if (!page)
        return;
    // The rebuilt page frees every glyph the strip or a print run pointed at.
    m_helper->strip->SetDecorator(nullptr);
    // Any negative index stops OnDraw from drawing the strip.
    m_stripBlockIndex = -3;
    m_movedBlock = nullptr;
    m_pressed = nullptr;
    page->RefreshPage(rows);
}

void CGlyphView::SetShowPaper(unsigned mode)
{
    if (Page *page = GetPage())
        page->SetShowPaper(int(mode));
}

double CGlyphView::ScaleX() const { return viewport()->logicalDpiX() / 96.0; }
double CGlyphView::ScaleY() const { return viewport()->logicalDpiY() / 96.0; }

void CGlyphView::CalcScrollSize()
{
    Page *page = GetPage();
    if (!page)
        return;
    const int cx = page->GetRect()->right;
    int cy = page->GetRect()->bottom + page->GetPageExternHeight();
    if (page->GetShowPaper()) {
        // At least 1, because the next line divides by it.
        const int step = std::max(1, page->GetPaperHeight() + page->GetPageExternHeight());
        // Reserves whole sheets: with a step of 1100, a height of 2500 gives 1100 * 3 = 3300, plus
        // the top offset.
        cy = step * (cy / step + 1) + page->GetPageTop();
    }
    if (cy == 0)
        return;
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, int(cx * ScaleX()) - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(std::max(1, view.width() / 10));
    verticalScrollBar()->setRange(0, std::max(0, int(cy * ScaleY()) - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(std::max(1, view.height() / 10));
}

QPoint CGlyphView::ClientToLayout(QPoint p) const
{
    // Undoes the screen branch of OnPrepareDC, so the scroll offset, in device pixels, is added
    // before dividing. At 144 dpi with a scroll of 50, x = 100 becomes 150 / 1.5 = 100.
    return QPoint(int((p.x() + horizontalScrollBar()->value()) / ScaleX()),
                  int((p.y() + verticalScrollBar()->value()) / ScaleY()));
}

void CGlyphView::Invalidate(const CRect &r)
{
    const int x = int(r.left * ScaleX()) - horizontalScrollBar()->value();
    const int y = int(r.top * ScaleY()) - verticalScrollBar()->value();
    // The extra pixels make up for the truncation to int and for lines drawn on the edges.
    viewport()->update(QRect(x - 1, y - 1, int(r.Width() * ScaleX()) + 3, int(r.Height() * ScaleY()) + 3));
}

void CGlyphView::OnPrepareDC(QPainter *painter, int printPage)
{
    if (printPage <= 0) {
        // Translation comes before scaling because the scroll values are device pixels; the other
        // way round they would be scaled too.
        painter->translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
        painter->scale(ScaleX(), ScaleY());
        return;
    }
    const Page *page = GetPage();
    const int e = page ? page->GetPageExternHeight() * m_printDpiY / 96 : 0;
    const int v = m_printHeight;
    // Paper mode also skips the gap between sheets. At 600 dpi a gap of 10 units is 62 pixels, so
    // with 6000 pixels a page, page 3 starts at 12124 instead of 12000.
    const int offset = page && page->GetShowPaper() ? (v + e) * (printPage - 1) : v * (printPage - 1);
    painter->translate(0, -offset);
    painter->scale(m_printDpiX / 96.0, m_printDpiY / 96.0);
}

void CGlyphView::OnDraw(QPainter *painter)
{
    Page *page = GetPage();
    if (!page)
        return;
    if (!IsPrinting(painter)) {
        // A single-block print left the block at the origin; the first screen draw after it puts
        // the saved rectangle back.
        if (m_bPrintAll == 0 && m_movedBlock) {
            const CRect &r = m_savedRect;
            m_movedBlock->SetRect(r.left, r.top, r.right, r.bottom);
            m_movedBlock = nullptr;
        }
        // Leaves the paper layout after a full print: the properties are read anew and the mode is
        // switched off before RefreshPage rebuilds the page under them.
        if (m_bPrintAll == 1 && page->GetShowPaper()) {
            page->SetPageProp(m_layoutFile, viewport());
            page->SetShowPaper(0);
            RefreshPage(m_rows);
        }
        page->Draw(painter);
        if (m_stripBlockIndex >= 0)
            m_helper->strip->Draw(painter);
        return;
    }
    if (m_bPrintAll == 1) {
        EnterPaperMode();
        page->Draw(painter);
        return;
    }
    Glyph *block = StripBlock();
    if (!block)
        return;
    // True on the first printed sheet only. Later sheets would otherwise save the already moved
    // rectangle over the real one.
    if (block != m_movedBlock) {
        m_movedBlock = block;
        m_savedRect = *block->GetRect();
        block->SetRect(0, 0, 0, 0);
    }
    block->Draw(painter);
}

Glyph *CGlyphView::StripBlock() const
{
    Page *page = GetPage();
    if (!page || !m_helper->strip->GetDecorator())
        return nullptr;
    try {
        // The index can be out of date or negative; an out_of_range from At then counts as no
        // block.
        return page->At(m_stripBlockIndex);
    } catch (const std::out_of_range &) {
        return nullptr;
    }
}

void CGlyphView::EnterPaperMode()
{
    Page *page = GetPage();
    // Print runs get here from OnBeginPrinting and again from OnDraw for each sheet; this test
    // limits the rebuild to the first time.
    if (!page || page->GetShowPaper())
        return;
    page->SetShowPaper(1);
    page->SetPageProp(page->GetPaperWidth(), 0, page->GetPageTop(), page->GetBlockExternHeight());
    // Comes last, so that the page is rebuilt with the paper mode and properties set above.
    RefreshPage(m_rows);
}

int CGlyphView::OnBeginPrinting(QPrinter *printer)
{
    // Counted on the paginated page: glyphs moved past paper edges make it
    // taller than on screen, and a short count would cut off the end.
    if (m_bPrintAll == 1)
        EnterPaperMode();
    const Page *page = GetPage();
    int height = page ? page->GetHeight() : 0;
    // One block alone takes its own height, not the whole page's: the
    // pages after it would come out blank.
    if (m_bPrintAll == 0)
        if (Glyph *block = StripBlock())
            height = block->GetRect()->Height() + page->GetPageHeadHeight();
    // Multiplies before dividing to keep precision. At 600 dpi, a height of 2000 on a printer 6600
    // pixels high gives 12500 / 6600 = 1, plus 1 for the started sheet, so 2.
    return m_printDpiY * height / 96 / std::max(1, printer->height()) + 1;
}

void CGlyphView::OnEndPrinting(QPrinter *) {}

int CGlyphView::Print(QPrinter *printer)
{
    if (!GetPage() || !printer)
        return 0;
    // Must be set before OnBeginPrinting, which counts sheets with the vertical resolution, and
    // before OnPrepareDC, which scales with all three.
    m_printDpiX = printer->logicalDpiX();
    m_printDpiY = printer->logicalDpiY();
    m_printHeight = printer->height();
    const int pages = OnBeginPrinting(printer);
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    for (int n = 1; n <= pages; ++n) {
        // Starting the painter already opens the first sheet, so a new one is needed only between
        // sheets.
        if (n > 1)
            printer->newPage();
        // OnPrepareDC adds to the current transform; without save and restore the offsets and
        // scales would pile up from sheet to sheet.
        painter.save();
        OnPrepareDC(&painter, n);
        OnDraw(&painter);
        painter.restore();
    }
    painter.end();
    m_printDpiX = m_printDpiY = m_printHeight = 0;
    OnEndPrinting(printer);
    // Besides repainting, this brings on the screen draw that puts the page back as it was before
    // printing.
    viewport()->update();
    return pages;
}

void CGlyphView::FitPaper(QPrinter *printer)
{
    const QRectF full = printer->pageLayout().fullRect(QPageLayout::Inch);
    // Centres an area of 748 by 1090 layout units on the sheet. A4 gets about 6 mm at the sides
    // and 4.3 mm at top and bottom; smaller paper gets 0.
    const double tb = std::max(0.0, (full.height() - 1090.0 / 96.0) / 2) * 25.4;
    const double lr = std::max(0.0, (full.width() - 748.0 / 96.0) / 2) * 25.4;
    printer->setPageMargins(QMarginsF(lr, tb, lr, tb), QPageLayout::Millimeter);
}

bool CGlyphView::PrintWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    FitPaper(&printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return Print(&printer) > 0;
}

void CGlyphView::PrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    FitPaper(&printer);
    QPrintPreviewDialog dialog(&printer, this);
    // The dialog can ask for painting repeatedly, for instance after a change of paper, and each
    // request is a complete Print run on the printer it passes.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { Print(p); });
    dialog.exec();
}

void CGlyphView::OnLButtonDown(QPoint clientPoint)
{
    const QPoint pt = ClientToLayout(clientPoint);
    Block *block = nullptr;
    Glyph *glyph = nullptr;
    m_pressed = nullptr;
    Page *page = GetPage();
    if (!page || !m_helper->strip)
        return;
    ButtonDecorator *strip = m_helper->strip;
    Glyph *hit = nullptr;
    // The strip is tried first because it can lie over other glyphs, and the button on top should
    // get the click.
    if (strip->PtInRect(pt, hit)) {
        m_pressed = static_cast<ButtonVisitor *>(hit);
        m_pressed->SetSelected(1);
        Invalidate(*m_pressed->GetRect());
        glyph = hit;
    } else if (page->PtInRect(pt, block, glyph) && strip->GetDecorator() != glyph) {
        // Invalidated before and after SetDecorator, since the strip has to vanish from its old
        // place and appear in the new one.
        Invalidate(*strip->GetRect());
        strip->SetDecorator(glyph);
        // Kept as an index, from which StripBlock finds the block again when it is printed alone.
        m_stripBlockIndex = page->GetIndex(block);
        Invalidate(*strip->GetRect());
    }
    // Runs for button hits as well: block is then null and glyph is the button itself.
    if (ButtonCommand *command = page->GetCommand())
        command->BlockClick(block, glyph);
}

void CGlyphView::OnLButtonUp(QPoint clientPoint)
{
    const QPoint pt = ClientToLayout(clientPoint);
    Page *page = GetPage();
    if (!page || !m_helper->strip)
        return;
    ButtonDecorator *strip = m_helper->strip;
    ButtonCommand *call = nullptr;
    Glyph *hit = nullptr;
    // A click counts only when it is released on the button where it began. The hit test also
    // clears the pressed flags, so a release elsewhere lets the button up too.
    if (strip->PtInRect(pt, hit) && hit == m_pressed) {
        m_pressed->SetSelected(0);
        if (m_pressed->GetEnabled())
            call = m_pressed->GetCommand();
    }
    if (m_pressed)
        Invalidate(strip->GetButtonRect());
    if (!call)
        return;
    Glyph *g = strip->GetDecorator();
    Block *block = nullptr;
    if (g) {
        Glyph *inner = nullptr;
        // The strip knows just its glyph, so the block is found by a hit test one unit inside the
        // glyph's top left corner.
        page->PtInRect(QPoint(g->GetRect()->left + 1, g->GetRect()->top + 1), block, inner);
    }
    // Stays the last statement: a command that calls RefreshPage resets m_pressed and frees the
    // glyph, and nothing here reads them afterwards.
    call->ButtonClick(block, g, m_pressed->GetName());
}

void CGlyphView::OnLButtonDblClk(QPoint clientPoint)
{
    const QPoint pt = ClientToLayout(clientPoint);
    Page *page = GetPage();
    if (!page)
        return;
    Block *block = nullptr;
    Glyph *glyph = nullptr;
    // The hit test supplies the block, but the glyph reported is the one the strip decorates,
    // normally set by the first press of the double click.
    if (page->PtInRect(pt, block, glyph) && page->GetCommand())
        page->GetCommand()->BlockDBClick(block, m_helper->strip->GetDecorator());
}

void CGlyphView::OnActivateView(bool activate)
{
    if (!activate)
        return;
    CalcScrollSize();
    // A view without a page is not registered, so it must not become current either.
    if (GetPage())
        GlyphManager::Instance()->SetCurrentView(this);
}

void CGlyphView::OnDestroy()
{
    if (!m_helper)
        return;
    if (m_helper->page) {
        // Comes before the page is deleted, because RemoveView still reads the page name.
        GlyphManager::Instance()->RemoveView(this);
        m_helper->page->Delete();
        delete m_helper->page;
        m_helper->page = nullptr;
    }
    if (m_helper->strip) {
        // The strip's destructor does not free the buttons, so Delete has to run first.
        m_helper->strip->Delete();
        delete m_helper->strip;
    }
    delete m_helper;
    // Makes a repeated call return at the top, as when the destructor follows an earlier
    // OnDestroy.
    m_helper = nullptr;
    m_pressed = nullptr;
    m_movedBlock = nullptr;
}

void CGlyphView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    // The constructor turned off the automatic background, so it is painted here, before
    // OnPrepareDC, while coordinates are still viewport pixels like the event's rectangle.
    painter.fillRect(event->rect(), Qt::white);
    painter.setClipRect(event->rect());
    OnPrepareDC(&painter, 0);
    OnDraw(&painter);
}

void CGlyphView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
}

void CGlyphView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint());
}

void CGlyphView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event->position().toPoint());
}

void CGlyphView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Gaining keyboard focus is what makes this the current view.
    OnActivateView(true);
}

void CGlyphView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    CalcScrollSize();
}

void CGlyphView::scrollContentsBy(int, int)
{
    // Repaints everything instead of shifting pixels; OnPrepareDC picks up the new scroll values
    // during the paint.
    viewport()->update();
}
