// Thread descriptions on the CAD system's hole data: the size texts from
// the configured rules of the "Threads" section (module velarix), the
// diameters, the diameter option and the length or full-length choice; the
// face and edge that carry a thread on a feature.
//
// A rule's key is a pattern for the whole description with "{" and "}"
// standing for "(" and ")"; its value a replacement ($1 ... , $&, $$) that
// may hold "{threadsperunit}" and gives three comma-separated parts (split
// at the last two commas; with one comma the first and third part, without
// any only the first). The rules are read once per process.
#pragma once

#include "m3dAnnotation.h"
#include "mzComString.h"
#include "seCall.h"

// Fills the hole data from the thread; feature (may be empty) is the one
// whose thread face bounds the length.
void setHoleThreadData(IDispatch* feature, m3dAnnotationThreadC& thread, seCom::dispatchPtrT& holeData);
// The texts of the first rule that matches the whole description; false
// (nothing written) when none does.
bool processUnitBase(m3dAnnotationThreadC& thread, seCom::dispatchPtrT& holeData);
void processThreadLength(IDispatch* feature, m3dAnnotationThreadC& thread, seCom::dispatchPtrT& holeData);
// The cylindrical face holding the thread's middle and a circular edge at
// its start (or end); true when both were found.
bool getThreadSelectGeometry(m3dAnnotationThreadC& thread, IDispatch* feature, seCom::dispatchPtrT& face,
                             seCom::dispatchPtrT& edge);
// The distance between the centres of the first two circular edges of a
// cylindrical face; 0 otherwise or on any failure.
double getThreadFaceLength(IDispatch* face);
void setHoleSizeText(seCom::dispatchPtrT& holeData, const mzComStringC& text);
// The hole data's thread diameter option set to 1 or to 2.
void setThreadDiameterOption1(seCom::dispatchPtrT& holeData);
void setThreadDiameterOption2(seCom::dispatchPtrT& holeData);
// The value of the key equal to the description in "Threads"; empty.
mzComStringC calcTVNDescrToSEDescr(const mzComStringC& description);

// The threads-per-unit number of a pitch: the design unit over the pitch in
// the part's unit, to one decimal; NaN when it is not finite.
double threadsPerUnit(double designUnitBase, double pitch, double unitBase);
// The replacement text split into its three parts.
void splitThreadText(const mzComStringC& text, mzComStringC& first, mzComStringC& second, mzComStringC& third);
