#include "m3dNesting.h"

#include <utility>
#include <vector>

#include "mzComLog.h"

namespace {

// The passes of checked scopes open on this thread.
thread_local int openScopes = 0;

// The keys the walk follows, each as a pattern node that the tree library
// matches against the children itself: no key is read out of the tree.
// The patterns live for one walk.
class nestingPatternsC {
public:
    enum keyE { part, assembly, history, member, toolDocuments, toolDocument, items, constructionItems, count };

    nestingPatternsC() {
        static const char* const texts[count] = {"PART",     "ASSEMBLY", "HISTORY", "MEMBER",
                                                 "TOOLDOCS", "TOOLDOC",  "ITEMS",   "PARTCONSTITEMS"};
        for (int i = 0; i < count; ++i) pattern_[i] = metaTreeNewKeyNode(mzComStringC(texts[i], -1));
    }
    ~nestingPatternsC() {
        for (metaTreePtrT p : pattern_) metaTreeRelease(p);
    }
    nestingPatternsC(const nestingPatternsC&) = delete;
    nestingPatternsC& operator=(const nestingPatternsC&) = delete;

    bool complete() const {
        for (metaTreePtrT p : pattern_)
            if (!p) return false;
        return true;
    }
    // The first node from `from` on, in sibling order, with the key.
    metaTreePtrT next(keyE key, metaTreePtrT from) const {
        return from ? metaTreeQuery(pattern_[key], from, 1) : metaTreePtrT();
    }
    bool is(keyE key, metaTreePtrT node) const { return node && next(key, node) == node; }

private:
    metaTreePtrT pattern_[count];
};

// What the walk follows below a node: the children with these keys, or,
// below a feature list, every item.
enum class followE { features, document, assembly, holder, toolDocuments, feature };

}  // namespace

int m3dNestingDepth(metaTreePtrT node, int limit) {
    if (!node) return 0;
    nestingPatternsC keys;
    if (!keys.complete()) return 0;
    struct entryS {
        metaTreePtrT node;
        int depth;
        followE follow;
    };
    std::vector<entryS> stack;
    auto push = [&](metaTreePtrT child, int depth, followE follow) -> bool {
        if (depth > limit) return false;
        stack.push_back({child, depth, follow});
        return true;
    };
    // The start node: a document, a holder, a list, or a feature.
    using K = nestingPatternsC;
    int deepest = 0;
    if (keys.is(K::part, node)) {
        deepest = 1;
        push(node, 1, followE::document);
    } else if (keys.is(K::assembly, node)) {
        deepest = 1;
        push(node, 1, followE::assembly);
    } else if (keys.is(K::history, node)) {
        deepest = 1;
        push(node, 1, followE::features);
    } else if (keys.is(K::member, node) || keys.is(K::toolDocument, node)) {
        push(node, 0, followE::holder);
    } else if (keys.is(K::toolDocuments, node)) {
        push(node, 0, followE::toolDocuments);
    } else if (keys.is(K::items, node) || keys.is(K::constructionItems, node)) {
        push(node, 0, followE::features);
    } else {
        push(node, 0, followE::feature);
    }
    while (!stack.empty()) {
        entryS entry = stack.back();
        stack.pop_back();
        metaTreePtrT first = entry.node.getFirstChild();
        int below = entry.depth + 1;
        // Every child with the key, as what the walk follows below it.
        auto each = [&](K::keyE key, int depth, followE follow) -> bool {
            for (metaTreePtrT c = keys.next(key, first); c; c = keys.next(key, c.getNext())) {
                if (!push(c, depth, follow)) return false;
                if (depth > deepest) deepest = depth;
            }
            return true;
        };
        bool within = true;
        switch (entry.follow) {
        case followE::features:
            for (metaTreePtrT c = first; c && within; c = c.getNext()) within = push(c, entry.depth, followE::feature);
            break;
        case followE::feature: within = each(K::history, below, followE::features); break;
        case followE::document:
            within = each(K::items, entry.depth, followE::features) &&
                     each(K::constructionItems, entry.depth, followE::features) &&
                     each(K::toolDocuments, entry.depth, followE::toolDocuments);
            break;
        case followE::assembly: within = each(K::member, entry.depth, followE::holder); break;
        case followE::toolDocuments: within = each(K::toolDocument, entry.depth, followE::holder); break;
        case followE::holder:
            within = each(K::part, below, followE::document) && each(K::assembly, below, followE::assembly);
            break;
        }
        if (!within) return limit + 1;
    }
    return deepest;
}

m3dNestingScopeC::m3dNestingScopeC(metaTreePtrT node, const char* pass) {
    if (openScopes == 0 && m3dNestingDepth(node) > m3dNestingLimit) {
        allowed_ = false;
        if (logChannelAllows(logChannelCodetrack, logLevelException)) {
            mzComStringC text("%1: documents and alternate histories nest deeper than %2 levels; the tree is left "
                              "unchanged",
                              -1);
            text = text.arg(mzComStringC(pass ? pass : "", -1)).arg(m3dNestingLimit);
            logChannelWrite(logChannelCodetrack, logLevelException, "meta\\doc3d\\m3dNesting", pass ? pass : "",
                            __LINE__, text);
        }
        return;
    }
    ++openScopes;
}

m3dNestingScopeC::~m3dNestingScopeC() {
    if (allowed_) --openScopes;
}
