// The world the category and report benchmarks share: the year of a busy
// chain (chargeyear.h) at its head office, with 30 top-level categories for
// the lines' category ids, 20 price-list items 项目0..19 chosen for the
// category statistics, and the 40 doctors D00..D39 as the active staff.
#pragma once

#include "chargeyear.h"

#include "chargemodule.h"

#include "benchdatabase.h"
#include "recordsetlease.h"
#include "testbus.h"
#include "testfakes.h"

#include <QElapsedTimer>

#include <cstdio>
#include <memory>

struct YearViewsWorld {
    std::unique_ptr<CTestDatabase> db;
    std::unique_ptr<CChargeModule> module;
    CTestFakes fakes;
    DOMAIN_LIST domains;
    int32_t headOffice = 1;

    bool Prepare(const QString &name)
    {
        db = BenchDatabase::Open(name);
        if (!db)
            return false;
        ChargeYear::AnswerTheChain(domains, fakes);
        CTestBus &bus = CTestBus::Instance();
        bus.AddHandler(PM_HOST_IS_HEAD_OFFICE,
                       [this](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = headOffice; });
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
            for (int i = 0; i < 40; ++i)
                reinterpret_cast<WORKER_LIST *>(b)->push_back(
                    {QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("医生%1").arg(i)});
        });
        if (!ChargeYear::LoadOwners())
            return false;
        CTestBus::Instance().RunHostInit();
        module = std::make_unique<CChargeModule>(&CTestBus::BusSend, nullptr);
        uint8_t proceed = 1;
        module->OnHostInit(&proceed);
        module->Cache().SetPaymentMask(ChargeYear::kPaymentMask);
        module->Cache().GetPaymentMethods(true);
        QElapsedTimer timer;
        timer.start();
        if (!ChargeYear::Fill(*db, *module))
            return false;
        // The term table the categories of old were taken from, for their upgrade steps.
        db->Exec("CREATE TABLE term(id char(32), code char(10), name char(50), spell char(20), class int)");
        for (const char *table : {"category", "standard", "account_stand"}) {
            CRecordsetLease rs(&CTestBus::BusSend);
            ChargeSchema::Upgrade(rs.Get(), table, 0);
        }
        const bool filled =
            db->Exec("INSERT INTO category(id,name,code,type,parent) SELECT seq, concat('大类',seq), seq, 0, '' "
                     "FROM seq_0_to_29")
            && db->Exec("INSERT INTO standard(id,name,category,code,bStop,section) SELECT concat('S',seq), "
                        "concat('项目',seq), seq%30, seq, 0, '' FROM seq_0_to_19")
            && db->Exec("INSERT INTO account_stand(id,name,type,checked) SELECT concat('S',seq), concat('项目',seq), "
                        "2, 1 FROM seq_0_to_19");
        std::printf("the year filled in %.1f s\n", timer.elapsed() / 1000.0);
        if (!filled)
            std::printf("the price list not filled: %s\n", qPrintable(db->LastError()));
        return filled;
    }
    // receipt and detail rebuilt, as the upgrade step that makes their text
    // columns VARCHAR leaves them: every key built sorted after the rows,
    // where the fill (random ids, as the database module makes them) left
    // pages half full.
    bool RebuildTables()
    {
        return db->Exec(QStringLiteral("ALTER TABLE receipt FORCE")) && db->Exec(QStringLiteral("ALTER TABLE detail FORCE"));
    }
    // old_receipt and old_detail: copies of the year with the text columns
    // CHAR, as before the tables' last upgrade step, and the keys the old
    // statements read; the keys built after the rows, sorted.
    bool CopyOldTables()
    {
        for (const char *table : {"receipt", "detail"}) {
            const QString old = QStringLiteral("old_") + QLatin1String(table);
            QString modify;
            CRecordsetLease rs(&CTestBus::BusSend);
            if (Recordset::Query(rs.Get(), QStringLiteral("select concat('MODIFY `',column_name,'` char(',"
                                                          "character_maximum_length,')',if(is_nullable='NO',' NOT NULL',''),"
                                                          "' default ',ifnull(column_default,'NULL')) as m from "
                                                          "information_schema.columns where table_schema=database() and "
                                                          "table_name='%1' and data_type='varchar'")
                                              .arg(QLatin1String(table)))
                > 0)
                for (; !rs->IsEOF(); rs->MoveNext())
                    modify += QStringLiteral(", ") + Recordset::Field(rs.Get(), "m");
            const QString keys = qstrcmp(table, "receipt") == 0
                                     ? QStringLiteral("ADD PRIMARY KEY (id), ADD KEY paid (ispayed, oper_time), ADD KEY "
                                                      "time_staff (oper_time, Server, section, iscancel, ispayed, original, "
                                                      "fee_fact)")
                                     : QStringLiteral("ADD PRIMARY KEY (id), ADD KEY figures (receipt, category, name, "
                                                      "finance2, quantity, fact_pay, discount_fee, price)");
            if (!db->Exec(QStringLiteral("CREATE TABLE %1 ENGINE=InnoDB AS SELECT * FROM %2").arg(old, QLatin1String(table)))
                || !db->Exec(QStringLiteral("ALTER TABLE %1 %2%3").arg(old, keys, modify))) {
                std::printf("the old tables not made: %s\n", qPrintable(db->LastError()));
                return false;
            }
        }
        return true;
    }
};
