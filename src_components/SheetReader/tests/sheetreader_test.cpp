// The workbook reader on files written here: rows by header caption with
// Chinese text and numbers, the text form of numbers, and the refusals for
// a missing sheet, a missing column and files that are no workbook.
#include "messagebox.h"
#include "qzndatabase.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Connection(const QString &path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=") + path
           + QStringLiteral("; Extended Properties='Excel 8.0;HDR=YES;IMEX=1'");
}

class SheetReader : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { SetMessageBoxAnswerer({}); }

    // Sheet "价格表": captions, two priced rows and a row with gaps;
    // sheet "空表": captions only.
    QString WriteWorkbook()
    {
        const QString path = dir.filePath(QStringLiteral("价目.xlsx"));
        lxw_workbook *book = workbook_new(path.toUtf8().constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, "价格表");
        const char *captions[] = {"项目名称", "单位", "单价", "单价2", "编码", "是否已停用"};
        for (int c = 0; c < 6; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), captions[c], nullptr);
        worksheet_write_string(sheet, 1, 0, "根管治疗", nullptr);
        worksheet_write_string(sheet, 1, 1, "颗", nullptr);
        worksheet_write_number(sheet, 1, 2, 100, nullptr);
        worksheet_write_number(sheet, 1, 3, 99.5, nullptr);
        worksheet_write_string(sheet, 1, 4, "2.005", nullptr);
        worksheet_write_boolean(sheet, 1, 5, 1, nullptr);
        worksheet_write_string(sheet, 2, 0, "洁牙", nullptr);
        worksheet_write_string(sheet, 2, 1, "A.001", nullptr);
        worksheet_write_number(sheet, 2, 2, -0.5, nullptr);
        worksheet_write_number(sheet, 2, 3, 12.001, nullptr);
        worksheet_write_string(sheet, 2, 4, "3.00", nullptr);
        worksheet_write_boolean(sheet, 2, 5, 0, nullptr);
        worksheet_write_string(sheet, 3, 0, "拔牙", nullptr);
        lxw_worksheet *empty = workbook_add_worksheet(book, "空表");
        worksheet_write_string(empty, 0, 0, "项目名称", nullptr);
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        return path;
    }

    QString WriteFile(const char *name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QStringList Row(CQZNDataBase &db, const QStringList &columns)
    {
        QStringList row;
        for (const QString &column : columns) {
            QString value = QStringLiteral("junk");
            EXPECT_TRUE(db.GetRs(column, value));
            row << value;
        }
        return row;
    }

    QTemporaryDir dir;
    QStringList boxes;
};

TEST_F(SheetReader, ReadsTheRowsOfAnXlsxSheetByCaption)
{
    CQZNDataBase db;
    EXPECT_TRUE(db.IsEOF());
    ASSERT_TRUE(db.Open(Connection(WriteWorkbook())));
    ASSERT_TRUE(db.Query(QStringLiteral("select * from [价格表$]")));
    const QStringList columns = {"项目名称", "单位", "单价", "单价2", "编码", "是否已停用"};
    QList<QStringList> rows;
    while (!db.IsEOF()) {
        rows << Row(db, columns);
        db.MoveNext();
    }
    ASSERT_EQ(rows.size(), 3);
    // Whole numbers read without decimals; text cells read as written.
    EXPECT_EQ(rows[0], QStringList({"根管治疗", "颗", "100", "99.50", "2.005", "1"}));
    EXPECT_EQ(rows[1], QStringList({"洁牙", "A.001", "-.50", "12", "3.00", "0"}));
    EXPECT_EQ(rows[2], QStringList({"拔牙", "", "", "", "", ""}));
    QString out = QStringLiteral("junk");
    EXPECT_TRUE(db.GetRs(QStringLiteral("单价"), out)) << "past the last row";
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SheetReader, RefusalsLeaveTheLastResultAndSayWhy)
{
    CQZNDataBase db;
    ASSERT_TRUE(db.Open(Connection(WriteWorkbook())));
    ASSERT_TRUE(db.Query(QStringLiteral("select * from [空表$]")));
    EXPECT_TRUE(db.IsEOF()) << "captions only";

    ASSERT_TRUE(db.Query(QStringLiteral("SELECT * FROM [价格表$]")));
    EXPECT_FALSE(db.Query(QStringLiteral("select * from [没有$]")));
    EXPECT_TRUE(db.LastError().startsWith(QStringLiteral("CQZNDataBase::Query(select * from [没有$]) ")));
    EXPECT_FALSE(db.Query(QStringLiteral("delete from [价格表$]")));
    QString out;
    EXPECT_TRUE(db.GetRs(QStringLiteral("项目名称"), out));
    EXPECT_EQ(out, QStringLiteral("根管治疗")) << "the earlier result stays current";

    out = QStringLiteral("junk");
    EXPECT_FALSE(db.GetRs(QStringLiteral("项目别名"), out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(db.LastError().startsWith(QStringLiteral("CQZNDataBase::GetRs(项目别名) ")));
}

// No generated .xls here: the old binary format is only checked for files
// that claim to be one and are not.
TEST_F(SheetReader, FilesThatAreNoWorkbookAreRefused)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool opens;
    } cases[] = {
        {"text.xlsx", "项目名称,单价\n洁牙,100\n", false},
        {"broken.xls", QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, '\x07'), true},
        {"broken.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x'), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        CQZNDataBase db;
        const bool opened = db.Open(Connection(WriteFile(c.name, c.bytes)));
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(boxes.size(), c.opens ? 0 : 1);
        if (opened) {
            EXPECT_FALSE(db.Query(QStringLiteral("select * from [Sheet1$]")));
            EXPECT_FALSE(db.LastError().isEmpty());
        }
        EXPECT_TRUE(db.IsEOF());
    }
    CQZNDataBase missing;
    EXPECT_FALSE(missing.Open(Connection(dir.filePath(QStringLiteral("none.xls")))));
    EXPECT_FALSE(missing.Query(QStringLiteral("select * from [Sheet1$]")));
}

TEST(SheetReaderNumbers, FixedPointText)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {{12.5, "12.50"}, {0.5, "0.50"}, {-12.5, "-12.50"}, {-0.5, "-.50"}, {12, "12.00"}, {0, "0.00"}};
    for (const auto &c : cases)
        EXPECT_EQ(CQZNDataBase::FixedText(c.value), QString::fromUtf8(c.text)) << c.value;
}

} // namespace
