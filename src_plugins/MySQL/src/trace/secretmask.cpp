// See secretmask.h.
#include "secretmask.h"

#include <QRegularExpression>

#include <algorithm>

// Cuts the statement into tokens once and then works on token numbers instead of text. Masked runs
// two passes, one for literals compared with or assigned to a column and one for the rows of
// INSERT and REPLACE. Both passes only append token numbers to m_masked; the text itself is
// changed at the very end, on a copy, so the tokens' offsets hold throughout.
CSecretMask::CSecretMask(const QString &sql)
    : m_sql(sql)
    , m_tokens(Scan(sql))
{
}

QString CSecretMask::Masked()
{
    // Settled before the passes, as MaskComparisons reads it. For INSERT and REPLACE it stays
    // false, because there MaskRow judges each row of values by itself.
    m_accountRow = (IsWord(0, "update") || IsWord(0, "delete") || IsWord(0, "select")) && KeysOnAccountRow();
    MaskComparisons();
    MaskInsertValues();
    std::sort(m_masked.begin(), m_masked.end());
    // A token found by both passes must be replaced once: a second replacement of the 4 characters
    // of 'ab' would hit the new 5-character mask and leave '***''.
    m_masked.erase(std::unique(m_masked.begin(), m_masked.end()), m_masked.end());
    QString text = m_sql;
    // From the last token to the first, so that the offsets of the tokens still to do stay right
    // when the mask and the literal differ in length.
    for (auto it = m_masked.crbegin(); it != m_masked.crend(); ++it)
        text.replace(m_tokens[*it].from, m_tokens[*it].length, QStringLiteral("'***'"));
    return text;
}

// Words, quoted literals ('...' and "..." with \ escapes and doubled quotes;
// `...` read as a word) and single symbols; blanks skipped.
QList<CSecretMask::Token> CSecretMask::Scan(const QString &sql)
{
    QList<Token> tokens;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            // In 'a''b' the doubled quote at 2 and 3 is stepped over and the quote at 5 ends the
            // token, giving one literal of length 6.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == u'\\' && c != u'`')
                    j += 2;
                else if (sql[j] == c && j + 1 < n && sql[j + 1] == c)
                    j += 2;
                else if (sql[j] == c)
                    break;
                else
                    ++j;
            }
            // Takes in the closing quote; when the literal is unterminated, j is cut back to n and
            // the token runs to the end.
            j = std::min(j + 1, n);
            tokens.append({c == u'`' ? Token::Word : Token::Literal, i, j - i});
            i = j;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'.') {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'.'))
                ++j;
            tokens.append({Token::Word, i, j - i});
            i = j;
        } else {
            tokens.append({Token::Symbol, i, 1});
            ++i;
        }
    }
    return tokens;
}

QString CSecretMask::Text(int t) const
{
    return m_sql.mid(m_tokens[t].from, m_tokens[t].length);
}

QString CSecretMask::Column(int t) const
{
    QString name = Text(t).remove(u'`');
    // Scan keeps dots inside a word, so u.PWD arrives as one token and becomes pwd. Without a dot
    // lastIndexOf gives -1 and mid starts at 0, keeping the whole name.
    return name.mid(name.lastIndexOf(u'.') + 1).toLower();
}

// Token numbers outside the list give false, so callers may ask for t - 1 or t + 1 unchecked. The
// word must be given in lower case, as Column returns it.
bool CSecretMask::IsWord(int t, const char *word) const
{
    return t >= 0 && t < m_tokens.size() && m_tokens[t].kind == Token::Word && Column(t) == QLatin1String(word);
}

bool CSecretMask::IsSymbol(int t, char16_t symbol) const
{
    return t >= 0 && t < m_tokens.size() && m_tokens[t].kind == Token::Symbol && m_sql[m_tokens[t].from] == symbol;
}

bool CSecretMask::IsLiteral(int t) const
{
    return t >= 0 && t < m_tokens.size() && m_tokens[t].kind == Token::Literal;
}

// No range check here: both callers test the number first. A bare 1 counts too, which Scan reads
// as a word.
bool CSecretMask::IsAccountId(int t) const
{
    const QString text = Text(t);
    return text == QLatin1String("'1'") || text == QLatin1String("\"1\"") || text == QLatin1String("1");
}

bool CSecretMask::OnTable(const char *table) const
{
    for (int t = 0; t < m_tokens.size(); ++t) {
        if (IsWord(t, table))
            return true;
    }
    return false;
}

bool CSecretMask::OnAccountTable() const
{
    return OnTable("sms_template");
}

// A statement on sms_template that compares id with '1'.
bool CSecretMask::KeysOnAccountRow() const
{
    if (!OnAccountTable())
        return false;
    for (int t = 0; t + 2 < m_tokens.size(); ++t) {
        if (IsWord(t, "id") && IsSymbol(t + 1, u'=') && IsAccountId(t + 2))
            return true;
    }
    return false;
}

bool CSecretMask::IsSecretColumn(int t, bool accountRow) const
{
    if (t < 0 || t >= m_tokens.size() || m_tokens[t].kind != Token::Word)
        return false;
    static const QRegularExpression secret(QStringLiteral("^(.*_)?(pwd|psw|passwd|password)$"));
    const QString name = Column(t);
    return secret.match(name).hasMatch() || (accountRow && name == QLatin1String("text"))
           || (name == QLatin1String("card") && OnTable("_safe_password"));   // a login card's keyed code
}

// A wrapped column ending at the ")" of token close, as the record base
// compares: COALESCE(CAST(col AS CHAR),'').
bool CSecretMask::WrapsSecretColumn(int close, bool accountRow) const
{
    if (!IsSymbol(close, u')'))
        return false;
    // Walks back towards the bracket that matches close. In COALESCE(CAST(pwd AS CHAR),'') depth
    // goes to 1, then 2, and pwd is met before any opening bracket.
    int depth = 0;
    for (int t = close; t >= 0; --t) {
        if (IsSymbol(t, u')'))
            ++depth;
        else if (IsSymbol(t, u'(') && --depth == 0)
            return false;
        else if (IsSecretColumn(t, accountRow))
            return true;
    }
    return false;
}

// column = 'x', column <> 'x', column like 'x', and the same with the
// column wrapped (COALESCE(CAST(column AS CHAR),'')) or the literal BINARY.
void CSecretMask::MaskComparisons()
{
    for (int t = 1; t < m_tokens.size(); ++t) {
        if (!IsLiteral(t))
            continue;
        int before = IsWord(t - 1, "binary") ? t - 2 : t - 1;
        const int operatorEnd = before;
        // Scan yields single symbols, so <> is two tokens: in pwd <> 'x' before goes from 2 to 0,
        // the column.
        while (before > 0 && m_tokens[before].kind == Token::Symbol
               && QStringLiteral("=<>!").contains(m_sql[m_tokens[before].from]))
            --before;
        const bool like = IsWord(before, "like");
        const int column = like ? before - 1 : before;
        // Demands an operator or LIKE in between, so a word that merely stands before a literal
        // does not count.
        if ((before < operatorEnd || like)
            && (IsSecretColumn(column, m_accountRow) || WrapsSecretColumn(column, m_accountRow)))
            m_masked.append(t);
    }
}

// INSERT ... (c1, c2, ...) VALUES (v1, v2, ...), (...): the literals at a
// secret column's place; the account's text only in the row of id '1'.
void CSecretMask::MaskInsertValues()
{
    if (!IsWord(0, "insert") && !IsWord(0, "replace"))
        return;
    int t = 0;
    while (t < m_tokens.size() && !IsSymbol(t, u'('))
        ++t;
    QList<int> columns;   // the token of each column name
    for (++t; t < m_tokens.size() && !IsSymbol(t, u')'); ++t) {
        if (m_tokens[t].kind == Token::Word)
            columns.append(t);
    }
    while (t < m_tokens.size() && !IsWord(t, "values") && !IsWord(t, "value"))
        ++t;
    const bool accountTable = OnAccountTable();
    // MaskRow returns the row's closing bracket and the loop steps past it; for an unclosed row it
    // returns the token count, which ends the loop.
    for (++t; t < m_tokens.size(); ++t) {
        if (IsSymbol(t, u'('))
            t = MaskRow(t, columns, accountTable);
    }
}

// One parenthesised row of values from its "("; returns the token of its ")".
int CSecretMask::MaskRow(int open, const QList<int> &columns, bool accountTable)
{
    QList<QList<int>> literals(1);   // the literals of each place
    QList<int> first{open + 1};      // the first token of each place
    int depth = 0, t = open + 1;
    for (; t < m_tokens.size(); ++t) {
        if (IsSymbol(t, u'(')) {
            ++depth;
        } else if (IsSymbol(t, u')')) {
            if (depth-- == 0)
                break;
        } else if (IsSymbol(t, u',') && depth == 0) {
            // Only a comma outside inner brackets starts a new place: in (7, concat('a','b'), 'c')
            // the places hold none, two and one literals.
            literals.append(QList<int>());
            first.append(t + 1);
        } else if (IsLiteral(t)) {
            literals.last().append(t);
        }
    }
    // Decided before any masking, since the id may stand after the text column in the list.
    bool accountRow = false;
    for (int place = 0; accountTable && place < columns.size() && place < first.size(); ++place) {
        if (Column(columns[place]) == QLatin1String("id") && first[place] < m_tokens.size() && IsAccountId(first[place]))
            accountRow = true;
    }
    for (int place = 0; place < columns.size() && place < literals.size(); ++place) {
        if (IsSecretColumn(columns[place], accountRow))
            m_masked.append(literals[place]);
    }
    return t;
}
