#include "share/service/postgres_share_store.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <stdexcept>

namespace vexa::service {
namespace {

// Instances that start together make the schema one after the other.
constexpr const char* kSchema =
    "BEGIN;"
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
    "COMMIT;";

// The bounds of each session's waits (see Connection), and none.
constexpr const char* kWithoutLimits = "SET lock_timeout = 0; SET statement_timeout = 0;";
constexpr const char* kSessionLimits =
    "SET lock_timeout = '3s'; SET statement_timeout = '4s'; "
    "SET idle_in_transaction_session_timeout = '10s'";

constexpr const char* kColumns =
    "id, created, remark, author, weapon_slots, head_id, head_name, body_id, body_name, arm_id, "
    "arm_name, wst_id, wst_name, leg_id, leg_name, charm, decorations, skill_points, skills, "
    "materials, attributes, mac";

struct ResultClearer {
  void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, ResultClearer>;

// Runs `sql` with `values` bound as text parameters $1, $2, ...
PgResult Run(PGconn* connection, const char* sql, const std::vector<std::string>& values = {}) {
  std::vector<const char*> pointers;
  for (const std::string& value : values) pointers.push_back(value.c_str());
  return PgResult(PQexecParams(connection, sql, static_cast<int>(pointers.size()), nullptr,
                               pointers.data(), nullptr, nullptr, 0));
}

bool Succeeded(const PgResult& result) {
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// A value as a number: 0 for NULL or for anything that is no whole number in range (a column
// edited by hand holds what the database let in, and no row may stop the service).
long long Number(const PgResult& result, int row, int column) {
  if (PQgetisnull(result.get(), row, column)) return 0;
  const char* text = PQgetvalue(result.get(), row, column);
  long long value = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end ? value : 0;
}

std::string Text(const PgResult& result, int row, int column) {
  if (PQgetisnull(result.get(), row, column)) return {};
  return PQgetvalue(result.get(), row, column);
}

StoredShare ReadShare(const PgResult& result, int row) {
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

}  // namespace

std::string RedactedAddress(const std::string& address) {
  const size_t scheme = address.find("://");
  const size_t at = address.find('@', scheme == std::string::npos ? 0 : scheme + 3);
  if (scheme == std::string::npos || at == std::string::npos) return address;
  const size_t colon = address.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return address;
  return address.substr(0, colon) + ":***" + address.substr(at);
}

void PostgresShareStore::Finisher::operator()(pg_conn* connection) const { PQfinish(connection); }

PostgresShareStore::PostgresShareStore(std::string address) : address_(std::move(address)) {
  std::string error;
  PGconn* connection = Connection(error);
  if (!connection) throw std::runtime_error(RedactedAddress(address_) + ": " + error);
  // Several statements in one text: the simple protocol, no parameters. Making the schema may
  // wait for another instance making it and take long on a large table: its statements have
  // no bound, the requests' statements after it do.
  PgResult schema(
      PQexec(connection, (std::string(kWithoutLimits) + kSchema + kSessionLimits).c_str()));
  if (!Succeeded(schema)) {
    throw std::runtime_error(RedactedAddress(address_) + ": " + MessageOf(connection));
  }
}

PostgresShareStore::~PostgresShareStore() = default;

pg_conn* PostgresShareStore::Connection(std::string& error) {
  if (connection_ && PQstatus(connection_.get()) == CONNECTION_OK) return connection_.get();
  if (connection_) {
    PQreset(connection_.get());
  } else {
    // A database that does not answer is given up after a few seconds, not the system's
    // minutes, so that requests meanwhile are answered 503 quickly: the connection, and data
    // the server does not take (a host gone, a cable cut), are bounded, and keep-alives find
    // a peer that went away while nothing was sent.
    const char* keys[] = {"dbname",           "connect_timeout",  "application_name",
                          "keepalives",       "keepalives_idle",  "keepalives_interval",
                          "keepalives_count", "tcp_user_timeout", nullptr};
    const char* values[] = {address_.c_str(), "5",    "vexa-share-server", "1", "5", "2", "2",
                            "5000",           nullptr};
    connection_.reset(PQconnectdbParams(keys, values, 1));
  }
  if (!connection_ || PQstatus(connection_.get()) != CONNECTION_OK) {
    error = connection_ ? MessageOf(connection_.get()) : "out of memory";
    return nullptr;
  }
  // Another session holding the table (a migration, VACUUM FULL, LOCK TABLE) or a statement
  // that takes too long costs the request an answer of 503 within seconds, not every request
  // of every instance the request deadline: the wait ends in an error, and the transaction is
  // rolled back (nothing is stored that was not acknowledged).
  if (!Succeeded(PgResult(PQexec(connection_.get(), kSessionLimits)))) {
    error = MessageOf(connection_.get());
    connection_.reset();
    return nullptr;
  }
  return connection_.get();
}

ShareVerdict PostgresShareStore::Add(const SharedBuild& build, const std::string& sender,
                                     const std::string& peer, long long now,
                                     const StoreLimits& limits) {
  std::lock_guard<std::mutex> lock(mutex_);
  ShareVerdict verdict;
  std::string& error = verdict.Reason;
  PGconn* connection = Connection(error);
  if (!connection) {
    verdict.Kind = ShareVerdict::Unavailable;
    return verdict;
  }
  // A wait that ran out (the table held by another session, a statement too slow) is the
  // database being busy, as a lost connection is the database being away: both 503.
  auto failed = [&](const PgResult& result) {
    error = MessageOf(connection);
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    const bool waited = state && (std::strcmp(state, "55P03") == 0 ||  // lock_not_available
                                  std::strcmp(state, "57014") == 0);   // query_canceled
    verdict.Kind = PQstatus(connection) == CONNECTION_OK && !waited ? ShareVerdict::Failed
                                                                    : ShareVerdict::Unavailable;
    if (PQstatus(connection) == CONNECTION_OK) Run(connection, "ROLLBACK");
    return verdict;
  };
  // Writers queue on the table lock, so that two instances cannot both pass the same limit;
  // readers are not held up.
  if (PgResult begun = Run(connection, "BEGIN"); !Succeeded(begun)) return failed(begun);
  if (PgResult locked = Run(connection, "LOCK TABLE shares IN SHARE ROW EXCLUSIVE MODE");
      !Succeeded(locked)) {
    return failed(locked);
  }
  const std::string since = std::to_string(now - 60);
  const PgResult bySender =
      Run(connection, "SELECT count(*) FROM shares WHERE sender = $1 AND created > $2",
          {sender, since});
  const PgResult byPeer = Run(
      connection, "SELECT count(*) FROM shares WHERE peer = $1 AND created > $2", {peer, since});
  // Shares are never deleted: the highest ID is at least how many there are, read at once.
  const PgResult stored = Run(connection, "SELECT coalesce(max(id), 0) FROM shares");
  for (const PgResult* read : {&bySender, &byPeer, &stored}) {
    if (!Succeeded(*read)) return failed(*read);
  }
  const long long senderCount = Number(bySender, 0, 0), peerCount = Number(byPeer, 0, 0);
  if (senderCount >= limits.PerSender || peerCount >= limits.PerAddress ||
      Number(stored, 0, 0) >= limits.MaxShares) {
    Run(connection, "ROLLBACK");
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
  const PgResult inserted = Run(
      connection,
      "INSERT INTO shares(created, sender, peer, remark, author, weapon_slots, head_id, head_name, "
      "body_id, body_name, arm_id, arm_name, wst_id, wst_name, leg_id, leg_name, charm, "
      "decorations, skill_points, skills, materials, attributes, mac) VALUES($1, $2, $3, $4, $5, "
      "$6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19, $20, $21, $22, $23) "
      "RETURNING id",
      values);
  if (!Succeeded(inserted) || PQntuples(inserted.get()) != 1) return failed(inserted);
  verdict.Id = Number(inserted, 0, 0);
  if (PgResult committed = Run(connection, "COMMIT"); !Succeeded(committed)) {
    return failed(committed);
  }
  verdict.Kind = ShareVerdict::Stored;
  return verdict;
}

Result<std::vector<StoredShare>> PostgresShareStore::Select(
    const std::string& rest, const std::vector<std::string>& values) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string error;
  PGconn* connection = Connection(error);
  if (!connection) return Status::IoError(error);
  const std::string sql = std::string("SELECT ") + kColumns + " FROM shares " + rest;
  const PgResult rows = Run(connection, sql.c_str(), values);
  if (!Succeeded(rows)) return Status::IoError(MessageOf(connection));
  std::vector<StoredShare> shares;
  for (int row = 0; row < PQntuples(rows.get()); ++row) shares.push_back(ReadShare(rows, row));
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
