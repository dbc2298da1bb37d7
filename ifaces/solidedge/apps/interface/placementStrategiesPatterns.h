// Picks on patterned features of the picked part: the question whether a
// pattern is to be filled with instances, and the removal of later picks of
// a pattern position already picked, recorded in the strategy's
// pattern-number list.
//
// A pick is a Solid Edge reference seen through an occurrence of the active
// assembly. From it: the occurrence (the reference's 7), the picked edge or
// face (what the reference refers to), and the patterns (55) of the first
// model of the occurrence's part document. A pick that is no reference
// raises _com_error(E_POINTER), as does any missing object on that way.
// The selection is the placement manager's: its picked objects and, in
// the same order, their points.
#pragma once

#include <functional>
#include <vector>

#include "mySelector.h"
#include "placementStrategies.h"

namespace PlacementStrategies {

typedef std::vector<patternNumS> patternNumListT;

// Fills the pattern-number list for the picks and removes from the
// selection (object and point together) every later pick whose pattern,
// feature and edge (face) number were recorded before, whatever its
// pattern occurrence. Records: { pattern, occurrence, edge, feature, -1,
// pick } and { pattern, occurrence, -1, feature, face, pick }. A pick on no
// pattern stays and gets no record. Always 0; on a COM error the records and
// removals made so far stay.
// Whether a record holds the pattern, feature and edge (face) number; each
// runs in its trace frame, as the strategy's members of the same names.
unsigned isDuplicateEdge(const patternNumListT& patternNums, int patternNum, int featureNum, int edgeNum);
unsigned isDuplicateFace(const patternNumListT& patternNums, int patternNum, int featureNum, int faceNum);

unsigned seekAndDestroyDuplicateEdges(patternNumListT& patternNums, mySelectorC::objectListT& objects,
                                      mySelectorC::pointListT& points);
unsigned seekAndDestroyDuplicateFaces(patternNumListT& patternNums, mySelectorC::objectListT& objects,
                                      mySelectorC::pointListT& points);

// The features of one occurrence of a feature pattern (its method 5, the
// array of objects by reference), from the array's lower bound on; empty
// when it answers no array.
std::vector<dispatchT> occurrenceFeatures(IDispatch* pattern, long occurrenceNum);

// A one-element array of the occurrence, as the assembly pattern takes its
// occurrences.
_variant_t occurrenceArray(IDispatch* occurrence);

// The position of the first record made for the pick, -1 when none.
int findPatternEntry(const patternNumListT& patternNums, int selectionIndex);

// Asks the user whether the pattern is to be filled: true when the
// question failed; option 1 fill, 0 only the picked positions, -1 aborted.
typedef std::function<bool(int& option)> fillPatternsQuestionF;

// The first pick on a pattern (its edges as getAllEdges gives them; faces
// as getAllCones) decides: the answer to the question, 1 fill or 0 picked
// positions only; -1 when the question failed or was aborted. 0 without a
// question when no pick lies on a pattern.
int usePatternsEdgeSelection(const mySelectorC::objectListT& objects, const fillPatternsQuestionF& askFillPatterns);
int usePatternsFaceSelection(const mySelectorC::objectListT& objects, const fillPatternsQuestionF& askFillPatterns);

}  // namespace PlacementStrategies
