// Trace sink and message-box answerer shared by every test of the process.
#include "testcapture.h"

#include "trace.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// Guards both lists. QMutex is not recursive, so LinesStartingWith and TakeBoxTexts take their
// copies through Lines and Boxes and hold no lock of their own when they call a function that
// locks.
QMutex mutex;
QStringList lines;
QList<MessageBoxRequest> boxes;

void Collect(const QString &line)
{
    QMutexLocker lock(&mutex);
    // Just one line feed is taken off: "a\n" is kept as "a", "a\n\n" as "a\n".
    lines.append(line.endsWith(QLatin1Char('\n')) ? line.chopped(1) : line);
}

} // namespace

CTestCapture::CTestCapture()
{
    Clear();
    SetTraceSink(&Collect);
    // The request is recorded before Ok is returned, so a test finds the box in Boxes once the
    // module has its answer.
    SetMessageBoxAnswerer([](const MessageBoxRequest &request) {
        QMutexLocker lock(&mutex);
        boxes.append(request);
        return QMessageBox::Ok;
    });
}

CTestCapture::~CTestCapture()
{
    SetTraceSink(nullptr);
    SetMessageBoxAnswerer({});
}

QStringList CTestCapture::Lines() const
{
    QMutexLocker lock(&mutex);
    return lines;
}

QStringList CTestCapture::LinesStartingWith(const QString &prefix) const
{
    QStringList found;
    for (const QString &line : Lines()) {
        if (line.startsWith(prefix))
            found.append(line);
    }
    return found;
}

QList<MessageBoxRequest> CTestCapture::Boxes() const
{
    QMutexLocker lock(&mutex);
    return boxes;
}

QStringList CTestCapture::TakeBoxTexts()
{
    QStringList texts;
    for (const MessageBoxRequest &box : Boxes())
        texts << box.text;
    Clear();
    return texts;
}

void CTestCapture::Clear()
{
    QMutexLocker lock(&mutex);
    lines.clear();
    boxes.clear();
}
