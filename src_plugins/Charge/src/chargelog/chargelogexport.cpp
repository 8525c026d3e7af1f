/*
 * Writes the receipts of a filter into a workbook without holding them all in memory. Export opens
 * the book, has the sheet write its two heading rows, then streams the receipts in batches,
 * reading the texts and names of each batch before its rows go out. The sheet adds up the amounts
 * as it writes, so the total row needs no second pass and must come last. Column positions follow
 * from the order in which the heading tables and WriteReceipt run, and the two have to agree.
 */
#include "chargelogexport.h"

#include "chargeloglookup.h"
#include "chargeworkbook.h"

#include "recordsetlease.h"

using namespace ChargeLogQueries;

namespace ChargeLogExport {

namespace {

const char kChargeLogExportTitle[] = "收费日志";

struct ChargeLogSheetColumn {
    const char *header;
    double width;
};
// WriteReceipt writes receiver, server, assistant and business in this same order; a change on one
// side needs the other.
const ChargeLogSheetColumn kChargeLogSheetStaff[] = {{"收款员", 10}, {"医生", 8}, {"助理医生", 8}, {"护士", 8}};
const ChargeLogSheetColumn kChargeLogSheetLead[] = {{"病历号", 12},   {"患者", 8},       {"手机电话", 25},
                                                    {"票据号", 12},   {"划价日期", 12},  {"收费日期", 12},
                                                    {"本单总额", 12}, {"本单优惠", 12},  {"本单欠费", 12}};
const char *const kChargeLogSheetDue[] = {"合计", "本单应收", "补缴欠费"};
const char *const kChargeLogSheetPaid[] = {"合计", "现 金", "银行卡", "会员卡本金", "会员卡赠金"};
const ChargeLogSheetColumn kChargeLogSheetTail[] = {{"治疗项目", 25}, {"备注", 15}, {"折扣原因", 15}, {"会员卡卡号", 15}};
constexpr double kChargeLogAmountWidth = 12;

class ChargeLogSheet
{
public:
    // The book and the method list are kept by reference, so both must outlive the sheet.
    ChargeLogSheet(CXlsxBook &book, const QList<PAY_METHOD> &methods, bool headOffice)
        : m_book(book)
        , m_methods(methods)
        , m_headOffice(headOffice)
    {
        const ChargeWorkbook::Formats formats = ChargeWorkbook::AddFormats(book, CXlsxBook::Align::Right);
        m_header = formats.header;
        m_black = formats.black;
        m_red = formats.red;
    }

    // One number column, four staff columns and six from record number to charge date come first,
    // which makes 11; the branch column at the head office makes it 12.
    int FirstAmountColumn() const { return m_headOffice ? 12 : 11; }
    int AmountCount() const { return kFixedAmountCount + int(m_methods.size()); }

    // Written row by row: the first heading row whole, then the second.
    void WriteHeader()
    {
        int col = 0;
        // Column and text of each second-row heading wait here until the first row is finished.
        QList<QPair<int, QString>> below;
        const auto whole = [this, &col](const char *header, double width) {
            // A heading without a group covers both rows, 0 and 1, of its single column.
            m_book.Merge(0, 1, col, col, QString::fromUtf8(header), m_header);
            m_book.SetColumnWidth(col, col, width);
            ++col;
        };
        whole("No.", 8);
        if (m_headOffice)
            whole("收费门店", 12);
        for (const ChargeLogSheetColumn &column : kChargeLogSheetStaff)
            whole(column.header, column.width);
        for (const ChargeLogSheetColumn &column : kChargeLogSheetLead)
            whole(column.header, column.width);
        QStringList paid;
        for (const char *header : kChargeLogSheetPaid)
            paid << QString::fromUtf8(header);
        for (const PAY_METHOD &method : m_methods)
            paid << method.name;
        QStringList due;
        for (const char *header : kChargeLogSheetDue)
            due << QString::fromUtf8(header);
        // The group heading spans as many columns as it has headings under it, while each heading
        // still gets a column of its own. The due group stands before the paid group because
        // Amounts returns its values that way.
        for (const auto &[group, headers] : {std::pair{"本单费用", due}, std::pair{"本单实收", paid}}) {
            m_book.Merge(0, 0, col, col + int(headers.size()) - 1, QString::fromUtf8(group), m_header);
            for (const QString &header : headers) {
                below.append({col, header});
                m_book.SetColumnWidth(col, col, kChargeLogAmountWidth);
                ++col;
            }
        }
        for (const ChargeLogSheetColumn &column : kChargeLogSheetTail)
            whole(column.header, column.width);
        for (const auto &[at, header] : below)
            m_book.WriteText(1, at, header, m_header);
    }

    void WriteReceipt(int row, const ChargeLogReceipt &receipt, const ChargeLogTexts &texts, CChargeLogLookup &lookup)
    {
        // A refund changes the formats only; its amounts are written and summed with the sign the
        // receipt holds.
        const ChargeWorkbook::RowFormats &f = receipt.refund ? m_red : m_black;
        int col = 0;
        // Data begins in row 2, so row - 1 numbers the first receipt 1.
        m_book.WriteNumber(row, col++, row - 1, f.count);
        if (m_headOffice)
            m_book.WriteText(row, col++, lookup.BranchName(receipt.section), f.text);
        for (const QString &worker : {receipt.receiver, receipt.server, receipt.assistServer, receipt.business})
            m_book.WriteText(row, col++, lookup.WorkerName(worker), f.text);
        const CChargeLogLookup::Patient &patient = lookup.PatientOf(receipt.client);
        for (const QString &text : {patient.number, patient.name, patient.phones, receipt.fid})
            m_book.WriteText(row, col++, text, f.text);
        ChargeWorkbook::WriteDateOrText(m_book, row, col++, receipt.date, f);
        ChargeWorkbook::WriteDateOrText(m_book, row, col++, receipt.operTime, f);
        const std::vector<double> amounts = Amounts(receipt);
        // The first receipt sets the size. Later ones match it, since each was read with the same
        // method list.
        if (m_totals.empty())
            m_totals.assign(amounts.size(), 0.0);
        for (size_t i = 0; i < amounts.size(); ++i) {
            // The sum takes the unrounded value, not the text of a cell.
            m_totals[i] += amounts[i];
            m_book.WriteNumber(row, col++, amounts[i], f.money);
        }
        m_book.WriteText(row, col++, texts.items.value(receipt.id));
        m_book.WriteText(row, col++, receipt.note, f.text);
        m_book.WriteText(row, col++, receipt.plan, f.text);
        m_book.WriteText(row, col, texts.cards.value(receipt.id));
    }

    void WriteTotals(int row)
    {
        m_book.Merge(row, row, 0, 3, QStringLiteral("合计"), m_black.text);
        // Without a single receipt the list is still empty, and this fills it with zeros so that
        // the total row is complete.
        m_totals.resize(size_t(AmountCount()), 0.0);
        for (int i = 0; i < AmountCount(); ++i)
            m_book.WriteNumber(row, FirstAmountColumn() + i, m_totals[size_t(i)], m_black.money);
    }

private:
    CXlsxBook &m_book;
    const QList<PAY_METHOD> &m_methods;
    bool m_headOffice;
    int m_header = -1;
    ChargeWorkbook::RowFormats m_black {}, m_red {};
    std::vector<double> m_totals;
};

} // namespace

bool Export(PFN_BUS_SEND busSend, QWidget *parent, const ChargeLogFilter &filter, const QList<PAY_METHOD> &methods,
            bool headOffice)
{
    const QString title = QString::fromUtf8(kChargeLogExportTitle);
    // The file is settled before any query runs, so giving up at this point costs no database
    // work.
    const std::unique_ptr<CXlsxBook> opened = ChargeWorkbook::Open(parent, title);
    if (!opened)
        return false;
    CXlsxBook &book = *opened;
    ChargeLogSheet sheet(book, methods, headOffice);
    sheet.WriteHeader();
    CChargeLogLookup lookup(busSend);
    // The receipts stream on one connection; each batch's texts and names
    // are read on a second, so a year costs what a batch does.
    CRecordsetLease rs(busSend);
    // The first connection stays busy with the open stream until its last row, so the other reads
    // need one of their own. Without either of them the export ends here.
    CRecordsetLease side(busSend);
    if (!rs || !side)
        return false;
    // Rows 0 and 1 hold the heading. The counter lives outside the callback, so it runs on from
    // batch to batch.
    int row = 2;
    // Batches of kIdChunk keep ReadTexts within one chunk, where it asks for the cards by id
    // instead of reading the whole card table for each batch.
    const bool read = StreamReceipts(rs.Get(), BuildChargeLogQuery(filter, methods), methods, kIdChunk,
                                     [&](const QList<ChargeLogReceipt> &batch) {
                                         const ChargeLogTexts texts = ReadTexts(side.Get(), ReceiptIds(batch));
                                         // Names must be loaded before the batch's rows are
                                         // written; the call also drops the patients of the batch
                                         // before.
                                         lookup.ReadUncachedNames(side.Get(), batch);
                                         for (const ChargeLogReceipt &receipt : batch)
                                             sheet.WriteReceipt(row++, receipt, texts, lookup);
                                         return true;
                                     });
    // A broken stream is reported and leaves before Save, so a partly filled book is not saved as
    // a finished one.
    if (!read) {
        ChargeWorkbook::TellReadFailed(title);
        return false;
    }
    // The counter now stands one past the last receipt: three receipts fill rows 2 to 4 and the
    // total goes into row 5.
    sheet.WriteTotals(row);
    return ChargeWorkbook::Save(book, title);
}

} // namespace ChargeLogExport
