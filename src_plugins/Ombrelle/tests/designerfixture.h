// The format designer on the real print module, in a program folder of its
// own with the sample kind registered, a memory file and its own Config.xml.
#pragma once

#include "printfixture.h"

#include "designer/configprintform.h"
#include "xmldomopt.h"

#include <QComboBox>
#include <QFile>
#include <QRegularExpression>

#include <memory>

// Prepares a program folder for designer tests and offers helpers that write its input files and
// read back what the designer saved. SetUp starts the module, registers the sample kind and writes
// this control file, whose root has no default_format_id, so Remembered is empty until one is
// stored. Tests then put their files in place, call Open to build the form, and drive it through
// ChooseFormat.
inline constexpr char kMemoryKind[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Formats name=\"收费收据\"/>";

// The form is built by Open and not by SetUp, so a test can first write the files and hooks the
// form should find.
class DesignerFixture : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        config = Root() + "Config.xml";
        // Set before Start so that the module runs with this test's path from the beginning. SetUp
        // writes no file there; PutConfig does.
        qputenv("Q8_CONFIG_XML", config.toUtf8());
        Start();
        // Send receives a bare pointer, so the bytes need a named variable that lives through the
        // call.
        const QByteArray kind = "示例单";
        bus.Send(PM_PRINT_REGISTER_KIND, reinterpret_cast<intptr_t>(kind.constData()), 0);
        // Written after Start, so the module's start-up work on existing control files does not
        // touch it.
        PutControlFile("口腔管理收费收据-Style.xml", kMemoryKind);
    }
    void TearDown() override
    {
        // The form goes first, while the hooks and the variable it may use are still in place; the
        // base fixture is taken down last.
        form.reset();
        CConfigPrintForm::SetPageSetupHook({});
        CConfigPrintForm::SetPackageChooser({});
        qunsetenv("Q8_CONFIG_XML");
        PrintFixture::TearDown();
    }

    void Open() { form = std::make_unique<CConfigPrintForm>(); }
    // A style file like the sample's with these margins.
    void PutStyle(const QString &name, int left, int top, const QString &folder = "print/custom/style_files/")
    {
        QFile sample(QStringLiteral(OMBRELLE_TEST_DATA) + "/示例格式-Style");
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(sample.readAll());
        // "[^/]*" runs up to the first slash, so the pattern fits a self-closing Margin whose
        // attributes hold no slash.
        text.replace(QRegularExpression("<Margin [^/]*/>"),
                     QStringLiteral("<Margin Left=\"%1\" Top=\"%2\" />").arg(left).arg(top));
        QFile out(Root() + folder + name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    // A control file of kind holding formats "id:gmlfile".
    void PutKind(const QString &file, const QString &kind, const QStringList &formats)
    {
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Formats name=\"%1\">").arg(kind);
        // The text is cut at the first colon only: "A:b:c" gives id A and gmlfile "b:c". The
        // two-argument arg replaces both in one pass, so a "%2" within an id stays as it is.
        for (const QString &format : formats)
            text += QStringLiteral("<Format id=\"%1\" gmlfile=\"%2\" default_printer=\"\"><Project id=\"%1\"/></Format>")
                        .arg(format.section(':', 0, 0), format.section(':', 1));
        PutControlFile(file, (text + "</Formats>").toUtf8());
    }
    // The print text goes in as raw XML beside Networking, so it must be well-formed or the whole
    // file fails to load.
    void PutConfig(const QByteArray &print)
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><Root><Networking><Mode>1</Mode></Networking>" + print + "</Root>");
    }
    QString Remembered()
    {
        CXmlDomOpt memory;
        memory.LoadFile(Custom("control_files/口腔管理收费收据-Style.xml"));
        return QString::fromUtf8(memory.GetRoot().node().attribute("default_format_id").as_string());
    }
    // Margins come back as stored, for example "2000,1500"; a style without a Margin gives "," and
    // one that does not load gives "unreadable".
    QString MarginOf(const QString &style)
    {
        CXmlDomOpt doc;
        if (!doc.LoadFile(Custom("style_files/") + style))
            return "unreadable";
        const pugi::xml_node margin = doc.GetRoot().node().select_node("//Styles/Print/Margin").node();
        return QStringLiteral("%1,%2").arg(margin.attribute("Left").as_string(), margin.attribute("Top").as_string());
    }
    QStringList FormatTexts() const
    {
        QStringList texts;
        for (int i = 0; i < form->FormatList()->count(); ++i)
            texts << form->FormatList()->itemText(i);
        return texts;
    }
    void ChooseFormat(const QString &id)
    {
        // An id that is not listed gives index -1, which clears the selection. The handler is then
        // called directly, so the helper does not depend on combo box signals.
        form->FormatList()->setCurrentIndex(form->FormatList()->findText(id));
        form->OnSelectFormat();
    }
    // Answers every box with answer and keeps its text.
    void AnswerBoxes(QMessageBox::StandardButton answer)
    {
        // The lambda writes to this fixture's asked list, so it must not be called after the
        // fixture is gone.
        SetMessageBoxAnswerer([this, answer](const MessageBoxRequest &request) {
            asked << request.text;
            return answer;
        });
    }

    QString config;
    std::unique_ptr<CConfigPrintForm> form;
    QStringList asked;
};
