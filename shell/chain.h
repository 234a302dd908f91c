// Singly linked chains under a head that keeps the first and the last node
// and a count: the list operations the token lists of the passes share.
#pragma once

// A node has `next`; a head has `first`, `last` and `count` (any integer
// type). Every operation ignores a null head, and a null node.

template <class Node, class Head>
void chainPrepend(Node* node, Head* head) {
    if (!head || !node) return;
    node->next = head->first;
    head->first = node;
    if (!head->last) head->last = node;
    ++head->count;
}

template <class Node, class Head>
void chainAppend(Node* node, Head* head) {
    if (!head || !node) return;
    node->next = nullptr;
    if (head->last)
        head->last->next = node;
    else
        head->first = node;
    head->last = node;
    ++head->count;
}

// The first node, unlinked; null for an empty or null head.
template <class Head>
auto chainPopFirst(Head* head) -> decltype(head->first) {
    if (!head || !head->first) return nullptr;
    auto* node = head->first;
    head->first = node->next;
    if (!head->first) head->last = nullptr;
    --head->count;
    node->next = nullptr;
    return node;
}

// Hands every node, first to last, to release (which may reuse its `next`)
// and empties the head. False when the count did not match the chain: the
// count is then left at what the nodes did not account for.
template <class Head, class Release>
bool chainClear(Head* head, Release release) {
    if (!head) return true;
    auto* node = head->first;
    while (node) {
        auto* next = node->next;
        release(node);
        --head->count;
        node = next;
    }
    head->first = head->last = nullptr;
    return head->count == 0;
}
