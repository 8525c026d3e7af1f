// Finds in a statement the literals a password column is given or compared
// with, and masks them for the trace: a column named like a password (PWD,
// Psw, password, ..._pwd) and the text-message gateway's password, column
// text of sms_template row '1', and a login card's code (card of
// _SAFE_PASSWORD).
#pragma once

#include <QList>
#include <QString>

class CSecretMask
{
public:
    explicit CSecretMask(const QString &sql);

    // The statement with each such literal as '***'.
    QString Masked();

private:
    struct Token {
        enum Kind { Word, Literal, Symbol } kind;
        qsizetype from, length;
    };
    static QList<Token> Scan(const QString &sql);

    QString Text(int t) const;
    // The column's own name, lower case, without table prefix or back-quotes.
    QString Column(int t) const;
    bool IsWord(int t, const char *word) const;
    bool IsSymbol(int t, char16_t symbol) const;
    bool IsLiteral(int t) const;
    bool IsAccountId(int t) const;
    bool OnTable(const char *table) const;
    bool OnAccountTable() const;
    bool KeysOnAccountRow() const;
    bool IsSecretColumn(int t, bool accountRow) const;
    bool WrapsSecretColumn(int close, bool accountRow) const;
    void MaskComparisons();
    void MaskInsertValues();
    int MaskRow(int open, const QList<int> &columns, bool accountTable);

    const QString m_sql;
    const QList<Token> m_tokens;
    QList<int> m_masked;   // tokens to mask
    bool m_accountRow = false;
};
