#include "m3dNesting.h"

#include <utility>
#include <vector>

#include "metaKeys.h"
#include "mzComLog.h"

namespace {

// The passes of checked scopes open on this thread.
thread_local int openScopes = 0;

// What a node is to the walk, told by its key.
enum class nestingRoleE {
    other,       // a record whose content the passes do not recurse into
    level,       // a document or an alternate history: one level deeper
    holder,      // a member, a tool document list or a tool document
    collection,  // a feature list: every item is followed
};

// The keys the walk follows, read with one length call and at most two
// comparisons per node.
class nestingKeysC {
public:
    nestingRoleE roleOf(metaTreePtrT node) {
        if (!metaTreeReadKey(node, text_)) return nestingRoleE::other;
        switch (text_.length()) {
        case 4: return is(part_) ? nestingRoleE::level : nestingRoleE::other;
        case 5: return is(items_) ? nestingRoleE::collection : nestingRoleE::other;
        case 6: return is(member_) ? nestingRoleE::holder : nestingRoleE::other;
        case 7:
            if (is(history_)) return nestingRoleE::level;
            return is(toolDocument_) ? nestingRoleE::holder : nestingRoleE::other;
        case 8:
            if (is(assembly_)) return nestingRoleE::level;
            return is(toolDocuments_) ? nestingRoleE::holder : nestingRoleE::other;
        case 14: return is(constructionItems_) ? nestingRoleE::collection : nestingRoleE::other;
        default: return nestingRoleE::other;
        }
    }
    bool isHistory() { return is(history_); }  // of the key read last

private:
    bool is(const mzComStringC& key) const { return text_ == key; }

    mzComStringC text_;
    const mzComStringC part_{"PART", -1};
    const mzComStringC assembly_{"ASSEMBLY", -1};
    const mzComStringC history_{"HISTORY", -1};
    const mzComStringC member_{"MEMBER", -1};
    const mzComStringC toolDocuments_{"TOOLDOCS", -1};
    const mzComStringC toolDocument_{"TOOLDOC", -1};
    const mzComStringC items_{"ITEMS", -1};
    const mzComStringC constructionItems_{"PARTCONSTITEMS", -1};
};

}  // namespace

int m3dNestingDepth(metaTreePtrT node, int limit) {
    if (!node) return 0;
    nestingKeysC keys;
    struct entryS {
        metaTreePtrT node;
        int depth;
        bool allChildren;  // the items of a feature list, or the start node
    };
    std::vector<entryS> stack;
    nestingRoleE startRole = keys.roleOf(node);
    int deepest = startRole == nestingRoleE::level ? 1 : 0;
    // A history is a feature list too; a feature or a feature list as the
    // start node has every child followed.
    bool startItems = startRole == nestingRoleE::other || startRole == nestingRoleE::collection ||
                      (startRole == nestingRoleE::level && keys.isHistory());
    stack.push_back({node, deepest, startItems});
    while (!stack.empty()) {
        entryS entry = stack.back();
        stack.pop_back();
        for (metaTreePtrT child = entry.node.getFirstChild(); child; child = child.getNext()) {
            nestingRoleE role = keys.roleOf(child);
            if (role == nestingRoleE::other && !entry.allChildren) continue;
            int depth = entry.depth + (role == nestingRoleE::level ? 1 : 0);
            if (depth > limit) return limit + 1;
            if (depth > deepest) deepest = depth;
            bool items = role == nestingRoleE::collection || (role == nestingRoleE::level && keys.isHistory());
            stack.push_back({child, depth, items});
        }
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
