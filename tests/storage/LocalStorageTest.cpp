// The local storage over a real SQLite file: what it keeps, in which order, that each
// write is committed when its call returns, and how it survives files it cannot use.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "storage/LocalStorage.h"
#include "tests/support/ScratchFolder.h"

namespace {

// The outcome of a child run. The flag starts as false, so a run whose pipe could not be made
// counts as failed and has no output.
struct ChildRun {
    bool exitedNormally = false;
    std::string out;
};

// Runs `body` in a child process with its standard output captured: a crash there shows
// as an abnormal exit instead of taking the suite down.
ChildRun runInChild(const std::function<void()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    // Text still in the stdio buffer would be copied by the fork and turn up again in the child's
    // captured output, so it is written out first.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        body();
        std::fflush(stdout);
        // Leaves without the exit handlers and static destructors the child inherited from the
        // test process. Since _exit does not flush stdio either, the fflush above is what gets the
        // child's last text into the pipe.
        _exit(0);
    }
    // While the parent held its own copy of the write end, the read loop would never see end of
    // file.
    close(pipeEnds[1]);
    ChildRun run;
    char buffer[4096];
    // The pipe is emptied before waiting for the child: one that printed more than the pipe holds
    // would block in its write while the parent blocked in waitpid.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal fails the first test, and a non-zero exit code fails the second.
    run.exitedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Gives each test a folder and a database path of its own, but leaves opening the store to the
// test, because the tests differ in the path and in the state of the file. The store's functions
// take no handle, so the tests in a process share whatever store is open.
class LocalStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = kite::testing::makeScratchFolder("kite-local-storage");
        // With an empty folder name the path would become /jsb.sqlite, in the root of the file
        // system.
        ASSERT_FALSE(folder.empty());
        path = folder + "/jsb.sqlite";
    }
    void TearDown() override {
        // A store left open would turn the next test's localStorageInit into a call that does
        // nothing, and that test would go on using this folder's file.
        localStorageFree();
        std::filesystem::remove_all(folder);
    }

    // The store's output while `body` runs.
    static std::string printed(const std::function<void()>& body) {
        ::testing::internal::CaptureStdout();
        body();
        return ::testing::internal::GetCapturedStdout();
    }

    static std::string item(const std::string& key) {
        // The marker stays in place when the key is missing, which keeps that case apart from a
        // stored empty string.
        std::string value = "<none>";
        localStorageGetItem(key, &value);
        return value;
    }

    static std::string keyAt(int index) {
        std::string key = "<unchanged>";
        localStorageGetKey(index, &key);
        return key;
    }

    static int length() {
        // No count can be -1, so a call that wrote nothing would show. A failing call is expected
        // to write 0, as the test with the garbage file checks.
        int count = -1;
        localStorageGetLength(&count);
        return count;
    }

    // What another connection, as a second process would, finds committed in the file.
    std::string committedValue(const std::string& key) const {
        sqlite3* db = nullptr;
        std::string value = "<none>";
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* select = nullptr;
            sqlite3_prepare_v2(db, "SELECT value FROM data WHERE key=?;", -1, &select, nullptr);
            // The length -1 makes SQLite read up to the first NUL, so this helper suits only keys
            // without one.
            sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            const int code = sqlite3_step(select);
            // Copied into the string at once, because the column's text is gone after
            // sqlite3_finalize.
            if (code == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            // A failed read gets a text of its own, such as "<error 5>" for a busy database, so
            // that it cannot pass for a missing row.
            if (code != SQLITE_ROW && code != SQLITE_DONE) value = "<error " + std::to_string(code) + ">";
            sqlite3_finalize(select);
        }
        // Called even after a failed open, since SQLite usually hands out a handle then too;
        // closing a null one does nothing.
        sqlite3_close(db);
        return value;
    }

    std::string folder;
    std::string path;
};

TEST_F(LocalStorageTest, KeepsTextValuesAndTellsMissingKeysApart) {
    localStorageInit(path);
    const std::string out = printed([] {
        localStorageSetItem("level", "7");
        localStorageSetItem("", "empty key");
        localStorageSetItem("name", "");
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(item("level"), "7");
    EXPECT_EQ(item(""), "empty key");
    EXPECT_EQ(item("name"), "");
    EXPECT_EQ(printed([] { EXPECT_EQ(item("never set"), "<none>"); }), "");
    EXPECT_EQ(length(), 3);
    localStorageRemoveItem("level");
    EXPECT_EQ(item("level"), "<none>");
    localStorageClear();
    EXPECT_EQ(length(), 0);
    EXPECT_EQ(keyAt(0), "<unchanged>");
}

TEST_F(LocalStorageTest, KeysFollowTheOrderOfTheirLastWrite) {
    localStorageInit(path);
    for (const char* key : {"a", "b", "c"}) localStorageSetItem(key, "1");
    localStorageSetItem("a", "2");
    // Writing "a" again moves it from first to last, so a, b, c becomes b, c, a while the count
    // stays at 3.
    EXPECT_EQ(keyAt(0) + keyAt(1) + keyAt(2), "bca");
    EXPECT_EQ(length(), 3);
    EXPECT_EQ(item("a"), "2");
    EXPECT_EQ(keyAt(3), "<unchanged>");
    EXPECT_EQ(printed([] { EXPECT_EQ(keyAt(-1), "<unchanged>"); }),
              "Error in input localStorage index Less than zero\n");
}

TEST_F(LocalStorageTest, TextHoldingNulCharactersIsKeptWhole) {
    localStorageInit(path);
    // The explicit lengths keep what follows the NUL; from the bare literal the key would be just
    // "k", which is looked up below to show that keys are not cut short.
    const std::string key("k\0ey", 4);
    const std::string value("sa\0ve", 5);
    localStorageSetItem(key, value);
    EXPECT_EQ(item(key), value);
    EXPECT_EQ(item("k"), "<none>");
    EXPECT_EQ(keyAt(0), key);
}

TEST_F(LocalStorageTest, EveryWriteIsCommittedWhenItsCallReturns) {
    localStorageInit(path);
    localStorageSetItem("first", "1");
    // Reads that found a row, then writes: each write must be in the file at once.
    EXPECT_EQ(item("first"), "1");
    localStorageSetItem("second", "2");
    EXPECT_EQ(keyAt(0), "first");
    localStorageSetItem("third", "3");
    EXPECT_EQ(length(), 2 + 1);
    localStorageSetItem("fourth", "4");
    // Asked while the store is still open, so closing it cannot be what put the values in the
    // file.
    EXPECT_EQ(committedValue("second"), "2");
    EXPECT_EQ(committedValue("third"), "3");
    EXPECT_EQ(committedValue("fourth"), "4");
}

TEST_F(LocalStorageTest, ValuesOutliveClosingAndReopening) {
    localStorageInit(path);
    localStorageSetItem("coins", "120");
    localStorageInit(path);  // already open: nothing
    localStorageFree();
    // A second free must be harmless: TearDown also frees after tests that have already done so.
    localStorageFree();
    localStorageInit(path);
    EXPECT_EQ(item("coins"), "120");
}

TEST_F(LocalStorageTest, AnEmptyPathKeepsTheStoreInMemoryOnly) {
    localStorageInit("");
    localStorageSetItem("k", "v");
    EXPECT_EQ(item("k"), "v");
    localStorageFree();
    localStorageInit("");
    EXPECT_EQ(length(), 0);
}

TEST_F(LocalStorageTest, AFileThatIsNotADatabaseIsReportedAndNeverTouched) {
    const std::string garbage(4096, 'x');
    std::ofstream(path, std::ios::binary) << garbage;
    // SQLite does not read the file's header when it opens it, so the garbage is first noticed by
    // the CREATE TABLE statement.
    EXPECT_EQ(printed([this] { localStorageInit(path); }), "Error in CREATE TABLE\nError initializing DB\n");
    const std::string out = printed([] {
        localStorageSetItem("k", "v");
        EXPECT_EQ(item("k"), "<none>");
        EXPECT_EQ(length(), 0);
        EXPECT_EQ(keyAt(0), "<unchanged>");
        localStorageRemoveItem("k");
        localStorageClear();
    });
    // One line for each failed call, in the order of the calls above.
    EXPECT_EQ(out,
              "Error in localStorage.setItem()\nError in localStorage.getItem()\nError in localStorage.length\n"
              "Error in localStorage.key(n)\nError in localStorage.removeItem()\nError in localStorage.clear()\n");
    std::ifstream file(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), garbage);
}

TEST_F(LocalStorageTest, AFolderThatCannotBeOpenedIsReported) {
    // SQLite creates a missing file but not a missing folder.
    EXPECT_EQ(printed([this] { localStorageInit(folder + "/missing/jsb.sqlite"); }),
              "Error in CREATE TABLE\nError initializing DB\n");
    EXPECT_EQ(printed([] { localStorageSetItem("k", "v"); }), "Error in localStorage.setItem()\n");
}

TEST_F(LocalStorageTest, AReadOnlyDatabaseStillReadsAndReportsWrites) {
    localStorageInit(path);
    localStorageSetItem("kept", "yes");
    // Closed before the fork, because a SQLite connection must not be carried into a child
    // process; the child opens its own.
    localStorageFree();
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The folder loses write permission too, as SQLite puts its journal beside the database. Mode
    // 0555 also lets another user in, which the 0700 that mkdtemp sets would not.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const std::string dbPath = path;
    // Giving up root cannot be undone, so it happens in a child. The group is changed first
    // because that is no longer permitted once the user has changed. If either call fails, exit
    // code 3 makes the run count as failed.
    const ChildRun run = runInChild([dbPath] {
        // The superuser writes through file modes; as nobody the file is read-only.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        localStorageInit(dbPath);
        std::string value;
        std::printf("read %s\n", localStorageGetItem("kept", &value) ? value.c_str() : "<none>");
        localStorageSetItem("new", "1");
        localStorageFree();
    });
    // Without write permission on the folder, TearDown could not delete the file in it.
    chmod(folder.c_str(), 0755);
    EXPECT_TRUE(run.exitedNormally) << run.out;
    EXPECT_EQ(run.out, "read yes\nError in localStorage.setItem()\n");
}

TEST_F(LocalStorageTest, AFullDiskFailsTheWriteAndKeepsWhatWasStored) {
    localStorageInit(path);
    localStorageSetItem("progress", "level 3");
    localStorageFree();
    const std::string dbPath = path;
    const ChildRun run = runInChild([dbPath] {
        // The file may not grow by more than a few pages: the disk is full.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(std::filesystem::file_size(dbPath) + 8192),
                           static_cast<rlim_t>(std::filesystem::file_size(dbPath) + 8192)};
        // A write past the limit raises SIGXFSZ, which would end the child; with the signal
        // ignored, the write fails with an error that SQLite can report. The limit holds for the
        // whole process, which is why this runs in a child.
        setrlimit(RLIMIT_FSIZE, &limit);
        localStorageInit(dbPath);
        // 65536 bytes cannot fit in the 8192 by which the file may still grow.
        localStorageSetItem("big", std::string(64 * 1024, 'b'));
        std::string value;
        std::printf("read %s\n", localStorageGetItem("progress", &value) ? value.c_str() : "<none>");
        localStorageFree();
    });
    EXPECT_TRUE(run.exitedNormally) << run.out;
    EXPECT_EQ(run.out, "Error in localStorage.setItem()\nread level 3\n");
    // Reopened in the parent, where no limit applies, to show that the failed write left the file
    // usable and nothing of the big value in it.
    localStorageInit(path);
    EXPECT_EQ(item("progress"), "level 3");
    EXPECT_EQ(item("big"), "<none>");
}

}  // namespace
