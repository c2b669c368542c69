#include "share/service/postgres_share_store.h"

#include <charconv>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace vexa::service {
namespace {

// Instances that start together make the schema one after the other.
constexpr const char* kSchema =
    "BEGIN;"
    // Waiting for another instance, or a long migration of a large table, has no bound here;
    // the statements of requests have theirs (kSessionLimits).
    "SET LOCAL lock_timeout = 0; SET LOCAL statement_timeout = 0;"
    "SELECT pg_advisory_xact_lock(7261584301);"
    "CREATE TABLE IF NOT EXISTS shares(id BIGSERIAL PRIMARY KEY, created BIGINT NOT NULL, "
    "sender TEXT NOT NULL, remark TEXT, author TEXT, weapon_slots INTEGER, "
    "head_id INTEGER, head_name TEXT, body_id INTEGER, body_name TEXT, arm_id INTEGER, "
    "arm_name TEXT, wst_id INTEGER, wst_name TEXT, leg_id INTEGER, leg_name TEXT, charm TEXT, "
    "decorations TEXT, skill_points TEXT, skills TEXT, materials TEXT, attributes TEXT, mac TEXT);"
    "ALTER TABLE shares ADD COLUMN IF NOT EXISTS peer TEXT NOT NULL DEFAULT '';"
    // Every column holds a value: a row edited or imported by hand with a NULL in it (which the
    // first tables allowed) gets the value a share that lacked it would have had, once.
    "DO $$ BEGIN"
    " IF EXISTS (SELECT 1 FROM information_schema.columns WHERE table_name = 'shares'"
    "   AND table_schema = current_schema() AND column_name = 'weapon_slots'"
    "   AND is_nullable = 'YES') THEN"
    "  UPDATE shares SET remark = COALESCE(remark, ''), author = COALESCE(author, ''),"
    "   weapon_slots = COALESCE(weapon_slots, 0), head_id = COALESCE(head_id, 0),"
    "   head_name = COALESCE(head_name, ''), body_id = COALESCE(body_id, 0),"
    "   body_name = COALESCE(body_name, ''), arm_id = COALESCE(arm_id, 0),"
    "   arm_name = COALESCE(arm_name, ''), wst_id = COALESCE(wst_id, 0),"
    "   wst_name = COALESCE(wst_name, ''), leg_id = COALESCE(leg_id, 0),"
    "   leg_name = COALESCE(leg_name, ''), charm = COALESCE(charm, ''),"
    "   decorations = COALESCE(decorations, ''), skill_points = COALESCE(skill_points, ''),"
    "   skills = COALESCE(skills, ''), materials = COALESCE(materials, ''),"
    "   attributes = COALESCE(attributes, ''), mac = COALESCE(mac, '');"
    "  ALTER TABLE shares"
    "   ALTER remark SET DEFAULT '', ALTER remark SET NOT NULL,"
    "   ALTER author SET DEFAULT '', ALTER author SET NOT NULL,"
    "   ALTER weapon_slots SET DEFAULT 0, ALTER weapon_slots SET NOT NULL,"
    "   ALTER head_id SET DEFAULT 0, ALTER head_id SET NOT NULL,"
    "   ALTER head_name SET DEFAULT '', ALTER head_name SET NOT NULL,"
    "   ALTER body_id SET DEFAULT 0, ALTER body_id SET NOT NULL,"
    "   ALTER body_name SET DEFAULT '', ALTER body_name SET NOT NULL,"
    "   ALTER arm_id SET DEFAULT 0, ALTER arm_id SET NOT NULL,"
    "   ALTER arm_name SET DEFAULT '', ALTER arm_name SET NOT NULL,"
    "   ALTER wst_id SET DEFAULT 0, ALTER wst_id SET NOT NULL,"
    "   ALTER wst_name SET DEFAULT '', ALTER wst_name SET NOT NULL,"
    "   ALTER leg_id SET DEFAULT 0, ALTER leg_id SET NOT NULL,"
    "   ALTER leg_name SET DEFAULT '', ALTER leg_name SET NOT NULL,"
    "   ALTER charm SET DEFAULT '', ALTER charm SET NOT NULL,"
    "   ALTER decorations SET DEFAULT '', ALTER decorations SET NOT NULL,"
    "   ALTER skill_points SET DEFAULT '', ALTER skill_points SET NOT NULL,"
    "   ALTER skills SET DEFAULT '', ALTER skills SET NOT NULL,"
    "   ALTER materials SET DEFAULT '', ALTER materials SET NOT NULL,"
    "   ALTER attributes SET DEFAULT '', ALTER attributes SET NOT NULL,"
    "   ALTER mac SET DEFAULT '', ALTER mac SET NOT NULL,"
    "   ADD CONSTRAINT shares_weapon_slots CHECK (weapon_slots BETWEEN 0 AND 3) NOT VALID;"
    " END IF;"
    " END $$;"
    "CREATE INDEX IF NOT EXISTS shares_by_sender ON shares(sender, created);"
    "CREATE INDEX IF NOT EXISTS shares_by_peer ON shares(peer, created);"
    // A share's transaction names the latest moment its commit may happen (vexa.deadline,
    // seconds since the epoch by the server's clock), before the service gives up waiting for
    // the answer: a commit that reaches a server that was hung or slow past it is refused, so
    // that no share the player saw fail is stored afterwards. Rows written without it (by hand)
    // are let be.
    "CREATE OR REPLACE FUNCTION shares_in_time() RETURNS trigger LANGUAGE plpgsql AS $f$"
    " DECLARE deadline TEXT := current_setting('vexa.deadline', true);"
    " BEGIN"
    "  IF deadline <> '' AND clock_timestamp() > to_timestamp(deadline::double precision) THEN"
    "   RAISE EXCEPTION 'the share came after its answer was given up' USING ERRCODE = '57014';"
    "  END IF;"
    "  RETURN NULL;"
    " END $f$;"
    "DO $$ BEGIN"
    " IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'shares_in_time'"
    "   AND tgrelid = 'shares'::regclass) THEN"
    "  CREATE CONSTRAINT TRIGGER shares_in_time AFTER INSERT ON shares"
    "   DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION shares_in_time();"
    " END IF;"
    " END $$;"
    "COMMIT;";

// Each store call's time, its wait for the connection included: the service answers 503 within
// it (and within the 5 s a client is told to wait) whatever the database does.
constexpr auto kCallTime = std::chrono::milliseconds(4000);
// The share's commit must happen this long before the call's end, so that its answer can still
// arrive in time.
constexpr auto kCommitMargin = std::chrono::milliseconds(500);

// Another session holding the table (a migration, VACUUM FULL, LOCK TABLE) or a statement that
// takes too long costs the request an answer of 503 within seconds, not every request of every
// instance the request deadline: the wait ends in an error, and the transaction is rolled back
// (nothing is stored that was not acknowledged). Given at connection, so they cost no round trip.
constexpr const char* kSessionLimits =
    "-c lock_timeout=3s -c statement_timeout=3500ms -c idle_in_transaction_session_timeout=10s";

constexpr const char* kColumns =
    "id, created, remark, author, weapon_slots, head_id, head_name, body_id, body_name, arm_id, "
    "arm_name, wst_id, wst_name, leg_id, leg_name, charm, decorations, skill_points, skills, "
    "materials, attributes, mac";

bool Succeeded(const pg::Result& result) {
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// A value as a number: 0 for NULL or for anything that is no whole number in range (a column
// edited by hand holds what the database let in, and no row may stop the service).
long long Number(const pg::Result& result, int row, int column) {
  if (PQgetisnull(result.get(), row, column)) return 0;
  const char* text = PQgetvalue(result.get(), row, column);
  long long value = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end ? value : 0;
}

std::string Text(const pg::Result& result, int row, int column) {
  if (PQgetisnull(result.get(), row, column)) return {};
  return PQgetvalue(result.get(), row, column);
}

StoredShare ReadShare(const pg::Result& result, int row) {
  StoredShare share;
  share.Id = Number(result, row, 0);
  share.Created = Number(result, row, 1);
  SharedBuild& b = share.Build;
  b.Remark = Text(result, row, 2);
  b.Author = Text(result, row, 3);
  b.WeaponSlots = static_cast<int>(Number(result, row, 4));
  for (int part = 0; part < 5; ++part) {
    b.PieceIds[part] = static_cast<int>(Number(result, row, 5 + 2 * part));
    b.PieceNames[part] = Text(result, row, 6 + 2 * part);
  }
  b.Charm = Text(result, row, 15);
  b.Decorations = Text(result, row, 16);
  b.SkillPoints = Text(result, row, 17);
  b.Skills = Text(result, row, 18);
  b.Materials = Text(result, row, 19);
  b.Attributes = Text(result, row, 20);
  b.HardwareAddress = Text(result, row, 21);
  return share;
}

std::string MessageOf(PGconn* connection) {
  std::string message = PQerrorMessage(connection);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

std::string TooLate() {
  return "the database did not answer within " +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kCallTime).count()) + " s";
}

constexpr const char* kNoTurn = "the database connection was not free in time (busy or silent)";

// What one statement came to: its rows, or why not, and whether that is the database being
// away or busy (Unavailable: try later) rather than refusing the statement.
struct Answer {
  pg::Result Rows;
  std::string Error;
  bool Unavailable = false;
  bool Ok() const { return Error.empty(); }
};

// Runs a statement on `connection` by `deadline`. A connection that ran out of time is dropped
// (what it was doing is unknown), so that the next call makes a new one.
Answer Ask(pg::Connection& connection, const char* sql, const std::vector<std::string>& values,
           pg::Clock::time_point deadline) {
  Answer answer;
  bool late = false;
  answer.Rows = pg::Run(connection.get(), sql, values, deadline, late);
  if (Succeeded(answer.Rows)) return answer;
  if (late) {
    answer.Error = TooLate();
    answer.Unavailable = true;
    connection.reset();
    return answer;
  }
  answer.Error = MessageOf(connection.get());
  const char* state =
      answer.Rows ? PQresultErrorField(answer.Rows.get(), PG_DIAG_SQLSTATE) : nullptr;
  const bool waited = state && (std::strcmp(state, "55P03") == 0 ||  // lock_not_available
                                std::strcmp(state, "57014") == 0);   // query_canceled
  answer.Unavailable = waited || PQstatus(connection.get()) != CONNECTION_OK;
  return answer;
}

}  // namespace

std::string RedactedAddress(const std::string& address) {
  const size_t scheme = address.find("://");
  const size_t at = address.find('@', scheme == std::string::npos ? 0 : scheme + 3);
  if (scheme == std::string::npos || at == std::string::npos) return address;
  const size_t colon = address.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return address;
  return address.substr(0, colon) + ":***" + address.substr(at);
}

// A turn on the connection (see Turns), held until the call ends. A lock with a deadline is
// what this is; std::timed_mutex would do, but ThreadSanitizer cannot follow its wait on the
// steady clock, and then cannot tell that calls never overlap.
class PostgresShareStore::Turn {
 public:
  Turn(PostgresShareStore& store, pg::Clock::time_point deadline)
      : store_(store), held_(store.turns_.Take(deadline)) {}
  // A call that ends without a connection found the database silent or away (the connection
  // ran out of time, or could not be made).
  ~Turn() {
    if (held_) store_.turns_.Give(/*silent=*/!store_.connection_);
  }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
  bool Held() const { return held_; }

 private:
  PostgresShareStore& store_;
  bool held_;
};

bool PostgresShareStore::Turns::Take(pg::Clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  // While the database is silent, one call at a time finds out whether it still is, and the
  // others are answered at once instead of each waiting out its deadline in turn (which, with
  // more requests than the server's threads, would keep the later ones far past theirs).
  if (!given_.wait_until(lock, deadline, [this] { return !taken_ || silent_; })) return false;
  if (taken_) return false;
  taken_ = true;
  return true;
}

void PostgresShareStore::Turns::Give(bool silent) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    taken_ = false;
    silent_ = silent;
  }
  given_.notify_all();
}

PostgresShareStore::PostgresShareStore(std::string address) : address_(std::move(address)) {
  std::string error;
  PGconn* connection = Connection(pg::Clock::now() + kCallTime, error);
  if (!connection) throw std::runtime_error(RedactedAddress(address_) + ": " + error);
  // Several statements in one text: the simple protocol, which PQexec speaks (it waits without
  // bound, as making the schema may: see kSchema).
  pg::Result schema(PQexec(connection, kSchema));
  if (!Succeeded(schema)) {
    throw std::runtime_error(RedactedAddress(address_) + ": " + MessageOf(connection));
  }
}

PostgresShareStore::~PostgresShareStore() = default;

PGconn* PostgresShareStore::Connection(pg::Clock::time_point deadline, std::string& error) {
  if (connection_ && PQstatus(connection_.get()) == CONNECTION_OK) return connection_.get();
  // A database that does not answer is given up at the call's deadline, so that requests
  // meanwhile are answered 503 quickly; data the server does not take (a host gone, a cable
  // cut) is bounded, and keep-alives find a peer that went away while nothing was sent.
  const char* keys[] = {"dbname",           "application_name", "options",
                        "keepalives",       "keepalives_idle",  "keepalives_interval",
                        "keepalives_count", "tcp_user_timeout", nullptr};
  const char* values[] = {
      address_.c_str(), "vexa-share-server", kSessionLimits, "1", "5", "2", "2", "5000", nullptr};
  bool late = false;
  connection_ = pg::Connect(keys, values, deadline, late);
  if (!connection_ || PQstatus(connection_.get()) != CONNECTION_OK) {
    error = late ? TooLate() : connection_ ? MessageOf(connection_.get()) : "out of memory";
    connection_.reset();
    return nullptr;
  }
  // A statement whose client is gone (the call ran out of time and dropped the connection) is
  // ended within a second instead of running on; servers before 14 lack the setting.
  if (PQserverVersion(connection_.get()) >= 140000) {
    const Answer set =
        Ask(connection_, "SELECT set_config('client_connection_check_interval', '1s', false)", {},
            deadline);
    if (!set.Ok()) {
      error = set.Error;
      connection_.reset();
      return nullptr;
    }
  }
  return connection_.get();
}

ShareVerdict PostgresShareStore::Add(const SharedBuild& build, const std::string& sender,
                                     const std::string& peer, long long now,
                                     const StoreLimits& limits) {
  const pg::Clock::time_point deadline = pg::Clock::now() + kCallTime;
  ShareVerdict verdict;
  std::string& error = verdict.Reason;
  const Turn turn(*this, deadline);
  if (!turn.Held()) {
    error = kNoTurn;
    verdict.Kind = ShareVerdict::Unavailable;
    return verdict;
  }
  if (!Connection(deadline, error)) {
    verdict.Kind = ShareVerdict::Unavailable;
    return verdict;
  }
  auto ask = [&](const char* sql, const std::vector<std::string>& values = {}) {
    return Ask(connection_, sql, values, deadline);
  };
  // A connection that still answers is left outside a transaction; one that ran out of time
  // is gone, and the server rolls back what it held when it notices.
  auto rollBack = [&] {
    if (connection_) ask("ROLLBACK");
  };
  // A wait that ran out (the table held by another session, a statement too slow, the database
  // silent) is the database being busy, as a lost connection is the database being away: both
  // 503.
  auto failed = [&](const Answer& answer) {
    error = answer.Error;
    verdict.Kind = answer.Unavailable ? ShareVerdict::Unavailable : ShareVerdict::Failed;
    rollBack();
    return verdict;
  };
  if (Answer begun = ask("BEGIN"); !begun.Ok()) return failed(begun);
  // Writers queue on the table lock, so that two instances cannot both pass the same limit;
  // readers are not held up.
  if (Answer locked = ask("LOCK TABLE shares IN SHARE ROW EXCLUSIVE MODE"); !locked.Ok()) {
    return failed(locked);
  }
  // The limits' counts, and the moment by which the share must be committed (see kSchema), in
  // one round trip. Shares are never deleted: the highest ID is at least how many there are,
  // read at once.
  const double commitBy =
      std::chrono::duration<double>(deadline - kCommitMargin - pg::Clock::now()).count();
  const Answer counted =
      ask("SELECT (SELECT count(*) FROM shares WHERE sender = $1 AND created > $3), "
          "(SELECT count(*) FROM shares WHERE peer = $2 AND created > $3), "
          "(SELECT coalesce(max(id), 0) FROM shares), "
          "set_config('vexa.deadline', "
          "(extract(epoch FROM clock_timestamp()) + $4::double precision)::text, true)",
          {sender, peer, std::to_string(now - 60), std::to_string(commitBy)});
  if (!counted.Ok()) return failed(counted);
  if (PQntuples(counted.Rows.get()) != 1) {
    return failed(Answer{nullptr, "the limits' counts returned no row", false});
  }
  const long long senderCount = Number(counted.Rows, 0, 0);
  const long long peerCount = Number(counted.Rows, 0, 1);
  if (senderCount >= limits.PerSender || peerCount >= limits.PerAddress ||
      Number(counted.Rows, 0, 2) >= limits.MaxShares) {
    rollBack();
    if (senderCount >= limits.PerSender || peerCount >= limits.PerAddress) {
      error = senderCount >= limits.PerSender ? "too many shares within a minute"
                                              : "too many shares from this address within a minute";
      verdict.Kind = ShareVerdict::TooOften;
    } else {
      error = "the store is full";
      verdict.Kind = ShareVerdict::Full;
    }
    return verdict;
  }
  std::vector<std::string> values{
      std::to_string(now), sender,       peer,
      build.Remark,        build.Author, std::to_string(build.WeaponSlots)};
  for (int part = 0; part < 5; ++part) {
    values.push_back(std::to_string(build.PieceIds[part]));
    values.push_back(build.PieceNames[part]);
  }
  for (const std::string* value :
       {&build.Charm, &build.Decorations, &build.SkillPoints, &build.Skills, &build.Materials,
        &build.Attributes, &build.HardwareAddress}) {
    values.push_back(*value);
  }
  const Answer inserted = ask(
      "INSERT INTO shares(created, sender, peer, remark, author, weapon_slots, head_id, head_name, "
      "body_id, body_name, arm_id, arm_name, wst_id, wst_name, leg_id, leg_name, charm, "
      "decorations, skill_points, skills, materials, attributes, mac) VALUES($1, $2, $3, $4, $5, "
      "$6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19, $20, $21, $22, $23) "
      "RETURNING id",
      values);
  if (!inserted.Ok()) return failed(inserted);
  if (PQntuples(inserted.Rows.get()) != 1) {
    return failed(Answer{nullptr, "the insert returned no ID", false});
  }
  verdict.Id = Number(inserted.Rows, 0, 0);
  if (Answer committed = ask("COMMIT"); !committed.Ok()) return failed(committed);
  verdict.Kind = ShareVerdict::Stored;
  return verdict;
}

Result<std::vector<StoredShare>> PostgresShareStore::Select(
    const std::string& rest, const std::vector<std::string>& values) {
  const pg::Clock::time_point deadline = pg::Clock::now() + kCallTime;
  const Turn turn(*this, deadline);
  if (!turn.Held()) return Status::IoError(kNoTurn);
  std::string error;
  if (!Connection(deadline, error)) return Status::IoError(error);
  const std::string sql = std::string("SELECT ") + kColumns + " FROM shares " + rest;
  const Answer rows = Ask(connection_, sql.c_str(), values, deadline);
  if (!rows.Ok()) return Status::IoError(rows.Error);
  std::vector<StoredShare> shares;
  for (int row = 0; row < PQntuples(rows.Rows.get()); ++row) {
    shares.push_back(ReadShare(rows.Rows, row));
  }
  return shares;
}

Result<StoredShare> PostgresShareStore::Find(long long id) {
  Result<std::vector<StoredShare>> found = Select("WHERE id = $1", {std::to_string(id)});
  if (!found.IsOk()) return found.GetStatus();
  if (found->empty()) return Status::NotFound("no share " + std::to_string(id));
  return std::move(found->front());
}

Result<std::vector<StoredShare>> PostgresShareStore::Latest(int count) {
  return Select("ORDER BY id DESC LIMIT $1", {std::to_string(count)});
}

}  // namespace vexa::service
