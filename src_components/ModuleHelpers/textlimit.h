// The length limit of any text editor: a line edit's own, an editable combo's
// line, and for a multi-line edit (QPlainTextEdit, QTextEdit, which Qt leaves
// without one) a limiter that cuts whatever is typed, pasted, dropped or
// composed past the limit from the text just put in, so the cursor stays
// where the insert ended and the text around it is kept.
//
//   CTextLimit::Apply(busSend, "worker", {{m_name, "name"}, {m_note, "note"}});
#pragma once

#include "bus.h"

#include <QObject>
#include <QString>

#include <initializer_list>
#include <utility>

class QTextDocument;
class QWidget;

class CTextLimit : public QObject {
    Q_OBJECT
public:
    // Caps the editor at `length` characters (0: no limit); a second call
    // changes the limit. A memo's text already longer keeps what it has and
    // takes nothing more; other widgets are left alone.
    static void Set(QWidget *editor, int length);
    // The editor's limit; 0 when it has none.
    static int Of(const QWidget *editor);

    // Each editor takes its column's length (CColumnLimits); one whose
    // column has none is left as it is.
    static void Apply(PFN_BUS_SEND busSend, const QString &table,
                      std::initializer_list<std::pair<QWidget *, const char *>> editors);

private:
    CTextLimit(QTextDocument *document, QWidget *memo);
    static void SetOnMemo(QWidget *memo, QTextDocument *document, int length);

    void Cut();

    QTextDocument *m_document;
    QString m_shown;   // the text before the change, to find what came in
    int m_length = 0;
    bool m_cutting = false;
};
