// The SQLite layer the store and the share service share: checked binds, typed columns, and a
// transaction that keeps nothing unless committed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

#include "store/sqlite/statement.h"

namespace vexa::sqlite {
namespace {

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};

class SqliteStatementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    db_.reset(raw);
    ASSERT_EQ(sqlite3_exec(db(), "create table T(A integer, B text)", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  sqlite3* db() { return db_.get(); }
  long long Count() {
    Statement count(db(), "select count(*) from T");
    EXPECT_EQ(count.Step(), SQLITE_ROW);
    return count.Int64(0);
  }

  std::unique_ptr<sqlite3, Closer> db_;
};

TEST_F(SqliteStatementTest, BindsStepsAndReadsTypedColumns) {
  Statement insert(db(), "insert into T values(?, ?)");
  ASSERT_EQ(insert.Prepared(), SQLITE_OK);
  for (long long a : {7LL, -3LL}) {
    insert.Reset();
    ASSERT_EQ(insert.BindAll({a, std::string("x\0y", 3)}), SQLITE_OK);
    ASSERT_EQ(insert.Step(), SQLITE_DONE);
  }
  Statement select(db(), "select A, B, NULL as C from T where A < ? order by A");
  ASSERT_EQ(select.Bind(1, 100LL), SQLITE_OK);
  ASSERT_EQ(select.Step(), SQLITE_ROW);
  EXPECT_EQ(select.ColumnCount(), 3);
  EXPECT_STREQ(select.ColumnName(2), "C");
  EXPECT_EQ(select.Int64(0), -3);
  EXPECT_EQ(select.Text(1), std::string("x\0y", 3));  // the bytes, not up to the first NUL
  EXPECT_TRUE(select.IsNull(2));
  EXPECT_EQ(select.Text(2), "");
  ASSERT_EQ(select.Step(), SQLITE_ROW);
  EXPECT_EQ(select.Int(0), 7);
  EXPECT_EQ(select.Step(), SQLITE_DONE);
}

TEST_F(SqliteStatementTest, FailuresAreReturnedNotSwallowed) {
  Statement missing(db(), "select * from Missing");
  EXPECT_EQ(missing.Prepared(), SQLITE_ERROR);
  EXPECT_EQ(missing.Step(), SQLITE_ERROR);  // nothing runs
  EXPECT_EQ(missing.BindAll({1LL}), SQLITE_ERROR);

  Statement insert(db(), "insert into T values(?, ?)");
  // A value too many: refused, and the statement is not run with what was bound so far.
  EXPECT_EQ(insert.BindAll({1LL, std::string("a"), 2LL}), SQLITE_RANGE);
  Statement none(nullptr, "select 1");
  EXPECT_EQ(none.Prepared(), SQLITE_MISUSE);
  EXPECT_EQ(none.Step(), SQLITE_MISUSE);
  EXPECT_EQ(Statement(db(), "  ").Prepared(), SQLITE_MISUSE);  // no statement in the text
  EXPECT_EQ(Count(), 0);
}

TEST_F(SqliteStatementTest, ATransactionKeepsNothingUnlessCommitted) {
  {
    Transaction transaction(db());
    ASSERT_EQ(transaction.Began(), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db(), "insert into T values(1, 'a')", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }  // gone without a commit
  EXPECT_EQ(Count(), 0);
  {
    Transaction transaction(db(), "BEGIN IMMEDIATE");
    ASSERT_EQ(transaction.Began(), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db(), "insert into T values(1, 'a')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(transaction.Commit(), SQLITE_OK);
    EXPECT_NE(transaction.Commit(), SQLITE_OK);  // nothing left to commit
  }
  EXPECT_EQ(Count(), 1);
  {
    Transaction outer(db());
    Transaction inner(db());  // SQLite does not nest transactions
    EXPECT_EQ(outer.Began(), SQLITE_OK);
    EXPECT_EQ(inner.Began(), SQLITE_ERROR);
    EXPECT_EQ(inner.Commit(), SQLITE_ERROR);  // what kept it from beginning
  }
  EXPECT_EQ(Count(), 1);
}

}  // namespace
}  // namespace vexa::sqlite
