// Tables made, the clock, the user and the patient names answered, and
// every announcement and log line a void or refund sends kept as text. The
// log lines go into the operation log too, on the sender's connection when
// it gives one, as the real log module writes them, so that the numbering
// counts them and a save rolled back takes its lines with it.
#pragma once

#include "chargefixture.h"

#include <QMap>
#include <QStringList>

#include <functional>

class ChargeReversalTest : public ChargeTablesTest {
protected:
    void SetUp() override
    {
        ChargeTablesTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateOperlog();
        now = QDateTime(QDate(2026, 3, 10), QTime(15, 0));
        fakes.staffNamePrefix = QStringLiteral("员工");
        fakes.Install(bus);
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            const auto *log = reinterpret_cast<const LOG_RECORD *>(a);
            logged << QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(QString::fromUtf8(log->oper), QString::fromUtf8(log->obj),
                               QString::fromUtf8(log->objId), QString::fromUtf8(log->note))
                          .arg(log->token);
            const QString date = now.toString("yyyy-MM-dd HH:mm:ss");
            if (!log->connection) {
                if (log->token == NET_CHARGE_RECEIPT_ADDED)
                    LogReceipt(date);
                return;
            }
            // A step of another desk's, run first on the writer's connection.
            if (beforeLogLine && !beforeLogLine(log->connection)) {
                reinterpret_cast<LOG_RECORD *>(a)->objId = nullptr;
                return;
            }
            const QString sql = QStringLiteral("INSERT INTO operlog(date,token) VALUES('%1',%2)").arg(date).arg(log->token);
            if (!log->connection->Execute(sql.toUtf8().constData()))
                reinterpret_cast<LOG_RECORD *>(a)->objId = nullptr;
            if (logLinesBeforeKill > 0 && --logLinesBeforeKill == 0)
                KillSession(log->connection);
        });
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            *reinterpret_cast<QString *>(b) = QStringLiteral("患者") + QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        bus.AddHandler(PM_CARD_VOID_RECEIPT, [this](intptr_t a, intptr_t b) {
            const auto *cardVoid = reinterpret_cast<const CARD_VOID *>(a);
            cardVoids << QStringLiteral("%1>%2").arg(QString::fromUtf8(cardVoid->receiptId), QString::fromUtf8(cardVoid->voidId));
            *reinterpret_cast<int32_t *>(b) = cardAnswer;
        });
    }

    // A paid receipt of today with the given amounts; extra names more
    // columns ("a, b") and their values ("1, 'x'"), over the defaults.
    void AddReceipt(const QString &id, const QString &client, double need, double fact, const QString &extra = {},
                    const QString &extraValues = {})
    {
        QMap<QString, QString> values{{"id", "'" + id + "'"},      {"fid", "'F" + id + "'"},
                                      {"Client", "'" + client + "'"}, {"Server", "'D1'"},
                                      {"date", "'20260310'"},      {"oper_time", "'2026-03-10 09:00:00'"},
                                      {"fee_total", QString::number(need)}, {"fee_need", QString::number(need)},
                                      {"fee_fact", QString::number(fact)}, {"fact_cash", QString::number(fact)},
                                      {"ispayed", "1"},            {"section", "''"}};
        const QStringList names = extra.split(QLatin1Char(','), Qt::SkipEmptyParts);
        const QStringList given = extraValues.split(QLatin1Char(','), Qt::SkipEmptyParts);
        ASSERT_EQ(names.size(), given.size());
        for (qsizetype i = 0; i < names.size(); ++i)
            values.insert(names[i].trimmed(), given[i].trimmed());
        AddPatients({client});   // a void reads his row first
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt (%1) VALUES (%2)")
                                .arg(values.keys().join(QLatin1Char(',')), values.values().join(QLatin1Char(',')))));
    }

    // The announcements as "flags data", each cut at its first NUL, and their lengths.
    QStringList Announced() const
    {
        QStringList texts = fakes.SentTexts();
        for (QString &text : texts)
            text = text.section(QChar(0), 0, 0);
        return texts;
    }
    QList<int> Lengths() const
    {
        QList<int> lengths;
        for (const CTestFakes::SentRecord &record : fakes.sent)
            lengths << int(record.data.size());
        return lengths;
    }

    QStringList logged;
    int logLinesBeforeKill = 0;   // the sender's connection dies after this many lines
    std::function<bool(IDbRecordset *)> beforeLogLine;   // false refuses the line
    QStringList cardVoids;
    int32_t cardAnswer = 0;
};
