// Long random runs of adds, rewrites, deletes and index walks on an album-shaped database,
// compared after every step with an in-memory model and checked for structural agreement
// between the data file, the free-space entries and every index.
#include "albumschema.h"
#include "isamfixture.h"

#include <algorithm>
#include <map>

namespace {

using isamtest::Fields;
using Record = std::vector<std::string>;

// Upper-cases ASCII a-z only; bytes above 127 are left as they are. For example "ab\xE4c" becomes
// "AB\xE4C".
std::string folded(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Each step applies the same add, rewrite or delete to the database and to the model, a map from
// id to record. compare then demands that both hold the same records.
class IsamModel : public isamtest::IsamTest {
  protected:
    void SetUp() override {
        IsamTest::SetUp();
        // db is still null at this point, so restart only creates and does not close.
        restart();
    }

    // An empty database with the album indexes and an empty model.
    void restart() {
        // On a later seed the previous database is closed and erased first, so each seed starts
        // from nothing.
        if (db) {
            ASSERT_EQ(isamclose(db), ISAM_OK);
            ASSERT_EQ(isamerase("MODEL"), ISAM_OK);
        }
        model.clear();
        std::vector<std::string> names;
        for (const auto& f : albumschema::fields())
            names.push_back(f.name);
        db = isamcreate("MODEL", 512, Fields(names));
        ASSERT_NE(db, nullptr);
        defineindexes();
    }

    void defineindexes() {
        for (const auto& [name, keys] : albumschema::indexes())
            ASSERT_EQ(isamaddindex(db, name.c_str(), Fields(keys)), ISAM_OK) << name;
    }

    // Index handles in schema order, so element i pairs with keyfieldsof(i).
    std::vector<IsamIndex*> keyed() {
        std::vector<IsamIndex*> out;
        for (const auto& ix : albumschema::indexes())
            out.push_back(isamindex(db, ix.first.c_str()));
        return out;
    }

    // The comments field is "#<id> " followed by padding; substr(1) skips '#' and stoi stops at
    // the space. For example "#42 ppp" gives 42.
    static int idof(const Record& r) { return std::stoi(r[albumschema::FLD_COMMENTS].substr(1)); }

    Record makerecord(int id, int songs, int pad) {
        Record r = albumschema::randomalbum(rng, songs);
        // Padding of 0 to 40 bytes varies the record length independently of the song count.
        r[albumschema::FLD_COMMENTS] =
            "#" + std::to_string(id) + " " + std::string(static_cast<size_t>(pad), 'p');
        return r;
    }

    // The ids in the order of an index (or of the data file), checking that keys never go
    // down when walked forwards.
    std::vector<int> walk(IsamIndex* ix, const std::vector<int>& keyfields, bool backwards) {
        std::vector<int> ids;
        int r = backwards ? isamlast(db, ix) : isamfirst(db, ix);
        Record prev;
        while (r == ISAM_OK) {
            Record rec = readrecord(db, ix, albumschema::FIELD_COUNT);
            EXPECT_EQ(rec.size(), static_cast<size_t>(albumschema::FIELD_COUNT));
            // A short record would make the key-field indexing below read out of range, so the
            // walk stops there.
            if (rec.size() != static_cast<size_t>(albumschema::FIELD_COUNT)) break;
            if (!prev.empty()) {
                std::vector<std::string> a, b;
                for (int f : keyfields)
                    a.push_back(folded(prev[f]) + '\0'), b.push_back(folded(rec[f]) + '\0');
                EXPECT_TRUE(backwards ? a >= b : a <= b) << "index out of order";
            }
            prev = rec;
            ids.push_back(idof(rec));
            r = backwards ? isamprev(db, ix) : isamnext(db, ix);
        }
        // A walk must end at the end of the index, not on an error code.
        EXPECT_EQ(r, backwards ? ISAM_BEFORE_FIRST : ISAM_AFTER_LAST);
        return ids;
    }

    // Turns index i's field names into field positions; a name not found among the fields
    // contributes nothing.
    std::vector<int> keyfieldsof(size_t i) {
        std::vector<int> out;
        const auto all = albumschema::fields();
        for (const std::string& k : albumschema::indexes()[i].second)
            for (size_t f = 0; f < all.size(); ++f)
                if (all[f].name == k) out.push_back(static_cast<int>(f));
        return out;
    }

    // Every index and the data file hold exactly the model's records.
    void compare(bool allfreerecorded = true) {
        // isamcheck returns an empty string when the data file, free space and indexes agree.
        ASSERT_EQ(isamcheck(db, allfreerecorded), "") << "seed " << seed;
        std::vector<int> want;
        for (const auto& [id, rec] : model)
            want.push_back(id);
        // Records are collected by id, so the data file's order does not matter, only that its
        // contents equal the model exactly.
        IsamIndex* phys = isamindex(db, "Physical Index");
        std::map<int, Record> seen;
        for (int r = isamfirst(db, phys); r == ISAM_OK; r = isamnext(db, phys)) {
            Record rec = readrecord(db, phys, albumschema::FIELD_COUNT);
            seen[idof(rec)] = rec;
        }
        ASSERT_EQ(seen, model) << "seed " << seed;
    }

    std::vector<std::vector<int>> allorders() {
        std::vector<std::vector<int>> out;
        std::vector<IsamIndex*> ixs = keyed();
        for (size_t i = 0; i < ixs.size(); ++i)
            out.push_back(walk(ixs[i], keyfieldsof(i), false));
        return out;
    }

    // Puts a random index's cursor on the model record id; returns that index.
    IsamIndex* locate(int id) {
        const Record& rec = model.at(id);
        // One time in four the record is found by scanning the data file instead of by key.
        if (pick(0, 3) == 0) {
            IsamIndex* phys = isamindex(db, "Physical Index");
            for (int r = isamfirst(db, phys); r == ISAM_OK; r = isamnext(db, phys))
                if (idof(readrecord(db, phys, albumschema::FIELD_COUNT)) == id) return phys;
            ADD_FAILURE() << "record " << id << " not in the data file, seed " << seed;
            return nullptr;
        }
        std::vector<IsamIndex*> ixs = keyed();
        IsamIndex* ix = ixs[static_cast<size_t>(pick(0, static_cast<int>(ixs.size()) - 1))];
        EXPECT_EQ(isamfindrec(db, ix, Fields(rec)), ISAM_FOUND)
            << "record " << id << ", seed " << seed;
        return ix;
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    void step() {
        // Ops 0-3 add, 4-6 rewrite, 7-8 delete and 9 walk. An empty model always adds, since the
        // other ops need an existing record.
        int op = pick(0, 9);
        if (model.empty() || op < 4) {
            int id = nextid++;
            Record r = makerecord(id, pick(0, 20), pick(0, 40));
            std::vector<IsamIndex*> ixs = keyed();
            // Half the adds give no index. Otherwise one of the first thirteen keyed indexes is
            // used, and its cursor must end on the new record.
            IsamIndex* ix = pick(0, 1) ? nullptr : ixs[static_cast<size_t>(pick(0, 12))];
            ASSERT_EQ(isamadd(db, ix, Fields(r)), ISAM_OK)
                << isamerrstr(isamerror) << ", seed " << seed;
            if (ix) {
                EXPECT_EQ(idof(readrecord(db, ix, albumschema::FIELD_COUNT)), id);
            }
            model[id] = r;
            return;
        }
        auto it = model.begin();
        std::advance(it, pick(0, static_cast<int>(model.size()) - 1));
        int id = it->first;
        if (op < 7) {
            // shorter, about the same, or longer than before
            int songs = 0;
            // songs becomes the highest numbered song field (up to 48) that is not empty.
            for (int k = 1; k <= 48; ++k)
                if (!it->second[static_cast<size_t>(albumschema::song(k))].empty()) songs = k;
            int kind = pick(0, 2);
            // For example songs 5, kind 0, pick 8 gives max(0, -3) = 0; kind 2 adds 1 to 10 songs.
            int newsongs = kind == 0   ? std::max(0, songs - pick(1, 8))
                           : kind == 1 ? songs
                                       : songs + pick(1, 10);
            Record r = kind == 1 ? it->second : makerecord(id, newsongs, pick(0, 40));
            if (kind == 1)
                r[albumschema::FLD_ARTIST] = folded(r[albumschema::FLD_ARTIST]); // same length, new key
            IsamIndex* ix = locate(id);
            ASSERT_NE(ix, nullptr);
            ASSERT_EQ(isamrewrite(db, ix, Fields(r)), ISAM_OK)
                << isamerrstr(isamerror) << ", seed " << seed;
            model[id] = r;
        } else if (op < 9) {
            IsamIndex* ix = locate(id);
            ASSERT_NE(ix, nullptr);
            ASSERT_EQ(isamdelete(db, ix), ISAM_OK) << isamerrstr(isamerror) << ", seed " << seed;
            model.erase(id);
        } else {
            size_t i = static_cast<size_t>(pick(0, 12));
            bool back = pick(0, 1);
            // A walk in either direction must visit every model record once.
            std::vector<int> ids = walk(keyed()[i], keyfieldsof(i), back);
            EXPECT_EQ(ids.size(), model.size());
        }
    }

    IsamDb* db = nullptr;
    std::mt19937 rng;
    unsigned seed = 0;
    std::map<int, Record> model;
    // Not reset by restart, so ids keep rising across seeds and a deleted id is never reused.
    int nextid = 1;
};

TEST_F(IsamModel, RandomChangesAgreeWithTheModelAcrossReopenAndRebuild) {
    for (unsigned s : {1u, 2u, 3u}) {
        seed = s;
        rng.seed(s);
        if (s != 1) restart();
        SCOPED_TRACE("seed " + std::to_string(s));
        for (int i = 0; i < 250; ++i) {
            step();
            // An ASSERT inside a helper only leaves that helper, so the test checks for fatal
            // failures and stops here.
            if (HasFatalFailure()) return;
            compare();
            if (HasFatalFailure()) return;
        }
        // Orders taken before closing must come back unchanged after reopening and after the
        // indexes are rebuilt.
        std::vector<std::vector<int>> orders = allorders();
        ASSERT_EQ(isamclose(db), ISAM_OK);
        db = isamopen("MODEL");
        ASSERT_NE(db, nullptr);
        ASSERT_EQ(isamerror, ISAME_NONE);
        compare();
        EXPECT_EQ(allorders(), orders);

        // Builds a new index file and defines the indexes again; from here on compare passes false
        // to isamcheck.
        ASSERT_EQ(isamnewindexfile(db, 512, 1), ISAM_OK);
        defineindexes();
        compare(false);
        EXPECT_EQ(allorders(), orders);
        for (int i = 0; i < 40; ++i) {
            step();
            if (HasFatalFailure()) return;
            compare(false);
            if (HasFatalFailure()) return;
        }
    }
}

} // namespace
