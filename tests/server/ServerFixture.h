#pragma once
// What the records server's tests share: a store on either back-end (SQLite in a temporary
// folder, or a fresh database in the PostgreSQL cluster ctest started), real runs driven by
// the game's own race and made into submissions the way the game sends them, and a way to
// start the real server program and talk to it on 127.0.0.1.

#include "../RunCommand.h"
#include "app/components/GameComponents.h"
#include "platform/core/Debug.h"
#include "platform/core/JSONBinary.h"
#include "platform/input/Input.h"
#include "race/CarManager.h"
#include "race/GameCon.h"
#include "race/HeadlessRace.h"
#include "race/RunInputs.h"
#include "server/SqlRecordStore.h"
#include "services/OrnRecords.h"
#include "tools/InputTrack.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

enum class Backend { Sqlite, Postgres };

inline std::string BackendName(Backend b) {
    return b == Backend::Sqlite ? "Sqlite" : "Postgres";
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The cluster's connection string, as pg-cluster wrote it.
inline std::string PostgresAdmin() {
    std::string c = ReadText(std::string(GHOSTRIDGE_PG_STATE) + "/conninfo");
    while (!c.empty() && (c.back() == '\n' || c.back() == ' '))
        c.pop_back();
    return c;
}

inline std::string TestScratchDir(const std::string& what) {
    const std::string dir = ::testing::TempDir() + "/records-" + std::to_string(::getpid()) + "-" + what +
                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir;
}

// An empty database of its own for one test: a folder for SQLite, a new database in the
// cluster for PostgreSQL (dropped again at the end).
class ScratchDatabase {
public:
    explicit ScratchDatabase(Backend b) : m_backend(b) {
        static std::atomic<int> n{0};
        if (b == Backend::Sqlite) {
            m_dir = TestScratchDir("sqlite" + std::to_string(n++));
            return;
        }
        m_name = "gr_test_" + std::to_string(::getpid()) + "_" + std::to_string(n++);
        AdminRun("CREATE DATABASE " + m_name);
    }
    ~ScratchDatabase() {
        if (m_backend == Backend::Postgres)
            AdminRun("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
        else {
            std::error_code ec;
            std::filesystem::remove_all(m_dir, ec);
        }
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    std::unique_ptr<SqlRecordStore> Open(int connections = 4) const {
        std::string error;
        std::unique_ptr<SqlDatabase> db =
            m_backend == Backend::Sqlite
                ? SqlDatabase::OpenSqlite(m_dir + "/records.sqlite", connections, error)
                : SqlDatabase::OpenPostgres(url(), connections, error);
        EXPECT_NE(db, nullptr) << error;
        if (!db)
            return nullptr;
        std::unique_ptr<SqlRecordStore> store = SqlRecordStore::Open(std::move(db), error);
        EXPECT_NE(store, nullptr) << error;
        return store;
    }
    // The server program's option for this database.
    std::vector<std::string> ServerArgs() const {
        if (m_backend == Backend::Sqlite)
            return {"--data", m_dir};
        return {"--database", url()};
    }
    std::string url() const { return PostgresAdmin() + " dbname=" + m_name; }
    const std::string& dir() const { return m_dir; }

private:
    static void AdminRun(const std::string& sql) {
        std::string error;
        std::unique_ptr<SqlDatabase> admin = SqlDatabase::OpenPostgres(PostgresAdmin(), 1, error);
        ASSERT_NE(admin, nullptr) << error << " (is the PostgreSQL cluster of the test fixture running?)";
        ASSERT_TRUE(admin->With(
            false, [&](SqlConnection& c, std::string& err) { return c.Run(sql, {}, nullptr, err); }, error))
            << error;
    }

    Backend m_backend;
    std::string m_dir;
    std::string m_name;
};

// A finished run of the real game, and its submission as the game sends it.
struct RecordedRun {
    bool finished = false;
    int stars = 0;
    float time = 0;
    RunInputs inputs;
    std::string body; // POST /v1/runs
};

// Drives a level through the HUD as a gamepad player does (axes set before every frame), until
// the finish, and builds the submission. No engine may be running elsewhere meanwhile.
inline RecordedRun DriveLevel(int chapter, int level,
                              const std::function<void(int frame, float& throttle, float& pitch)>& driver,
                              int maxFrames = 60 * 120) {
    RecordedRun r;
    RegisterAllComponents();
    HeadlessRace race;
    std::string error;
    if (!race.Open(chapter, level, 6, "", error)) {
        ADD_FAILURE() << error;
        return r;
    }
    GameCon* gc = race.race();
    for (int f = 0; f < maxFrames; ++f) {
        float throttle = 0, pitch = 0;
        driver(f, throttle, pitch);
        Input::SetAnalogAxis("Vertical", throttle);
        Input::SetAnalogAxis("Horizontal", pitch);
        race.Step();
        if (gc->isFailed || (f > 0 && !gc->isStartGame))
            break;
    }
    Input::SetAnalogAxis("Vertical", 0.0f);
    Input::SetAnalogAxis("Horizontal", 0.0f);
    CarManager* cm = gc->carManager.Get();
    r.finished = !gc->isFailed && !gc->isStartGame && gc->gameTime > 0;
    r.stars = gc->starNumber;
    r.time = gc->gameTime;
    r.inputs = cm->runInputs;
    OrnRecords::FinishedRun run;
    run.chapter = chapter;
    run.level = level;
    run.car = 6;
    run.stars = r.stars;
    run.time = r.time;
    run.inputs = r.inputs;
    run.root = cm->replayData;
    run.samples = cm->replayDatas;
    r.body = OrnRecords::BuildSubmission(run, error);
    EXPECT_FALSE(r.body.empty()) << error;
    return r;
}

// The proven run of a level (the autopilot's, stored beside its map): three stars, gold.
inline RecordedRun DriveProvenRun(int chapter, int level) {
    InputTrack track;
    std::string error;
    EXPECT_TRUE(track.LoadFile(std::string(GHOSTRIDGE_SOURCE_ASSETS) + "/MapObject/Map/Map" +
                                   std::to_string(chapter) + "_" + std::to_string(level) + ".inputs",
                               error))
        << error;
    return DriveLevel(chapter, level, [&](int f, float& t, float& p) {
        const InputRun in = track.At(f);
        t = in.throttle;
        p = in.pitch;
    });
}

// Full throttle and nothing else: finishes 1-1 slower than the proven run.
inline RecordedRun DriveFullThrottle(int chapter, int level) {
    return DriveLevel(chapter, level, [](int, float& t, float&) { t = 1; });
}

// The real server program on a free port of 127.0.0.1; stopped (SIGTERM) when destroyed.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> args) : m_args(std::move(args)) {}
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts it and waits until it says where it listens; false when it did not.
    bool Start(int port = 0) {
        int out[2];
        if (pipe(out) != 0)
            return false;
        std::vector<std::string> argv = {GHOSTRIDGE_SERVER_BIN};
        argv.insert(argv.end(), m_args.begin(), m_args.end());
        argv.push_back("--listen");
        argv.push_back("127.0.0.1:" + std::to_string(port));
        // Built before the fork: the child may only exec (other threads may hold the heap's lock).
        std::vector<char*> raw;
        for (std::string& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execv(raw[0], raw.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        const size_t colon = line.rfind(':');
        if (line.find("listening on") == std::string::npos || colon == std::string::npos) {
            Stop();
            return false;
        }
        m_port = std::stoi(line.substr(colon + 1));
        return true;
    }
    // Ends it at once, as a crash or a power cut would: no clean-up of any kind.
    void Kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    void Stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }
    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    std::vector<std::string> m_args;
    pid_t m_pid = -1;
    int m_port = 0;
};
