/*
 * Streams the filtered rows straight into a workbook. Export opens the book, lets DetailSheet
 * register its formats and write the heading, then passes each row from StreamDetailLog to
 * WriteRow, and saves only when the read has succeeded. Texts come from
 * ChargeDetailColumns::RowTexts, but amounts and quantities are taken from the row itself and
 * written as numbers. The sheet has the branch column at all times, so its columns sit one to the
 * right of the branchless order.
 */
#include "chargedetailexport.h"

#include "chargedetailcolumns.h"
#include "chargeloglookup.h"
#include "chargeworkbook.h"

#include "checkright.h"
#include "recordsetlease.h"

using namespace ChargeDetailQueries;

namespace ChargeDetailExport {

namespace {

const char kDetailExportTitle[] = "收费明细日志";
// Same number as in the detail log window; keep the two equal so that both pass the same answer to
// the reader.
constexpr int kDetailExportRightPhones = 201;

struct DetailSheetColumn {
    const char *header;
    double width;
};
// 36 columns: the 35 of ChargeDetailColumns::kColumns with the branch put in at index 1. WriteRow
// relies on this order.
const DetailSheetColumn kDetailSheetColumns[36] = {
    {"No.", 8},         {"收费门店", 12},  {"收款员", 10},     {"收费日期", 12},  {"收费票据id", 12}, {"收费票据号", 12},
    {"医生id", 12},     {"医生", 8},       {"助理医生id", 12}, {"助理医生", 8},   {"护士id", 12},     {"护士", 8},
    {"患者id", 12},     {"患者", 8},       {"手机", 15},       {"电话", 10},      {"来源渠道", 12},   {"地址", 15},
    {"生日", 12},       {"病历号", 12},    {"性别", 6},        {"收费项目", 20},  {"收费分类", 10},   {"财务分类", 10},
    {"初复诊", 6},      {"数量", 8},       {"应收金额", 12},   {"折后金额", 12},  {"欠费金额", 10},   {"实收金额", 10},
    {"治疗牙位", 12},   {"折扣原因", 12},  {"收费备注", 20},   {"补交备注", 20},  {"退费、作废原单据id", 20},
    {"补交原单据id", 20}};

// Sheet columns are the window's columns moved right by the branch column.
constexpr int kDetailSheetVisit = ChargeDetailColumns::kVisitColumn + 1;
constexpr int kDetailSheetQuantity = ChargeDetailColumns::kQuantityColumn + 1;
constexpr int kDetailSheetRepayNote = ChargeDetailColumns::kRepayNoteColumn + 1;
// Quantity is sheet column 25, so the four amounts take columns 26 to 29: fee, discounted fee,
// debt and sum paid.
constexpr int kDetailSheetFirstAmount = kDetailSheetQuantity + 1;
constexpr int kDetailSheetChargeDate = 3;
constexpr int kDetailSheetBirthday = 18;

// Writes the heading and the rows of one sheet. It holds only a reference to the book, which must
// outlive it, and picks the red or the black formats for each row.
class DetailSheet
{
public:
    explicit DetailSheet(CXlsxBook &book)
        : m_book(book)
    {
        const ChargeWorkbook::Formats formats = ChargeWorkbook::AddFormats(book, CXlsxBook::Align::Left);
        m_header = formats.header;
        m_black = formats.black;
        m_red = formats.red;
    }

    void WriteHeader()
    {
        for (int col = 0; col < int(std::size(kDetailSheetColumns)); ++col) {
            m_book.WriteText(0, col, QString::fromUtf8(kDetailSheetColumns[col].header), m_header);
            m_book.SetColumnWidth(col, col, kDetailSheetColumns[col].width);
        }
    }

    // texts: the window's cells (ChargeDetailColumns::RowTexts).
    void WriteRow(int row, const DetailRow &detail, const QStringList &texts, const QString &branch)
    {
        const ChargeWorkbook::RowFormats &f = detail.refund ? m_red : m_black;
        // The heading is sheet row 0, so the sheet row serves as the running number as well.
        m_book.WriteNumber(row, 0, row, f.count);
        m_book.WriteText(row, 1, branch, f.text);
        for (int i = 1; i < texts.size(); ++i) {
            // Text i goes to column i + 1, past the branch: the 35 texts fill columns 2 to 35,
            // text 0 being unused.
            const int col = i + 1;
            if (col == kDetailSheetVisit) {
                // Its kind is filled last, without a format.
                if (!detail.visit.isEmpty())
                    m_book.WriteText(row, col, detail.visit);
            } else if (col == kDetailSheetRepayNote) {
                // On a repayment the note is written without a format; on any other row the cell
                // is blank in the black format, even when the row is red.
                detail.repayment ? m_book.WriteText(row, col, detail.repayNote) : m_book.WriteText(row, col, QString(), m_black.text);
            } else if (col == kDetailSheetQuantity && !detail.repayment) {
                // A general number: a quantity of 2.5 stays 2.5.
                m_book.WriteNumber(row, col, detail.quantity.toDouble(), f.text);
            } else if (col >= kDetailSheetFirstAmount && col < kDetailSheetFirstAmount + 4) {
                // Takes the values from the row, since the texts are already formatted and blank
                // for repayments.
                WriteAmount(row, col, detail, f);
            } else if (col == kDetailSheetChargeDate || col == kDetailSheetBirthday) {
                ChargeWorkbook::WriteDateOrText(m_book, row, col, texts[i], f);
            } else if (col == ChargeDetailColumns::kToothColumn + 1) {
                m_book.WriteText(row, col, detail.repayment ? QString() : detail.description, f.text);
            } else {
                // The quantity of a repayment also ends here, and its text is empty.
                m_book.WriteText(row, col, texts[i], f.text);
            }
        }
    }

private:
    // Writes one of the four amounts; col must lie in 26 to 29, as it picks the array entry.
    // Column 28 gives index 2, the debt, and column 29 gives index 3, the sum paid, which is the
    // only one a repayment shows.
    void WriteAmount(int row, int col, const DetailRow &detail, const ChargeWorkbook::RowFormats &f)
    {
        const int index = col - kDetailSheetFirstAmount;
        if (detail.repayment && index < 3) {
            m_book.WriteText(row, col, QString(), f.text);
            return;
        }
        const double amounts[] = {detail.fee, detail.discountFee, detail.discountFee - detail.factPay,
                                  detail.factPay};
        m_book.WriteNumber(row, col, amounts[index], f.money);
    }

    CXlsxBook &m_book;
    int m_header = -1;
    ChargeWorkbook::RowFormats m_black {}, m_red {};
};

} // namespace

// Returns true only when Save does. If no book is opened, no recordset is had or the read breaks
// off, it returns before Save.
bool Export(PFN_BUS_SEND busSend, QWidget *parent, const DetailFilter &filter, bool headOffice, CChargeCache &cache)
{
    const QString title = QString::fromUtf8(kDetailExportTitle);
    // Rows go out one after another, so the book keeps none of them in memory.
    const std::unique_ptr<CXlsxBook> opened = ChargeWorkbook::Open(parent, title);
    if (!opened)
        return false;
    CXlsxBook &book = *opened;
    DetailSheet sheet(book);
    sheet.WriteHeader();
    CChargeLogLookup lookup(busSend);
    {
        CRecordsetLease rs(busSend);
        if (!rs)
            return false;
        // Row 0 already holds the heading, so the data begins at 1.
        int row = 1;
        // The first callback does nothing, because a sheet needs no room made in advance.
        if (!StreamDetailLog(rs.Get(), filter, CheckRight(busSend, kDetailExportRightPhones, false) != 0,
                             {[](int) {},
                              [&](const DetailRow &detail) {
                                  sheet.WriteRow(row++, detail, ChargeDetailColumns::RowTexts(detail, cache, lookup),
                                                 headOffice ? lookup.BranchName(detail.section) : QString());
                              }})) {
            // Rows may already have been written when the read fails; leaving here keeps a partial
            // list from being saved as a complete one.
            ChargeWorkbook::TellReadFailed(title);
            return false;
        }
    }
    return ChargeWorkbook::Save(book, title);
}

} // namespace ChargeDetailExport
