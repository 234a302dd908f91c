// The chain operations on a head of their own: the order and count they
// keep, what popping leaves, and the count check of clearing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chain.h"

namespace {

struct Node {
    int id = 0;
    Node* next = nullptr;
};

struct Head {
    Node* first = nullptr;
    Node* last = nullptr;
    uint16_t count = 0;
};

// The ids along the chain, and the head's view of it.
std::string describe(const Head& h) {
    std::string s;
    for (const Node* n = h.first; n; n = n->next) s += std::to_string(n->id) + " ";
    s += "last " + (h.last ? std::to_string(h.last->id) : std::string("none"));
    s += " count " + std::to_string(h.count);
    return s;
}

// "a3" appends node 3, "p3" prepends it.
void build(Head* h, std::vector<Node>* nodes, const std::vector<std::string>& steps) {
    nodes->resize(steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        Node* n = &(*nodes)[i];
        n->id = std::stoi(steps[i].substr(1));
        n->next = n;  // a stale link, which both operations must overwrite
        if (steps[i][0] == 'a')
            chainAppend(n, h);
        else
            chainPrepend(n, h);
    }
}

}  // namespace

TEST(Chain, PrependAndAppendKeepOrderLastAndCount) {
    struct Case {
        std::vector<std::string> steps;
        std::string chain;
    } cases[] = {
        {{}, "last none count 0"},
        {{"a1"}, "1 last 1 count 1"},
        {{"p1"}, "1 last 1 count 1"},
        {{"a1", "a2", "a3"}, "1 2 3 last 3 count 3"},
        {{"p1", "p2", "p3"}, "3 2 1 last 1 count 3"},
        {{"a1", "p2", "a3", "p4"}, "4 2 1 3 last 3 count 4"},
    };
    for (const Case& c : cases) {
        Head h;
        std::vector<Node> nodes;
        build(&h, &nodes, c.steps);
        EXPECT_EQ(describe(h), c.chain) << c.steps.size() << " steps";
    }
    // A null node or head changes nothing.
    Head h;
    Node n{7};
    chainAppend<Node, Head>(nullptr, &h);
    chainPrepend<Node, Head>(nullptr, &h);
    chainAppend<Node, Head>(&n, nullptr);
    chainPrepend<Node, Head>(&n, nullptr);
    EXPECT_EQ(describe(h), "last none count 0");
    EXPECT_EQ(n.next, nullptr);
}

TEST(Chain, PopFirstUnlinksUntilTheHeadIsEmpty) {
    Head h;
    std::vector<Node> nodes;
    build(&h, &nodes, {"a1", "a2", "a3"});
    std::string popped;
    while (Node* n = chainPopFirst(&h)) {
        EXPECT_EQ(n->next, nullptr);
        popped += std::to_string(n->id) + " (" + describe(h) + ") ";
    }
    EXPECT_EQ(popped, "1 (2 3 last 3 count 2) 2 (3 last 3 count 1) 3 (last none count 0) ");
    EXPECT_EQ(chainPopFirst(&h), nullptr);
    EXPECT_EQ(chainPopFirst(static_cast<Head*>(nullptr)), nullptr);
    // Appending after the last pop starts a fresh chain.
    Node n{9};
    chainAppend(&n, &h);
    EXPECT_EQ(describe(h), "9 last 9 count 1");
}

TEST(Chain, ClearReleasesEveryNodeAndChecksTheCount) {
    struct Case {
        const char* what;
        int countOffset;  // added to the head's count before clearing
        bool counted;
        int countAfter;
    } cases[] = {
        {"count matches the chain", 0, true, 0},
        {"count one too high", 1, false, 1},
        {"count one too low", -1, false, 0xFFFF},
    };
    for (const Case& c : cases) {
        Head h;
        std::vector<Node> nodes;
        build(&h, &nodes, {"a1", "a2", "a3"});
        h.count = static_cast<uint16_t>(h.count + c.countOffset);
        std::vector<int> released;
        // The release reuses the link, as a free list does.
        Node* freeList = nullptr;
        const bool counted = chainClear(&h, [&](Node* n) {
            released.push_back(n->id);
            n->next = freeList;
            freeList = n;
        });
        EXPECT_EQ(counted, c.counted) << c.what;
        EXPECT_EQ(released, (std::vector<int>{1, 2, 3})) << c.what;
        EXPECT_EQ(h.first, nullptr) << c.what;
        EXPECT_EQ(h.last, nullptr) << c.what;
        EXPECT_EQ(h.count, c.countAfter) << c.what;
    }
    int calls = 0;
    EXPECT_TRUE(chainClear(static_cast<Head*>(nullptr), [&](Node*) { ++calls; }));
    Head empty;
    EXPECT_TRUE(chainClear(&empty, [&](Node*) { ++calls; }));
    EXPECT_EQ(calls, 0);
}
