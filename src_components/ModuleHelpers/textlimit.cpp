// See textlimit.h.
#include "textlimit.h"

#include "columnlimits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>

namespace {

QTextDocument *MemoDocument(const QWidget *editor)
{
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(editor))
        return plain->document();
    if (const auto *rich = qobject_cast<const QTextEdit *>(editor))
        return rich->document();
    return nullptr;
}

QLineEdit *LimitedLineOf(const QWidget *editor)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(editor))
        return combo->lineEdit();
    return qobject_cast<QLineEdit *>(const_cast<QWidget *>(editor));
}

// Where the text that came in lies in the new text: after the longest common
// head of the old and new text, before their longest common tail.
struct CameIn {
    int start;
    int end;
};

CameIn TextCameIn(const QString &before, const QString &after)
{
    const qsizetype shorter = qMin(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before.at(head) == after.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    return {int(head), int(after.size() - tail)};
}

// Said at the editor where the cut happens, without stopping the user: a
// text cut silently would be saved short without anyone knowing.
void TellCut(QWidget *editor, int limit, int cut)
{
    const QString text = cut > 0 ? QStringLiteral("该栏最多保存%1个字：超出的%2个字已截去。").arg(limit).arg(cut)
                                 : QStringLiteral("该栏最多保存%1个字：超出的部分已截去。").arg(limit);
    QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), text, editor);
}

// A line edit cuts by its own length; it only says that it refused input.
void WatchLineCut(QLineEdit *line)
{
    static const char kWatched[] = "q8CutWatched";
    if (line->property(kWatched).toBool())
        return;
    line->setProperty(kWatched, true);
    QObject::connect(line, &QLineEdit::inputRejected, line, [line] {
        // Also a validator's refusal: only a full line was cut.
        if (line->maxLength() < 32767 && line->text().size() >= line->maxLength())
            TellCut(line, line->maxLength(), 0);
    });
}

} // namespace

CTextLimit::CTextLimit(QTextDocument *document, QWidget *memo)
    : QObject(memo), m_document(document), m_shown(document->toPlainText())
{
    // After the change is complete: the edit's own cursor has moved by then.
    connect(document, &QTextDocument::contentsChanged, this, &CTextLimit::Cut);
}

void CTextLimit::Set(QWidget *editor, int length)
{
    if (QTextDocument *document = MemoDocument(editor)) {
        SetOnMemo(editor, document, length);
        return;
    }
    if (QLineEdit *line = LimitedLineOf(editor)) {
        line->setMaxLength(length > 0 ? length : 32767);   // QLineEdit's own "no limit"
        WatchLineCut(line);
    }
}

void CTextLimit::SetOnMemo(QWidget *memo, QTextDocument *document, int length)
{
    auto *limit = memo->findChild<CTextLimit *>(QString(), Qt::FindDirectChildrenOnly);
    if (!limit)
        limit = new CTextLimit(document, memo);
    limit->m_length = qMax(0, length);
}

int CTextLimit::Of(const QWidget *editor)
{
    if (!editor)
        return 0;
    if (MemoDocument(editor)) {
        const auto *limit = editor->findChild<CTextLimit *>(QString(), Qt::FindDirectChildrenOnly);
        return limit ? limit->m_length : 0;
    }
    const QLineEdit *line = LimitedLineOf(editor);
    return line && line->maxLength() < 32767 ? line->maxLength() : 0;
}

void CTextLimit::Apply(PFN_BUS_SEND busSend, const QString &table,
                       std::initializer_list<std::pair<QWidget *, const char *>> editors)
{
    for (const auto &[editor, column] : editors) {
        if (!editor || !column)
            continue;
        if (const int length = CColumnLimits::MaxLengthOnBus(busSend, table, QString::fromUtf8(column)); length > 0)
            Set(editor, length);
    }
}

void CTextLimit::Cut()
{
    if (m_cutting)
        return;
    const QString text = m_document->toPlainText();
    const int over = m_length > 0 ? int(text.size()) - m_length : 0;
    if (over <= 0) {
        m_shown = text;
        return;
    }
    // The tail of what just came in goes (the end of a text set whole); a
    // text already longer, e.g. loaded so, loses nothing it had.
    const CameIn cameIn = TextCameIn(m_shown, text);
    const int cut = qMin(over, cameIn.end - cameIn.start);
    if (cut <= 0) {
        m_shown = text;
        return;
    }
    m_cutting = true;
    QTextCursor cursor(m_document);
    cursor.setPosition(cameIn.end - cut);
    cursor.setPosition(cameIn.end, QTextCursor::KeepAnchor);
    cursor.joinPreviousEditBlock();
    cursor.removeSelectedText();
    cursor.endEditBlock();
    m_cutting = false;
    m_shown = m_document->toPlainText();
    // A key typed at the limit needs no word; a paste, drop or word cut does.
    if (cameIn.end - cameIn.start > 1)
        TellCut(static_cast<QWidget *>(parent()), m_length, cut);
}
