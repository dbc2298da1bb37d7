/*
 * Writes text values into a document's property sets, finding a set by its name and then a
 * property by its name. SetMident writes one identifier under the fixed property name below;
 * SetPropAttr writes a named attribute item, converting the text to the existing property's type
 * when it overwrites and to the type given by the item's CUSTOM child when it adds. In both, true
 * means nothing was written (no such set, or an equal value already there) and false means a value
 * was written or added. setDocumentAttributes feeds every attribute of a creation-option map
 * through SetPropAttr, and getPropertyText reads one value back as text.
 */
#include "seProperties.h"

#include "TeskCadCommLog.h"
#include "seErrors.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"

using seCom::dispatchPtrT;

namespace {

namespace did = solidedge::dispid;

const char* kIdentifierName = "TARVENNIDSTR";

mzComStringC textOf(const _variant_t& value) { return mzComStringC::fromBstr(seCom::toText(value)); }

// The property set named folder (exact case), searched by index with the
// count read again for every index; null when there is none.
dispatchPtrT findPropertySet(IDispatch* props, const mzComStringC& folder) {
    for (long i = 1; i <= seCom::toLong(seCom::get(props, did::propertySets::Count)); ++i) {
        dispatchPtrT set = seCom::item(props, i);
        seCom::needObject(set.GetInterfacePtr());
        if (textOf(seCom::get(set, did::propertySet::Name)).compare(folder) == 0) {
            SE_LOG(5000, mzComStringC("Folder Found"));
            return set;
        }
    }
    return {};
}

// The property of that name (exact case) among the set's properties, the
// count read once; null when there is none.
dispatchPtrT findProperty(IDispatch* set, const mzComStringC& name) {
    long count = seCom::toLong(seCom::get(set, did::propertySet::Count));
    for (long j = 1; j <= count; ++j) {
        dispatchPtrT property = seCom::item(set, j);
        seCom::needObject(property.GetInterfacePtr());
        if (textOf(seCom::get(property, did::property::Name)).compare(name) == 0) return property;
    }
    return {};
}

// Value := the variant, passed by reference.
void writeValue(IDispatch* property, _variant_t value) {
    seCom::invoke(property, did::property::Value, DISPATCH_PROPERTYPUT, {seCom::variantRef(&value)});
}

bool isIntegerType(VARTYPE vt) {
    switch (vt) {
        case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
        case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
            return true;
        default:
            return false;
    }
}

bool isRealType(VARTYPE vt) { return vt == VT_R4 || vt == VT_R8 || vt == VT_DECIMAL || vt == VT_CY; }

// The text an existing value is compared with: "1" or "0" for a Boolean,
// else the value converted to text.
mzComStringC comparisonText(const _variant_t& value) {
    // VARIANT_FALSE gives "0" and any other Boolean "1", so an existing Boolean equals the text
    // "1" or "0", not "True".
    if (V_VT(&value) == VT_BOOL) return mzComStringC(V_BOOL(&value) != VARIANT_FALSE ? "1" : "0");
    return textOf(value);
}

// The text as a value of the existing property's type: a Boolean by the
// standard conversion, an integer through toInt, a double through toDouble,
// anything else the text converted to that type.
_variant_t valueInTypeOf(const _variant_t& existing, const mzComStringC& text) {
    VARTYPE vt = V_VT(&existing);
    // The text starts as a BSTR, which is the result for a text property and the source of the
    // conversion for types that are neither integer nor real.
    _variant_t value = seCom::bstr(text.toStdWString().c_str());
    if (vt == VT_BSTR) return value;
    _variant_t typed;
    if (isIntegerType(vt)) {
        // Integers go through toInt first, e.g. "42" becomes VT_I4 42 and then, for a VT_I2
        // property, VT_I2 42 by VariantChangeType.
        value = seCom::i4(text.toInt());
    } else if (isRealType(vt)) {
        value = seCom::r8(text.toDouble());
    }
    // The conversion's HRESULT goes through seCom::check.
    seCom::check(VariantChangeType(&typed, &value, 0, vt));
    return typed;
}

// The value of a new property by the attribute's CUSTOM type.
_variant_t valueOfCustom(const mzComStringC& custom, const mzComStringC& text) {
    // A lower-cased substring test tried in the order boolean, integer, double, so "Boolean" and
    // "typeBoolean" both count; any other kind stays text.
    mzComStringC kind = custom.toLower();
    if (kind.contains(mzComStringC("boolean"))) {
        _variant_t source = seCom::bstr(text.toStdWString().c_str());
        _variant_t value;
        seCom::check(VariantChangeType(&value, &source, 0, VT_BOOL));
        return value;
    }
    if (kind.contains(mzComStringC("integer"))) return seCom::i4(text.toInt());
    if (kind.contains(mzComStringC("double"))) return seCom::r8(text.toDouble());
    return seCom::bstr(text.toStdWString().c_str());
}

mzComStringC childText(mExtAttrBaseC& item, const char* key) {
    // The child is fetched through getOrCreateChild and its value read as text.
    return metaObjStrC(item.getOrCreateChild(key), 0).getValue();
}

}  // namespace

bool SetMident(IDispatch* props, const mzComStringC& folder, const mzComStringC& value, int dupTest) {
    logFrameC frame(__FILE__, __func__, __LINE__, "SetMident", 5000);
    SE_LOG(5000, mzComStringC("folder: ") + folder + ", value: " + value);
    dispatchPtrT set = findPropertySet(props, folder);
    // A missing folder writes nothing and counts as unchanged.
    if (!set) return true;
    // Without dupTest a new property is always added, even when one of that name exists.
    if (dupTest) {
        if (dispatchPtrT property = findProperty(set, mzComStringC(kIdentifierName))) {
            if (comparisonText(seCom::get(property, did::property::Value)).compare(value) == 0) return true;
            SE_LOG(5000, mzComStringC("overwrite key"));
            // Unlike SetPropAttr, the new identifier is always written as text, whatever type the
            // existing value has.
            writeValue(property, seCom::bstr(value.toStdWString().c_str()));
            return false;
        }
    }
    SE_LOG(5000, mzComStringC("add key"));
    seCom::call(set, did::propertySet::Add,
                {seCom::bstr(mzComStringC(kIdentifierName).toStdWString().c_str()), seCom::bstr(value.toStdWString().c_str())});
    return false;
}

bool SetPropAttr(IDispatch* propsPtr, const mzComStringC& folder, mExtAttrBaseC& item, int dupTest) {
    return logTracedFrameT(__FILE__, __func__, __LINE__, "SetPropAttr(propsPtr, folder, item, dupTest)", 5000, [&]() {
        mzComStringC name = childText(item, "NAME");
        mzComStringC text = item.getValueText();
        logFrameC frame(__FILE__, __func__, __LINE__, "SetPropAttr", 5000);
        SE_LOG(5000, mzComStringC("folder: ") + folder + ", name: " + name + ", value: " + text);
        dispatchPtrT set = findPropertySet(propsPtr, folder);
        if (!set) return true;
        if (dupTest) {
            if (dispatchPtrT property = findProperty(set, name)) {
                _variant_t existing = seCom::get(property, did::property::Value);
                if (comparisonText(existing).compare(text) == 0) return true;
                SE_LOG(5000, mzComStringC("overwrite key"));
                writeValue(property, valueInTypeOf(existing, text));
                return false;
            }
        }
        SE_LOG(5000, mzComStringC("add key"));
        mzComStringC custom = childText(item, "CUSTOM");
        // A comma in CUSTOM is refused before anything is added.
        if (custom.contains(',')) throw errorC(mzComStringC("Combined Attributes are not Applicable in SolidEdge: ") + custom);
        // Any failure while converting or adding is turned into one errorC that names the
        // attribute.
        try {
            _variant_t value = valueOfCustom(custom, text);
            seCom::call(set, did::propertySet::Add, {seCom::bstr(name.toStdWString().c_str()), value});
        } catch (...) {
            throw errorC(mzComStringC("Could not add attribute :") + name +
                         ".\nThis is usually due to a faulty SE installation (c.f. language settings in velarix.cfg).");
        }
        return false;
    });
}

bool setDocumentAttributes(const mDocumentCreationOptionAttrMapC& attrMap, IDispatch* props) {
    bool result = true;
    int pairs = attrMap.getPairCount();
    for (int i = 0; i < pairs; ++i) {
        mDocumentCreationOptionAttrPairC pair = attrMap.getChild(i);
        mzComStringC folder = pair.getKey().getValue();
        mExtAttrListC list = pair.getValue();
        for (int j = 0; j < list.getChildCount(); ++j) {
            mExtAttrBaseC attribute = list.getAt(j);
            // Attributes without a NAME are skipped.
            if (childText(attribute, "NAME").isEmpty()) continue;
            // The call comes first so every attribute is written even after a false; the result
            // stays true only when every call returned true.
            result = SetPropAttr(props, folder, attribute, 1) && result;
        }
    }
    return result;
}

int getPropertyText(IDispatch* props, const mzComStringC& setName, const mzComStringC& propName, mzComStringC& out) {
    // The set is looked up by name; its properties are scanned from the last index down, and the
    // first exact name match gives 1, otherwise out is left unchanged and 0 is returned.
    dispatchPtrT set = seCom::itemAt(props, did::propertySets::Item, {seCom::bstr(setName.toStdWString().c_str())});
    seCom::needObject(set.GetInterfacePtr());
    for (long j = seCom::toLong(seCom::get(set, did::propertySet::Count)); j >= 1; --j) {
        dispatchPtrT property = seCom::item(set, j);
        seCom::needObject(property.GetInterfacePtr());
        if (textOf(seCom::get(property, did::property::Name)).compare(propName) == 0) {
            out = textOf(seCom::get(property, did::property::Value));
            return 1;
        }
    }
    return 0;
}

// Counts folder pairs, not the attributes inside them.
int countAttributePairs(const mDocumentCreationOptionAttrMapC& attrMap) { return attrMap.getPairCount(); }
