// The part-family build: one CAD part holding every standard body of a
// parametric document ("PDOC") as a feature and one family member per model
// instance, each suppressing the features its instance does not use; the
// part is saved where the creation options say, and on request every member
// is written as a part file of its own.
#pragma once

#include <comdef.h>

#include <list>

#include "gen3dContext.h"
#include "mzComPath.h"
#include "mzComString.h"
#include "seCall.h"

class metaObjectC;
class m3dParamDocumentC;
class m3dParamModelInstanceC;

class seParametricDocument {
public:
    // Builds the part family of the document whose root view is obj. 1 when
    // the part exists afterwards (built, found on disk or already open; its
    // name is then the last entry of ctrl's document names), 0 when the
    // build failed (ctrl's message holds the text of a builder error).
    static int Create(seCreation3dS& ctrl, metaObjectC& obj);

    // Whether featureNames holds the name.
    bool featureExists(const _bstr_t& featureName) const;
    // The feature names the model instance does not use, in document order.
    std::list<_bstr_t> getSuppressedFeatures(m3dParamModelInstanceC& currentModelInstance) const;
    // The position of the first model instance that uses as many features
    // as featureNames holds; 0 when none does.
    int indexOfDefaultInstance(m3dParamDocumentC& paramDocument) const;
    // Writes every member as the part file folder\<member name>.par; an
    // existing file is left alone. A member whose file name names a device
    // raises errorC "file name names a device: " and the name (Create checks
    // every member's name before it builds anything).
    static void populateMembers(IDispatch* members, mzComPathC folder);

    std::list<_bstr_t> featureNames;

private:
    int build(seCreation3dS& ctrl, metaObjectC& obj);
};

// Sets the member's variable of that name to the value when it lists one,
// then adds a new part variable of that name and value to the family table.
void setFamilyAttribute(mzComStringC requestedName, mzComStringC requestedValue, IDispatch* actPart,
                        IDispatch* familyMember);
