// Notify object of the requests in the tests: collects each call as a line.
#pragma once

#include <QObject>
#include <QStringList>

// Writes each call as its kind, the arguments and last the result, as in "query K 7", so a test
// compares plain texts. Calls stay in order of arrival. The bar between texts keeps an empty one
// visible.
class CSyncNotifyProbe : public QObject {
    Q_OBJECT
public:
    QStringList calls;

public slots:
    void syncQueryDone(QString key, int result) { calls << QStringLiteral("query %1 %2").arg(key).arg(result); }
    void syncRefreshDone(QString key, int result) { calls << QStringLiteral("refresh %1 %2").arg(key).arg(result); }
    void syncPushDone(QString key, QString where, QString text, int result)
    {
        calls << QStringLiteral("push %1|%2|%3 %4").arg(key, where, text).arg(result);
    }
    void syncPushDataDone(QString key, int value, QString text, int result)
    {
        calls << QStringLiteral("data %1|%2|%3 %4").arg(key).arg(value).arg(text).arg(result);
    }
};
