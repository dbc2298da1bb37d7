// Repeats the second feature of a stand-in part (a cut or a hole) three
// times along X, 5 apart, as a rectangular feature pattern "Pattern 1"; and
// reads the features of a pattern's occurrence.
#pragma once

#include <gtest/gtest.h>

#include "placementStrategiesPatterns.h"
#include "seDocumentState.h"
#include "seModel.h"
#include "seObject.h"

namespace placementtest {

// Feature j (counted from 0) of occurrence n of a pattern feature, read as
// the placement reads it; null, and a failure, when there is none.
inline seCom::dispatchPtrT occurrenceFeature(IDispatch* pattern, long n, size_t j = 0) {
    std::vector<seCom::dispatchPtrT> features = PlacementStrategies::occurrenceFeatures(pattern, n);
    EXPECT_LT(j, features.size()) << "occurrence " << n;
    return j < features.size() ? features[j] : seCom::dispatchPtrT();
}

inline void repeatSecondFeatureThreeTimes(IDispatch* part) {
    using namespace sestandin;
    auto* doc = dynamic_cast<seDocumentC*>(seObjectC::fromUnknown(part));
    ASSERT_NE(doc, nullptr);
    sePartModelS& m = doc->state().model;
    ASSERT_GE(m.features.size(), 2u);
    seProfileS places = m.profiles[size_t(m.features[1].profiles.at(0))];
    places.set = ++m.profileSets;
    places.pattern.kind = seProfilePatternS::kindE::rectangular;
    places.pattern.x = 3, places.pattern.y = 3, places.pattern.width = 4, places.pattern.height = 4;
    places.pattern.count1 = 3, places.pattern.count2 = 1, places.pattern.spacing1 = 5, places.pattern.spacing2 = 5;
    places.pattern.elements = {0};
    m.profiles.push_back(places);
    seFeatureS pattern;
    pattern.kind = seFeatureS::kindE::pattern;
    pattern.name = L"Pattern 1";
    pattern.patternProfile = int(m.profiles.size() - 1);
    pattern.patternSources = {1};
    m.features.push_back(pattern);
    doc->modelChanged();
}

}  // namespace placementtest
