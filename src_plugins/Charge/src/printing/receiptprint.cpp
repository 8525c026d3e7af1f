// Receipt printing: reading the receipts, writing the print data files,
// handing them to the print service and counting the print.
#include "receiptprint.h"

#include "amountincapitals.h"
#include "categoryrecord.h"
#include "chargecache.h"
#include "chargeevents.h"
#include "receiptqueries.h"
#include "receiptrecord.h"
#include "recordsetlease.h"

#include "formatamount.h"
#include "hostnow.h"
#include "logline.h"
#include "messagebox.h"
#include "savewait.h"
#include "selectedpatient.h"
#include "sqlquote.h"
#include "transactionguard.h"
#include "workername.h"
#include "xmldomopt.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>

namespace ReceiptPrint {

namespace {

constexpr uint16_t kPrintLogToken = NET_CHARGE_RECEIPT_CHANGED;
const char kPrintNotCounted[] = "收据已打印，打印次数没有保存：";

// fromUtf8 turns a null pointer into an empty string, and Number then yields 0.
QString Field(IDbRecordset *rs, const char *column)
{
    return QString::fromUtf8(rs->GetField(column));
}

double Number(IDbRecordset *rs, const char *column)
{
    return Field(rs, column).toDouble();
}

// The sums over every printed receipt (S), and what one counted receipt
// announces.
struct Totals {
    double feeTotal = 0, payBefore = 0, feeNeed = 0, feeFact = 0, cash = 0, card = 0, bank = 0, method1 = 0,
           gift = 0, bonus = 0, others[5] = {0, 0, 0, 0, 0};
    void Add(CReceiptRecord &r)
    {
        feeTotal += r.GetFeeTotal();
        payBefore += r.GetPayBefore();
        feeNeed += r.GetFeeNeed();
        feeFact += r.GetFeeFact();
        cash += r.GetFactCash();
        card += r.GetFactCard();
        bank += r.GetFactCreditcard();
        method1 += r.GetFactYbcard();
        gift += r.GetFactGift();
        bonus += r.GetFactBonus();
        const double o[5] = {r.GetOther1(), r.GetOther2(), r.GetOther3(), r.GetOther4(), r.GetOther5()};
        for (int i = 0; i < 5; ++i)
            others[i] += o[i];
    }
    // Named from the sums: 50 on one receipt and -50 on another cancel out, and that way of paying
    // is not listed. gift goes first because PayModeText pairs the six values with methods 2, 4,
    // 8, 16, 32 and 64 in order.
    QString PayMode(CChargeCache &cache) const
    {
        const double rest[6] = {gift, others[0], others[1], others[2], others[3], others[4]};
        return PayModeText(cache, cash, method1, bank, card, rest);
    }
};

struct Counted {
    QString id, client, server, type, ispayed;
};

// Cuts at size - 1 bytes and fills up with zeros, so the field has a terminating zero: "12" in 4
// bytes is 1, 2, 0, 0. A longer text would otherwise push the fields behind it off their offsets.
QByteArray Zeroed(const QString &text, int size)
{
    QByteArray field = text.toUtf8().left(size - 1);
    field.resize(size, '\0');
    return field;
}

// The 108 bytes other workstations read: id at 0, Client at 34, Server at
// 68, type at 102, ispayed at 106.
QByteArray ChangedBlock(const Counted &c)
{
    return Zeroed(c.id, 34) + Zeroed(c.client, 34) + Zeroed(c.server, 34) + Zeroed(c.type, 4) + Zeroed(c.ispayed, 2);
}

// Both queries replace whatever result rs held, so the caller must be done with it. receiptPart is
// copied into each row and brings the receipt's doctor, time and way of paying.
void ReadLines(IDbRecordset *rs, const QString &receiptId, const ItemRow &receiptPart, QList<ItemRow> &items,
               QList<RepaymentRow> &repayments)
{
    if (rs->Query(QStringLiteral("select * from detail where receipt=%1").arg(SqlQuote(receiptId)).toUtf8().constData()) > 0)
        for (; !rs->IsEOF(); rs->MoveNext()) {
            ItemRow row = receiptPart;
            row.name = Field(rs, "name");
            row.unit = Field(rs, "unit");
            row.category = Field(rs, "category");
            row.description = Field(rs, "description");
            row.no = Field(rs, "No");
            row.alias = Field(rs, "alias");
            row.price = Number(rs, "price");
            row.quantity = Number(rs, "quantity");
            row.fee = Number(rs, "fee");
            row.discountFee = Number(rs, "discount_fee");
            row.factPay = Number(rs, "fact_pay");
            row.ratio = Number(rs, "ratio");
            items.append(row);
        }
    if (rs->Query(QStringLiteral("select * from repayment where receipt=%1").arg(SqlQuote(receiptId)).toUtf8().constData()) > 0)
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // A repayment goes into both lists. As an item it sets factPay, while price, quantity
            // and the fees stay as receiptPart has them.
            ItemRow row = receiptPart;
            row.name = Field(rs, "name");
            row.alias = Field(rs, "alias");
            row.category = Field(rs, "category");
            row.factPay = Number(rs, "fact_pay");
            row.unit = QStringLiteral("0");
            row.description = QStringLiteral("还款");
            row.no = QStringLiteral("0");
            items.append(row);
            repayments.append({row.name, row.factPay});
        }
}

// Need over total in tenths: 800 of 1000 gives 8.0折. At 10 or more nothing was taken off, and a
// total under 0.01 is caught before the division; both give 无.
QString DownRatio(double total, double need)
{
    if (total < 0.01)
        return QStringLiteral("无");
    const double r = need * 10 / total;
    return r >= 10 ? QStringLiteral("无") : QString::asprintf("%.1f折", r);
}

XmlNode AddReport(CXmlDomOpt &doc, const XmlNode &project, const QString &id)
{
    const XmlNode report = doc.AddChild(project, QStringLiteral("Report"));
    doc.SetNodeAttributes(report, QStringLiteral("id=") + id);
    return report;
}

XmlNode AddRow(CXmlDomOpt &doc, const XmlNode &record, const QString &alias, const QString &copyAlias)
{
    const XmlNode rs = doc.AddChild(record, QStringLiteral("Rs"));
    doc.SetNodeAttributes(rs, QStringLiteral("alias=%1|copy-alias=%2").arg(alias, copyAlias));
    return rs;
}

void AddCell(CXmlDomOpt &doc, const XmlNode &row, const QString &name, const QString &text, bool empty = false)
{
    const XmlNode cell = doc.AddChild(row, name);
    doc.SetTextKeepBlanks(cell, text);
    if (empty)
        doc.SetNodeAttributes(cell, QStringLiteral("empty=TRUE"));
}

void RemoveFiles(const QStringList &files)
{
    for (const QString &f : files)
        QFile::remove(f);
}

} // namespace

// Must run before Add, which finds only the keys put in here, and again for each page so that sums
// do not carry over.
void CategorySums::Reset()
{
    amounts.clear();
    for (const auto &c : std::as_const(categories))
        amounts.insert(c.first, 0);
}

// An amount in a category that is not listed is dropped, so the categories may add up to less than
// the items.
void CategorySums::Add(const QString &category, double amount)
{
    auto it = amounts.find(category);
    if (it != amounts.end())
        *it += amount;
}

// Each name is followed by a blank, the last too. Amounts under 0.01, negatives included, are left
// out: cash 50 and card 20 with the rest 0 gives "现金 会员卡 ". The caller orders others as gift, then
// other 1 to 5, to match ids.
QString PayModeText(CChargeCache &cache, double cash, double method1, double bank, double card, const double others[6])
{
    QString text;
    auto way = [&text](double amount, const QString &name) {
        if (amount >= 0.01)
            text += name + u' ';
    };
    way(cash, QStringLiteral("现金"));
    way(method1, cache.GetPaymentMethod(1).name);
    way(bank, QStringLiteral("银行卡"));
    way(card, QStringLiteral("会员卡"));
    const int ids[6] = {2, 4, 8, 16, 32, 64};
    for (int i = 0; i < 6; ++i)
        way(others[i], cache.GetPaymentMethod(ids[i]).name);
    return text;
}

// Writes the categories side by side in one Rs row, numbering the cells through. With the three
// optional values a category takes F1 patient, F2 name, F3 amount and F4 date, and the next starts
// at F5; without them it takes two. The cashier counts apart as Rcver1, Rcver2, so it does not
// shift the F numbers.
void WriteCategoryReport(const CategorySums &sums, CXmlDomOpt &doc, const XmlNode &report, bool allCategories,
                         const QString *patientName, const QString *date, const QString *cashier)
{
    const XmlNode record = doc.AddChild(report, QStringLiteral("Record"));
    const XmlNode row = AddRow(doc, record, QStringLiteral("0"), QStringLiteral("收费项目"));
    int f = 0, r = 0;
    for (const auto &[id, name] : sums.categories) {
        const double sum = sums.amounts.value(id);
        // Category 0 stays even with a zero sum, so the short form still has a cell to show when
        // nothing was charged.
        if (!allCategories && sum <= 0.0001 && id != u"0")
            continue;
        const QString amount = FormatAmount(sum);
        const bool empty = amount == u"0.00";
        if (patientName)
            AddCell(doc, row, QStringLiteral("F%1").arg(++f), *patientName);
        AddCell(doc, row, QStringLiteral("F%1").arg(++f), name, empty);
        AddCell(doc, row, QStringLiteral("F%1").arg(++f), amount, empty);
        if (date)
            AddCell(doc, row, QStringLiteral("F%1").arg(++f), *date);
        if (cashier)
            AddCell(doc, row, QStringLiteral("Rcver%1").arg(++r), *cashier);
    }
}

// The cell number is the position in the array, so an entry put in the middle renames the ones
// behind it. With fee 100, discountFee 80 and factPay 50, F8 is 20, F10 is 80 and F14 is 30. F6
// counts from 1 in the rows passed in, so it restarts on each page.
void WriteItemReport(CXmlDomOpt &doc, const XmlNode &report, const QList<ItemRow> &rows)
{
    const XmlNode record = doc.AddChild(report, QStringLiteral("Record"));
    // Without items one default row is written, so that the report has its cells all the same.
    const QList<ItemRow> shown = rows.isEmpty() ? QList<ItemRow>{ItemRow{}} : rows;
    for (int i = 0; i < shown.size(); ++i) {
        const ItemRow &it = shown[i];
        const XmlNode row = AddRow(doc, record, QString::number(i), QStringLiteral("收费项目-明细"));
        const QString cells[17] = {it.name,
                                   it.unit,
                                   FormatAmount(it.price),
                                   QString::asprintf("%.0f", it.quantity),
                                   FormatAmount(it.fee),
                                   QString::number(i + 1),
                                   it.description,
                                   FormatAmount(it.fee - it.discountFee),
                                   it.no,
                                   FormatAmount(it.discountFee),
                                   it.doctor,
                                   it.operTime,
                                   FormatAmount(it.factPay),
                                   FormatAmount(it.discountFee - it.factPay),
                                   it.alias.isEmpty() ? it.name : it.alias,
                                   QString::asprintf("%.2f", it.ratio),
                                   it.payMode};
        for (int c = 0; c < 17; ++c)
            AddCell(doc, row, QStringLiteral("F%1").arg(c + 1), cells[c], cells[c].isEmpty());
    }
}

// Unlike the item report it writes no filler: without repayments the Record has no rows.
void WriteRepaymentReport(CXmlDomOpt &doc, const XmlNode &report, const QList<RepaymentRow> &rows)
{
    const XmlNode record = doc.AddChild(report, QStringLiteral("Record"));
    for (int i = 0; i < rows.size(); ++i) {
        const XmlNode row = AddRow(doc, record, QString::number(i), QStringLiteral("还款项目-明细"));
        AddCell(doc, row, QStringLiteral("F1"), rows[i].name);
        AddCell(doc, row, QStringLiteral("F2"), QString::asprintf("%.2f", rows[i].factPay));
    }
}

// Reads the receipts into sums and rows, writes one data file per page, hands the files over in
// one batch and then counts the print. False means the batch was not reported done, or was not
// reached for want of data or a file; true means printed, even when the count could not be saved.
bool PrintReceipt(PFN_BUS_SEND busSend, CChargeCache &cache, const QStringList &ids, const QString &kind)
{
    if (ids.isEmpty())
        return false;
    CategorySums fees;
    for (CCategoryRecord *c : cache.GetCategories(true))
        fees.categories.append({c->GetId(), c->GetName()});
    // Added behind the cached categories for items whose category is 0. discounts copies the
    // finished list, so both sums have the same columns.
    fees.categories.append({QStringLiteral("0"), QStringLiteral("药品")});
    CategorySums discounts = fees;

    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // Name, sex, mobile and client totals come from the selected patient, not from the receipts,
    // so ids must be that patient's.
    PATIENT_ID_NAME patient;
    GetSelectedPatient(busSend, &patient, true);
    if (rs->Query(QStringLiteral("select * from charge_total where client=%1").arg(SqlQuote(patient.id)).toUtf8().constData()) <= 0
        || rs->IsEOF())
        return false;
    const double totalSum = Number(rs.Get(), "sum"), totalBalance = Number(rs.Get(), "balance");

    // Ends up with the values of the last receipt that loaded, which supplies the bill number,
    // note, plan, workers and date, while s sums over the loaded receipts.
    CReceiptRecord last;
    Totals s;
    QList<Counted> counted;
    QList<ItemRow> items;
    QList<RepaymentRow> repayments;
    for (const QString &id : ids) {
        CReceiptRecord r;
        // A receipt that cannot be loaded is left out of the sums, the items and the count.
        if (!ReceiptQueries::LoadReceipt(rs.Get(), id, r))
            continue;
        const double rest[6] = {r.GetFactGift(), r.GetOther1(), r.GetOther2(), r.GetOther3(), r.GetOther4(), r.GetOther5()};
        ItemRow part;
        part.payMode = PayModeText(cache, r.GetFactCash(), r.GetFactYbcard(), r.GetFactCreditcard(), r.GetFactCard(), rest);
        part.doctor = GetWorkerName(busSend, r.GetServer());
        part.operTime = r.GetOperTime();
        counted.append({id, r.GetClient(), r.GetServer(), QString::number(r.GetType()), QString::number(r.GetIspayed())});
        ReadLines(rs.Get(), id, part, items, repayments);
        s.Add(r);
        *last.GetValueMap() = *r.GetValueMap();
    }

    QString sex;
    if (rs->Query(QStringLiteral("select sex from patient where id=%1").arg(SqlQuote(patient.id)).toUtf8().constData()) > 0
        && !rs->IsEOF())
        sex = Field(rs.Get(), "sex");
    QString setting;
    BusSend<PM_SETTING_GET>(busSend, "ChargeRowCount", &setting);
    // An empty or non-numeric setting gives 0, which means one page with no limit. Otherwise the
    // page count is rounded up: 25 items at 10 a page make 3 pages, 20 make 2. Repayments count
    // too, since they are in items.
    const int perPage = setting.trimmed().toInt();
    int pages = 1;
    if (perPage > 0 && !items.isEmpty())
        pages = int(items.size()) / perPage + (items.size() % perPage ? 1 : 0);

    QString number, mobile;
    BusSend<PM_PATIENT_GET_CURRENT_NUMBER>(busSend, 0, &number);
    const QByteArray patientId = patient.id.toUtf8();
    BusSend<PM_PATIENT_GET_MOBILE>(busSend, patientId.constData(), &mobile);
    const QDateTime now = HostNow(busSend);
    const QString operTime = last.GetOperTime();
    const QString date = operTime.left(10);
    const QString doctor = GetWorkerName(busSend, last.GetServer());
    const QString cashier = GetWorkerName(busSend, last.GetReceiver());
    const QString payMode = s.PayMode(cache);

    QStringList files;
    for (int p = 0; p < pages; ++p) {
        CXmlDomOpt doc;
        QString path;
        BusSend<PM_PRINT_NEW_DATA_FILE>(busSend, &doc, &path);
        const XmlNode project = path.isEmpty() ? XmlNode() : doc.FindChild(doc.GetRoot(), QStringLiteral("Project"));
        if (project.isNull()) {
            // A receipt with a page missing must not be printed.
            RemoveFiles(files << path);
            return false;
        }
        // Listed before it is saved, so a failed save removes this page's file too.
        files << path;
        auto var = [&doc, &project](const char *name, const QString &value) {
            doc.SetTextKeepBlanks(doc.AddChild(project, QString::fromUtf8(name)), value);
        };
        // Cut by position, so operTime has to begin with yyyy-MM-dd.
        var("D_YEAR", operTime.isEmpty() ? QString() : operTime.left(4));
        var("D_MONTH", operTime.isEmpty() ? QString() : operTime.mid(5, 2));
        var("D_DATE", operTime.isEmpty() ? QString() : operTime.mid(8, 2));
        var("Date", date);
        var("Date2", date);
        var("Name", patient.name);
        var("Name2", patient.name);
        var("BillNo", last.GetFid());
        var("BillNo2", last.GetFid());
        var("PatientNo", number);
        var("PatientNo2", number);
        var("Mobile", mobile);
        var("Sex", sex);
        var("Remark", last.GetNote());
        var("PlanName", last.GetPlan());
        var("BillMan", doctor);
        var("Nurse", GetWorkerName(busSend, last.GetBusiness()));
        var("RecvMan", cashier);
        var("RecvMan2", cashier);
        var("PrintTime", now.toString(QStringLiteral("yyyy-MM-dd,HH:mm")));
        var("PrintTimeOnly", now.toString(QStringLiteral("HH:mm")));
        // The totals cover the whole print and go on the last page only; earlier pages have no
        // such elements.
        if (p == pages - 1) {
            const QString feeTotal = FormatAmount(s.feeTotal);
            var("TotalNum", feeTotal);
            var("TotalNum2", feeTotal);
            var("NeedPayFee", FormatAmount(s.feeNeed));
            // The Bonus forms move the bonus from what is due to what is taken off: total 1000,
            // need 800 and bonus 50 give 750 due and 250 off, which again add up to 1000.
            var("NeedPayFee_Bonus", FormatAmount(s.feeNeed - s.bonus));
            var("NeedPayFee_Big", FormatAmountInCapitals(s.feeNeed));
            var("NeedPayFee_Big_Bonus", FormatAmountInCapitals(s.feeNeed - s.bonus));
            var("Offers", FormatAmount(s.feeTotal - s.feeNeed));
            var("Offers_Bonus", FormatAmount(s.feeTotal - s.feeNeed + s.bonus));
            var("FactPayFee", FormatAmount(s.feeFact));
            var("FactPayFee2", FormatAmount(s.feeFact));
            var("FactPayFee_Bonus", FormatAmount(s.feeFact - s.bonus));
            var("FactPayFee_Case", FormatAmountInCapitals(s.feeFact));
            var("FactPayFee_Case2", FormatAmountInCapitals(s.feeFact));
            var("FactPayFee_Case_Bonus", FormatAmountInCapitals(s.feeFact - s.bonus));
            var("DownRatio", DownRatio(s.feeTotal, s.feeNeed));
            var("PayBefore", FormatAmount(s.payBefore));
            var("FactCash", FormatAmount(s.cash));
            var("FactCard", FormatAmount(s.card));
            var("Fact_YBCard", FormatAmount(s.method1));
            var("FactBank", FormatAmount(s.bank));
            var("SumTotal", FormatAmount(totalSum));
            var("SumBalance", FormatAmount(totalBalance));
            var("PayMode", payMode);
            var("TheBalance", FormatAmount(s.feeFact - s.feeNeed - s.payBefore));
        }
        // mid stops at the end of the list: with 25 items at 10 a page the third page gets 5. The
        // category sums below are made from these rows, so they hold for the page and not for the
        // whole print.
        const QList<ItemRow> pageRows = perPage > 0 ? items.mid(p * perPage, perPage) : items;
        fees.Reset();
        discounts.Reset();
        for (const ItemRow &row : pageRows) {
            fees.Add(row.category, row.fee);
            discounts.Add(row.category, row.discountFee);
        }
        // Of the six category reports the fourth shows the discounted fees, and the second leaves
        // out empty categories and repeats patient, date and cashier.
        WriteCategoryReport(fees, doc, AddReport(doc, project, QStringLiteral("收费大类")), true, nullptr, nullptr, nullptr);
        WriteCategoryReport(fees, doc, AddReport(doc, project, QStringLiteral("收费大类2")), false, &patient.name, &date,
                            &cashier);
        WriteCategoryReport(fees, doc, AddReport(doc, project, QStringLiteral("收费大类3")), true, nullptr, nullptr, nullptr);
        WriteCategoryReport(discounts, doc, AddReport(doc, project, QStringLiteral("收费大类4")), true, nullptr, nullptr,
                            nullptr);
        WriteCategoryReport(fees, doc, AddReport(doc, project, QStringLiteral("收费大类5")), true, nullptr, nullptr, nullptr);
        WriteCategoryReport(fees, doc, AddReport(doc, project, QStringLiteral("收费大类6")), true, nullptr, nullptr, nullptr);
        WriteItemReport(doc, AddReport(doc, project, QStringLiteral("收费明细")), pageRows);
        WriteItemReport(doc, AddReport(doc, project, QStringLiteral("收费明细2")), pageRows);
        // The repayments are not divided: each page gets the full list.
        WriteRepaymentReport(doc, AddReport(doc, project, QStringLiteral("还款明细")), repayments);
        if (!doc.SaveFile()) {
            RemoveFiles(files);
            return false;
        }
    }

    // The list ends in a semicolon too. done starts false, so a message that nobody answers counts
    // as not printed.
    PRINT_BATCH batch{files.join(u';') + u';', kind, false};
    BusSend<PM_PRINT_BATCH>(busSend, &batch, 0);
    if (!batch.done)
        return false;
    if (counted.isEmpty())
        return true;
    QStringList printed;
    for (const Counted &c : std::as_const(counted))
        printed << c.id;
    // The addition happens in the database, so prints from two workstations at once both count. An
    // id listed twice still gains one.
    const QString update =
        QStringLiteral("update receipt set printnumber=printnumber+1 where id IN(%1)").arg(SqlQuoteList(printed));
    // Runs along with the update; the first line that fails ends it with false, so that the count
    // is not kept without its log.
    const auto logLines = [&] {
        for (const Counted &c : std::as_const(counted)) {
            if (!WriteLogLine(busSend, rs.Get(), "打印", "收费", c.id, QStringLiteral("打印票据id：%1").arg(c.id), kPrintLogToken))
                return false;
        }
        return true;
    };
    // The count goes to the head office through its log lines: both or
    // neither. It waits for the server off the interface thread.
    CSaveWait wait(QApplication::activeWindow(), busSend);
    // The lambdas use locals and rs by reference, so this method must not touch them until Run
    // returns. On failure the notices are skipped, since there is no new count to announce.
    if (!wait.Run([&] { return CTransactionGuard::RunAll(rs.Get(), {update}, logLines); })) {
        // Printed all the same; only the count is not kept.
        if (!wait.Refused())
            ShowMessageBox(QString::fromUtf8(kPrintNotCounted) + wait.FailureText(), QString());
        return true;
    }
    // Sent after the count is stored, so a workstation that reads the receipt again finds the new
    // number. record is given only a pointer, so block has to live until the call returns.
    for (const Counted &c : std::as_const(counted)) {
        const QByteArray block = ChangedBlock(c);
        NET_RECORD record{NET_CHARGE_RECEIPT_CHANGED, block.constData(), static_cast<uint32_t>(block.size())};
        BusSend<PM_NET_SEND>(busSend, &record, 0);
    }
    return true;
}

}
