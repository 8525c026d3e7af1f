// "打印": the print dialog of the print service. Above the printer choice
// it lists the formats of one printable kind ("打印格式", pinyin order),
// preselects the format the kind remembers and, for each format, the
// printer last used with it; OK remembers both for next time.
#pragma once

#include "printersource.h"
#include "printformats.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QSpinBox;

class CMyPrintDialog : public QDialog {
    Q_OBJECT
public:
    explicit CMyPrintDialog(const QString &kind, QWidget *parent = nullptr);

    // Shows the dialog modally, or hands it to the answerer when one is set;
    // true when the user confirmed.
    bool Run();
    // Tests answer the dialog: the answerer may pick a format and a printer
    // and returns true to press OK. An empty answerer shows the dialog again.
    using Answerer = std::function<bool(CMyPrintDialog &)>;
    static void SetAnswerer(Answerer answerer);

    // The chosen format id, set by OK.
    const QString &GetFormatId() const { return m_formatId; }
    // Points the printer at the chosen one with the chosen copies.
    PrinterChoice SetupPrinter(QPrinter &printer);

    // Widgets and steps, also for tests.
    QComboBox *FormatList() const { return m_formats; }
    QComboBox *PrinterList() const { return m_printers; }
    QSpinBox *CopiesBox() const { return m_copies; }
    QString PrinterStatus() const;
    void OnSelectFormat();
    // OK: false (and a message) when no format is selected.
    bool TryAccept();

protected:
    void accept() override;

private:
    void BuildLayout();
    void FillFormats();
    void OnSelectPrinter();

    QString m_formatId;
    QList<KindFormat> m_pairs;
    QString m_kind;
    QComboBox *m_formats = nullptr;
    QComboBox *m_printers = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_type = nullptr;
    QLabel *m_location = nullptr;
    QLabel *m_comment = nullptr;
    QSpinBox *m_copies = nullptr;
    QCheckBox *m_collate = nullptr;
};
