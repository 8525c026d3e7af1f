// CGlyphView: the scrolling view that shows one page, prints it and turns
// clicks into calls of the client's ButtonCommand. A client derives its
// view from it:
//
//   class RecordView : public CGlyphView {
//       CRecord m_rows;          // owned by the client, kept by the view
//       MyCommands m_cmd;        // derived from ButtonCommand
//   public:
//       RecordView() {
//           CreatePage("glyphview", path, &m_rows);
//           AddButtonCommand("修改", &m_cmd);  // a button of the strip
//           AddButtonCommand(&m_cmd);          // clicks and double clicks
//           m_bPrintAll = 0;                   // print only the clicked block
//       }
//       void Reload() { m_rows.ClearRecord(); /* SetRecord ... */ RefreshPage(&m_rows); }
//   };
//
// A click on a selectable glyph moves the button strip above it and calls
// BlockClick; a strip button calls ButtonClick with its caption; a double
// click calls BlockDBClick. Printing: Print() runs the page loop on any
// printer (PDF included); PrintWithDialog() and PrintPreview() add the
// dialogs. Paper pages (748 x 1090 units) match printed pages only when the
// printable area is 1090/96 inch high: FitPaper() sets the margins so (A4:
// about 4 mm top and bottom).
// The view owns its page, glyphs and buttons and frees them when it goes
// away; the registry (glyphmanager.h) knows it until then.
#pragma once

#include "glyphtypes.h"

#include <QAbstractScrollArea>

class ButtonCommand;
class ButtonDecorator;
class ButtonVisitor;
class CRecord;
class Decorator;
class Glyph;
class Page;
class QPrinter;

class CGlyphViewHelper
{
public:
    Page *page = nullptr;
    ButtonDecorator *strip = nullptr;
};

class CGlyphView : public QAbstractScrollArea
{
public:
    ~CGlyphView() override;

    // Builds the page once (later calls return the same helper): geometry
    // and blocks from xmlFile, body rows from rows (kept, not owned).
    CGlyphViewHelper *CreatePage(const char *name, const QString &xmlFile, CRecord *rows);
    // The handler of clicks and double clicks, and the buttons' default.
    void AddButtonCommand(ButtonCommand *command);
    // A strip button with that caption (its command rebound when it exists);
    // nullptr means the page's handler at the time of the call.
    void AddButtonCommand(const char *caption, ButtonCommand *command);
    // Rebuilds the page from rows (the same CRecord, changed).
    void RefreshPage(CRecord *rows);
    void SetShowPaper(unsigned mode);
    void CalcScrollSize();

    Page *GetPage() const;
    Decorator *GetDecorator() const;
    ButtonDecorator *GetButtonStrip() const;
    QString GetPageName() const;
    CRecord *GetRecord() const { return m_rows; }

    // 1: printing prints the whole page; 0: only the block of the glyph
    // that carries the button strip.
    int m_bPrintAll = 1;

    // The page loop on any printer; returns the number of pages printed.
    int Print(QPrinter *printer);
    bool PrintWithDialog();
    void PrintPreview();
    static void FitPaper(QPrinter *printer);

    // Mouse handling, in viewport coordinates (also for clients that send
    // a click themselves).
    virtual void OnLButtonDown(QPoint clientPoint);
    virtual void OnLButtonUp(QPoint clientPoint);
    virtual void OnLButtonDblClk(QPoint clientPoint);
    // Activation makes this the registry's current view.
    virtual void OnActivateView(bool activate);
    QPoint ClientToLayout(QPoint clientPoint) const;

    // Draws the page (screen or one printed page, told by the painter).
    virtual void OnDraw(QPainter *painter);

protected:
    explicit CGlyphView(QWidget *parent = nullptr);

    // Maps layout units to the device; printPage from 1 when printing.
    virtual void OnPrepareDC(QPainter *painter, int printPage);
    // Page count of a print run.
    virtual int OnBeginPrinting(QPrinter *printer);
    virtual void OnEndPrinting(QPrinter *printer);
    // Frees page, strip and helper (also run by the destructor).
    void OnDestroy();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double ScaleX() const;
    double ScaleY() const;
    void Invalidate(const CRect &layoutRect);
    // Paper mode for printing the whole page, rebuilt paginated.
    void EnterPaperMode();
    // The block of the glyph that carries the strip, if any.
    Glyph *StripBlock() const;

    CGlyphViewHelper *m_helper = nullptr;
    ButtonVisitor *m_pressed = nullptr;
    CRecord *m_rows = nullptr;
    CRect m_savedRect;
    Glyph *m_movedBlock = nullptr;
    int m_stripBlockIndex = -3;
    QString m_layoutFile;
    // Device state of the running print job (0 when not printing).
    int m_printDpiX = 0;
    int m_printDpiY = 0;
    int m_printHeight = 0;
};
