// Reading and writing duty schedule entries (table schedule) and the
// doctors' order (worker.sequence) for the duty schedule editor.
#pragma once

#include "bus.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace ScheduleStore {

// WorkerGone: the worker written is gone or his rows are being moved to
// another; nothing was written.
enum class Result { NoConnection, Failed, WorkerGone, Done };

struct Entry {
    QString id;
    int dayofweek = 0;
    QDateTime begin;
    QDateTime end;
    bool valid = false;
};

// The entries of a kind: dated kinds (2, 4) only those within first-last;
// personal kinds (3, 4) only the worker's. Rows whose times do not parse are left out.
Result Load(PFN_BUS_SEND busSend, int kind, const QString &first, const QString &last, const QString &worker,
            QList<Entry> &entries);

// Deletes the entries of these ids and inserts one entry per span, all or
// nothing; ids get the new entries' ids in span order. The worker's row is
// read shared in the same transaction, so his replacement waits for it or
// refuses it.
struct Span {
    int dayofweek;
    QString begin;
    QString end;
};
Result Replace(PFN_BUS_SEND busSend, const QStringList &deleteIds, int kind, bool valid, const QString &worker,
               const QList<Span> &spans, QStringList &ids);
Result Delete(PFN_BUS_SEND busSend, const QStringList &ids);

// The active staff ids in stored order.
QStringList WorkerOrder(PFN_BUS_SEND busSend);
// Exchanges the two workers' sequence values, both or neither; with either
// row missing nothing is written.
Result SwapSequence(PFN_BUS_SEND busSend, const QString &first, const QString &second);

} // namespace ScheduleStore
