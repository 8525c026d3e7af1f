// Printing receipts through the print service: the receipts' data go into
// print data files, one per page of ChargeRowCount item rows, which the
// service prints with the format of the kind ("收费收据", "收费收据2",
// "挂号费"); a finished print is counted in the receipts, logged and
// announced. Every id reaches SQL quoted.
#pragma once

#include "bus.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class CChargeCache;
class CXmlDomOpt;
class XmlNode;

namespace ReceiptPrint {

// One printed line: a receipt line, or a repayment made with the receipt.
struct ItemRow {
    QString name, unit, category, description, no, alias;
    double price = 0, quantity = 0, fee = 0, discountFee = 0, factPay = 0, ratio = 0;
    QString doctor;     // the receipt's doctor
    QString operTime;   // the receipt's paying time
    QString payMode;    // the receipt's pay-mode text
};

struct RepaymentRow {
    QString name;
    double factPay = 0;
};

// Sums per category id, in the category cache's order, "0" ("药品") last.
struct CategorySums {
    QList<QPair<QString, QString>> categories;   // id, name
    QMap<QString, double> amounts;
    void Reset();
    void Add(const QString &category, double amount);   // an unknown id adds nothing
};

// Prints the receipts of the current patient as one paper receipt. Returns
// false when nothing was printed (no patient total, a page that could not be
// made, the user cancelled).
bool PrintReceipt(PFN_BUS_SEND busSend, CChargeCache &cache, const QStringList &ids, const QString &kind);

// Text of the ways a receipt was paid, each followed by one space.
QString PayModeText(CChargeCache &cache, double cash, double method1, double bank, double card,
                    const double others[6]);

// "收费大类" rows: every category, or (with a patient name, date and cashier
// given) only those above 0.0001 with those cells added.
void WriteCategoryReport(const CategorySums &sums, CXmlDomOpt &doc, const XmlNode &report,
                         bool allCategories, const QString *patientName, const QString *date,
                         const QString *cashier);
void WriteItemReport(CXmlDomOpt &doc, const XmlNode &report, const QList<ItemRow> &rows);
void WriteRepaymentReport(CXmlDomOpt &doc, const XmlNode &report, const QList<RepaymentRow> &rows);

}
