// The recordset against the fixture server: the Query/Execute/cursor rules as
// one table of steps, the debug lines, and the quoting helper compared with
// the client library's own escaping.
#include "mydbconn.h"
#include "poolfixture.h"

#include "sqlquote.h"
#include "testcapture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

enum class Op { Query, Execute, Field, Eof, Next, Prev, First, Affected };

// One row of the step table. For Query and Execute arg is the statement, for Field the column
// name; the cursor moves, Eof and Affected leave it null.
struct Step {
    const char *what;
    Op op;
    const char *arg;
    long long number;    // Query: row count; Execute/Eof: 0 or 1; Affected: count
    const char *text;    // Field: expected text
};

// Each step runs on the same borrowed recordset, in order.
const std::vector<Step> kSteps = {
    {"query: row count, first row current", Op::Query, "SELECT id,name,note FROM t ORDER BY id", 3, nullptr},
    {"column name ignores letter case", Op::Field, "NAME", 0, "a"},
    {"NULL reads as empty", Op::Field, "note", 0, ""},
    {"unknown column reads as empty", Op::Field, "nope", 0, ""},
    {"first row is not the end", Op::Eof, nullptr, 0, nullptr},
    {"next", Op::Next, nullptr, 0, nullptr},
    {"second row", Op::Field, "id", 0, "2"},
    {"prev", Op::Prev, nullptr, 0, nullptr},
    {"first row again", Op::Field, "id", 0, "1"},
    {"prev on the first row wraps", Op::Prev, nullptr, 0, nullptr},
    {"wrapped cursor is the end", Op::Eof, nullptr, 1, nullptr},
    {"the last fetched row stays readable", Op::Field, "id", 0, "1"},
    {"next after the wrap", Op::Next, nullptr, 0, nullptr},
    {"is the first row", Op::Field, "id", 0, "1"},
    {"and not the end", Op::Eof, nullptr, 0, nullptr},
    {"next", Op::Next, nullptr, 0, nullptr},
    {"next", Op::Next, nullptr, 0, nullptr},
    {"third row", Op::Field, "id", 0, "3"},
    {"past the last row", Op::Next, nullptr, 0, nullptr},
    {"is the end", Op::Eof, nullptr, 1, nullptr},
    {"keeps the last row", Op::Field, "id", 0, "3"},
    {"first", Op::First, nullptr, 0, nullptr},
    {"back on the first row", Op::Field, "id", 0, "1"},
    {"execute between query and field", Op::Execute, "UPDATE t SET name='z' WHERE id=3", 1, nullptr},
    {"affected rows of it", Op::Affected, nullptr, 1, nullptr},
    {"the query's row is still current", Op::Field, "name", 0, "a"},
    {"failing execute", Op::Execute, "UPDATE nosuch SET x=1", 0, nullptr},
    {"leaves the row too", Op::Field, "id", 0, "1"},
    {"execute of a statement with rows", Op::Execute, "SELECT 1", 1, nullptr},
    {"leaves the connection usable", Op::Query, "SELECT COUNT(*) AS n FROM t", 1, nullptr},
    {"count", Op::Field, "n", 0, "3"},
    {"statement without rows through Query", Op::Query, "UPDATE t SET name='w' WHERE id=2", -1, nullptr},
    {"has no result", Op::Eof, nullptr, 1, nullptr},
    {"and no row", Op::Field, "id", 0, ""},
    {"no matching rows", Op::Query, "SELECT id FROM t WHERE id=99", 0, nullptr},
    {"is the end at once", Op::Eof, nullptr, 1, nullptr},
    {"with an empty field", Op::Field, "id", 0, ""},
    {"failing query", Op::Query, "SELECT * FROM nosuch", -1, nullptr},
    {"has no result", Op::Eof, nullptr, 1, nullptr},
    {"4-byte text is stored", Op::Execute, "INSERT INTO t VALUES(4,'张三😀',NULL)", 1, nullptr},
    {"and read back", Op::Query, "SELECT name FROM t WHERE id=4", 1, nullptr},
    {"byte for byte", Op::Field, "name", 0, "张三😀"},
};

// Checks one step and carries on after a mismatch. As all steps share one cursor and one
// connection, a wrong step can make later ones fail too, so the first reported name is the one to
// look at.
void RunStep(IDbRecordset *rs, const Step &step)
{
    SCOPED_TRACE(step.what);
    switch (step.op) {
    case Op::Query: EXPECT_EQ(rs->Query(step.arg), step.number); break;
    // The table keeps success as a number: 1 expects true and 0 expects false. Eof below uses the
    // same form.
    case Op::Execute: EXPECT_EQ(rs->Execute(step.arg), step.number != 0); break;
    case Op::Field: EXPECT_STREQ(rs->GetField(step.arg), step.text); break;
    case Op::Eof: EXPECT_EQ(rs->IsEOF(), step.number != 0); break;
    case Op::Next: rs->MoveNext(); break;
    case Op::Prev: rs->MovePrev(); break;
    case Op::First: rs->MoveFirst(); break;
    case Op::Affected: EXPECT_EQ(rs->GetAffectedRows(), static_cast<uint32_t>(step.number)); break;
    }
}

class RecordsetTest : public PoolFixture {
protected:
    RecordsetTest()
        : PoolFixture("mysql_recordset")
    {
    }
    void SetUp() override
    {
        PoolFixture::SetUp();
        ASSERT_TRUE(db.Exec("CREATE TABLE t(id int, name varchar(20), note varchar(20) NULL)"))
            << db.LastError().toStdString();
        // The steps in kSteps count on exactly these rows: three of them, with a NULL note in the
        // first. The insert of id 4 and the renaming of rows 2 and 3 happen during the steps
        // themselves.
        ASSERT_TRUE(db.Exec("INSERT INTO t VALUES(1,'a',NULL),(2,'b','x'),(3,'c','y')"))
            << db.LastError().toStdString();
    }
};

// A locking read the server ends for a deadlock while it sends the rows
// fails, and its error number says so: the shared runner then runs the
// transaction once more.
TEST_F(RecordsetTest, ALockingReadEndedByADeadlockTellsIt)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE pair(id int NOT NULL PRIMARY KEY, n int NOT NULL) ENGINE=InnoDB"));
    ASSERT_TRUE(db.Exec("INSERT INTO pair VALUES(1,0),(2,0)"));
    ASSERT_TRUE(db.Exec("CREATE TABLE bulk(id int NOT NULL PRIMARY KEY) ENGINE=InnoDB"));
    // The other transaction has written more, so the server ends the read's.
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    // seq_1_to_300 is a virtual table of MariaDB's Sequence engine that yields the numbers 1 to
    // 300. These 300 inserted rows make this transaction the heavier one.
    ASSERT_TRUE(db.Exec("INSERT INTO bulk SELECT seq FROM seq_1_to_300"));
    // Locks row 2 before the reader starts. The reader, going by id, then gets row 1 and has to
    // wait at row 2.
    ASSERT_TRUE(db.Exec("UPDATE pair SET n=1 WHERE id=2"));
    IDbRecordset *rs = pool.Acquire();
    ASSERT_NE(rs, nullptr);
    int32_t rows = 0;
    uint32_t error = 0;
    // The query blocks until the deadlock is resolved, so it needs a thread of its own. It writes
    // rows and error by reference, and they are read only after join.
    std::thread reader([&] {
        if (rs->Execute("START TRANSACTION")) {
            rows = rs->Query("SELECT id FROM pair ORDER BY id FOR UPDATE");
            // Taken before the ROLLBACK, since the number belongs to the latest statement.
            error = rs->LastErrorNumber();
            rs->Execute("ROLLBACK");
        }
    });
    // The read holds the first row and waits for the second.
    EXPECT_TRUE(db.AwaitLockWait());
    // Closes the circle: the reader holds row 1 and wants row 2, while this side holds row 2 and
    // wants row 1. It must come after the reader has begun to wait, otherwise there is no
    // deadlock.
    EXPECT_TRUE(db.Exec("UPDATE pair SET n=1 WHERE id=1")) << db.LastError().toStdString();
    ASSERT_TRUE(db.Exec("COMMIT"));
    reader.join();
    rs->Release();
    // The result is -1 and not 1, although the first row had already been locked and read: a
    // result that breaks off counts as a failure, not as a shorter one.
    EXPECT_EQ(rows, -1);
    EXPECT_EQ(error, 1213u);
}

} // namespace

TEST_F(RecordsetTest, QueryExecuteAndCursorRules)
{
    IDbRecordset *rs = pool.Acquire();
    ASSERT_NE(rs, nullptr);
    // The order matters, because many steps check what the one before left behind. The last query
    // selects the row with id 4, and its name is what the next borrower finds below.
    for (const Step &step : kSteps)
        RunStep(rs, step);
    rs->Release();

    // The next borrower gets the same connection and, before its own Query,
    // sees the previous borrower's row.
    IDbRecordset *again = pool.Acquire();
    EXPECT_EQ(again, rs);
    EXPECT_STREQ(again->GetField("name"), "张三😀");
    again->Release();
}

TEST_F(RecordsetTest, DebugLinesWordForWordWithoutPasswords)
{
    IDbRecordset *rs = pool.Acquire();
    ASSERT_NE(rs, nullptr);
    // The debug lines show the connection's identity in hexadecimal, so the expected texts need it
    // in the same form.
    const QString id = QString::number(static_cast<CMyDBConn *>(rs)->Identity(), 16);
    CTestCapture trace;
    rs->Query("SELECT id FROM t");
    rs->Query("SELECT * FROM nosuch");
    // Sent through Query on purpose: the statement succeeds but yields no result set, which brings
    // up the mysql_store_result line expected below. The same kind of DELETE through Execute gives
    // a plain ok line.
    rs->Query("DELETE FROM t WHERE id=99");
    rs->Execute("DELETE FROM t WHERE id=98");
    rs->Execute("DELETE FROM nosuch");
    // The password contains a doubled quote, so masking must run on to the real end of the
    // literal. Stopping at the first inner quote would leave part of the password after the stars.
    rs->Execute("CREATE USER IF NOT EXISTS 'q8_trace'@'localhost' IDENTIFIED BY 'Secret''x'");
    rs->Execute("DROP USER IF EXISTS 'q8_trace'@'localhost'");
    rs->Release();

    EXPECT_TRUE(trace.HasLine("_DB_[ok:" + id + ",numbers:3]SELECT id FROM t"));
    // The failure line of Query ends with the error code; the one of Execute further down has the
    // same message without it.
    EXPECT_TRUE(trace.HasLine("_DB_[fail:" + id + "]SELECT * FROM nosuch;with error:Table '" + db.Name()
                          + ".nosuch' doesn't exist! code:1146"));
    EXPECT_TRUE(trace.HasLine("_DB_:mysql_store_result function return NULL!"));
    EXPECT_TRUE(trace.HasLine("_DB_[ok:" + id + "]:DELETE FROM t WHERE id=98"));
    EXPECT_TRUE(trace.HasLine("_DB_[fail:" + id + "]DELETE FROM nosuch;with error:Table '" + db.Name()
                          + ".nosuch' doesn't exist!"));
    EXPECT_TRUE(trace.HasLine("_DB_[ok:" + id + "]:CREATE USER IF NOT EXISTS 'q8_trace'@'localhost' IDENTIFIED BY '***'"));
    // Looks through all captured lines, so the password may not turn up in a line of another form
    // either.
    EXPECT_FALSE(trace.Lines().join("").contains("Secret"));
}

TEST_F(RecordsetTest, QuotingHelperEqualsTheClientLibrary)
{
    // The NUL is added as a QChar because a C string literal would end there. Besides quotes and
    // backslashes, the samples hold line breaks, the character 0x1a, multi-byte text and the LIKE
    // wildcards, which must stay as they are.
    const QString samples[] = {
        "", "plain", "O'Brien", "a\"b", "back\\slash\\", "line\nfeed\r", QString("nul") + QChar(0) + "x",
        QString("sub") + QChar(0x1a), "x'; drop table t; --", "张三李四", "😀'\\", "%_`",
    };
    for (const QString &sample : samples) {
        SCOPED_TRACE(sample.toStdString());
        const QByteArray bytes = sample.toUtf8();
        // The library asks for this much room: each byte may become two, and a terminating NUL
        // follows. O'Brien has 7 bytes, so the buffer gets 15, of which the escaped text uses 8.
        QByteArray escaped(bytes.size() * 2 + 1, '\0');
        const unsigned long length =
            mysql_real_escape_string(db.Connection(), escaped.data(), bytes.constData(), bytes.size());
        // Cuts off the terminator and the unused rest, which would otherwise spoil the comparison.
        escaped.truncate(static_cast<qsizetype>(length));
        // The library escapes only the inside of a literal, while SqlQuote also adds the quotes
        // around it.
        EXPECT_EQ(SqlQuote(sample).toUtf8(), "'" + escaped + "'");

        // And the server reads the literal back as the original text (a
        // NUL would end the C string GetField hands out).
        if (bytes.contains('\0'))
            continue;
        IDbRecordset *rs = pool.Acquire();
        ASSERT_EQ(rs->Query(("SELECT " + SqlQuote(sample) + " AS v").toUtf8().constData()), 1);
        EXPECT_EQ(QByteArray(rs->GetField("v")), bytes);
        rs->Release();
    }
}

TEST_F(RecordsetTest, QuotedListsMatchTheirValuesOnlyAndStayValidWhenEmpty)
{
    // The raw string passes the backslashes on to the server, which removes the escapes: the
    // stored names are O'Brien and back\slash.
    ASSERT_TRUE(db.Exec(R"(INSERT INTO t VALUES(5,'O\'Brien',NULL),(6,'back\\slash',NULL))"))
        << db.LastError().toStdString();
    // An empty list must still give a valid IN () condition that matches nothing. Naming a twice
    // counts its single row once, and the text with brackets and quotes is looked up as an
    // ordinary name.
    const struct {
        QStringList names;
        QByteArray count;
    } cases[] = {
        {{}, "0"},
        {{"O'Brien", "back\\slash"}, "2"},
        {{"a", "nope", "a"}, "1"},
        {{"') or ('1'='1"}, "0"},
    };
    IDbRecordset *rs = pool.Acquire();
    ASSERT_NE(rs, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.names.join('|').toStdString());
        const QString sql = "SELECT COUNT(*) AS n FROM t WHERE name IN (" + SqlQuoteList(c.names) + ")";
        ASSERT_EQ(rs->Query(sql.toUtf8().constData()), 1);
        EXPECT_EQ(QByteArray(rs->GetField("n")), c.count);
    }
    rs->Release();
}

// A streamed result walks forward row by row; left halfway, the next
// statement on the connection still runs; a failing one says so.
TEST_F(RecordsetTest, StreamedRowsWalkForwardAndLeaveTheConnectionUsable)
{
    IDbRecordset *rs = pool.Acquire();
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->QueryStream("SELECT id,name FROM t ORDER BY id"));
    QStringList seen;
    // The first row is current as soon as QueryStream returns, so the loop tests for the end
    // before it moves.
    for (; !rs->IsEOF(); rs->MoveNext())
        seen << QString::fromUtf8(rs->GetField("id")) + QString::fromUtf8(rs->GetField("NAME"));
    EXPECT_EQ(seen, QStringList({"1a", "2b", "3c"}));
    // IsEOF is also true when a stream breaks off, so only an error number of 0 shows that the
    // walk was complete.
    EXPECT_EQ(rs->LastErrorNumber(), 0u);

    ASSERT_TRUE(rs->QueryStream("SELECT id FROM t ORDER BY id"));
    EXPECT_STREQ(rs->GetField("id"), "1");
    // Two rows of the stream are still unread. The MySQL protocol takes no new statement until
    // they are fetched or discarded, so Query has to clear them first.
    EXPECT_EQ(rs->Query("SELECT COUNT(*) AS n FROM t"), 1) << "after a stream left at its first row";
    EXPECT_STREQ(rs->GetField("n"), "3");

    // No rows and failure both leave IsEOF true. The return value separates them: true for an
    // empty result, false for the missing table, with 1146 as the error number.
    ASSERT_TRUE(rs->QueryStream("SELECT id FROM t WHERE id=99"));
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_FALSE(rs->QueryStream("SELECT * FROM nosuch"));
    EXPECT_EQ(rs->LastErrorNumber(), 1146u);
    EXPECT_TRUE(rs->IsEOF());
    rs->Release();
}

// A connection lost halfway is not the end of the rows: the walk stops
// early and the error number tells it.
TEST_F(RecordsetTest, StreamBrokenOffHalfwayIsTold)
{
    IDbRecordset *rs = pool.Acquire();
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->Query("SELECT CONNECTION_ID() AS id"), 1);
    // The id is copied into a byte array because the stream replaces the row it came from. It has
    // to be asked for now, as the connection is busy once the stream runs.
    const QByteArray id = rs->GetField("id");
    // Five million rows are far more than the buffers between server and client hold, so the
    // server is still sending when the KILL arrives.
    ASSERT_TRUE(rs->QueryStream("SELECT seq FROM seq_1_to_5000000"));
    ASSERT_FALSE(rs->IsEOF());
    // Sent over the fixture's own connection, since the streaming one cannot take another
    // statement meanwhile.
    ASSERT_TRUE(db.Exec("KILL " + QString::fromLatin1(id))) << db.LastError().toStdString();
    long long rows = 0;
    for (; !rs->IsEOF(); rs->MoveNext())
        ++rows;
    // Rows that had already arrived may still be walked, so the exact count is open; it only has
    // to fall short of the full number.
    EXPECT_LT(rows, 5000000);
    EXPECT_NE(rs->LastErrorNumber(), 0u);
    rs->Release();
}
