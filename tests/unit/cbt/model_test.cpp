// Long random runs of every operation over three handles on one file, checked after each
// step against an in-memory model, with the structural check run every few hundred steps.
#include "cbt_fixture.h"

#include "engine/cbt/tree.h"

#include <climits>
#include <random>
#include <set>
#include <sstream>

namespace {

struct Pair {
    std::string key;
    int32_t item = 0;
};

// Default key order first, then items in ascending order; this is the order of the model set and
// the order expected from the tree.
int cmpPair(const Pair& a, const Pair& b) {
    const int r = cbdefaultcompare(a.key.data(), static_cast<int>(a.key.size()), b.key.data(),
                                   static_cast<int>(b.key.size()));
    if (r != 0) return r;
    return a.item < b.item ? -1 : (a.item > b.item ? 1 : 0);
}
struct PairLess {
    bool operator()(const Pair& a, const Pair& b) const { return cmpPair(a, b) < 0; }
};
// True for keys that differ only in letter case.
bool sameKey(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           cbdefaultcompare(a.data(), int(a.size()), b.data(), int(b.size())) == 0;
}

// State of a mark before cbmark has run; while a mark holds it, cbfindmark is expected to fail
// with CBE_NOMARK.
constexpr int markNeverSet = -1;
struct MCursor {
    // CB_OK on `at`, CB_BEFORE_FIRST, CB_AFTER_LAST; markNeverSet for a mark not yet set
    int state = CB_BEFORE_FIRST;
    Pair at;
};

// Drives random operations on three handles over one file and mirrors each one in model_, the
// expected cursor of each handle in cur_ and its mark in mark_; the first mismatch is recorded and
// ends the run.
class ModelRun {
  public:
    ModelRun(uint32_t seed, std::string file, long ops)
        : seed_(seed), rng_(seed), file_(std::move(file)), ops_(ops) {
        makeVocabulary();
    }

    // Returns an empty text on success, else what went wrong and where.
    std::string run();

  private:
    // Builds 260 keys from the seeded generator: of every 100 draws, 2 give an empty key, 68 a
    // length of 1 to 24, 20 of 25 to 120, 7 of 121 to 484, and 3 exactly 484; letters follow from
    // i and j, and keys longer than 3 get a digit at index 1.
    void makeVocabulary() {
        std::uniform_int_distribution<int> pick(0, 99);
        for (int i = 0; i < 260; ++i) {
            const int p = pick(rng_);
            int len;
            if (p < 2)
                len = 0;
            else if (p < 70)
                len = 1 + int(rng_() % 24);
            else if (p < 90)
                len = 25 + int(rng_() % 96);
            else if (p < 97)
                len = 121 + int(rng_() % 364);
            else
                len = 484;
            std::string k;
            for (int j = 0; j < len; ++j)
                k += char('a' + (i * 7 + j * (i % 5 + 1)) % 26);
            if (len > 3) k[1] = char('0' + i % 10);
            vocab_.push_back(k);
        }
    }
    std::string randomKey() {
        // Each lowercase letter is raised to uppercase with chance one in three; digits stay as
        // they are.
        std::string k = vocab_[rng_() % vocab_.size()];
        // Same letters, different case: equal under the compare, different bytes.
        for (char& c : k)
            if (c >= 'a' && c <= 'z' && rng_() % 3 == 0) c = char(c - 'a' + 'A');
        return k;
    }
    // Keys above every vocabulary key, in rising order (a key is sometimes given again, for
    // duplicates at the end): runs of them go in past the end of every node on the way.
    std::string risingKey() {
        // The counter rises two times in three; otherwise the previous key comes again. The tilde
        // sorts after every folded letter and digit, and adding 1000000 keeps the number at seven
        // digits, so byte order follows numeric order.
        if (rng_() % 3 != 0) ++rising_;
        std::string k = "~" + std::to_string(1000000 + rising_);
        return k;
    }
    long rising_ = 0;
    // Items run from -3 to 40.
    int32_t randomItem() { return int32_t(rng_() % 44) - 3; }
    // Walks to a random position in the set; callers only use it when the model is not empty.
    Pair randomExisting() {
        auto it = model_.begin();
        std::advance(it, long(rng_() % model_.size()));
        return *it;
    }

    // Only the first failure is kept, together with the seed, step and operation, so the run can
    // be replayed.
    void fail(const std::string& what) {
        if (!error_.empty()) return;
        std::ostringstream o;
        o << "seed " << seed_ << " op " << step_ << " (" << opName_ << "): " << what;
        error_ = o.str();
    }
    // cberror is compared only when a failure is expected.
    void expectCode(int got, int want, int err) {
        if (got != want)
            fail("result " + std::to_string(got) + " want " + std::to_string(want) + " cberror " +
                 std::to_string(cberror));
        else if (want == CB_FAILED && cberror != err)
            fail("cberror " + std::to_string(cberror) + " want " + std::to_string(err));
    }

    // Called after p has left model_, so upper_bound gives the pair that followed it; every cursor
    // and mark standing on p moves there, or after the last pair when none follows.
    void removeFromCursors(const Pair& p) {
        auto move = [&](MCursor& c) {
            if (c.state != CB_OK || cmpPair(c.at, p) != 0) return;
            auto it = model_.upper_bound(p);
            if (it == model_.end())
                c = MCursor{CB_AFTER_LAST, {}};
            else
                c.at = *it;
        };
        for (auto& c : cur_)
            move(c);
        for (auto& c : mark_)
            move(c);
    }
    MCursor atOrEnd(std::set<Pair, PairLess>::iterator it) {
        return it == model_.end() ? MCursor{CB_AFTER_LAST, {}} : MCursor{CB_OK, *it};
    }

    void opInsert(int h);
    void opDelete(int h);
    void opModify(int h);
    void opFind(int h, bool byItem);
    void opMove(int h, int kind);
    void verifyCursors();
    void verifyStructure();
    void reopen();

    uint32_t seed_;
    std::mt19937 rng_;
    std::string file_;
    long ops_;
    std::vector<std::string> vocab_;
    std::set<Pair, PairLess> model_;
    TreeHandle* h_[3] = {};
    MCursor cur_[3];
    MCursor mark_[3] = {{markNeverSet, {}}, {markNeverSet, {}}, {markNeverSet, {}}};
    long step_ = 0;
    std::string opName_;
    std::string error_;
};

void ModelRun::opInsert(int h) {
    // One key in six comes from risingKey, so runs of entries go in beyond the end of the tree;
    // duplicates are allowed three times in four.
    Pair p{rng_() % 6 == 0 ? risingKey() : randomKey(), randomItem()};
    const bool dups = rng_() % 4 != 0;
    opName_ = "insert dups=" + std::to_string(dups) + " len " + std::to_string(p.key.size());
    const bool exists = model_.count(p) != 0;
    bool equalKey = false;
    if (!exists && !dups) {
        // The lookup with INT32_MIN as the item finds the first stored pair whose key equals p's,
        // if there is one.
        auto it = model_.lower_bound(Pair{p.key, INT32_MIN});
        equalKey = it != model_.end() && sameKey(it->key, p.key);
    }
    const int r = cbinsert(h_[h], p.key.data(), int(p.key.size()), p.item, dups);
    // An existing pair is refused with CBE_DUPPAIR whether or not duplicates are allowed.
    if (exists) return expectCode(r, CB_FAILED, CBE_DUPPAIR);
    if (equalKey) {
        // Only the neighbours in the same leaf are examined, so either answer is right.
        if (r == CB_FAILED && cberror != CBE_DUPKEY) fail("want duplicate key not allowed");
        if (r == CB_OK) model_.insert(p);
        return;
    }
    expectCode(r, CB_OK, 0);
    model_.insert(p);
}

void ModelRun::opDelete(int h) {
    // Four times in five the pair exists; otherwise it is random and may or may not exist.
    Pair p =
        !model_.empty() && rng_() % 5 != 0 ? randomExisting() : Pair{randomKey(), randomItem()};
    opName_ = "delete";
    const int r = cbdelete(h_[h], p.key.data(), int(p.key.size()), p.item);
    // An empty tree gives CBE_EMPTY, before any CBE_NOTFOUND.
    if (model_.empty()) return expectCode(r, CB_FAILED, CBE_EMPTY);
    if (!model_.count(p)) return expectCode(r, CB_FAILED, CBE_NOTFOUND);
    expectCode(r, CB_OK, 0);
    model_.erase(p);
    removeFromCursors(p);
}

void ModelRun::opModify(int h) {
    // o is mostly an existing pair; n equals o one time in eight and keeps o's key with a new item
    // one time in five.
    Pair o =
        !model_.empty() && rng_() % 6 != 0 ? randomExisting() : Pair{randomKey(), randomItem()};
    Pair n{randomKey(), randomItem()};
    if (rng_() % 8 == 0) n = o;
    if (rng_() % 5 == 0) n.key = o.key; // item change only
    const bool dups = rng_() % 3 != 0;
    opName_ = "modify";
    const int r = cbmodify(h_[h], o.key.data(), int(o.key.size()), o.item, n.key.data(),
                           int(n.key.size()), n.item, dups);
    // Modifying a pair into itself succeeds; only this handle's cursor, if it stood on o, is
    // expected to move past it.
    if (cmpPair(o, n) == 0) {
        expectCode(r, CB_OK, 0);
        if (cur_[h].state == CB_OK && cmpPair(cur_[h].at, o) == 0)
            cur_[h] = atOrEnd(model_.upper_bound(o));
        return;
    }
    // Failures are expected in this order: empty tree, then a new pair that already exists.
    if (model_.empty()) return expectCode(r, CB_FAILED, CBE_EMPTY);
    if (model_.count(n)) return expectCode(r, CB_FAILED, CBE_DUPPAIR);
    bool equalKey = false;
    // A key clash only counts when some pair other than o has n's key.
    if (!dups) {
        for (auto it = model_.lower_bound(Pair{n.key, INT32_MIN});
             it != model_.end() && sameKey(it->key, n.key); ++it)
            if (cmpPair(*it, o) != 0) equalKey = true;
    }
    if (equalKey) {
        // With a clash either CBE_DUPKEY or CBE_NOTFOUND is accepted, and success is possible as
        // well.
        if (r == CB_FAILED && cberror != CBE_DUPKEY && cberror != CBE_NOTFOUND)
            fail("modify failed with " + std::to_string(cberror));
        if (r == CB_FAILED) return;
    } else if (!model_.count(o)) {
        return expectCode(r, CB_FAILED, CBE_NOTFOUND);
    } else {
        expectCode(r, CB_OK, 0);
    }
    if (r != CB_OK) return;
    // Success is only possible when o was stored; a success otherwise is recorded as a failure.
    if (!model_.count(o)) return fail("modify of a missing pair succeeded");
    model_.erase(o);
    // Cursors on o move on before n goes in, so they land on o's successor without regard to n.
    removeFromCursors(o);
    model_.insert(n);
}

void ModelRun::opFind(int h, bool byItem) {
    Pair p = !model_.empty() && rng_() % 2 ? randomExisting() : Pair{randomKey(), randomItem()};
    // Half of the plain finds drop the last character, so the key may not match exactly.
    if (!byItem && rng_() % 2 && p.key.size() > 1) p.key.pop_back();
    opName_ = byItem ? "finditem" : "find";
    // 12345 lies outside the item range of -3 to 40, so an item that was never written cannot pass
    // the check below.
    int32_t item = byItem ? p.item : 12345;
    const int r = byItem ? cbfinditem(h_[h], p.key.data(), int(p.key.size()), &item)
                         : cbfind(h_[h], p.key.data(), int(p.key.size()), &item);
    auto it = model_.lower_bound(Pair{p.key, byItem ? p.item : 0});
    // Whatever the result, the handle's expected cursor becomes the model's answer.
    cur_[h] = atOrEnd(it);
    if (it == model_.end()) return expectCode(r, CB_AFTER_LAST, 0);
    const bool same = sameKey(it->key, p.key) && (!byItem || it->item == p.item);
    expectCode(r, same ? CB_FOUND : CB_NEXT_KEY, 0);
    // The item of the entry found is reported for CB_NEXT_KEY as well as for CB_FOUND.
    if (item != it->item) fail("find gave item " + std::to_string(item));
}

void ModelRun::opMove(int h, int kind) {
    int32_t item = 12345;
    MCursor& c = cur_[h];
    // Next after the last pair and prev before the first keep the cursor where it was.
    MCursor want = c;
    int r = 0;
    switch (kind) {
    case 0:
        opName_ = "next";
        r = cbnext(h_[h], &item);
        if (c.state == CB_BEFORE_FIRST)
            want = atOrEnd(model_.begin());
        else if (c.state == CB_OK)
            want = atOrEnd(model_.upper_bound(c.at));
        break;
    case 1:
        opName_ = "prev";
        r = cbprev(h_[h], &item);
        if (c.state == CB_AFTER_LAST)
            want = model_.empty() ? MCursor{CB_BEFORE_FIRST, {}} : MCursor{CB_OK, *model_.rbegin()};
        else if (c.state == CB_OK) {
            auto it = model_.lower_bound(c.at);
            want = it == model_.begin() ? MCursor{CB_BEFORE_FIRST, {}}
                                        : MCursor{CB_OK, *std::prev(it)};
        }
        break;
    case 2:
        opName_ = "head";
        r = cbhead(h_[h], &item);
        want = atOrEnd(model_.begin());
        break;
    case 3:
        opName_ = "tail";
        r = cbtail(h_[h], &item);
        want = model_.empty() ? MCursor{CB_BEFORE_FIRST, {}} : MCursor{CB_OK, *model_.rbegin()};
        break;
    case 4:
        opName_ = "mark";
        r = cbmark(h_[h]);
        // The mark copies the cursor's state as well, so a mark may stand before the first or
        // after the last pair.
        mark_[h] = c;
        return expectCode(r, CB_OK, 0);
    default:
        opName_ = "findmark";
        r = cbfindmark(h_[h], &item);
        if (mark_[h].state == markNeverSet) return expectCode(r, CB_FAILED, CBE_NOMARK);
        want = mark_[h];
        break;
    }
    // The expected cursor is taken over before the result is checked, so later steps start from
    // the model's position.
    c = want;
    // Moves return the cursor's new state as their result: CB_OK, CB_BEFORE_FIRST or
    // CB_AFTER_LAST.
    expectCode(r, want.state, 0);
    if (want.state == CB_OK && item != want.at.item) fail("moved to item " + std::to_string(item));
}

void ModelRun::verifyCursors() {
    for (int h = 0; h < 3 && error_.empty(); ++h) {
        int32_t item = 0;
        const int r = cbcurr(h_[h], &item);
        if (r != cur_[h].state) {
            fail("handle " + std::to_string(h) + " cursor state " + std::to_string(r) + " want " +
                 std::to_string(cur_[h].state));
            return;
        }
        if (r != CB_OK) continue;
        char buf[600];
        int len = -1;
        // len stays -1 if cbkeylen does not set it, and is then read as an empty key; keys are
        // compared with sameKey, so case differences from the model are allowed.
        cbkeylen(h_[h], &len);
        cbkey(h_[h], buf, sizeof buf);
        const std::string key(buf, size_t(len < 0 ? 0 : len));
        if (item != cur_[h].at.item || !sameKey(key, cur_[h].at.key))
            fail("handle " + std::to_string(h) + " cursor on item " + std::to_string(item) +
                 " want " + std::to_string(cur_[h].at.item));
    }
    // Every operation must give back every block it fetched.
    if (lrupoollocked(cbt::pool) != 0) fail("blocks left lent out");
}

void ModelRun::verifyStructure() {
    CbCheckReport rep;
    // All three handles share one tree, so checking through the first one covers them all.
    const int rc = cbcheck(h_[0], rep);
    if (rc != 1)
        fail("structure: " + (rep.problems.empty() ? std::string("read error") : rep.problems[0]));
    else if (rep.entries != long(model_.size()))
        fail("tree holds " + std::to_string(rep.entries) + " entries, model " +
             std::to_string(model_.size()));
}

void ModelRun::reopen() {
    opName_ = "close and reopen";
    for (auto& h : h_)
        if (cbclose(h) != CB_OK) return fail("close failed");
    for (auto& h : h_)
        if (!(h = cbopen(file_.c_str(), nullptr))) return fail("reopen failed");
    for (int i = 0; i < 3; ++i) {
        cur_[i] = MCursor{CB_BEFORE_FIRST, {}};
        mark_[i] = MCursor{markNeverSet, {}};
    }
    // Every entry comes back, in order.
    auto it = model_.begin();
    int32_t item = 0;
    // Only the items are compared here, in order; a walk that ends early or runs long is a
    // failure.
    for (int r = cbnext(h_[1], &item); r == CB_OK; r = cbnext(h_[1], &item), ++it) {
        if (it == model_.end() || it->item != item) return fail("entry lost or changed");
    }
    if (it != model_.end()) return fail("entries missing after reopen");
    // The walk took the second handle past the last entry.
    cur_[1] = MCursor{CB_AFTER_LAST, {}};
}

std::string ModelRun::run() {
    // Block size 512; the other two handles open the same file.
    h_[0] = cbcreate(file_.c_str(), nullptr, 512);
    if (!h_[0]) return "create failed";
    h_[1] = cbopen(file_.c_str(), nullptr);
    h_[2] = cbopen(file_.c_str(), nullptr);
    for (step_ = 0; step_ < ops_ && error_.empty(); ++step_) {
        // Alternate growing and shrinking phases so the tree gains and loses levels.
        const bool growing = (step_ / 4000) % 2 == 0;
        const int h = int(rng_() % 3);
        const int pick = int(rng_() % 100);
        // The remaining draws: 8 modify, 8 find, 6 finditem and 28 cursor moves.
        if (pick < (growing ? 34 : 16))
            opInsert(h);
        else if (pick < 50)
            opDelete(h);
        else if (pick < 58)
            opModify(h);
        else if (pick < 66)
            opFind(h, false);
        else if (pick < 72)
            opFind(h, true);
        else
            opMove(h, int(rng_() % 6));
        verifyCursors();
        // The full check runs every 400 steps and a close and reopen every 25000, so a run of
        // 100000 steps reopens four times.
        if (step_ % 400 == 399) verifyStructure();
        if (step_ % 25000 == 24999) reopen();
    }
    if (error_.empty()) verifyStructure();
    // Emptying the tree gives every block back to the free list.
    opName_ = "delete all";
    while (error_.empty() && !model_.empty()) {
        Pair p = *model_.begin();
        // Deletes go through the three handles in turn.
        if (cbdelete(h_[step_ % 3], p.key.data(), int(p.key.size()), p.item) != CB_OK)
            fail("final delete failed");
        model_.erase(p);
        ++step_;
    }
    if (error_.empty()) {
        CbCheckReport rep;
        // The emptied tree must have depth 0 and a free list as long as the number of the last
        // block, so every block but the control block is free.
        if (cbcheck(h_[0], rep) != 1 || rep.entries != 0 || cbdepth(h_[0]) != 0 ||
            rep.freeBlocks != rep.lastBlock)
            fail("emptied tree not all free");
    }
    for (auto& h : h_)
        if (h) cbclose(h);
    return error_;
}

TEST_F(CbtTest, RandomOperationsMatchModelOnThreeHandles) {
    // Pools from the smallest allowed (4 buffers: every change must fit in it) upward.
    struct Run {
        uint32_t seed;
        int buffers;
    };
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer only the first two runs are made.
    const std::vector<Run> runs = {{1, 4}, {77, 5}};
#else
    const std::vector<Run> runs = {{1, 4}, {77, 5}, {4242, 5}, {90210, 64}};
#endif
    for (const Run& r : runs) {
        // Each run sets up its own pool of 512-byte buffers, shuts it down at the end, and the
        // first failing run stops the rest.
        ASSERT_EQ(cbinit(r.buffers, 512), CB_OK);
        ModelRun run(r.seed, path("model" + std::to_string(r.seed) + ".idx"), 100000);
        const std::string error = run.run();
        EXPECT_EQ(error, "") << "seed " << r.seed << ", " << r.buffers << " buffers";
        ASSERT_EQ(cbexit(), CB_OK);
        if (!error.empty()) break;
    }
}

} // namespace
