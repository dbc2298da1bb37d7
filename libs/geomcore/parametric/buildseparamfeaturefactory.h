// The standard bodies of a part family: the feature factory that maps a body
// kind ("TYPE" of a feature) to its creator, the eight body kinds with their
// default body and their family-member values, the family-table lookups and
// the placement variables of a body's coordinate system.
//
// Every CAD object is a counted IDispatch called by dispatch id; a failing
// call raises _com_error, a call on an empty reference E_POINTER.
#pragma once

#include <comdef.h>

#include <map>
#include <string>

#include "mzComString.h"
#include "seCall.h"

class m3dParamDocumentC;
class m3dParamFeatureInstanceC;
class m3dParamLocationC;
class m3dParamModelInstanceC;

// A body kind: slot 0 builds the default body of a feature in the part,
// slot 1 gives a family member the values of one feature instance.
class ISEFeature {
public:
    virtual seCom::dispatchPtrT CreateDefaultFeature(const m3dParamFeatureInstanceC& defaultInstance,
                                                     seCom::dispatchPtrT actPart) = 0;
    virtual seCom::dispatchPtrT CreateFeatureInstance(const m3dParamFeatureInstanceC& featInstance,
                                                      seCom::dispatchPtrT actPart,
                                                      seCom::dispatchPtrT& familyMember) = 0;
    // Asks whether the part holds a feature of the feature's name (the
    // answer changes nothing), then CreateFeatureInstance; empty.
    seCom::dispatchPtrT CreateFeature(const m3dParamFeatureInstanceC& feature, seCom::dispatchPtrT actPart,
                                      seCom::dispatchPtrT& familyMember);
};

// A creator: a temporary body of its kind builds the default body (no
// member) or the member's values; always null.
typedef ISEFeature* (*featureCreatorF)(const m3dParamFeatureInstanceC& feature, seCom::dispatchPtrT actPart,
                                       seCom::dispatchPtrT familyMember);

class FeatureFactoryC {
public:
    FeatureFactoryC();
    static FeatureFactoryC& instance();

    // Stores the creator under the kind in both maps (replacing one there).
    void Register(const mzComStringC& featureType, featureCreatorF pfnCreate);
    // The default body of every feature from its first instance; null.
    ISEFeature* CreateDefaultFeatures(const m3dParamDocumentC& paramDocument, seCom::dispatchPtrT actPart);
    // The member's values of every feature instance of the model instance;
    // what the last creator returned (null).
    ISEFeature* CreateFeatures(const m3dParamModelInstanceC& model, seCom::dispatchPtrT actPart,
                               seCom::dispatchPtrT familyMember);

    // Exact, case-sensitive order of the kind names.
    struct nameOrderS {
        bool operator()(const mzComStringC& a, const mzComStringC& b) const {
            return a.toStdWString() < b.toStdWString();
        }
    };
    typedef std::map<mzComStringC, featureCreatorF, nameOrderS> creatorMapT;
    creatorMapT defaultCreators;
    creatorMapT instanceCreators;
};

#define VELARIX_BODY_KIND(cls)                                                                                 \
    class cls : public ISEFeature {                                                                            \
    public:                                                                                                    \
        seCom::dispatchPtrT CreateDefaultFeature(const m3dParamFeatureInstanceC& defaultInstance,              \
                                                 seCom::dispatchPtrT actPart) override;                        \
        seCom::dispatchPtrT CreateFeatureInstance(const m3dParamFeatureInstanceC& featInstance,                \
                                                  seCom::dispatchPtrT actPart,                                 \
                                                  seCom::dispatchPtrT& familyMember) override;                 \
        static ISEFeature* Create(const m3dParamFeatureInstanceC& feature, seCom::dispatchPtrT actPart,        \
                                  seCom::dispatchPtrT familyMember);                                           \
    };
VELARIX_BODY_KIND(SESphere)
VELARIX_BODY_KIND(SECube)
VELARIX_BODY_KIND(SECuboid)
VELARIX_BODY_KIND(SECylinder)
VELARIX_BODY_KIND(SECone)
VELARIX_BODY_KIND(SETruncatedCone)
VELARIX_BODY_KIND(Torus_)
VELARIX_BODY_KIND(TorusSegment)
#undef VELARIX_BODY_KIND

// The features of the part's first model; empty when it has none.
seCom::dispatchPtrT getFeatures(seCom::dispatchPtrT part);
// Whether a feature of the part reads that name (exactly).
bool featureExists(mzComStringC featName, seCom::dispatchPtrT part);
// The dimension as a VT_DISPATCH variant (a null pointer for an empty one).
_variant_t packDimension(seCom::dispatchPtrT dim);

// The six placement values of the location set for the member (its
// variables of csysName's placement names and the table's columns).
void setupLocation(const m3dParamLocationC& location, seCom::dispatchPtrT actPart, seCom::dispatchPtrT& familyMember,
                   mzComStringC csysName);
// The member's variable of that name; null when it lists none.
seCom::dispatchPtrT getFamilyVariable(IDispatch* familyMember, _bstr_t requestedVariable);
// The member's dimension of that name; empty when it lists none.
seCom::dispatchPtrT getFamilyDimension(seCom::dispatchPtrT familyMember, _bstr_t requestedVariable);
// Column j of the family table when it is a dimension (a variable); empty
// otherwise.
seCom::dispatchPtrT getSafeFamilyDimensionByIndex(seCom::dispatchPtrT members, _variant_t j);
seCom::dispatchPtrT getSafeFamilyVariableByIndex(seCom::dispatchPtrT members, _variant_t j);

// The interface ids the family asks for.
extern const GUID kDimensionIid;        // a dimension
extern const GUID kVariableIid;         // a variable
extern const GUID kVariablesIid;        // the part's variables
