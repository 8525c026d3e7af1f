// A pool over a database of the test's own on the fixture server, reached
// through its unix socket as the server's administrator.
#pragma once

#include "dbpool.h"
#include "dbsettingsstore.h"

#include "testdatabase.h"

#include <gtest/gtest.h>

class PoolFixture : public ::testing::Test {
protected:
    explicit PoolFixture(const char *name);
    void SetUp() override;

    DbSettings Settings() const;

    CTestDatabase db;
    CDbSettingsStore store;
    CDbPool pool;
};
