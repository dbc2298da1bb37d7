// The nesting bound of the passes that recurse once per nested document or
// alternate history.
//
// The document passes (scale, transform, unit change, the item passes, the
// node lists) call themselves for every document held by a member or a tool
// document, and the feature passes (scale, transform, renaming, lookup,
// replacement) for every alternate history inside a feature. Catalog data
// can nest these as deep as the tree library allows, far deeper than the
// stack of the CAD system's user-interface thread can follow. So the
// outermost such pass on a thread first measures, without recursing, how
// deep documents and histories nest below the node it starts on; a tree
// nested deeper than m3dNestingLimit is refused before anything changes:
// the pass logs an error and answers its failure result, and the tree stays
// node for node as it was. Passes that run inside a checked pass are not
// checked again.
#pragma once

#include "metaTreeApi.h"

// Documents ("PART", "ASSEMBLY") and alternate histories ("HISTORY")
// nested into each other, counted on the deepest path; far beyond any real
// catalog part.
constexpr int m3dNestingLimit = 256;

// The nesting of documents and alternate histories from node down (node
// itself counts when it is one of them), followed through the records that
// hold them: members, tool document lists and tool documents, feature lists
// and every feature in them. The walk keeps its own stack; it stops as soon
// as the count passes limit and then answers limit + 1.
int m3dNestingDepth(metaTreePtrT node, int limit = m3dNestingLimit);

// The scope of one recursive pass. The outermost scope on a thread checks
// the nesting below its node; allowed() is false when the tree is nested
// too deep, after an error record naming the pass. Scopes opened while an
// allowed scope is open on the thread are allowed without a check.
class m3dNestingScopeC {
public:
    m3dNestingScopeC(metaTreePtrT node, const char* pass);
    ~m3dNestingScopeC();
    m3dNestingScopeC(const m3dNestingScopeC&) = delete;
    m3dNestingScopeC& operator=(const m3dNestingScopeC&) = delete;

    bool allowed() const noexcept { return allowed_; }

private:
    bool allowed_ = true;
};
