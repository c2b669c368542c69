#include "share/service/share_store.h"

#include "share/service/postgres_share_store.h"
#include "share/service/sqlite_share_store.h"

namespace vexa::service {

bool IsPostgresAddress(const std::string& database) {
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

Result<std::unique_ptr<ShareStore>> OpenShareStore(const std::string& database) {
  // The back ends refuse to be made without their schema in place; that refusal is the
  // store's answer here.
  try {
    if (IsPostgresAddress(database)) {
      return std::unique_ptr<ShareStore>(std::make_unique<PostgresShareStore>(database));
    }
    return std::unique_ptr<ShareStore>(std::make_unique<SqliteShareStore>(database));
  } catch (const std::exception& e) {
    return Status::IoError(e.what());
  }
}

}  // namespace vexa::service
