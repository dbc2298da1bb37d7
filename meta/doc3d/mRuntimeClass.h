// Runtime class records: small self-describing record types that the
// catalog defines in a meta tree, and the instances made from them.
//
// A class definition "RCCDEF" has a "NAME", its typed properties under
// "RCDPL" (each with a default value) and its base classes under "RCBL"
// ("RCBE" entries with a "NAME" and an item modifier "RCIM"; only entries
// with modifier 0 are instantiated). An instance "RCCINS" has a "NAME", its
// property values under "RCIPL" and one complete instance per instantiated
// base class under "RCCIBC". The kind of a property is told by its key:
//
//   definition  instance    value
//   "RCDPD"     "RCIPD"     double ("DEFVALUE" / "VALUE")
//   "RCDPS"     "RCIPS"     string ("DEFVALUE" / "VALUE")
//   "RCDPCLASS" "RCIPCLASS" an instance of the class "CLNM" / its "RCCINS"
//   "RCDPA"     "RCIPA"     an array: "TYPE", "SUBTYPE", entries under
//                           "RCDPAP" / "RCIPAP"
//
// Every class here is a view: accessors find their keyed child or append an
// empty one, getters answer the empty string or 0 with found 0 when there
// is no value. Names are compared exactly unless an operation says so.
//
// Definitions come from the catalog, so the operations that follow base
// classes and class-typed properties neither trust the class graph to be
// free of cycles nor trees to be shallow: a class that is already being
// instantiated on the current path is not instantiated again below itself,
// and every walk stops at kRuntimeClassMaxDepth levels.
#pragma once

#include "blockArray.h"
#include "metaObjContainer.h"
#include "metaObjScalar.h"
#include "metaObject.h"

// How deep instantiation and the searches follow base classes and
// class-typed properties.
constexpr int kRuntimeClassMaxDepth = 64;

class mRCBaseC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mRCBaseC, metaObjectC)
    ~mRCBaseC() override = default;
};

// A record class with a second view base has two metaObjectC bases over
// its one node handle; the node operations used most are taken from the
// record side (for the others, name the base: view.mRCBaseC::clear()).
#define M_RC_NODE_MEMBERS() M_VIEW_NODE_MEMBERS(mRCBaseC)

// Forwarders of the node operations to one named base of a view with two
// metaObjectC bases.
#define M_VIEW_NODE_MEMBERS(B)                                                                          \
    bool isValid() const { return B::isValid(); }                                                      \
    bool hasKey() const { return B::hasKey(); }                                                        \
    mzComStringC getKey() const { return B::getKey(); }                                                \
    bool keyEquals(const mzComStringC& text) const { return B::keyEquals(text); }                      \
    int getChildCount() const { return B::getChildCount(); }                                           \
    metaTreePtrT getChildAt(int index) const { return B::getChildAt(index); }                          \
    metaTreePtrT findChild(const mzComStringC& key) const { return B::findChild(key); }                \
    bool hasChild(const mzComStringC& key) const { return B::hasChild(key); }                          \
    metaTreePtrT getOrCreateChild(const mzComStringC& key) { return B::getOrCreateChild(key); }        \
    metaTreePtrT getOrCreateChild(const char* key) { return B::getOrCreateChild(key); }                \
    metaTreePtrT appendNewChild(const mzComStringC& key) { return B::appendNewChild(key); }            \
    void assignContent(metaTreePtrT source, int keepValue) { B::assignContent(source, keepValue); }

// The "NAME" every property has.
class mRCClassPropertyBaseC : public mRCBaseC {
public:
    META_VIEW_CONSTRUCTORS(mRCClassPropertyBaseC, mRCBaseC)
    ~mRCClassPropertyBaseC() override = default;
    mzComStringC getName(int* found = nullptr);
    void setName(const mzComStringC& name);
};

class mRCClassDefinitionPropertyC : public mRCClassPropertyBaseC {
public:
    META_VIEW_CONSTRUCTORS(mRCClassDefinitionPropertyC, mRCClassPropertyBaseC)
    ~mRCClassDefinitionPropertyC() override = default;
};

class mRCClassInstancePropertyC : public mRCClassPropertyBaseC {
public:
    META_VIEW_CONSTRUCTORS(mRCClassInstancePropertyC, mRCClassPropertyBaseC)
    ~mRCClassInstancePropertyC() override = default;
    // Writes the string "EXPR" (found or created); a value of another kind
    // is left alone.
    void setExprString(const mzComStringC& expression);
    // The "VALUE" child read as text; empty when absent (nothing is created).
    mzComStringC getTextValue() const;
};

// The int "RCIM" of a base class entry.
class mRCItemModifierC : public mRCBaseC, public metaObjIntC {
public:
    mRCItemModifierC() = default;
    mRCItemModifierC(metaTreePtrT node, int owned) : mRCBaseC(node, owned) {}
    mRCItemModifierC(const metaObjectVirtualDataBaseC& source, int owned) : mRCBaseC(source, owned) {}
    ~mRCItemModifierC() override = default;
    M_RC_NODE_MEMBERS()
    static const mzComStringC& typeKey();
    using metaObjIntC::get;
    using metaObjIntC::getValue;
    using metaObjIntC::set;
};

// ---------------------------------------------------------------------------
// Definitions

class mRCClassDefinitionDoublePropertyC : public mRCClassDefinitionPropertyC {
public:
    META_VIEW_CONSTRUCTORS(mRCClassDefinitionDoublePropertyC, mRCClassDefinitionPropertyC)
    ~mRCClassDefinitionDoublePropertyC() override = default;
    static const mzComStringC& typeKey();
    double getDefaultValue(int* found = nullptr);
};

class mRCClassDefinitionStringPropertyC : public mRCClassDefinitionPropertyC {
public:
    META_VIEW_CONSTRUCTORS(mRCClassDefinitionStringPropertyC, mRCClassDefinitionPropertyC)
    ~mRCClassDefinitionStringPropertyC() override = default;
    static const mzComStringC& typeKey();
    mzComStringC getDefaultValue(int* found = nullptr);
};

class mRCClassDefinitionClassPropertyC : public mRCClassDefinitionPropertyC {
public:
    META_VIEW_CONSTRUCTORS(mRCClassDefinitionClassPropertyC, mRCClassDefinitionPropertyC)
    ~mRCClassDefinitionClassPropertyC() override = default;
    static const mzComStringC& typeKey();
    // "CLNM": the class whose instance is the value.
    mzComStringC getClassName(int* found = nullptr);
};

// "RCDPAP": the element entries of an array definition, any of the four
// definition property kinds.
class mRCClassDefinitionArrayDataC : public metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC> {
public:
    META_VIEW_CONSTRUCTORS(mRCClassDefinitionArrayDataC, metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC>)
    ~mRCClassDefinitionArrayDataC() override = default;
    static const mzComStringC& typeKey();
};

class mRCClassDefinitionArrayPropertyC : public mRCClassDefinitionPropertyC {
public:
    META_VIEW_CONSTRUCTORS(mRCClassDefinitionArrayPropertyC, mRCClassDefinitionPropertyC)
    ~mRCClassDefinitionArrayPropertyC() override = default;
    static const mzComStringC& typeKey();
    // "TYPE": the definition key of the element kind.
    mzComStringC getType(int* found = nullptr);
    // "SUBTYPE": the element class for class elements.
    mzComStringC getSubType(int* found = nullptr);
    mRCClassDefinitionArrayDataC getArrayData();
};

// "RCDPL": the properties of a definition, in order, of any key.
class mRCClassDefinitionPropertiesC : public mRCBaseC,
                                      public metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC> {
public:
    mRCClassDefinitionPropertiesC() = default;
    mRCClassDefinitionPropertiesC(metaTreePtrT node, int owned) : mRCBaseC(node, owned) {}
    mRCClassDefinitionPropertiesC(const metaObjectVirtualDataBaseC& source, int owned) : mRCBaseC(source, owned) {}
    ~mRCClassDefinitionPropertiesC() override = default;
    M_RC_NODE_MEMBERS()
    static const mzComStringC& typeKey();
    using metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC>::getAt;
    using metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC>::getCount;
};

// "RCBE": one base class of a definition.
class mRCBaseClassDefinitionEntryC : public mRCBaseC {
public:
    META_VIEW_CONSTRUCTORS(mRCBaseClassDefinitionEntryC, mRCBaseC)
    ~mRCBaseClassDefinitionEntryC() override = default;
    static const mzComStringC& typeKey();
    mzComStringC getName(int* found = nullptr);
    void setName(const mzComStringC& name);
    // "RCIM": 0 (or absent) for a base class that instantiation includes.
    mRCItemModifierC getModifier();
};

// "RCBL": the "RCBE" entries of a definition, by index.
class mRCBaseClassDefinitionEntriesC : public mRCBaseC,
                                       public metaObjKeyContainerTemplateC<mRCBaseClassDefinitionEntryC> {
public:
    mRCBaseClassDefinitionEntriesC() = default;
    mRCBaseClassDefinitionEntriesC(metaTreePtrT node, int owned) : mRCBaseC(node, owned) {}
    mRCBaseClassDefinitionEntriesC(const metaObjectVirtualDataBaseC& source, int owned) : mRCBaseC(source, owned) {}
    ~mRCBaseClassDefinitionEntriesC() override = default;
    M_RC_NODE_MEMBERS()
    static const mzComStringC& typeKey();
    using metaObjKeyContainerTemplateC<mRCBaseClassDefinitionEntryC>::getAt;
    using metaObjKeyContainerTemplateC<mRCBaseClassDefinitionEntryC>::getChild;
    using metaObjKeyContainerTemplateC<mRCBaseClassDefinitionEntryC>::getCount;
};

// "RCCDEF".
class mRCClassDefinitionC : public mRCBaseC {
public:
    META_VIEW_CONSTRUCTORS(mRCClassDefinitionC, mRCBaseC)
    ~mRCClassDefinitionC() override = default;
    static const mzComStringC& typeKey();
    mzComStringC getName(int* found = nullptr);
    void setName(const mzComStringC& name);
    mRCClassDefinitionPropertiesC getProperties();
    mRCBaseClassDefinitionEntriesC getBaseClassEntries();
    // The number of "RCBE" entries (creates an empty "RCBL" when missing).
    int getBaseClassEntryCount();
};

// ---------------------------------------------------------------------------
// Instances

class mRCClassInstanceC;
class mRCClassInstanceBaseClassesC;

// A list of instance properties, in order, of any key.
class mRCClassInstancePropertyListBaseC : public mRCBaseC,
                                          public metaObjListObjectCommonBaseTemplateC<mRCClassInstancePropertyC> {
public:
    mRCClassInstancePropertyListBaseC() = default;
    mRCClassInstancePropertyListBaseC(metaTreePtrT node, int owned) : mRCBaseC(node, owned) {}
    mRCClassInstancePropertyListBaseC(const metaObjectVirtualDataBaseC& source, int owned)
        : mRCBaseC(source, owned) {}
    ~mRCClassInstancePropertyListBaseC() override = default;
    M_RC_NODE_MEMBERS()
    using metaObjListObjectCommonBaseTemplateC<mRCClassInstancePropertyC>::getAt;
    using metaObjListObjectCommonBaseTemplateC<mRCClassInstancePropertyC>::getCount;

    // A new last child with the key; an empty view for an empty list.
    mRCClassInstancePropertyC appendProperty(const mzComStringC& key);
    // The first property whose "NAME" equals name (the count is read again
    // after every step). When none does and typeKey is not empty, a new
    // property with that key and name is appended and returned; with an
    // empty typeKey nothing is appended and the view is empty.
    mRCClassInstancePropertyC findProperty(const mzComStringC& name, const mzComStringC& typeKey);
};

// "RCIPL".
class mRCClassInstancePropertiesC : public mRCClassInstancePropertyListBaseC {
public:
    META_VIEW_CONSTRUCTORS(mRCClassInstancePropertiesC, mRCClassInstancePropertyListBaseC)
    ~mRCClassInstancePropertiesC() override = default;
    static const mzComStringC& typeKey();
};

// "RCIPAP": the elements of an array property.
class mRCClassInstanceArrayDataC : public mRCClassInstancePropertyListBaseC {
public:
    META_VIEW_CONSTRUCTORS(mRCClassInstanceArrayDataC, mRCClassInstancePropertyListBaseC)
    ~mRCClassInstanceArrayDataC() override = default;
    static const mzComStringC& typeKey();
};

typedef blockArrayT<mRCClassInstancePropertyC, 8> mRCPropertyListT;

// "RCCINS".
class mRCClassInstanceC : public mRCBaseC {
public:
    META_VIEW_CONSTRUCTORS(mRCClassInstanceC, mRCBaseC)
    ~mRCClassInstanceC() override = default;
    static const mzComStringC& typeKey();

    // A view on a new "RCCINS" node attached to no tree; the view owns the
    // node when owned is not 0.
    static mRCClassInstanceC create(int owned);

    mzComStringC getName(int* found = nullptr);
    void setName(const mzComStringC& name);
    void setName(const char* name);
    mRCClassInstancePropertiesC getProperties();
    mRCClassInstanceBaseClassesC getBaseClasses();
    // Whether "RCCIBC" is there; creates nothing.
    bool hasBaseClasses() const;

    // This instance when its "NAME" equals className, else the first match
    // in the base-class instances, depth first in their order; an empty
    // view when there is none.
    mRCClassInstanceC findInstanceOfClass(const mzComStringC& className);
    // Appends the properties this instance sees to out: its own, then those
    // of its base-class instances in order, skipping any whose "NAME" is
    // already in out (a derived class hides a base's namesake). An instance
    // named stopClassName contributes its own properties only when
    // includeStopClass is true and never those of its bases; an empty stop
    // name stops nowhere.
    void collectProperties(mRCPropertyListT& out, const mzComStringC& stopClassName, bool includeStopClass);
    void getAllProperties(mRCPropertyListT& out);
    // The first property named propertyName, in this instance and then its
    // base-class instances in order; names are folded to one letter case
    // when caseSensitive is false. The stop class is treated as in
    // collectProperties. An empty view when there is none.
    mRCClassInstancePropertyC findProperty(const mzComStringC& propertyName, bool caseSensitive,
                                           const mzComStringC& stopClassName = mzComStringC(),
                                           bool includeStopClass = true);
    // "RCCIBC" (found or created) becomes a copy of the source's value and
    // children.
    void setBaseClasses(const metaObjectVirtualDataBaseC& source);

private:
    void collectProperties(mRCPropertyListT& out, const mzComStringC& stopClassName, bool includeStopClass,
                           int depth);
    mRCClassInstancePropertyC findProperty(const mzComStringC& foldedName, bool caseSensitive,
                                           const mzComStringC& stopClassName, bool includeStopClass, int depth);
    mRCClassInstanceC findInstanceOfClass(const mzComStringC& className, int depth);
};

// "RCCIBC": the "RCCINS" base-class instances, by index.
class mRCClassInstanceBaseClassesC : public mRCBaseC, public metaObjKeyContainerTemplateC<mRCClassInstanceC> {
public:
    mRCClassInstanceBaseClassesC() = default;
    mRCClassInstanceBaseClassesC(metaTreePtrT node, int owned) : mRCBaseC(node, owned) {}
    mRCClassInstanceBaseClassesC(const metaObjectVirtualDataBaseC& source, int owned) : mRCBaseC(source, owned) {}
    ~mRCClassInstanceBaseClassesC() override = default;
    M_RC_NODE_MEMBERS()
    static const mzComStringC& typeKey();
    using metaObjKeyContainerTemplateC<mRCClassInstanceC>::getAt;
    using metaObjKeyContainerTemplateC<mRCClassInstanceC>::getChild;
    using metaObjKeyContainerTemplateC<mRCClassInstanceC>::getCount;
};

class mRCClassInstanceDoublePropertyC : public mRCClassInstancePropertyC {
public:
    META_VIEW_CONSTRUCTORS(mRCClassInstanceDoublePropertyC, mRCClassInstancePropertyC)
    ~mRCClassInstanceDoublePropertyC() override = default;
    static const mzComStringC& typeKey();
    double getValue(int* found = nullptr);
    void setValue(double value);
};

class mRCClassInstanceStringPropertyC : public mRCClassInstancePropertyC {
public:
    META_VIEW_CONSTRUCTORS(mRCClassInstanceStringPropertyC, mRCClassInstancePropertyC)
    ~mRCClassInstanceStringPropertyC() override = default;
    static const mzComStringC& typeKey();
    mzComStringC getValue(int* found = nullptr);
    void setValue(const mzComStringC& value);
};

class mRCClassInstanceClassPropertyC : public mRCClassInstancePropertyC {
public:
    META_VIEW_CONSTRUCTORS(mRCClassInstanceClassPropertyC, mRCClassInstancePropertyC)
    ~mRCClassInstanceClassPropertyC() override = default;
    static const mzComStringC& typeKey();
    // The "RCCINS" child: the instance that is the value.
    mRCClassInstanceC getInstance();
    // That child (found or created) becomes a copy of the source's value
    // and children.
    void setInstance(const metaObjectVirtualDataBaseC& source);
};

class mRCClassInstanceArrayPropertyC : public mRCClassInstancePropertyC {
public:
    META_VIEW_CONSTRUCTORS(mRCClassInstanceArrayPropertyC, mRCClassInstancePropertyC)
    ~mRCClassInstanceArrayPropertyC() override = default;
    static const mzComStringC& typeKey();
    mzComStringC getType(int* found = nullptr);
    void setType(const mzComStringC& type);
    mzComStringC getSubType(int* found = nullptr);
    void setSubType(const mzComStringC& subType);
    mRCClassInstanceArrayDataC getArrayData();
};

// ---------------------------------------------------------------------------
// Key predicates on a bare node; false for a null node or one without key.

bool isClassDefinitionNode(metaTreePtrT node);  // "RCCDEF"
bool isClassInstanceNode(metaTreePtrT node);    // "RCCINS"
bool isDoublePropertyNode(metaTreePtrT node);   // "RCDPD"
bool isStringPropertyNode(metaTreePtrT node);   // "RCDPS"
bool isClassPropertyNode(metaTreePtrT node);    // "RCDPCLASS"
bool isArrayPropertyNode(metaTreePtrT node);    // "RCDPA"

// ---------------------------------------------------------------------------
// Instantiation and lookup over a container whose "RCCDEF" children are the
// known classes.

// The number of "RCCDEF" (or "RCCINS") children of a container.
int countClassDefinitions(const metaObjKeyContainerC& container);
int countClassInstances(const metaObjKeyContainerC& container);

// The first "RCCDEF" child whose "NAME" equals name; an empty view when none.
mRCClassDefinitionC findClassDefinition(const metaObjKeyContainerC& container, const mzComStringC& name);

// out becomes an owning view on a new unattached "RCCINS" instance of the
// class; false, out unchanged, when the class is not in the container.
bool createClassInstance(const metaObjKeyContainerC& container, const mzComStringC& className,
                         mRCClassInstanceC& out);

// Fills the instance from the definition: its "NAME", its properties with
// the defaults and one base-class instance per base entry with modifier 0
// whose class is in the container. Existing content is not looked at: a
// second run appends everything again.
void instantiateClass(mRCClassInstanceC& instance, const mRCClassDefinitionC& definition,
                      const metaObjKeyContainerC& container);

// Appends one instance property per definition property of a known kind.
void buildInstanceProperties(mRCClassInstancePropertyListBaseC& instanceProperties,
                             const metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC>& definitionProperties,
                             const metaObjKeyContainerC& container);

// Whether the definition has className among its base classes, directly or
// through bases that are in the container (entries whose class is not in
// the container are ignored).
bool isDerivedFrom(const metaObjKeyContainerC& container, const mzComStringC& className,
                   const mRCClassDefinitionC& definition);
