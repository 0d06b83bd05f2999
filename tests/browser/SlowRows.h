#pragma once
// slow(x) is x, a little late (50 microseconds of the clock) while slowRows
// is set: a statement whose rows cost time to make, from the moment the test
// says so and as long as it says, on a fast machine and a slow one alike.
#include <QElapsedTimer>
#include <sqlite3.h>

#include <atomic>

inline std::atomic<bool> slowRows{false};

inline void addSlowFunction(sqlite3* db) {
  sqlite3_create_function_v2(
      db, "slow", 1, SQLITE_UTF8, nullptr,
      [](sqlite3_context* ctx, int, sqlite3_value** v) {
        if (slowRows) {
          QElapsedTimer t;
          t.start();
          while (t.nsecsElapsed() < 50'000) {
          }
        }
        sqlite3_result_value(ctx, v[0]);
      },
      nullptr, nullptr, nullptr);
}
