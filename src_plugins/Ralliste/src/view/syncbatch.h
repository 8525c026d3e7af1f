// The three batch exchanges of the view "数据同步", each a chain of requests
// over the checked leaves of its tree, the next started when the module
// tells the last one's outcome:
//   refresh (a branch's base data from the head office): stops at the first
//   time-out;
//   push (the head office's base data to a branch): goes on past failures;
//   restore (a branch's business data, page by page): a result of 2 asks the
//   same leaf's next page.
#pragma once

#include "bus.h"
#include "synctypetree.h"

#include <QObject>
#include <QString>

#include <functional>

class CSyncBatch : public QObject {
    Q_OBJECT
public:
    enum Kind { kRefresh, kPush, kRestore };
    using Status = std::function<void(const QString &)>;

    CSyncBatch(PFN_BUS_SEND busSend, CSyncTypeTree *tree, bool headOffice, Status status, QObject *parent = nullptr);

    // False when nothing was started (the reason is shown); finished() ends
    // every batch that started.
    bool Start(Kind kind);
    bool IsRunning() const { return m_running; }

signals:
    void finished();

public slots:
    // The module's notices of the requests sent here.
    void syncRefreshDone(QString key, int result);
    void syncPushDone(QString key, QString where, QString text, int result);
    void syncPushDataDone(QString key, int value, QString text, int result);

private:
    QString Statement(const TABLE_DESC &desc, const QString &branch) const;
    bool LocalDomain(QString &domain) const;
    void Refresh(QTreeWidgetItem *after);
    void Push(QTreeWidgetItem *after);
    void Restore(QTreeWidgetItem *after);
    void RestorePage(const CSyncTypeTree::Unit &unit, int page);
    void Finish();
    void Refuse(const QString &text);

    PFN_BUS_SEND m_busSend;
    CSyncTypeTree *m_tree;
    bool m_headOffice;
    Status m_status;
    bool m_running = false;
};
