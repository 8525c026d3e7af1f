// "打印配置": the print format designer. The user picks a printable kind and
// one of its formats, edits the format's grid on a white page of the paper's
// size, moves the page margins (rulers, "页面设置"), saves the format or
// restores the delivered one. It writes only style files, the memory file
// and the paper settings in Config.xml.
#pragma once

#include "designerformats.h"
#include "paperchoice.h"

#include <QScrollArea>

#include <functional>
#include <memory>

class CGridCtrl;
class CGridMgr;
class CMyEdit;
class CRuler;
class CRulerV;
class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;

class CConfigPrintForm : public QScrollArea {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CConfigPrintForm(QWidget *parent = nullptr);
    ~CConfigPrintForm() override;

    // Stands in for the page setup dialog (tests): it may change the
    // printer's page and margins and returns true for OK. Empty: the dialog.
    using PageSetupHook = std::function<bool(QPrinter &, QWidget *)>;
    static void SetPageSetupHook(PageSetupHook hook);
    // Stands in for the package file dialogs (tests): save or open, the
    // proposed name; an empty answer cancels. Empty: the dialogs.
    using PackageChooser = std::function<QString(bool save, const QString &proposed)>;
    static void SetPackageChooser(PackageChooser chooser);

    // Operations the lists and buttons run.
    void OnSelectKind();
    void OnSelectFormat();
    // False after telling the user why nothing was written.
    bool OnSaveFormat();
    void OnRestoreDefault();
    void OnPageSetup();
    void OnImportPackage();
    void OnExportPackage();
    void FillKindList();
    void LoadKindFormats(const QString &kind);
    QList<DesignerFormat> ListKindFormats(const QString &kind) const;

    // Called by the rulers and the page window.
    void ShowRulerTipX(bool show);
    void ShowRulerTipY(bool show);
    void MoveRulerTipX(int millimetres);
    void MoveRulerTipY(int millimetres);
    // Margins in ruler twips: moves the grid on the page, marks the format edited.
    void SetRulerMargins(int leftTwips, int topTwips);
    void SetModified(bool modified);
    void FitGridToContent();

    // State, for the rulers, the packages and tests.
    bool IsModified() const { return m_modified; }
    int MarginLeft() const { return m_marginLeft; }
    int MarginTop() const { return m_marginTop; }
    const QString &FormatId() const { return m_formatId; }
    const QString &ControlFile() const { return m_controlFile; }
    const QString &StyleFile() const { return m_styleFile; }
    // False when the shown format's style file did not load: the page is
    // empty and nothing is saved under its name.
    bool IsStyleLoaded() const { return m_styleLoaded; }
    const PaperChoice &Paper() const { return m_paper; }
    // The page in tenths of a millimetre, and the form's scroll size.
    QSize PageSize() const { return m_pageSize; }
    QSize ScrollSize() const { return m_scrollSize; }
    // Margins the rulers show, in twips.
    int LeftMarginTwips() const { return m_leftMarginTwips; }
    int TopMarginTwips() const { return m_topMarginTwips; }
    void SetLeftMarginTwips(int twips) { m_leftMarginTwips = twips; }
    void SetTopMarginTwips(int twips) { m_topMarginTwips = twips; }
    CRuler *Ruler() const { return m_ruler; }
    CRulerV *RulerV() const { return m_rulerV; }
    // The rulers take the page, the margins and where the page lies.
    void UpdateRulers();
    CGridCtrl *Grid() const { return m_grid; }
    CMyEdit *PageWindow() const { return m_pageWnd; }
    QComboBox *KindList() const { return m_kinds; }
    QComboBox *FormatList() const { return m_formats; }
    QLineEdit *RulerTipX() const { return m_tipX; }
    QLineEdit *RulerTipY() const { return m_tipY; }
    QPushButton *SaveButton() const { return m_save; }
    // Places of the horizontal and vertical rulers.
    QWidget *RulerPlaceX() const { return m_rulerPlaceX; }
    QWidget *RulerPlaceY() const { return m_rulerPlaceY; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CreateRulers();
    void BuildLayout();
    void BuildGrid();
    void InitialUpdate();
    void LoadFormat();
    void LoadGridFromStyle();
    void ShowFormatOnPage();
    void MarginsToRulers();
    void SetPageSize(const QSize &tenths);
    void SetScrollSize(const QSize &tenths);
    void Closing();
    // Unsaved edits offered for saving before the page shows something else.
    void OfferSave();
    void TellDesigner(const QString &text) const;
    int PixelsX(int tenths) const;
    int PixelsY(int tenths) const;

    std::unique_ptr<CGridMgr> m_gridMgr;
    CGridCtrl *m_grid = nullptr;
    QString m_formatId;
    QString m_controlFile;
    QString m_styleFile;
    bool m_modified = false;
    bool m_styleLoaded = false;
    CMyEdit *m_pageWnd = nullptr;
    PaperChoice m_paper;
    int m_marginLeft = 0;
    int m_marginTop = 0;
    int m_leftMarginTwips = 0;
    int m_topMarginTwips = 0;
    QSize m_pageSize{2100, 2900};
    QSize m_scrollSize;

    QWidget *m_body = nullptr;
    QComboBox *m_kinds = nullptr;
    QComboBox *m_formats = nullptr;
    QPushButton *m_pageSetup = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_export = nullptr;
    QWidget *m_rulerPlaceX = nullptr;
    QWidget *m_rulerPlaceY = nullptr;
    CRuler *m_ruler = nullptr;
    CRulerV *m_rulerV = nullptr;
    QLineEdit *m_tipX = nullptr;
    QLineEdit *m_tipXRest = nullptr;
    QLineEdit *m_tipY = nullptr;
    QLineEdit *m_tipYRest = nullptr;
};
