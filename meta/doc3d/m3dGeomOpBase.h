// m3dGeomOpBaseC: the base of every 3D view that can be scaled by a factor
// and transformed by a 4x4 matrix (16 doubles, row-major, points as row
// vectors, translation in elements 12 to 14).
//
// A caller often holds only a generic view of a node, so the defaults look
// up the class registered for the node's key under "m3dGeomOpBaseC", bind
// the calling thread's prototype of that class to the node and run its
// operation there. Both answer nonzero when the operation was carried out
// and 0 when the default found nothing to forward to: no node, no key, no
// class registered for the key, or a registered class that keeps the
// default (whose prototype then finds itself).
#pragma once

#include "mDocument.h"

class m3dGeomOpBaseC : public m3dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m3dGeomOpBaseC, m3dBaseObjC)
    ~m3dGeomOpBaseC() override = default;

    static constexpr const char* kInterfaceName = "m3dGeomOpBaseC";

    virtual int scale(double factor);
    virtual int transform(const double matrix[16]);

    // The forwarded scale (transform) on every child whose key equals key
    // (case-sensitive), or on every child when key is empty. Each child is
    // visited once, in order, also when the operations change the tree;
    // children without key or without a registered class are skipped.
    // Records of these classes can hold one another to any depth, so each
    // call opens a guard and a transaction: false when the pass was stopped
    // there or below (its edits are then taken back).
    bool scaleChildren(double factor, const mzComStringC& key);
    bool transformChildren(const double matrix[16], const mzComStringC& key);

    // The calling thread's prototype of the class registered for the key
    // under "m3dGeomOpBaseC"; null when there is none.
    static m3dGeomOpBaseC* prototypeForKey(const mzComStringC& key);
};
