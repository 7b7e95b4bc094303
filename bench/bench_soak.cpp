// Soak: many races loaded and driven one after another in one process, headless, the way a long
// session plays: each race scene loaded afresh, full throttle to the finish (or a fall), the
// results saved, the replay written and raced as the ghost next time. After every 100 races it
// prints resident memory and open file descriptors; a leak shows as growth between the reports.
//   bench_soak [RACES]   (default 1000)

#include "app/components/GameComponents.h"
#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/ui/UIModule.h"
#include "race/GameCon.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

int OpenFds() {
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n - 1; // the iterator's own
}

} // namespace

int main(int argc, char** argv) {
    const int races = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    Debug::SetEchoToStderr(false);
    RegisterAllComponents();
    const std::string dataDir =
        (std::filesystem::temp_directory_path() / ("ghostridge-soak-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dataDir);

    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
    o.dataPath = dataDir;
    o.openLogFile = false;
    Engine engine(o);
    engine.AddModule(std::make_unique<InputModule>());
    auto ui = std::make_unique<UIModule>();
    ui->buildDrawListEachFrame = false; // headless, as the game runs it
    engine.AddModule(std::move(ui));
    engine.AddModule(std::make_unique<PhysicsModule>());
    engine.AddModule(AudioModule::Create(AudioModule::Mode::Null));
    GameData& data = GameData::Instance();

    std::printf("soak: %d races of chapter 1 (levels 1-8 in turn), car 6, full throttle, headless\n", races);
    std::printf("%8s %10s %6s %10s %10s %9s\n", "races", "RSS KiB", "fds", "finished", "steps", "wall s");
    long firstRss = -1;
    int firstFds = -1;
    int finished = 0;
    long long steps = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int race = 1; race <= races; ++race) {
        data.battleBigLv = 1;
        data.battleSmallLv = 1 + (race - 1) % 8;
        data.SetBattleCar(6);
        engine.LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(1));
        engine.RunFrames(2);
        Input::PressKey(KeyCode::UpArrow);
        // At most 100 s of race: a run that neither finishes nor fails by then is given up.
        for (int frame = 0; frame < 6000; ++frame) {
            engine.RunFrames(1);
            ++steps;
            const GameCon* gc = GameCon::Instance();
            if (frame > 10 && gc && !gc->isStartGame)
                break;
        }
        Input::ReleaseKey(KeyCode::UpArrow);
        if (const GameCon* gc = GameCon::Instance(); gc && !gc->isFailed && !gc->isStartGame)
            ++finished;
        // Back through the menu, as a player would, so the race scene is unloaded.
        engine.LoadSceneNow(OrnGameConfig::S_Main);
        engine.RunFrames(2);
        Debug::ClearLines();
        if (race % 100 == 0 || race == races) {
            const long rss = ResidentKiB();
            const int fds = OpenFds();
            if (firstRss < 0) {
                firstRss = rss;
                firstFds = fds;
            }
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            std::printf("%8d %10ld %6d %10d %10lld %9.1f\n", race, rss, fds, finished, steps, wall);
            std::fflush(stdout);
        }
    }
    const long rss = ResidentKiB();
    const int fds = OpenFds();
    std::printf("growth after the first report: %+ld KiB resident, %+d file descriptors\n", rss - firstRss,
                fds - firstFds);
    std::filesystem::remove_all(dataDir);
    return 0;
}
