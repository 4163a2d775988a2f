#pragma once
// Whether a LocalDb still exists. A caller that awaited the database's thread
// may resume after the database was destroyed (the app ending while a write
// waited for the database to open); it checks the token before touching it.

#include <memory>

class LocalDb;

// True until `db` is destroyed. Asked while the database exists.
std::shared_ptr<const bool> localDbLife(const LocalDb* db);
