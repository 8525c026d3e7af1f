// The loader's copy of a dump: secondary keys leave each CREATE TABLE and
// come back as one ALTER TABLE after the table's rows, wherever the pieces
// the stream arrives in cut it.
#include "keysafterrows.h"

#include <gtest/gtest.h>

namespace {

// Runs one CKeysAfterRows over the whole dump, so its state carries from piece to piece, and
// collects its output in one array. The last piece is cut to what remains: 10 bytes in pieces of 7
// go in as 7 and 3. `piece` must be above zero, or the loop would not advance; an empty dump skips
// the loop and only reaches Finish.
QByteArray KeysRewritten(const QByteArray &dump, qsizetype piece)
{
    CKeysAfterRows keys;
    QByteArray out;
    for (qsizetype at = 0; at < dump.size(); at += piece)
        keys.Feed(dump.constData() + at, std::min(piece, dump.size() - at), out);
    // Only here can the rewriter learn that nothing follows. In the case without rows, the keys of
    // table `c` have no later statement to come before, and in the last case the CREATE TABLE of
    // `u` is never closed; both must still come out.
    keys.Finish(out);
    return out;
}

// Rows that imitate what the rewriter looks for: a CREATE TABLE with a key inside one value,
// UNLOCK TABLES; inside another. The doubled backslashes put a backslash and an n into the dump,
// not a line break. The 90 x's make that line longer than 64 bytes, so even the largest fixed
// piece cuts it.
const QByteArray kKeysRows = "LOCK TABLES `receipt` WRITE;\n"
                             "INSERT INTO `receipt` VALUES\n"
                             "('R1','CREATE TABLE `x` (\\n  KEY `k` (`a`),\\n','" + QByteArray(90, 'x') + "'),\n"
                             "('R2','UNLOCK TABLES;',2);\n"
                             "UNLOCK TABLES;\n";

// A table whose keys from `number` on stay in place.
const QByteArray kKeysTask = "CREATE TABLE `task` (\n"
                             "  `number` int(11) NOT NULL AUTO_INCREMENT,\n"
                             "  `a` int(11) NOT NULL,\n"
                             "  PRIMARY KEY (`a`),\n"
                             "  KEY `before` (`a`),\n"
                             "  KEY `number` (`number`,`a`),\n"
                             "  KEY `c` (`a`) COMMENT 'KEY `x` (`a`)',\n"
                             "  KEY `d` (`a` DESC)";

} // namespace

// Keys move only from behind the last one that must stay. In `task` that is `d`, so `before` stays
// too and only `plain` moves. The auto-increment column's key cannot leave, because the server
// refuses such a column without a key.
TEST(KeysAfterRows, SecondaryKeysFollowTheirTablesRows)
{
    const struct {
        const char *what;
        QByteArray dump, loaded;   // loaded: empty when unchanged
    } cases[] = {
        {"plain, unique and prefix keys after the rows, the last column line without its comma",
         "DROP TABLE IF EXISTS `receipt`;\n"
         "CREATE TABLE `receipt` (\n"
         "  `id` varchar(32) NOT NULL,\n"
         "  `note` text DEFAULT NULL,\n"
         "  PRIMARY KEY (`id`),\n"
         "  UNIQUE KEY `fid` (`fid`,`section`),\n"
         "  KEY `note` (`note`(10),`id`),\n"
         "  KEY `odd``name` (`a``b`)\n"
         ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n" + kKeysRows + "COMMIT;\n",
         "DROP TABLE IF EXISTS `receipt`;\n"
         "CREATE TABLE `receipt` (\n"
         "  `id` varchar(32) NOT NULL,\n"
         "  `note` text DEFAULT NULL,\n"
         "  PRIMARY KEY (`id`)\n"
         ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n" + kKeysRows +
         "ALTER TABLE `receipt` ADD UNIQUE KEY `fid` (`fid`,`section`), ADD KEY `note` (`note`(10),`id`), "
         "ADD KEY `odd``name` (`a``b`);\n"
         "COMMIT;\n"},
        {"the auto-increment column's key, a commented key, a descending key and the keys before them stay",
         kKeysTask + ",\n  KEY `plain` (`a`,`number`)\n) ENGINE=InnoDB;\nUNLOCK TABLES;\n",
         kKeysTask + "\n) ENGINE=InnoDB;\nUNLOCK TABLES;\nALTER TABLE `task` ADD KEY `plain` (`a`,`number`);\n"},
        {"the auto-increment column's key last: all stay",
         "CREATE TABLE `task` (\n  `n` int NOT NULL AUTO_INCREMENT,\n  PRIMARY KEY (`a`),\n  KEY `a` (`a`),\n"
         "  KEY `n` (`n`)\n);\n",
         {}},
        {"no rows section: the keys before the next table and at the end",
         "CREATE TABLE `a` (\n  `id` int,\n  KEY `id` (`id`)\n);\n"
         "CREATE TABLE `b` (\n  `id` int,\n  PRIMARY KEY (`id`)\n);\n"
         "CREATE TABLE `c` (\n  `id` int,\n  KEY `id` (`id`)\n);\n",
         "CREATE TABLE `a` (\n  `id` int\n);\n"
         "ALTER TABLE `a` ADD KEY `id` (`id`);\n"
         "CREATE TABLE `b` (\n  `id` int,\n  PRIMARY KEY (`id`)\n);\n"
         "CREATE TABLE `c` (\n  `id` int\n);\n"
         "ALTER TABLE `c` ADD KEY `id` (`id`);\n"},
        {"rows and statements that only look like a table pass unchanged",
         kKeysRows + "CREATE TABLE `t` AS SELECT 1;\nCREATE TABLE `u` (\n  KEY `k` (`a`)", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const qsizetype piece : {c.dump.size(), qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), qsizetype(64)}) {
            SCOPED_TRACE(piece);
            // An empty `loaded` compares the output with the dump itself.
            EXPECT_EQ(KeysRewritten(c.dump, piece).toStdString(),
                      (c.loaded.isEmpty() ? c.dump : c.loaded).toStdString());
        }
    }
}
