#include "share/service/share_store.h"

#include "share/service/postgres_share_store.h"
#include "share/service/sqlite_share_store.h"

namespace vexa::service {

bool IsPostgresAddress(const std::string& database) {
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::unique_ptr<ShareStore> OpenShareStore(const std::string& database) {
  if (IsPostgresAddress(database)) return std::make_unique<PostgresShareStore>(database);
  return std::make_unique<SqliteShareStore>(database);
}

}  // namespace vexa::service
