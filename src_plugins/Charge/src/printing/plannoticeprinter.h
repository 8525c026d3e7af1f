// The treatment plan notice ("治疗计划告知书") the patient reads and signs:
// title, the plan's header, its items with a small tooth cross each, the
// total in figures and in capitals, the remark, this workstation's clause
// and the signature lines, laid out page by page on the printer by this
// code. Its options live in Config.xml under Treat_Plan and are read again
// at every print.
#pragma once

#include "bus.h"

#include <QRect>
#include <QString>

class CGridCtrl;
class CTreatPlanRecord;
class QFont;
class QPainter;
class QPrinter;

// The notice's options as Config.xml holds them; what is missing keeps its default.
struct PlanNoticeOptions {
    enum Bits {
        kTitle = 1, kBoldRules = 2, kPatientSignature = 4, kDoctorSignature = 8, kRemark = 16, kClause = 32,
        kBoldLabels = 64, kPageNumbers = 128
    };
    QString head = QStringLiteral("治疗计划告知书");
    int headSize = 16;
    int size = 10;
    QString clause = QStringLiteral("无");
    int state = 0;
    double lineTimes = 1.8;
    int left = 15, top = 15, right = 15, bottom = 15;

    static PlanNoticeOptions Load();
};

class CPlanNoticePrinter {
public:
    explicit CPlanNoticePrinter(PFN_BUS_SEND busSend) : m_busSend(busSend) {}

    // What the next print shows; none of it is owned.
    void Set(CTreatPlanRecord *plan, CGridCtrl *items, double total);
    // With no printer the print dialog asks for one. False when nothing
    // was printed or a page failed.
    bool Print(QPrinter *printer = nullptr);

private:
    struct Line {
        int left = 0, top = 0, right = 0, bottom = 0;   // bottom exclusive
        int Height() const { return bottom - top; }
    };

    bool PrintPages(QPrinter &printer, QPainter &painter);
    bool NewPage(QPrinter &printer, QPainter &painter, Line &line);
    Line NextLine(const Line &line, int height) const;
    // Writes on from the line's right edge, wrapping by characters inside
    // the bound; true when the text ran past the bound's bottom.
    bool DrawWrappedText(QPainter &painter, const QString &text, Line &line, const QRect &bound);
    void PrintHeader(QPainter &painter, Line &line);
    void PrintTableHead(QPainter &painter, Line &line);
    void PrintRow(QPainter &painter, int row, const Line &box, bool lastOnPage);
    void DrawTeeth(QPainter &painter, const QString &tokens, int x0, int y0);
    void PrintTotals(QPainter &painter, const Line &line);
    bool PrintRemarkAndClause(QPainter &painter, Line &line, const QFont &body, const QFont &label);
    void PrintSignatures(QPainter &painter, const Line &line);
    void PrintPageNumber(QPainter &painter);
    void Rule(QPainter &painter, int y);

    PFN_BUS_SEND m_busSend;
    CTreatPlanRecord *m_plan = nullptr;
    CGridCtrl *m_items = nullptr;
    double m_total = 0;
    PlanNoticeOptions m_options;
    QRect m_page;
    int m_teethWidth = 0, m_unitWidth = 0, m_priceWidth = 0, m_quantityWidth = 0, m_amountWidth = 0;
    int m_pointUnit = 1, m_lineH = 0, m_rowH = 0, m_gap = 4, m_padX = 4, m_boldWidth = 5;
    int m_pageNumber = 1;
};
