// The workbook reader on files written here: rows by header caption with
// Chinese text and numbers, the text form of numbers, the refusals for a
// missing sheet, a missing column and files that are no workbook, and the
// peak memory of hostile and large workbooks.
#include "messagebox.h"
#include "qzndatabase.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Drives the reader from outside through CQZNDataBase: a connection string names the file, a query
// names the sheet, and GetRs and MoveNext walk the rows. The workbooks are made on the spot,
// either by libxlsxwriter or as raw archive members when a test needs a layout or a fault that the
// library would not write. Expected refusals are checked by their message or by the recorded
// message boxes. The memory test runs each case in a forked child and compares its peak with a
// ceiling.
QString Connection(const QString &path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=") + path
           + QStringLiteral("; Extended Properties='Excel 8.0;HDR=YES;IMEX=1'");
}

// Gives each test its own temporary folder and records the text of message boxes instead of
// showing them, so a test can check that a box appeared or that none did.
class SheetReader : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The answerer captures this fixture, so it has to be replaced before the fixture goes
        // away.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return QMessageBox::Ok;
        });
    }
    // Runs after a failed assertion too, so no later test calls into a fixture that is gone.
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
        // Written as text, not as a number: the three decimals have to survive, where a number
        // would come back with two.
        worksheet_write_string(sheet, 1, 4, "2.005", nullptr);
        worksheet_write_boolean(sheet, 1, 5, 1, nullptr);
        worksheet_write_string(sheet, 2, 0, "洁牙", nullptr);
        worksheet_write_string(sheet, 2, 1, "A.001", nullptr);
        worksheet_write_number(sheet, 2, 2, -0.5, nullptr);
        // Rounds to a whole number at two decimals, which is the case where the decimals are
        // dropped.
        worksheet_write_number(sheet, 2, 3, 12.001, nullptr);
        worksheet_write_string(sheet, 2, 4, "3.00", nullptr);
        worksheet_write_boolean(sheet, 2, 5, 0, nullptr);
        // Only the first column is written; the other five cells do not exist in the file and have
        // to read as empty.
        worksheet_write_string(sheet, 3, 0, "拔牙", nullptr);
        lxw_worksheet *empty = workbook_add_worksheet(book, "空表");
        worksheet_write_string(empty, 0, 0, "项目名称", nullptr);
        // libxlsxwriter writes the file when the workbook is closed, so the path is of no use
        // before this.
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        return path;
    }

    // Writes raw bytes under the given name. The file is closed as the function returns, so a
    // caller can open it by the returned path.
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
            // Starting from a value that no cell holds shows that GetRs really wrote its output,
            // also where the expected text is empty.
            QString value = QStringLiteral("junk");
            EXPECT_TRUE(db.GetRs(column, value));
            row << value;
        }
        return row;
    }

    QTemporaryDir dir;
    QStringList boxes;
};

// Covers the whole way from file to text: number formatting, booleans as 1 and 0, gaps, and the
// behaviour after the last row.
TEST_F(SheetReader, ReadsTheRowsOfAnXlsxSheetByCaption)
{
    CQZNDataBase db;
    // An object with nothing opened already stands at its end, so a loop over it does not run.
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
    // -0.5 comes back without its leading zero, 12.001 as "12" without decimals, and the text
    // "3.00" unchanged although it looks like a number.
    EXPECT_EQ(rows[1], QStringList({"洁牙", "A.001", "-.50", "12", "3.00", "0"}));
    // A missing cell is not an error: GetRs still returns true and gives an empty string.
    EXPECT_EQ(rows[2], QStringList({"拔牙", "", "", "", "", ""}));
    QString out = QStringLiteral("junk");
    // After the last row GetRs succeeds as well and clears its output, unlike a request for an
    // unknown column.
    EXPECT_TRUE(db.GetRs(QStringLiteral("单价"), out)) << "past the last row";
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

// Checks that a failed query changes only the error text, while the rows of the last successful
// one stay readable from where they stood.
TEST_F(SheetReader, RefusalsLeaveTheLastResultAndSayWhy)
{
    CQZNDataBase db;
    ASSERT_TRUE(db.Open(Connection(WriteWorkbook())));
    ASSERT_TRUE(db.Query(QStringLiteral("select * from [空表$]")));
    EXPECT_TRUE(db.IsEOF()) << "captions only";

    // The keywords are in capitals here, so the query has to be understood in either letter case.
    ASSERT_TRUE(db.Query(QStringLiteral("SELECT * FROM [价格表$]")));
    EXPECT_FALSE(db.Query(QStringLiteral("select * from [没有$]")));
    EXPECT_TRUE(db.LastError().startsWith(QStringLiteral("CQZNDataBase::Query(select * from [没有$]) ")));
    // The sheet exists, so it is the kind of statement that is refused.
    EXPECT_FALSE(db.Query(QStringLiteral("delete from [价格表$]")));
    QString out;
    EXPECT_TRUE(db.GetRs(QStringLiteral("项目名称"), out));
    EXPECT_EQ(out, QStringLiteral("根管治疗")) << "the earlier result stays current";

    out = QStringLiteral("junk");
    // An unknown column returns false and clears the output, so the caller cannot go on with an
    // old value.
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
        // Tells at which step the refusal is due. The plain text file fails at Open; the two
        // broken files begin like real workbooks, pass Open, and have to fail at Query.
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
        // A refused Open shows exactly one message box, while a refused Query reports through
        // LastError alone.
        EXPECT_EQ(boxes.size(), c.opens ? 0 : 1);
        if (opened) {
            EXPECT_FALSE(db.Query(QStringLiteral("select * from [Sheet1$]")));
            EXPECT_FALSE(db.LastError().isEmpty());
        }
        EXPECT_TRUE(db.IsEOF());
    }
    CQZNDataBase missing;
    EXPECT_FALSE(missing.Open(Connection(dir.filePath(QStringLiteral("none.xls")))));
    // Open has failed, so the query has no file to work on and has to return false as well.
    EXPECT_FALSE(missing.Query(QStringLiteral("select * from [Sheet1$]")));
}

// A workbook made member by member, as other programs write them.
using ZipMembers = std::vector<std::pair<const char *, QByteArray>>;

// Writes the members in the order given, then lets the callback add more while the archive is
// still open. True means that the listed members and the final close succeeded; what the callback
// does is not checked. Member names are bare pointers, so they have to outlive the call, as the
// literals used here do.
bool WriteZip(const QString &path, const ZipMembers &members,
              const std::function<void(zipFile)> &more = nullptr)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    for (const auto &[name, bytes] : members) {
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 0) != ZIP_OK
            || zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) != ZIP_OK
            || zipCloseFileInZip(zip) != ZIP_OK)
            return false;
    }
    if (more)
        more(zip);
    // Closing writes the archive's directory, without which no member can be found.
    return zipClose(zip, nullptr) == ZIP_OK;
}

const char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Every element with the prefix "x:", dates in a built-in and a custom style.
ZipMembers PrefixedWorkbook(const QByteArray &sheetData)
{
    const QByteArray ns = QByteArray(" xmlns:x=\"") + kMain + "\"";
    // No package relationships are written, and the workbook's name only the sheet, so the
    // workbook, strings and styles have to be found under their usual names. The sheet comes last,
    // which lets a test drop it with pop_back.
    return {
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><x:workbook" + ns + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "relationships\"><x:sheets><x:sheet name=\"价格表\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets></x:workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml",
         "<?xml version=\"1.0\"?><x:sst" + ns + "><x:si><x:t>项目名称</x:t></x:si><x:si><x:t>日期</x:t></x:si>"
         "<x:si><x:t>时间</x:t></x:si><x:si><x:r><x:t>根管</x:t></x:r><x:r><x:t>治疗</x:t></x:r>"
         "<x:rPh><x:t>こん</x:t></x:rPh></x:si><x:si><x:t>单价</x:t></x:si></x:sst>"},
        {"xl/styles.xml",
         "<?xml version=\"1.0\"?><x:styleSheet" + ns + "><x:numFmts count=\"2\"><x:numFmt numFmtId=\"164\" "
         "formatCode=\"yyyy/m/d\\ h:mm;@\"/><x:numFmt numFmtId=\"165\" formatCode=\"[Red]0.00&quot;元&quot;\"/>"
         "</x:numFmts><x:cellXfs count=\"4\"><x:xf numFmtId=\"0\"/><x:xf numFmtId=\"14\"/><x:xf numFmtId=\"164\"/>"
         "<x:xf numFmtId=\"165\"/></x:cellXfs></x:styleSheet>"},
        {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><x:worksheet" + ns + "><x:sheetData>" + sheetData +
                                         "</x:sheetData></x:worksheet>"},
    };
}

// The v of a t="s" cell is an index into the shared strings: A2 names entry 3, whose two runs join
// to "根管治疗" while its phonetic run is left out. The s values 1, 2 and 3 pick the built-in date,
// the custom date and time, and the currency format.
const QByteArray kPrefixedRows =
    "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" t=\"s\"><x:v>1</x:v></x:c>"
    "<x:c r=\"C1\" t=\"s\"><x:v>2</x:v></x:c><x:c r=\"D1\" t=\"s\"><x:v>4</x:v></x:c></x:row>"
    "<x:row r=\"2\"><x:c r=\"A2\" t=\"s\"><x:v>3</x:v></x:c><x:c r=\"B2\" s=\"1\"><x:v>46372</x:v></x:c>"
    "<x:c r=\"C2\" s=\"2\"><x:v>46372.75</x:v></x:c><x:c r=\"D2\" s=\"3\"><x:v>120</x:v></x:c></x:row>";

TEST_F(SheetReader, PrefixedWorkbookReadsWithItsDates)
{
    const QString path = dir.filePath(QStringLiteral("prefixed.xlsx"));
    ASSERT_TRUE(WriteZip(path, PrefixedWorkbook(kPrefixedRows)));
    CQZNDataBase db;
    ASSERT_TRUE(db.Open(Connection(path)));
    ASSERT_TRUE(db.Query(QStringLiteral("select * from [价格表$]"))) << db.LastError().toStdString();
    ASSERT_FALSE(db.IsEOF());
    // 46372 is 2026-12-16, and the extra .75 is 64800 seconds, 18:00:00. The price stays a number
    // because the letters of its format are either in brackets or quoted.
    EXPECT_EQ(Row(db, {"项目名称", "日期", "时间", "单价"}),
              QStringList({"根管治疗", "2026-12-16", "2026-12-16 18:00:00", "120"}));
    EXPECT_TRUE(boxes.isEmpty());
}

// A one-sheet workbook laid out as other writers lay it out: the workbook's
// part where the package's relationships say, the shared strings under the
// name given (named by a relationship or not), the date system; row 2 holds
// "根管治疗" and the serial day given in a date style.
ZipMembers LaidOutBook(const char *bookPart, const char *stringsPart, bool stringsRelated, bool date1904,
                       const char *serial)
{
    const QByteArray ns = QByteArray(" xmlns=\"") + kMain + "\"";
    const QByteArray rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray book(bookPart);
    const QByteArray folder = book.left(book.lastIndexOf('/') + 1);
    // Relationship targets are relative to the workbook's folder, so that prefix is cut:
    // "xl/text/Strings1.xml" becomes "text/Strings1.xml". The strings part therefore has to lie in
    // or below that folder.
    const QByteArray strings = QByteArray(stringsPart).mid(folder.size());
    return {
        {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                        "relationships\"><Relationship Id=\"rId1\" Type=\"" + rels + "/officeDocument\" Target=\"/" + book
                            + "\"/></Relationships>"},
        {bookPart, "<?xml version=\"1.0\"?><workbook" + ns + " xmlns:r=\"" + rels + "\"><workbookPr date1904=\""
                       + (date1904 ? "1" : "0") + "\"/><sheets><sheet name=\"价格表\" sheetId=\"1\" r:id=\"rId7\"/>"
                       "</sheets></workbook>"},
        {strcmp(bookPart, "xl/workbook.xml") == 0 ? "xl/_rels/workbook.xml.rels" : "book/_rels/main.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId7\" Type=\"" + rels + "/worksheet\" Target=\"sheets/first.xml\"/>"
         + (stringsRelated ? "<Relationship Id=\"rId8\" Type=\"" + rels + "/sharedStrings\" Target=\"" + strings + "\"/>"
                           : QByteArray())
         + "<Relationship Id=\"rId9\" Type=\"" + rels + "/styles\" Target=\"looks.xml\"/></Relationships>"},
        {stringsPart, "<?xml version=\"1.0\"?><sst" + ns + "><si><t>项目名称</t></si><si><t>日期</t></si>"
                      "<si><t>根管治疗</t></si></sst>"},
        {strcmp(bookPart, "xl/workbook.xml") == 0 ? "xl/looks.xml" : "book/looks.xml",
         "<?xml version=\"1.0\"?><styleSheet" + ns + "><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
         "</cellXfs></styleSheet>"},
        {strcmp(bookPart, "xl/workbook.xml") == 0 ? "xl/sheets/first.xml" : "book/sheets/first.xml",
         "<?xml version=\"1.0\"?><worksheet" + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
         "<c r=\"B1\" t=\"s\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" s=\"1\">"
         "<v>" + QByteArray(serial) + "</v></c></row></sheetData></worksheet>"},
    };
}

// Workbooks of other writers: parts found through the relationships in any
// letter case, and both date systems.
TEST_F(SheetReader, WorkbooksOfOtherWritersReadAsTheyShow)
{
    // All five cases have to yield the same row. The second has no relationship for its strings
    // and is found only because member names match in any letter case. The last writes 43951
    // instead of 45413: the 1904 count is 1462 days behind for the same date.
    const struct {
        const char *what;
        ZipMembers members;
    } cases[] = {
        {"usual names", LaidOutBook("xl/workbook.xml", "xl/sharedStrings.xml", true, false, "45413")},
        {"strings part in another case, unrelated", LaidOutBook("xl/workbook.xml", "xl/SharedStrings.xml", false, false, "45413")},
        {"strings part named by its relationship", LaidOutBook("xl/workbook.xml", "xl/text/Strings1.xml", true, false, "45413")},
        {"workbook elsewhere", LaidOutBook("book/main.xml", "book/strings.xml", true, false, "45413")},
        {"1904 date system", LaidOutBook("xl/workbook.xml", "xl/sharedStrings.xml", true, true, "43951")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("laid-out.xlsx"));
        // The cases share one path, so the archive of the previous case is removed first.
        QFile::remove(path);
        ASSERT_TRUE(WriteZip(path, c.members));
        CQZNDataBase db;
        ASSERT_TRUE(db.Open(Connection(path)));
        ASSERT_TRUE(db.Query(QStringLiteral("select * from [价格表$]"))) << db.LastError().toStdString();
        ASSERT_FALSE(db.IsEOF());
        // The date comes out only if the styles were found, and looks.xml is no usual name: its
        // relationship has to be followed.
        EXPECT_EQ(Row(db, {"项目名称", "日期"}), QStringList({"根管治疗", "2024-05-01"}));
    }
    EXPECT_TRUE(boxes.isEmpty());
}

// A damaged file is refused with a reason before it can take the memory:
// an extent far past its cells, a member inflating past any workbook, a
// cut archive.
TEST_F(SheetReader, DamagedWorkbookIsRefusedWithAReason)
{
    // One cell in the last possible row. With the four columns of the rows above, the extent would
    // be 1048576 * 4 = 4194304 cells, past the limit of 1000000, so StartRow refuses it before the
    // grid grows.
    const QByteArray farRow = kPrefixedRows + "<x:row r=\"1048576\"><x:c r=\"XFD1048576\"><x:v>1</x:v></x:c></x:row>";
    const QString wide = dir.filePath(QStringLiteral("wide.xlsx"));
    ASSERT_TRUE(WriteZip(wide, PrefixedWorkbook(farRow)));

    const QString inflating = dir.filePath(QStringLiteral("inflating.xlsx"));
    ZipMembers members = PrefixedWorkbook(kPrefixedRows);
    // Removes the sheet part, the last in the list, so that the callback can write its own under
    // the same name.
    members.pop_back();
    ASSERT_TRUE(WriteZip(inflating, members, [](zipFile zip) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, "xl/worksheets/sheet1.xml", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1);
        const QByteArray blanks(1 << 20, ' ');
        // 201 pieces of 1 MB of spaces, which deflate to very little. No element ever comes;
        // whether the reader ends as too large or as damaged, ReadXlsxSheet reports both with the
        // same message.
        for (int i = 0; i < 201; ++i)
            zipWriteInFileInZip(zip, blanks.constData(), unsigned(blanks.size()));
        zipCloseFileInZip(zip);
    }));

    const QString cut = dir.filePath(QStringLiteral("cut.xlsx"));
    {
        ASSERT_TRUE(WriteZip(cut, PrefixedWorkbook(kPrefixedRows)));
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A zip archive keeps its directory at the end, so cutting the file in half loses it.
        ASSERT_TRUE(file.resize(file.size() / 2));
    }

    // More cells than any plain data sheet, in few bytes: refused before parsing.
    const QString crowded = dir.filePath(QStringLiteral("crowded.xlsx"));
    QByteArray manyCells = kPrefixedRows + "<x:row r=\"3\">";
    // The cells have no reference, and those past column 16384 are dropped, so the extent stays at
    // 3 * 16384 = 49152. It is the count of cells read that passes 1000000 and refuses the file.
    for (int i = 0; i < 1000001; ++i)
        manyCells += "<x:c/>";
    ASSERT_TRUE(WriteZip(crowded, PrefixedWorkbook(manyCells + "</x:row>")));

    for (const QString &path : {wide, inflating, crowded}) {
        SCOPED_TRACE(path.toStdString());
        CQZNDataBase db;
        ASSERT_TRUE(db.Open(Connection(path)));
        EXPECT_FALSE(db.Query(QStringLiteral("select * from [价格表$]")));
        EXPECT_TRUE(db.LastError().contains(QStringLiteral("Excel文件过大或已损坏，无法导入"))) << db.LastError().toStdString();
        EXPECT_TRUE(db.IsEOF());
    }
    boxes.clear();
    CQZNDataBase db;
    // The cut file may be refused at either step: by Open with one message box, or by Query. Both
    // count as correct, which is why it is not part of the loop above.
    if (db.Open(Connection(cut)))
        EXPECT_FALSE(db.Query(QStringLiteral("select * from [价格表$]")));
    else
        EXPECT_EQ(boxes.size(), 1);
}

// The peak memory a piece of work adds, measured in a child process so
// that nothing of the test's own use counts: false when the work fails.
struct Peak {
    bool done = false;
    // The child's highest resident size less its size at the start, in kilobytes.
    long addedKb = 0;
};

long ResidentKb()
{
    long pages = 0;
    long resident = 0;
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        // The second field of statm is the resident size in pages; with pages of 4096 bytes each
        // counts as 4 KB. If it cannot be read the result is 0, which makes the added memory look
        // larger, so the test fails rather than passes.
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs the work in a forked child and takes its result back through a pipe. The peak of a process
// never falls, so measuring in the test process itself would let one case hide the next.
Peak PeakOf(const std::function<bool()> &work)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        // The child's own resident set at its start: pages it shares with
        // the test are counted only once it touches them.
        const long before = ResidentKb();
        const bool done = work();
        rusage usage{};
        // On Linux ru_maxrss is in kilobytes, the same unit as ResidentKb.
        getrusage(RUSAGE_SELF, &usage);
        const Peak peak{done, usage.ru_maxrss - before};
        // Leaves without running destructors or exit handlers: the child holds a copy of the
        // fixture, and destroying it would delete the temporary folder the parent still needs.
        _exit(write(pipeEnds[1], &peak, sizeof peak) == sizeof peak ? 0 : 1);
    }
    // The parent has to give up its own writing end, or the read below would wait forever on a
    // child that died without writing.
    close(pipeEnds[1]);
    Peak peak;
    int status = 0;
    // A failed fork or a child that ended early leaves done false, so a crash counts as a failed
    // case and not as low memory use.
    if (child < 0 || read(pipeEnds[0], &peak, sizeof peak) != sizeof peak)
        peak = {};
    close(pipeEnds[0]);
    if (child > 0)
        waitpid(child, &status, 0);
    return peak;
}

// A member written in pieces, so that the test never holds a hostile part.
void WriteMemberInPieces(zipFile zip, const char *name, const QByteArray &head, const QByteArray &piece, qint64 pieces,
                         const QByteArray &tail)
{
    zip_fileinfo info{};
    // The last argument turns zip64 on, which has to be chosen before the size of a streamed
    // member is known.
    zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1);
    zipWriteInFileInZip(zip, head.constData(), unsigned(head.size()));
    for (qint64 i = 0; i < pieces; ++i)
        zipWriteInFileInZip(zip, piece.constData(), unsigned(piece.size()));
    zipWriteInFileInZip(zip, tail.constData(), unsigned(tail.size()));
    zipCloseFileInZip(zip);
}

// Works on its own copy and compares names by content, not by pointer. Callers use it before
// adding a part of the same name, so that the archive does not hold two.
ZipMembers Without(ZipMembers members, const char *name)
{
    std::erase_if(members, [name](const auto &member) { return std::strcmp(member.first, name) == 0; });
    return members;
}

constexpr qint64 kMegabyte = 1024 * 1024;
const QByteArray kPrefixedNs = QByteArray(" xmlns:x=\"") + kMain + "\"";
// The order matters: these are entries 0 to 4, the indexes that kPrefixedRows names.
const QByteArray kPrefixedStrings = "<x:si><x:t>项目名称</x:t></x:si><x:si><x:t>日期</x:t></x:si><x:si><x:t>时间</x:t></x:si>"
                                    "<x:si><x:t>根管治疗</x:t></x:si><x:si><x:t>单价</x:t></x:si>";

// 190 MB of shared strings in a file of a few hundred KB; the sheet names
// the first five and the last.
QString WriteLongStringList(const QString &path)
{
    const QByteArray filler = QByteArray("<x:si><x:t>") + QByteArray(88, 'x') + "</x:t></x:si>";
    // A filler entry is 112 bytes, so 190 MB holds 1778834 of them.
    const qint64 count = 190 * kMegabyte / filler.size();
    // Entries 0 to 4 are the named strings and the fillers follow, so the entry after them has
    // index 5 + count. Naming it forces the reader through the whole list while keeping six
    // strings.
    const QByteArray last = QByteArray::number(5 + count);
    const QByteArray rows = kPrefixedRows + "<x:row r=\"3\"><x:c r=\"A3\" t=\"s\"><x:v>" + last + "</x:v></x:c></x:row>";
    WriteZip(path, Without(PrefixedWorkbook(rows), "xl/sharedStrings.xml"), [&](zipFile zip) {
        WriteMemberInPieces(zip, "xl/sharedStrings.xml", "<?xml version=\"1.0\"?><x:sst" + kPrefixedNs + ">" + kPrefixedStrings,
                            filler, count, "<x:si><x:t>远处</x:t></x:si></x:sst>");
    });
    return path;
}

// One shared string of 190 MB, named by the first caption.
QString WriteOneLongString(const QString &path)
{
    // Caption A1 names this string, so it cannot be skipped. Handed over in portions it passes the
    // limit on kept text; held back as one event it passes the limit on bytes per event.
    WriteZip(path, Without(PrefixedWorkbook(kPrefixedRows), "xl/sharedStrings.xml"), [](zipFile zip) {
        WriteMemberInPieces(zip, "xl/sharedStrings.xml", "<?xml version=\"1.0\"?><x:sst" + kPrefixedNs + "><x:si><x:t>",
                            QByteArray(kMegabyte, 'x'), 190, "</x:t></x:si></x:sst>");
    });
    return path;
}

// A caption row, then every row of a sheet empty as a formatted row is.
QString WriteEmptyRows(const QString &path)
{
    WriteZip(path, Without(PrefixedWorkbook(kPrefixedRows), "xl/worksheets/sheet1.xml"), [](zipFile zip) {
        QByteArray rows;
        // The rows have no cells, but the first two rows made the sheet four columns wide. The
        // limit is passed at row 250001, where 4 * 250001 = 1000004.
        for (int r = 3; r <= 1048576; ++r)
            rows += "<x:row r=\"" + QByteArray::number(r) + "\" spans=\"1:8\" ht=\"15\" customHeight=\"1\"/>";
        WriteMemberInPieces(zip, "xl/worksheets/sheet1.xml",
                            "<?xml version=\"1.0\"?><x:worksheet" + kPrefixedNs + "><x:sheetData>" + kPrefixedRows, rows, 1,
                            "</x:sheetData></x:worksheet>");
    });
    return path;
}

// 960,000 cells laid out as openpyxl writes them: ten columns, shared
// strings and typed numbers, each cell with its reference.
constexpr int kLargeRows = 96000;
QString WriteLargeSheet(const QString &path)
{
    QByteArray strings = "<?xml version=\"1.0\"?><sst xmlns=\"" + QByteArray(kMain) + "\">";
    // Entries 0 to 9 are the captions and 10 to 1009 the thousand names, which is why the cells
    // below add 10 to their index.
    for (int c = 0; c < 10; ++c)
        strings += "<si><t>列" + QByteArray::number(c) + "</t></si>";
    for (int r = 0; r < 1000; ++r)
        strings += "<si><t>患者" + QByteArray::number(r) + "</t></si>";
    strings += "</sst>";
    QByteArray sheet = "<?xml version=\"1.0\"?><worksheet xmlns=\"" + QByteArray(kMain) + "\"><sheetData><row r=\"1\">";
    // One letter is enough for ten columns, A to J; it would not serve past Z.
    const auto ref = [](int column, int row) { return QByteArray(1, char('A' + column)) + QByteArray::number(row); };
    for (int c = 0; c < 10; ++c)
        sheet += "<c r=\"" + ref(c, 1) + "\" t=\"s\"><v>" + QByteArray::number(c) + "</v></c>";
    sheet += "</row>";
    // Rows 2 to 96001 hold 960000 cells; with the ten captions that makes 960010, just inside the
    // limit of 1000000.
    for (int r = 2; r <= kLargeRows + 1; ++r) {
        sheet += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < 10; ++c) {
            // Odd columns hold numbers, even ones shared strings. The last number is in row 96001,
            // column 9: 96001 * 10 + 9 with ".5", which reads back as 960019.50.
            sheet += c % 2 ? "<c r=\"" + ref(c, r) + "\" t=\"n\"><v>" + QByteArray::number(r * 10 + c) + ".5</v></c>"
                           : "<c r=\"" + ref(c, r) + "\" t=\"s\"><v>" + QByteArray::number(10 + r % 1000) + "</v></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    // Borrows the surrounding parts of the laid-out workbook and swaps its strings and sheet for
    // the large ones under the same names, so the relationships still fit.
    ZipMembers members = Without(Without(LaidOutBook("xl/workbook.xml", "xl/sharedStrings.xml", true, false, "0"),
                                         "xl/sharedStrings.xml"),
                                 "xl/sheets/first.xml");
    members.push_back({"xl/sharedStrings.xml", strings});
    members.push_back({"xl/sheets/first.xml", sheet});
    WriteZip(path, members);
    return path;
}

// Memory follows the cells kept: a hostile part is refused or read within
// a ceiling far above the work's own need, and a large real sheet is read.
TEST_F(SheetReader, MemoryFollowsTheCellsKept)
{
    const struct {
        const char *what;
        QString path;
        // Whether the sheet has to be read; if not, the case passes only with the expected
        // refusal.
        bool reads;
        const char *column;   // read in the last row
        const char *last;
        long ceilingMb;
    } cases[] = {
        {"190 MB of shared strings", WriteLongStringList(dir.filePath(QStringLiteral("strings.xlsx"))), true, "项目名称",
         "远处", 128},
        {"one shared string of 190 MB", WriteOneLongString(dir.filePath(QStringLiteral("string.xlsx"))), false, "", "", 128},
        {"a million empty rows", WriteEmptyRows(dir.filePath(QStringLiteral("rows.xlsx"))), false, "", "", 128},
        {"960,000 cells", WriteLargeSheet(dir.filePath(QStringLiteral("large.xlsx"))), true, "列9",
         "960019.50", 256},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Runs in the child, where a failed gtest expectation would never reach the parent, so
        // everything is folded into the returned bool. All workbooks were written before the fork
        // and add nothing to the measured peak.
        const Peak peak = PeakOf([&c] {
            CQZNDataBase db;
            if (!db.Open(Connection(c.path)))
                return false;
            // A refusal counts only when one was expected and the message is the one for files too
            // large or damaged; any other failure is a failed case.
            if (!db.Query(QStringLiteral("select * from [价格表$]")))
                return !c.reads && db.LastError().contains(QStringLiteral("Excel文件过大或已损坏，无法导入"));
            QString value;
            // Each row overwrites value, so the last row's text remains. Walking to the end also
            // shows that the whole sheet was read.
            for (; !db.IsEOF(); db.MoveNext())
                db.GetRs(QString::fromUtf8(c.column), value);
            return c.reads && value == QString::fromUtf8(c.last);
        });
        // Needed beside the ceiling: work that stopped early would use little memory and pass the
        // second check alone.
        EXPECT_TRUE(peak.done);
        EXPECT_LT(peak.addedKb, c.ceilingMb * 1024);
    }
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
