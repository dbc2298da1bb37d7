// What the stand-in's modelling kernel can hold, and the checks of the calls
// that make or change geometry.
//
// The kernel keeps a part's geometry inside its size box, a cube of 1,000 m
// about the origin: every point of a sketch element and of a feature's
// body, the root point of a reference plane and the origin of a coordinate
// system lie within seSizeBoxHalf (500 in the stand-in's metres) of the
// origin on each axis. No geometry it keeps holds a number that is not
// finite; an assembly's occurrences, planes and coordinate systems and a
// drawing's elements are held to that rule alone. A call that would make
// anything else is refused with E_INVALIDARG and error information naming
// it (seCallC::refuse) before it changes the document.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "seObject.h"
#include "seSolid.h"

namespace sestandin {

inline constexpr double seSizeBoxHalf = 500.0;

// The extent of the geometry a call makes: whether every number it was
// given is finite, and whether every point lies inside the size box.
class seExtentC {
public:
    void number(double v);
    void point(seVec3 p);
    // A circular arc about centre of radius r in the plane of the unit
    // directions u (angle 0) and v (a quarter turn), from angle a0 by the
    // signed sweep (a full circle for 2 pi or more).
    void arc(seVec3 centre, double r, seVec3 u, seVec3 v, double a0, double sweep);
    // A frame: its origin as a point, its directions as numbers.
    void frame(const seFrameS& f);
    // A profile's 2D element where the profile's frame places it.
    void element(const seFrameS& profile, const seElement2dS& e);
    // A body: its vertices, edges, faces, volume and moment.
    void body(const seBodyS& b);

    bool finite() const { return finite_; }
    bool inside() const { return finite_ && !outside_; }

private:
    void numbers(seVec3 v);
    void coordinate(double v);
    bool finite_ = true;
    bool outside_ = false;
};

// S_OK when the extent is finite and, for a part's geometry, inside the
// size box; else the call's refusal.
HRESULT checkGeometry(seCallC& c, const seExtentC& extent, bool partGeometry = true);

// The numbers of a geometry call's arguments by index: an argument that
// does not convert answers mismatch (what the member answers for it), a
// number that is not finite the call's refusal.
HRESULT geometryArgs(seCallC& c, std::initializer_list<std::pair<size_t, double*>> args, HRESULT mismatch = DISP_E_TYPEMISMATCH);
// The doubles of an array argument (readArrayArgument) the same way; bad
// answers an argument that is no array of numbers.
HRESULT geometryArray(seCallC& c, size_t i, std::vector<double>& out, HRESULT bad);
// The number a put is given, the same way (DISP_E_PARAMNOTFOUND without one,
// the conversion's failure for one that does not convert).
HRESULT geometryValue(seCallC& c, double& out);
// The refusal of a number that is not finite among what the call was given.
HRESULT refuseNotFiniteArg(seCallC& c, size_t i);

}  // namespace sestandin
