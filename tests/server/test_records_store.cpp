// The record store, the same suite against SQLite and against PostgreSQL: players, the life of
// a run (pending, claimed, verified or rejected), one best run per player on a level, the
// totals boards, physics versions kept apart, and writers on many threads at once.

#include "ServerFixture.h"

#include <set>
#include <thread>

namespace {
// Runs every test of the suite once per backend, each on a scratch database opened in SetUp. A
// test adds its players, builds submissions with Run and takes them through AddRun, ClaimRun and
// FinishRun, usually in one go with Judge, and then reads the boards back. Moments are plain
// numbers handed to the store, so ties and stale claims do not depend on how fast the machine is.
// Level and totals boards are asked for one physics version at a time and hold verified runs only.
class StoreTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        db = std::make_unique<ScratchDatabase>(GetParam());
        store = db->Open();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null store.
        ASSERT_NE(store, nullptr);
    }

    void AddPlayer(const std::string& id, const std::string& name) {
        PlayerRow p;
        p.id = id;
        p.name = name;
        // Every byte of the hash is the id's first character, so a test can work out what should
        // come back: an id starting with '0' must return '0' at byte 31.
        p.tokenHash.fill(static_cast<unsigned char>(id[0]));
        std::string error;
        ASSERT_TRUE(store->CreatePlayer(p, 1000, error)) << error;
    }

    // Builds a submission without storing it. Times follow from steps at 60 a second, so 1200
    // steps claim 20.0 s, and a test ranks runs by choosing steps alone.
    NewRun Run(const std::string& player, const std::string& level, int steps, int physics = 1) {
        NewRun r;
        r.player = player;
        r.level = level;
        r.car = 6;
        r.gameVersion = "0.1";
        r.physics = physics;
        r.mapHash = std::string(64, 'a');
        r.carHash = std::string(64, 'b');
        r.claimedTime = steps / 60.0;
        r.claimedStars = 3;
        r.steps = steps;
        r.inputs = "[[" + std::to_string(steps) + ",1,0,0]]";
        // The explicit length 5 keeps the four zero bytes; built from the bare literal, the string
        // would end after the first byte. The replay comparison after a claim then also shows that
        // binary data survives storage.
        r.replay = std::string("\x02\x00\x00\x00\x00", 5) + player;
        r.address = "127.0.0.1";
        r.submitted = 2000;
        return r;
    }

    // Adds a run, claims it and gives it this verdict; the run's id.
    int64_t Judge(const NewRun& r, bool verified, int stars = 3, int medal = 3) {
        std::string error;
        const std::optional<int64_t> id = store->AddRun(r, error);
        EXPECT_TRUE(id) << error;
        // ClaimRun hands out the oldest waiting run, so Judge needs a store with no other run
        // pending; otherwise it would claim a different one. The stale mark of 0 keeps earlier
        // claims from being taken again.
        const std::optional<PendingRun> claimed = store->ClaimRun(3000, 0, error);
        EXPECT_TRUE(claimed) << error;
        // The two fallbacks differ, 0 against -1, so the check also fails when both the add and
        // the claim came back empty.
        EXPECT_EQ(claimed ? claimed->id : 0, id.value_or(-1));
        Verdict v;
        v.verified = verified;
        v.reason = verified ? "" : "the car crashed after 3.00 s";
        v.steps = r.steps;
        v.time = r.steps / 60.0;
        v.stars = stars;
        v.medal = medal;
        // Deliberately unlike the replay that Run submits, so a test can tell which of the two
        // GetReplay serves.
        v.replay = "server's own replay of " + r.player;
        EXPECT_TRUE(store->FinishRun(id.value_or(0), v, 4000, error)) << error;
        return id.value_or(0);
    }

    // Reads physics version 1 only, at most ten entries, in rank order.
    std::vector<std::string> NamesOn(const std::string& level) {
        std::vector<std::string> names;
        for (const LevelEntry& e : store->TopOfLevel(level, 1, 10))
            names.push_back(e.name);
        return names;
    }

    // Members are destroyed in reverse order, so the store goes before the scratch database it was
    // opened from. Keep db declared first.
    std::unique_ptr<ScratchDatabase> db;
    std::unique_ptr<SqlRecordStore> store;
};
} // namespace

TEST_P(StoreTest, PlayersAreFoundByIdAndRenamedWithTheirNamesKeptAsTheyAre) {
    // Quotes and SQL in a name are only text: every value goes in as a bound parameter.
    const std::string tricky = "ann'); DROP TABLE runs;--";
    AddPlayer("0123456789abcdef", tricky);
    const std::optional<PlayerRow> p = store->FindPlayer("0123456789abcdef");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, tricky);
    EXPECT_EQ(p->tokenHash[31], static_cast<unsigned char>('0'));
    EXPECT_FALSE(store->FindPlayer("fedcba9876543210"));
    // If the id were pasted into the query text, this condition would be true for every row and
    // would find a player.
    EXPECT_FALSE(store->FindPlayer("' OR '1'='1"));
    std::string error;
    EXPECT_TRUE(store->RenamePlayer("0123456789abcdef", "Bea", error)) << error;
    EXPECT_EQ(store->FindPlayer("0123456789abcdef")->name, "Bea");
    // Renaming an id that does not exist reports failure and does not create the player.
    EXPECT_FALSE(store->RenamePlayer("fedcba9876543210", "Cy", error));
    // The same id twice is refused, not merged.
    PlayerRow again;
    again.id = "0123456789abcdef";
    again.name = "other";
    EXPECT_FALSE(store->CreatePlayer(again, 1, error));
    // The four counts are pending, claimed, verified and rejected, in that order. Reading them
    // here also shows that the runs can still be queried after the name that carried a DROP TABLE.
    EXPECT_EQ(store->CountRuns(), (std::array<int64_t, 4>{0, 0, 0, 0}));
}

TEST_P(StoreTest, ARunIsPendingUntilClaimedAndKeepsItsVerdict) {
    AddPlayer("aaaaaaaaaaaaaaaa", "ann");
    std::string error;
    const NewRun first = Run("aaaaaaaaaaaaaaaa", "1-1", 1200);
    const std::optional<int64_t> a = store->AddRun(first, error);
    const std::optional<int64_t> b = store->AddRun(Run("aaaaaaaaaaaaaaaa", "1-2", 1300), error);
    ASSERT_TRUE(a && b) << error;
    // Ids grow in the order runs are added.
    EXPECT_LT(*a, *b);
    std::optional<RunInfo> info = store->GetRun(*a);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, RunStatus::Pending);
    EXPECT_EQ(info->name, "ann");
    EXPECT_FALSE(store->GetReplay(*a)) << "no replay is served before the run is verified";

    // Claimed oldest first, each once; a claim whose verifier died is taken again later.
    std::optional<PendingRun> c1 = store->ClaimRun(100, 0, error);
    ASSERT_TRUE(c1) << error;
    EXPECT_EQ(c1->id, *a);
    EXPECT_EQ(c1->run.inputs, first.inputs);
    EXPECT_EQ(c1->run.replay, first.replay);
    EXPECT_DOUBLE_EQ(c1->run.claimedTime, first.claimedTime);
    std::optional<PendingRun> c2 = store->ClaimRun(101, 0, error);
    ASSERT_TRUE(c2);
    EXPECT_EQ(c2->id, *b);
    // Both runs are claimed by now, at 100 and 101, and a stale mark of 0 is earlier than either,
    // so neither is free again.
    EXPECT_FALSE(store->ClaimRun(102, 0, error)) << "nothing left to claim";
    // At time 800 with the mark at 150, both claims count as stale, and the older run is handed
    // out first.
    std::optional<PendingRun> stale = store->ClaimRun(800, 150, error);
    ASSERT_TRUE(stale) << "a claim from before the stale mark is taken again";
    EXPECT_EQ(stale->id, *a);

    // Only the reason is set: a default Verdict is not verified, so this one ends the run as
    // Rejected.
    Verdict rejected;
    rejected.reason = "the replay differs from the run at sample 12 (pos_y)";
    ASSERT_TRUE(store->FinishRun(*a, rejected, 900, error)) << error;
    info = store->GetRun(*a);
    EXPECT_EQ(info->status, RunStatus::Rejected);
    EXPECT_EQ(info->reason, rejected.reason);
    EXPECT_FALSE(store->GetReplay(*a));
    EXPECT_FALSE(store->FinishRun(*a, rejected, 901, error)) << "a verdict is given once";
    EXPECT_TRUE(store->TopOfLevel("1-1", 1, 10).empty()) << "a rejected run is never ranked";
    // The first run is rejected; the second still holds its claim from 101, which gives one
    // claimed and one rejected.
    EXPECT_EQ(store->CountRuns(), (std::array<int64_t, 4>{0, 1, 0, 1}));
}

TEST_P(StoreTest, ALevelRanksEachPlayersBestRunFastestFirst) {
    AddPlayer("aaaaaaaaaaaaaaaa", "ann");
    AddPlayer("bbbbbbbbbbbbbbbb", "bea");
    AddPlayer("cccccccccccccccc", "cy");
    const int64_t annSlow = Judge(Run("aaaaaaaaaaaaaaaa", "1-1", 1500), true);
    // Judge passes the same submit, claim and finish times for every run, so those times cannot
    // split the later tie at 1400 steps; only the order in which the runs came in can.
    const int64_t bea = Judge(Run("bbbbbbbbbbbbbbbb", "1-1", 1400), true);
    const int64_t annFast = Judge(Run("aaaaaaaaaaaaaaaa", "1-1", 1300), true);
    Judge(Run("aaaaaaaaaaaaaaaa", "1-1", 1350), true); // slower than her best: changes nothing
    const int64_t cy = Judge(Run("cccccccccccccccc", "1-1", 1400), true); // ties bea, later
    // With 1000 steps this would lead the board if the verdict were ignored.
    Judge(Run("cccccccccccccccc", "1-1", 1000), false);                   // rejected: not ranked

    const std::vector<LevelEntry> top = store->TopOfLevel("1-1", 1, 10);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(NamesOn("1-1"), (std::vector<std::string>{"ann", "bea", "cy"}));
    EXPECT_EQ(top[0].run, annFast);
    EXPECT_EQ(top[0].steps, 1300);
    EXPECT_DOUBLE_EQ(top[0].time, 1300 / 60.0);
    EXPECT_EQ(top[1].run, bea);
    EXPECT_EQ(top[2].run, cy);
    // Equal steps do not share a rank: cy ties bea at 1400 and is still third.
    EXPECT_EQ(top[2].rank, 3);
    EXPECT_EQ(store->TopOfLevel("1-1", 1, 2).size(), 2u);
    EXPECT_NE(annSlow, annFast);

    const std::optional<LevelEntry> cyRank = store->PlayerOnLevel("1-1", 1, "cccccccccccccccc");
    ASSERT_TRUE(cyRank);
    EXPECT_EQ(cyRank->rank, 3);
    EXPECT_FALSE(store->PlayerOnLevel("1-2", 1, "cccccccccccccccc"));
    ASSERT_TRUE(store->GetReplay(annFast));
    EXPECT_EQ(*store->GetReplay(annFast), "server's own replay of aaaaaaaaaaaaaaaa");

    Judge(Run("bbbbbbbbbbbbbbbb", "1-2", 2000), true);
    // One entry per level, its fastest run, ordered by level.
    const std::vector<LevelEntry> records = store->LevelRecords(1);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, "1-1");
    EXPECT_EQ(records[0].name, "ann");
    EXPECT_EQ(records[1].level, "1-2");
    EXPECT_EQ(records[1].name, "bea");
}

TEST_P(StoreTest, TotalsCountLevelsStarsAndGoldMedalsOnceEach) {
    AddPlayer("aaaaaaaaaaaaaaaa", "ann");
    AddPlayer("bbbbbbbbbbbbbbbb", "bea");
    // The last two arguments are stars and medal. Medal 3 is gold; bea's medal 2 on 1-3 must not
    // count on the medals board.
    Judge(Run("aaaaaaaaaaaaaaaa", "1-1", 1500), true, 2, 0);
    Judge(Run("aaaaaaaaaaaaaaaa", "1-1", 1600), true, 3, 3); // slower, but all stars and gold
    Judge(Run("aaaaaaaaaaaaaaaa", "1-1", 1400), true, 3, 3); // gold again: counted once
    Judge(Run("aaaaaaaaaaaaaaaa", "1-2", 1400), true, 1, 0);
    Judge(Run("bbbbbbbbbbbbbbbb", "1-1", 1500), true, 3, 3);
    Judge(Run("bbbbbbbbbbbbbbbb", "1-3", 1500), true, 3, 2);

    auto board = [&](Board b) {
        std::vector<std::pair<std::string, int64_t>> out;
        for (const BoardEntry& e : store->TopOfBoard(b, 1, 10))
            out.emplace_back(e.name, e.score);
        return out;
    };
    // Ties go to whoever reached the score first: ann's second level came before bea's.
    EXPECT_EQ(board(Board::Levels), (std::vector<std::pair<std::string, int64_t>>{{"ann", 2}, {"bea", 2}}));
    // Stars add up the best result of each level, not every run: ann has 3 on 1-1 and 1 on 1-2, so
    // 4, where adding all her runs would give 9. Bea has 3 and 3.
    EXPECT_EQ(board(Board::Stars), (std::vector<std::pair<std::string, int64_t>>{{"bea", 6}, {"ann", 4}}));
    EXPECT_EQ(board(Board::Medals), (std::vector<std::pair<std::string, int64_t>>{{"ann", 1}, {"bea", 1}}));
    const std::optional<BoardEntry> bea = store->PlayerOnBoard(Board::Levels, 1, "bbbbbbbbbbbbbbbb");
    ASSERT_TRUE(bea);
    EXPECT_EQ(bea->rank, 2);
    EXPECT_EQ(store->PlayerOnBoard(Board::Stars, 1, "bbbbbbbbbbbbbbbb")->rank, 1);
    EXPECT_FALSE(store->PlayerOnBoard(Board::Levels, 1, "cccccccccccccccc"));
}

TEST_P(StoreTest, ARunOfAnotherPhysicsVersionIsNeverRankedAgainstThisOne) {
    AddPlayer("aaaaaaaaaaaaaaaa", "ann");
    AddPlayer("bbbbbbbbbbbbbbbb", "bea");
    Judge(Run("aaaaaaaaaaaaaaaa", "1-1", 1500, 1), true);
    // At 900 steps bea would beat ann's 1500 if the versions shared a board.
    Judge(Run("bbbbbbbbbbbbbbbb", "1-1", 900, 2), true);
    EXPECT_EQ(NamesOn("1-1"), (std::vector<std::string>{"ann"}));
    ASSERT_EQ(store->TopOfLevel("1-1", 2, 10).size(), 1u);
    EXPECT_EQ(store->TopOfLevel("1-1", 2, 10)[0].name, "bea");
    EXPECT_EQ(store->TopOfBoard(Board::Levels, 1, 10).size(), 1u);
    EXPECT_EQ(store->LevelRecords(1).size(), 1u);
    EXPECT_EQ(store->LevelRecords(1)[0].name, "ann");
}

TEST_P(StoreTest, RunsAddedFromManyThreadsAtOnceAreAllKept) {
    AddPlayer("aaaaaaaaaaaaaaaa", "ann");
    constexpr int kThreads = 6, kEach = 15;
    // Sized before the threads start, and each thread appends only to its own list, so the lists
    // need no lock.
    std::vector<std::vector<int64_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                std::string error;
                const std::optional<int64_t> id =
                    store->AddRun(Run("aaaaaaaaaaaaaaaa", "1-1", 1000 + t * 100 + i), error);
                if (id)
                    ids[t].push_back(*id);
                else
                    ADD_FAILURE() << error;
            }
        });
    for (std::thread& t : threads)
        t.join();
    // A set drops repeated ids, so a size of 6 * 15 = 90 shows that no id was given out twice.
    std::set<int64_t> all;
    for (const auto& list : ids)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(store->CountRuns()[0], kThreads * kEach);
    // Claims from several verifiers at once never hand out a run twice.
    std::vector<int64_t> claimed[3];
    std::vector<std::thread> verifiers;
    for (int v = 0; v < 3; ++v)
        verifiers.emplace_back([&, v] {
            std::string error;
            // Each verifier claims until the store has nothing left. The stale mark of 0 stops
            // claims made at 5000 from coming round again, which would keep the loop going.
            while (std::optional<PendingRun> c = store->ClaimRun(5000, 0, error))
                claimed[v].push_back(c->id);
        });
    for (std::thread& t : verifiers)
        t.join();
    std::set<int64_t> once;
    size_t total = 0;
    for (const auto& list : claimed) {
        once.insert(list.begin(), list.end());
        total += list.size();
    }
    // Counting with and without duplicates catches a run handed out twice: the total would be 91
    // while the set stayed at 90.
    EXPECT_EQ(total, all.size());
    EXPECT_EQ(once, all);
}

// The lambda ends each test's name with its backend, so a failure shows which database it came
// from. GoogleTest needs these suffixes unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });
