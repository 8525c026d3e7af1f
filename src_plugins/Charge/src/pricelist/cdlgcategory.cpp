// See cdlgcategory.h.
#include "cdlgcategory.h"

#include "categoryrecord.h"
#include "chargemodule.h"
#include "controltext.h"
#include "pricelistdata.h"

#include "formatamount.h"
#include "savepass.h"
#include "waitedwrite.h"

#include "messagebox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Creates one top-level category from an order number, a name and a kind, stores it and hands it
// to the shared category cache. The constructor proposes the cache's next code and leaves the kind
// unchosen, so OnOK can insist on a choice. OnOK validates the fields, inserts the record and
// appends it to the cache only after the insert succeeded. Until then OnOK owns the record;
// afterwards the cache does, and m_record merely points to it.
CDlgCategory::CDlgCategory(CChargeModule &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
{
    setWindowTitle(QStringLiteral("收费大类设置"));
    resize(300, 150);
    const char *labels[] = {"序号", "收费大类名称", "大类分属"};
    for (int i = 0; i < 3; ++i)
        (new QLabel(QString::fromUtf8(labels[i]), this))->setGeometry(10, 10 + 30 * i, 90, 22);
    PlaceControl(m_controls, new QLineEdit(QString::number(module.Cache().GetNextCategoryCode()), this), 2110,
                 QRect(100, 10, 180, 22));
    PlaceControl(m_controls, new QLineEdit(this), 1003, QRect(100, 40, 180, 22));
    auto *kind = new QComboBox(this);
    kind->addItems({QStringLiteral("收费大类"), QStringLiteral("财务大类")});
    kind->setCurrentIndex(-1);
    PlaceControl(m_controls, kind, 1107, QRect(100, 70, 180, 22));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    PlaceControl(m_controls, ok, 1, QRect(110, 110, 80, 28));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    PlaceControl(m_controls, cancel, 2, QRect(200, 110, 80, 28));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CDlgCategory::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgCategory::OnOK()
{
    // The pass is held until OnOK returns, so it also spans the waited insert below; without it
    // nothing is checked or stored.
    const CSavePass pass(this);
    if (!pass)
        return;
    const QString name = ControlText(Control(1003));
    const int kind = static_cast<QComboBox *>(Control(1107))->currentIndex();
    if (name.isEmpty()) {
        ShowMessageBox(QStringLiteral("请填写收费大类名称！"), windowTitle());
        return;
    }
    if (kind < 0) {
        ShowMessageBox(QStringLiteral("请选择大类类型！"), windowTitle());
        return;
    }
    // The order number is a whole count; letters are not read as 0.
    const std::optional<double> code = ParseAmount(ControlText(Control(2110)), AmountRule{0, false, true, 9});
    if (!code) {
        ShowMessageBox(QStringLiteral("请输入正确的序号（整数）！"), windowTitle());
        Control(2110)->setFocus();
        return;
    }
    auto *record = new CCategoryRecord;
    QString id;
    // The id is requested only after the input checks, so refused input asks the server for
    // nothing.
    BusSend<PM_DB_NEW_ID>(m_module.BusSend(), 0, &id);
    record->SetId(id);
    // Combo index 0 becomes type 0 (charge) and index 1 becomes type -1 (finance).
    record->SetType(kind == 0 ? 0 : -1);
    record->SetName(name);
    record->SetCode(int(*code));
    record->SetParent(QString());
    // The dialog stays painted while the server keeps the insert waiting.
    if (!WaitedWrite::Run(this, m_module.BusSend(), [&](IDbRecordset *rs) { return PriceListData::Insert(rs, *record); },
                          record, QStringLiteral("保存失败！"))) {
        // The cache has not seen the record yet, so it is freed here; the dialog stays open with
        // the input intact for another try.
        delete record;
        return;
    }
    // Stored form, as the cache reads it back.
    record->SetName(CTableRecord::StoredForm(name));
    m_module.Cache().GetCategories(true).append(record);
    m_record = record;
    accept();
}
