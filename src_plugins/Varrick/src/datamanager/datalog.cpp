#include "datalog.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QPlainTextEdit>

void CDataLog::Attach(QPlainTextEdit *edit)
{
    QMutexLocker lock(&m_mutex);
    m_edit = edit;
}

void CDataLog::Detach(QPlainTextEdit *edit)
{
    QMutexLocker lock(&m_mutex);
    if (m_edit == edit)
        m_edit = nullptr;
}

bool CDataLog::IsOpen()
{
    QMutexLocker lock(&m_mutex);
    return m_edit;
}

// On the edit's own thread the line goes in at once; from a worker it is
// queued, and a queued line for an edit closed meanwhile is discarded.
void CDataLog::Append(const QString &line)
{
    QMutexLocker lock(&m_mutex);
    if (!m_edit)
        return;
    QPlainTextEdit *edit = m_edit;
    QMetaObject::invokeMethod(edit, [edit, line] { edit->appendPlainText(line); }, Qt::AutoConnection);
}

void CDataLog::Clear()
{
    QMutexLocker lock(&m_mutex);
    if (m_edit)
        m_edit->clear();
}
