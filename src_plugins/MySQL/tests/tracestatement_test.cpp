// The statement trace: passwords masked, every other text word for word.
#include "tracestatement.h"

#include <gtest/gtest.h>

namespace {

// Pairs of a statement and its expected trace. Pairs with two equal sides guard against masking
// too much.
TEST(TraceStatementTest, PasswordsAreMaskedAndTheRestKept)
{
    // An insert is masked by column position and row by row: of two equal '975' values only the
    // one under PWD goes, and '康乐' in row '2' stays while row '1' is masked. A doubled quote or a
    // backslashed one does not end a literal, so 's3cr''et' disappears whole. A double-quoted
    // literal comes out as '***' in single quotes. The word password as a value masks nothing, and
    // card is masked in _SAFE_PASSWORD but not in patient.
    const struct {
        const char *sql, *traced;
    } cases[] = {
        // the gateway account, row '1' of sms_template, written by the record base
        {"update sms_template set name='clinic',text='s3cr''et' where id='1' and text='old\\'pw'",
         "update sms_template set name='clinic',text='***' where id='1' and text='***'"},
        {"insert into sms_template(id,name,text) values('1','clinic','s3cret'),('2','','康乐')",
         "insert into sms_template(id,name,text) values('1','clinic','***'),('2','','康乐')"},
        // other rows of sms_template are templates and settings, kept
        {"update sms_template set text='您好<Name>' where id='2'", "update sms_template set text='您好<Name>' where id='2'"},
        {"insert into sms_template (id, name, text, type) value('abc', 'n', 'hello', '0')",
         "insert into sms_template (id, name, text, type) value('abc', 'n', 'hello', '0')"},
        // any column named like a password
        {"UPDATE _SAFE_PASSWORD SET LOGNAME='a',PWD='$6$hash' WHERE id='u1'",
         "UPDATE _SAFE_PASSWORD SET LOGNAME='a',PWD='***' WHERE id='u1'"},
        {"insert into _SAFE_PASSWORD(id,UserID,LOGNAME,PWD,bActive) values('i','u','975','975',1)",
         "insert into _SAFE_PASSWORD(id,UserID,LOGNAME,PWD,bActive) values('i','u','975','***',1)"},
        {"select * from tessimorbase where b.password <> 'x1' and card_pwd like \"y%\"",
         "select * from tessimorbase where b.password <> '***' and card_pwd like '***'"},
        {"CREATE USER 'q'@'localhost' IDENTIFIED BY 'Secret''x'", "CREATE USER 'q'@'localhost' IDENTIFIED BY '***'"},
        {"select id from worker where name='password'", "select id from worker where name='password'"},
        // the record base's changed-column condition, and a login card's code
        {"UPDATE `_SAFE_PASSWORD` SET `PWD`='$6$new',`card`='k2' WHERE `id`='u1' AND "
         "COALESCE(CAST(`PWD` AS CHAR),'')=BINARY '$6$old' AND COALESCE(CAST(`card` AS CHAR),'')=BINARY 'k1' AND "
         "COALESCE(CAST(`LOGNAME` AS CHAR),'')=BINARY 'wang'",
         "UPDATE `_SAFE_PASSWORD` SET `PWD`='***',`card`='***' WHERE `id`='u1' AND "
         "COALESCE(CAST(`PWD` AS CHAR),'')=BINARY '***' AND COALESCE(CAST(`card` AS CHAR),'')=BINARY '***' AND "
         "COALESCE(CAST(`LOGNAME` AS CHAR),'')=BINARY 'wang'"},
        {"select card from patient where card='6222'", "select card from patient where card='6222'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        // The whole text is compared, so altered spacing, letter case or quoting outside the
        // masked literals fails as well.
        EXPECT_EQ(TraceStatement(c.sql), QByteArray(c.traced));
    }
}

} // namespace
