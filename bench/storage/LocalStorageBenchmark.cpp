// 10,000 setItem + getItem pairs through `localStorage` from script, next to a C loop over
// the same SQLite statements on a database of its own with the same settings, in the same
// run. Counters: milliseconds of each per 10,000 pairs and `script_over_sqlite`, their
// ratio (goal: at most 1.5). Both databases live under $TMPDIR; on a real disk both sides
// mostly wait for the sync of every commit, so the command puts them on a RAM disk.
//
//   cmake --build build --target local_storage_benchmark && TMPDIR=/dev/shm build/bench/local_storage_benchmark
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

#include "bindings/jsb/manual/LocalStorageBindings.h"
#include "foundation/files/FileUtils.h"
#include "scripting/jswrapper/SeApi.h"
#include "storage/LocalStorage.h"
#include "tests/support/ScratchFolder.h"

namespace {

constexpr int kPairs = 10000;

const char* const kScriptLoop =
    "for (var i = 0; i < 10000; ++i) {"
    "  sys.localStorage.setItem('key' + i, 'value' + i);"
    "  if (sys.localStorage.getItem('key' + i) === null) throw new Error('lost');"
    "}";

// The storage's own statements and settings, stepped by hand.
class BareSqliteLoop {
public:
    explicit BareSqliteLoop(const std::string& path) {
        sqlite3_open(path.c_str(), &_db);
        sqlite3_exec(_db, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        sqlite3_exec(_db, "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY,value TEXT);", nullptr, nullptr,
                     nullptr);
        sqlite3_prepare_v2(_db, "REPLACE INTO data (key, value) VALUES (?,?);", -1, &_insert, nullptr);
        sqlite3_prepare_v2(_db, "SELECT value FROM data WHERE key=?;", -1, &_select, nullptr);
    }
    ~BareSqliteLoop() {
        sqlite3_finalize(_insert);
        sqlite3_finalize(_select);
        sqlite3_close(_db);
    }

    bool run() {
        bool allFound = true;
        for (int i = 0; i < kPairs; ++i) {
            const std::string key = "key" + std::to_string(i);
            const std::string value = "value" + std::to_string(i);
            sqlite3_bind_text(_insert, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(_insert, 2, value.data(), int(value.size()), SQLITE_TRANSIENT);
            sqlite3_step(_insert);
            sqlite3_reset(_insert);
            sqlite3_bind_text(_select, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
            allFound &= sqlite3_step(_select) == SQLITE_ROW && sqlite3_column_text(_select, 0) != nullptr;
            sqlite3_reset(_select);
        }
        return allFound;
    }

private:
    sqlite3* _db = nullptr;
    sqlite3_stmt* _insert = nullptr;
    sqlite3_stmt* _select = nullptr;
};

double millisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_LocalStorageNextToSqlite(benchmark::State& state) {
    const std::string folder = kite::testing::makeScratchFolder("kite-storage-bench");
    kite::FileUtils::getInstance()->setWritablePath(folder + "/");
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->addRegisterCallback([](se::Object* global) {
        register_sys_localStorage(global);
        return true;
    });
    engine->start();
    {
        BareSqliteLoop bare(folder + "/bare.sqlite");
        double scriptMs = 0;
        double sqliteMs = 0;
        for (auto _ : state) {
            scriptMs += millisecondsOf([&] {
                if (!engine->evalString(kScriptLoop)) state.SkipWithError("script loop failed");
            });
            sqliteMs += millisecondsOf([&] {
                if (!bare.run()) state.SkipWithError("bare loop lost a value");
            });
        }
        const double runs = static_cast<double>(state.iterations());
        state.counters["script_ms"] = scriptMs / runs;
        state.counters["sqlite_ms"] = sqliteMs / runs;
        state.counters["script_over_sqlite"] = sqliteMs > 0 ? scriptMs / sqliteMs : 0;
    }
    engine->cleanup();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LocalStorageNextToSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
