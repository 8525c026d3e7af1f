// The print dialog built in code; the printers come from IPrinterSource.
#include "myprintdialog.h"

#include "messagebox.h"
#include "printersource.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Lets the user pick a format, a printer and the copies for one printable kind. The constructor
// builds the widgets and then fills the format list, whose selection pulls in the printer last
// used with that format, and the printer's selection in turn refreshes the details shown.
// Confirming goes through TryAccept, whether by the OK button or an installed answerer, and that
// is where the choice is remembered. SetupPrinter reads the widgets afterwards, so the dialog must
// still exist when it is called.
CMyPrintDialog::Answerer &InstalledAnswerer()
{
    static CMyPrintDialog::Answerer answerer;
    return answerer;
}

const char kNoFormat[] = "请选择打印格式！";

QString Stored(QString printer)
{
    // Printer names are remembered with kNbsp in place of each space; Shown turns them back before
    // they are compared with the list.
    return printer.replace(QLatin1Char(' '), QString::fromLatin1(PrintFormats::kNbsp));
}

QString Shown(QString printer)
{
    return printer.replace(QString::fromLatin1(PrintFormats::kNbsp), QStringLiteral(" "));
}

// The first entry that begins with text, ignoring case; -1 when none.
int FindPrefix(const QComboBox *list, const QString &text)
{
    // An empty text matches the first entry, since every string begins with it. Where several
    // entries share the prefix, the earliest in the list wins.
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

} // namespace

CMyPrintDialog::CMyPrintDialog(const QString &kind, QWidget *parent) : QDialog(parent), m_kind(kind)
{
    setWindowTitle(QStringLiteral("打印"));
    // The lists must exist before FillFormats fills them and reads the current printer.
    BuildLayout();
    FillFormats();
}

void CMyPrintDialog::SetAnswerer(Answerer answerer)
{
    InstalledAnswerer() = std::move(answerer);
}

void CMyPrintDialog::BuildLayout()
{
    auto *formatBox = new QGroupBox(QStringLiteral("打印格式"), this);
    m_formats = new QComboBox(formatBox);
    auto *formatLayout = new QHBoxLayout(formatBox);
    formatLayout->addWidget(m_formats);

    auto *printerBox = new QGroupBox(QStringLiteral("打印机"), this);
    m_printers = new QComboBox(printerBox);
    // Adding the first names selects one and emits a change, but the slots are connected only at
    // the end of this method, when the labels they write to exist.
    m_printers->addItems(IPrinterSource::Current().Names());
    m_status = new QLabel(printerBox);
    m_type = new QLabel(printerBox);
    m_location = new QLabel(printerBox);
    m_comment = new QLabel(printerBox);
    auto *printerLayout = new QFormLayout(printerBox);
    printerLayout->addRow(QStringLiteral("名称(&N):"), m_printers);
    printerLayout->addRow(QStringLiteral("状态:"), m_status);
    printerLayout->addRow(QStringLiteral("类型:"), m_type);
    printerLayout->addRow(QStringLiteral("位置:"), m_location);
    printerLayout->addRow(QStringLiteral("备注:"), m_comment);

    auto *rangeBox = new QGroupBox(QStringLiteral("打印范围"), this);
    // The only range on offer, matching the AllPages that SetupPrinter sets.
    auto *all = new QRadioButton(QStringLiteral("全部(&A)"), rangeBox);
    all->setChecked(true);
    auto *rangeLayout = new QVBoxLayout(rangeBox);
    rangeLayout->addWidget(all);

    auto *copiesBox = new QGroupBox(QStringLiteral("份数"), this);
    m_copies = new QSpinBox(copiesBox);
    m_copies->setRange(1, 999);
    m_collate = new QCheckBox(QStringLiteral("逐份打印(&O)"), copiesBox);
    auto *copiesLayout = new QFormLayout(copiesBox);
    copiesLayout->addRow(QStringLiteral("份数(&C):"), m_copies);
    copiesLayout->addRow(m_collate);

    auto *lower = new QHBoxLayout;
    lower->addWidget(rangeBox);
    lower->addWidget(copiesBox);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // Leads to the override below, so OK can be refused and the dialog stays open.
    connect(buttons, &QDialogButtonBox::accepted, this, &CMyPrintDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMyPrintDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(formatBox);
    layout->addWidget(printerBox);
    layout->addLayout(lower);
    layout->addWidget(buttons);

    connect(m_formats, &QComboBox::currentIndexChanged, this, &CMyPrintDialog::OnSelectFormat);
    connect(m_printers, &QComboBox::currentIndexChanged, this, &CMyPrintDialog::OnSelectPrinter);
}

// Formats in pinyin order; the kind's remembered format, else the first.
void CMyPrintDialog::FillFormats()
{
    const KindFormats kind = PrintFormats::ListFormats(m_kind);
    m_pairs = kind.formats;
    QStringList ids;
    for (const KindFormat &format : m_pairs)
        ids << format.id;
    // The Chinese locale is named outright so that the order does not depend on the system's
    // language.
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    std::stable_sort(ids.begin(), ids.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    // Filling the list would otherwise run OnSelectFormat for the first entry before the
    // remembered one is chosen. The blocker silences only the format list; the printer list still
    // signals.
    const QSignalBlocker blocker(m_formats);
    m_formats->addItems(ids);
    const int preselected = FindPrefix(m_formats, kind.preselect);
    // With no formats the index stays -1, which TryAccept later refuses.
    m_formats->setCurrentIndex(preselected >= 0 ? preselected : (ids.isEmpty() ? -1 : 0));
    // Called by hand because the blocked signals did not do it.
    OnSelectFormat();
}

void CMyPrintDialog::OnSelectFormat()
{
    // Without a format there is no remembered printer to look up, but the details of the current
    // printer are still shown.
    if (m_formats->currentIndex() < 0) {
        OnSelectPrinter();
        return;
    }
    const QString id = m_formats->currentText();
    QString printer;
    for (const KindFormat &pair : m_pairs)
        if (pair.id == id) {
            // The first pair with this id decides if the id occurs twice.
            printer = Shown(pair.printer);
            break;
        }
    const int index = FindPrefix(m_printers, printer);
    // A remembered printer that is no longer listed leaves the current choice alone.
    if (index >= 0)
        m_printers->setCurrentIndex(index);
    // Setting the index signals only when it changes, so this call covers a printer that was
    // already selected. After a real change the details are simply read twice.
    OnSelectPrinter();
}

void CMyPrintDialog::OnSelectPrinter()
{
    const PrinterDetails details = IPrinterSource::Current().Details(m_printers->currentText());
    m_status->setText(details.status);
    m_type->setText(details.type);
    m_location->setText(details.location);
    m_comment->setText(details.comment);
}

QString CMyPrintDialog::PrinterStatus() const
{
    return m_status->text();
}

bool CMyPrintDialog::TryAccept()
{
    // Checked before anything is stored, so a refused OK leaves both the format id and the
    // remembered choice as they were.
    if (m_formats->currentIndex() < 0) {
        ShowMessageBox(QString::fromUtf8(kNoFormat), windowTitle());
        return false;
    }
    m_formatId = m_formats->currentText();
    // Saves on confirming, not on printing: the choice is kept even if SetupPrinter is cancelled
    // afterwards.
    PrintFormats::Remember(m_kind, m_formatId, Stored(m_printers->currentText()));
    return true;
}

void CMyPrintDialog::accept()
{
    if (TryAccept())
        QDialog::accept();
}

bool CMyPrintDialog::Run()
{
    // The answerer replaces only the display; its yes still has to pass the same check as the OK
    // button.
    if (InstalledAnswerer())
        return InstalledAnswerer()(*this) && TryAccept();
    return exec() == QDialog::Accepted;
}

PrinterChoice CMyPrintDialog::SetupPrinter(QPrinter &printer)
{
    // The printer is chosen first, and the copies are set only once it is ready. The dialog is
    // passed as parent for any question the source has to ask.
    const PrinterChoice choice = IPrinterSource::Current().Select(printer, m_printers->currentText(), this);
    if (choice != PrinterChoice::Ready)
        return choice;
    printer.setCopyCount(m_copies->value());
    printer.setCollateCopies(m_collate->isChecked());
    printer.setPrintRange(QPrinter::AllPages);
    return choice;
}
