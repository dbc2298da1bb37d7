// The base of the handlers of the 3D walk and the checks they share. A
// handler takes its key from the type key of the view that reads its node.
// The reader calls execute with the keyed node's FIRST CHILD (its parent is
// the keyed node) and the data its caller passed: null at the top level and
// for member documents, the part build context for a part's items,
// connection points and annotation sets, the assembly build context for
// MATES.
//
// Each builder folder declares and implements the handlers of its node
// kinds; the handler family and its registration stand with the 3D
// generation entry (segen3d/gen3dHandlers.h).
#pragma once

#include "mzComPath.h"
#include "reader.h"
#include "seCall.h"

class myMetaComC : public metaComC {
public:
    explicit myMetaComC(const mzComStringC& key) : metaComC(key) {}
    ~myMetaComC() override = default;
};

// A handler of one node key that adds nothing to the base.
#define GEN3D_HANDLER(name)                                                          \
    class name : public myMetaComC {                                                 \
    public:                                                                          \
        name();                                                                      \
        void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;   \
    };

// The part build context of a handler that builds into a part: its data
// pointer. A node that stands outside a part (beside the part at the top
// of the tree, or below a node that runs its children without one) has
// none: errorC "item outside a part: " followed by the node's key.
class gen3dPartC;
gen3dPartC* partContextOf(void* data, const mzComStringC& key);

// The numbers of an item read from the tree, checked before a geometry
// call takes them; item is the node's key and name ("PLANE P1").
// A NaN or an infinity: errorC "not a finite number: " + item.
void checkFiniteNumbers(const double* values, size_t count, const mzComStringC& item);
// A placement matrix (row vectors) that is to become a frame: its numbers
// finite, and a normal (row 2) and a U direction (row 0) that is not along
// the normal; errorC "degenerate frame: " + item otherwise.
void checkFrameMatrix(const double matrix[16], const mzComStringC& item);
// The key and the name of an item, as the two checks name it.
mzComStringC itemText(const mzComStringC& key, const mzComStringC& name);

// The trace frame every execute runs in: "execute(reader,node,data)" at 5000.
#define GEN3D_EXECUTE_FRAME(body) \
    logTracedFrameT(__FILE__, __func__, __LINE__, "execute(reader,node,data)", 5000, [&]() body)
