/*
 * Builds and queries runtime class data kept as keyed meta tree nodes. Class definitions hold
 * named, typed properties with defaults and a list of base-class entries, and instances are
 * generated from them. Instantiation starts at createClassInstance or instantiateClass, finds
 * definitions by name in a container and copies each property's default into the instance. It then
 * recurses into class-typed properties, array elements and base classes, nesting each base as a
 * child instance. A chain of classes under construction and the kRuntimeClassMaxDepth bound stop
 * cyclic definitions from recursing forever, and lookups on a built instance search its own
 * properties before its bases, in order.
 */
#include "mRuntimeClass.h"

#include <vector>

#include "metaKeys.h"

namespace {

const char* const kName = "NAME";
const char* const kValue = "VALUE";
const char* const kDefaultValue = "DEFVALUE";
const char* const kType = "TYPE";
const char* const kSubType = "SUBTYPE";

mzComStringC readString(metaObjectC& record, const char* childKey, int* found) {
    return getTypedProperty<metaObjStrC>(record, childKey, found);
}

// The key test accepts a null node and reports it as no kind at all, which findInstanceOfClass
// relies on to tell a miss from a hit. The text passed by each caller must match the literal used
// by the corresponding typeKey.
bool classNodeKeyIs(metaTreePtrT node, const char* text) { return node && metaTreeKeyEquals(node, metaKey(text)); }

// The classes whose instantiation is under way on the current path, so
// that a class among its own bases, or a class-typed property of a class
// that contains it, is not instantiated again below itself.
typedef std::vector<mzComStringC> classChainT;

// A linear scan. The chain only gains an entry in instantiate below the depth bound, so it never
// holds more than kRuntimeClassMaxDepth names.
bool onChain(const classChainT& chain, const mzComStringC& name) {
    for (const mzComStringC& entry : chain)
        if (entry == name) return true;
    return false;
}

// Declared ahead because instantiate, buildProperties and createInstance recurse into one another.
void instantiate(mRCClassInstanceC& instance, mRCClassDefinitionC definition, const metaObjKeyContainerC& container,
                 classChainT& chain, int depth);
void buildProperties(mRCClassInstancePropertyListBaseC& instanceProperties,
                     const metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC>& definitionProperties,
                     const metaObjKeyContainerC& container, classChainT& chain, int depth);

// Looks up className, attaches a fresh instance node to out with the owning flag 1, then fills it.
// Returns false and leaves out alone when the class is unknown or no node is made. On success out
// is filled, though possibly cut short by the depth bound.
bool createInstance(const metaObjKeyContainerC& container, const mzComStringC& className, mRCClassInstanceC& out,
                    classChainT& chain, int depth) {
    mRCClassDefinitionC definition = findClassDefinition(container, className);
    if (!definition.isValid()) return false;
    metaTreePtrT node = metaTreeNewKeyNode(mRCClassInstanceC::typeKey());
    if (!node) return false;
    out.attach(node, 1);
    instantiate(out, definition, container, chain, depth);
    return true;
}

// Fills instance from definition in a fixed order: the name, then properties, then one child
// instance per base entry. The class name stays on chain while its properties and bases are built
// and is popped at the end, so a sibling branch may build the same class again.
void instantiate(mRCClassInstanceC& instance, mRCClassDefinitionC definition, const metaObjKeyContainerC& container,
                 classChainT& chain, int depth) {
    if (!instance.isValid() || !definition.isValid()) return;
    mzComStringC name = definition.getName();
    instance.setName(name);
    // At the depth bound the instance keeps only its name. Returning before the push keeps the
    // push and pop on chain balanced.
    if (depth >= kRuntimeClassMaxDepth) return;
    chain.push_back(name);

    mRCClassInstancePropertiesC properties = instance.getProperties();
    buildProperties(properties, definition.getProperties(), container, chain, depth);

    mRCBaseClassDefinitionEntriesC entries = definition.getBaseClassEntries();
    for (int i = 0; i < entries.getCount(); ++i) {
        mRCBaseClassDefinitionEntryC entry = entries.getAt(i);
        // Only base entries whose modifier value is 0 get a base instance; any other value skips
        // the entry.
        if (entry.getModifier().getValue() != 0) continue;
        mzComStringC baseName = entry.getName();
        // Example: A lists B as a base and B lists A. Building A pushes A and builds B below it,
        // and B's entry for A is skipped here because A is on the chain.
        if (onChain(chain, baseName)) continue;
        mRCClassDefinitionC base = findClassDefinition(container, baseName);
        // A base name with no definition in container is skipped without leaving a placeholder
        // child.
        if (!base.isValid()) continue;
        mRCClassInstanceBaseClassesC bases = instance.getBaseClasses();
        // The new base child is wrapped with flag 0, unlike the owning 1 that createInstance
        // passes to attach, because the base list holds the node.
        mRCClassInstanceC baseInstance(bases.appendNewChild(mRCClassInstanceC::typeKey()), 0);
        instantiate(baseInstance, base, container, chain, depth + 1);
    }
    chain.pop_back();
}

// The instance kind of an array's element definition key; empty for an
// unknown one.
mzComStringC instanceKindOf(const mzComStringC& definitionKind) {
    // Each definition key is paired with the instance key of the same kind, and both must match
    // the typeKey literals below. Example: an array whose TYPE is RCDPCLASS gets the instance type
    // RCIPCLASS.
    static const char* const pairs[][2] = {
        {"RCDPD", "RCIPD"}, {"RCDPS", "RCIPS"}, {"RCDPCLASS", "RCIPCLASS"}, {"RCDPA", "RCIPA"}};
    for (const auto& pair : pairs)
        if (definitionKind == metaKey(pair[0])) return metaKey(pair[1]);
    return mzComStringC();
}

// Appends one instance property per definition property, in definition order, choosing the branch
// by the definition node's key. Nodes with any other key add nothing. Class instances and array
// elements are built one level deeper, so the depth bound also limits nested arrays.
void buildProperties(mRCClassInstancePropertyListBaseC& instanceProperties,
                     const metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC>& definitionProperties,
                     const metaObjKeyContainerC& container, classChainT& chain, int depth) {
    // An invalid target list or reaching the depth bound ends the build without adding anything.
    if (!instanceProperties.isValid() || depth >= kRuntimeClassMaxDepth) return;
    // The instance's properties grow, the definition's stay as they are.
    blockArrayT<metaTreePtrT, 8> properties = definitionProperties.snapshot();
    for (uint64_t i = 0; i < properties.size(); ++i) {
        // A non-owning view on the snapshot entry; a null tree pointer is skipped just below.
        mRCClassDefinitionPropertyC p(properties[i], 0);
        metaTreePtrT node = p.getTreePtr();
        if (!node) continue;
        if (isDoublePropertyNode(node)) {
            mRCClassInstanceDoublePropertyC target(instanceProperties.appendProperty(mRCClassInstanceDoublePropertyC::typeKey()), 0);
            target.setName(p.getName());
            // The instance value starts as the definition's default value.
            target.setValue(mRCClassDefinitionDoublePropertyC(node, 0).getDefaultValue());
        } else if (isStringPropertyNode(node)) {
            mRCClassInstanceStringPropertyC target(instanceProperties.appendProperty(mRCClassInstanceStringPropertyC::typeKey()), 0);
            target.setName(p.getName());
            target.setValue(mRCClassDefinitionStringPropertyC(node, 0).getDefaultValue());
        } else if (isClassPropertyNode(node)) {
            mRCClassInstanceClassPropertyC target(instanceProperties.appendProperty(mRCClassInstanceClassPropertyC::typeKey()), 0);
            target.setName(p.getName());
            mzComStringC className = mRCClassDefinitionClassPropertyC(node, 0).getClassName();
            // A class already being built on this path leaves the property named but without an
            // instance. Example: in class A, a property of class A stays empty.
            if (onChain(chain, className)) continue;
            // The temporary owns its node and releases it when it goes.
            mRCClassInstanceC value;
            // A failed lookup also leaves the property without an instance. On success,
            // setInstance assigns the built tree's content into the property's instance child.
            if (createInstance(container, className, value, chain, depth + 1)) target.setInstance(value);
        } else if (isArrayPropertyNode(node)) {
            mRCClassDefinitionArrayPropertyC definition(node, 0);
            mRCClassInstanceArrayPropertyC target(instanceProperties.appendProperty(mRCClassInstanceArrayPropertyC::typeKey()), 0);
            target.setName(p.getName());
            // An element kind missing from instanceKindOf gives an empty TYPE, but the elements
            // are still built.
            mzComStringC kind = instanceKindOf(definition.getType());
            target.setType(kind);
            // The subtype is carried over only when the elements are class properties.
            if (kind == mRCClassInstanceClassPropertyC::typeKey()) target.setSubType(definition.getSubType());
            mRCClassInstanceArrayDataC elements = target.getArrayData();
            // Element definitions go into the array's data list under the same rules, one level
            // deeper.
            buildProperties(elements, definition.getArrayData(), container, chain, depth + 1);
        }
    }
}

// A depth-first search of the base entries for one named className. visited holds the definition
// nodes already searched, so a cyclic or diamond-shaped hierarchy is walked once, and a revisit
// answers false. A base counts only if its definition exists in container, and modifiers are not
// checked, unlike in instantiate. Example: C has base B and B has base A; asking about A from C
// finds B, compares B's name, then recurses into B and matches A.
bool derivedFrom(const metaObjKeyContainerC& container, const mzComStringC& className, mRCClassDefinitionC definition,
                 std::vector<metaTreePtrT>& visited, int depth) {
    if (!definition.isValid() || depth >= kRuntimeClassMaxDepth) return false;
    for (metaTreePtrT seen : visited)
        if (seen == definition.getTreePtr()) return false;
    visited.push_back(definition.getTreePtr());
    mRCBaseClassDefinitionEntriesC entries = definition.getBaseClassEntries();
    for (int i = 0; i < entries.getCount(); ++i) {
        mzComStringC name = entries.getAt(i).getName();
        mRCClassDefinitionC base = findClassDefinition(container, name);
        if (!base.isValid()) continue;
        if (name == className || derivedFrom(container, className, base, visited, depth + 1)) return true;
    }
    return false;
}

// Takes text by value so the caller's string is left unchanged. Case-insensitive comparisons pass
// both sides through here.
mzComStringC folded(mzComStringC text, bool caseSensitive) {
    if (!caseSensitive) text.caseFold();
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Keys

const mzComStringC& mRCItemModifierC::typeKey() { return metaKeyOnce<"RCIM">(); }
// Nodes are classified by comparing keys, so each literal here must equal the one in the matching
// is*Node test and in instanceKindOf's table.
const mzComStringC& mRCClassDefinitionDoublePropertyC::typeKey() { return metaKeyOnce<"RCDPD">(); }
const mzComStringC& mRCClassDefinitionStringPropertyC::typeKey() { return metaKeyOnce<"RCDPS">(); }
const mzComStringC& mRCClassDefinitionClassPropertyC::typeKey() { return metaKeyOnce<"RCDPCLASS">(); }
const mzComStringC& mRCClassDefinitionArrayPropertyC::typeKey() { return metaKeyOnce<"RCDPA">(); }
const mzComStringC& mRCClassDefinitionArrayDataC::typeKey() { return metaKeyOnce<"RCDPAP">(); }
const mzComStringC& mRCClassDefinitionPropertiesC::typeKey() { return metaKeyOnce<"RCDPL">(); }
const mzComStringC& mRCBaseClassDefinitionEntryC::typeKey() { return metaKeyOnce<"RCBE">(); }
const mzComStringC& mRCBaseClassDefinitionEntriesC::typeKey() { return metaKeyOnce<"RCBL">(); }
const mzComStringC& mRCClassDefinitionC::typeKey() { return metaKeyOnce<"RCCDEF">(); }
const mzComStringC& mRCClassInstancePropertiesC::typeKey() { return metaKeyOnce<"RCIPL">(); }
const mzComStringC& mRCClassInstanceArrayDataC::typeKey() { return metaKeyOnce<"RCIPAP">(); }
const mzComStringC& mRCClassInstanceC::typeKey() { return metaKeyOnce<"RCCINS">(); }
const mzComStringC& mRCClassInstanceBaseClassesC::typeKey() { return metaKeyOnce<"RCCIBC">(); }
const mzComStringC& mRCClassInstanceDoublePropertyC::typeKey() { return metaKeyOnce<"RCIPD">(); }
const mzComStringC& mRCClassInstanceStringPropertyC::typeKey() { return metaKeyOnce<"RCIPS">(); }
const mzComStringC& mRCClassInstanceClassPropertyC::typeKey() { return metaKeyOnce<"RCIPCLASS">(); }
const mzComStringC& mRCClassInstanceArrayPropertyC::typeKey() { return metaKeyOnce<"RCIPA">(); }

bool isClassDefinitionNode(metaTreePtrT node) { return classNodeKeyIs(node, "RCCDEF"); }
bool isClassInstanceNode(metaTreePtrT node) { return classNodeKeyIs(node, "RCCINS"); }
bool isDoublePropertyNode(metaTreePtrT node) { return classNodeKeyIs(node, "RCDPD"); }
bool isStringPropertyNode(metaTreePtrT node) { return classNodeKeyIs(node, "RCDPS"); }
bool isClassPropertyNode(metaTreePtrT node) { return classNodeKeyIs(node, "RCDPCLASS"); }
bool isArrayPropertyNode(metaTreePtrT node) { return classNodeKeyIs(node, "RCDPA"); }

// ---------------------------------------------------------------------------
// Record accessors

mzComStringC mRCClassPropertyBaseC::getName(int* found) { return readString(*this, kName, found); }
void mRCClassPropertyBaseC::setName(const mzComStringC& name) { setTypedProperty<metaObjStrC>(*this, kName, name); }
// The expression is stored in its own EXPR child, apart from VALUE.
void mRCClassInstancePropertyC::setExprString(const mzComStringC& expression) {
    setTypedProperty<metaObjStrC>(*this, "EXPR", expression);
}

double mRCClassDefinitionDoublePropertyC::getDefaultValue(int* found) {
    return getTypedProperty<metaObjDoubleC>(*this, kDefaultValue, found);
}

mzComStringC mRCClassDefinitionStringPropertyC::getDefaultValue(int* found) {
    return readString(*this, kDefaultValue, found);
}

mzComStringC mRCClassDefinitionClassPropertyC::getClassName(int* found) { return readString(*this, "CLNM", found); }

mzComStringC mRCClassDefinitionArrayPropertyC::getType(int* found) { return readString(*this, kType, found); }
mzComStringC mRCClassDefinitionArrayPropertyC::getSubType(int* found) { return readString(*this, kSubType, found); }
mRCClassDefinitionArrayDataC mRCClassDefinitionArrayPropertyC::getArrayData() {
    return mRCClassDefinitionArrayDataC(getOrCreateChild(mRCClassDefinitionArrayDataC::typeKey()), 0);
}

mzComStringC mRCBaseClassDefinitionEntryC::getName(int* found) { return readString(*this, kName, found); }
void mRCBaseClassDefinitionEntryC::setName(const mzComStringC& name) {
    setTypedProperty<metaObjStrC>(*this, kName, name);
}
// Wraps the modifier child as a non-owning view; instantiate compares its value with 0.
mRCItemModifierC mRCBaseClassDefinitionEntryC::getModifier() {
    return mRCItemModifierC(getOrCreateChild(mRCItemModifierC::typeKey()), 0);
}

mzComStringC mRCClassDefinitionC::getName(int* found) { return readString(*this, kName, found); }
void mRCClassDefinitionC::setName(const mzComStringC& name) { setTypedProperty<metaObjStrC>(*this, kName, name); }
mRCClassDefinitionPropertiesC mRCClassDefinitionC::getProperties() {
    return mRCClassDefinitionPropertiesC(getOrCreateChild(mRCClassDefinitionPropertiesC::typeKey()), 0);
}
mRCBaseClassDefinitionEntriesC mRCClassDefinitionC::getBaseClassEntries() {
    return mRCBaseClassDefinitionEntriesC(getOrCreateChild(mRCBaseClassDefinitionEntriesC::typeKey()), 0);
}
int mRCClassDefinitionC::getBaseClassEntryCount() { return getBaseClassEntries().getCount(); }

mRCClassInstancePropertyC mRCClassInstancePropertyListBaseC::appendProperty(const mzComStringC& propertyKey) {
    return mRCClassInstancePropertyC(mRCBaseC::appendNewChild(propertyKey), 0);
}

// The first property with an equal name wins, compared case-sensitively. If none matches, a
// non-empty propertyKey appends a property of that kind with the name set. An empty key returns an
// empty property and leaves the list unchanged.
mRCClassInstancePropertyC mRCClassInstancePropertyListBaseC::findProperty(const mzComStringC& name,
                                                                          const mzComStringC& propertyKey) {
    for (int i = 0; i < getCount(); ++i) {
        mRCClassInstancePropertyC property = getAt(i);
        if (property.getName() == name) return property;
    }
    if (propertyKey.isEmpty()) return mRCClassInstancePropertyC();
    mRCClassInstancePropertyC added = appendProperty(propertyKey);
    added.setName(name);
    return added;
}

double mRCClassInstanceDoublePropertyC::getValue(int* found) {
    return getTypedProperty<metaObjDoubleC>(*this, kValue, found);
}
void mRCClassInstanceDoublePropertyC::setValue(double value) {
    setTypedProperty<metaObjDoubleC>(*this, kValue, value);
}

mzComStringC mRCClassInstanceStringPropertyC::getValue(int* found) { return readString(*this, kValue, found); }
void mRCClassInstanceStringPropertyC::setValue(const mzComStringC& value) {
    setTypedProperty<metaObjStrC>(*this, kValue, value);
}

mRCClassInstanceC mRCClassInstanceClassPropertyC::getInstance() {
    return mRCClassInstanceC(getOrCreateChild(mRCClassInstanceC::typeKey()), 0);
}
// The source's tree content is assigned into the instance child fetched through getInstance, not
// into this property node itself.
void mRCClassInstanceClassPropertyC::setInstance(const metaObjectVirtualDataBaseC& source) {
    mRCClassInstanceC target = getInstance();
    target.assignContent(source.getTreePtr(), 0);
}

mzComStringC mRCClassInstanceArrayPropertyC::getType(int* found) { return readString(*this, kType, found); }
void mRCClassInstanceArrayPropertyC::setType(const mzComStringC& type) {
    setTypedProperty<metaObjStrC>(*this, kType, type);
}
mzComStringC mRCClassInstanceArrayPropertyC::getSubType(int* found) { return readString(*this, kSubType, found); }
void mRCClassInstanceArrayPropertyC::setSubType(const mzComStringC& subType) {
    setTypedProperty<metaObjStrC>(*this, kSubType, subType);
}
mRCClassInstanceArrayDataC mRCClassInstanceArrayPropertyC::getArrayData() {
    return mRCClassInstanceArrayDataC(getOrCreateChild(mRCClassInstanceArrayDataC::typeKey()), 0);
}

// ---------------------------------------------------------------------------
// Instances

mRCClassInstanceC mRCClassInstanceC::create(int owned) {
    mRCClassInstanceC instance;
    // owned is passed straight to attach; createInstance uses 1 for a node the wrapper owns.
    instance.attach(metaTreeNewKeyNode(typeKey()), owned);
    return instance;
}

mzComStringC mRCClassInstanceC::getName(int* found) { return readString(*this, kName, found); }
void mRCClassInstanceC::setName(const mzComStringC& name) { setTypedProperty<metaObjStrC>(*this, kName, name); }

mRCClassInstancePropertiesC mRCClassInstanceC::getProperties() {
    return mRCClassInstancePropertiesC(getOrCreateChild(mRCClassInstancePropertiesC::typeKey()), 0);
}

mRCClassInstanceBaseClassesC mRCClassInstanceC::getBaseClasses() {
    return mRCClassInstanceBaseClassesC(getOrCreateChild(mRCClassInstanceBaseClassesC::typeKey()), 0);
}

// Only tests whether the base-classes child exists, unlike getBaseClasses, so the searches below
// check this before fetching the list.
bool mRCClassInstanceC::hasBaseClasses() const { return hasChild(mRCClassInstanceBaseClassesC::typeKey()); }

void mRCClassInstanceC::setBaseClasses(const metaObjectVirtualDataBaseC& source) {
    mRCClassInstanceBaseClassesC target = getBaseClasses();
    target.mRCBaseC::assignContent(source.getTreePtr(), 0);
}

mRCClassInstanceC mRCClassInstanceC::findInstanceOfClass(const mzComStringC& className) {
    return findInstanceOfClass(className, 0);
}

// Searches depth-first: this instance first, then its base instances in list order. The first hit
// comes back as a non-owning view on the matched node. A miss returns an empty instance, whose
// null tree pointer fails isClassInstanceNode in the caller's loop.
mRCClassInstanceC mRCClassInstanceC::findInstanceOfClass(const mzComStringC& className, int depth) {
    if (!isValid()) return mRCClassInstanceC();
    if (getName() == className) return mRCClassInstanceC(getTreePtr(), 0);
    if (depth >= kRuntimeClassMaxDepth || !hasBaseClasses()) return mRCClassInstanceC();
    mRCClassInstanceBaseClassesC bases = getBaseClasses();
    for (int i = 0; i < bases.getCount(); ++i) {
        mRCClassInstanceC found = bases.getAt(i).findInstanceOfClass(className, depth + 1);
        if (isClassInstanceNode(found.getTreePtr())) return found;
    }
    return mRCClassInstanceC();
}

void mRCClassInstanceC::collectProperties(mRCPropertyListT& out, const mzComStringC& stopClassName,
                                          bool includeStopClass) {
    collectProperties(out, stopClassName, includeStopClass, 0);
}

// An empty stop name never matches any class, so the whole hierarchy is gathered.
void mRCClassInstanceC::getAllProperties(mRCPropertyListT& out) { collectProperties(out, mzComStringC(), true, 0); }

// Gathers properties from this instance, then from its bases depth-first, keeping the first
// property found for each name. A derived class's property therefore hides a base's property of
// the same name, and an earlier base wins over a later one. When stopClassName is set, the
// instance with that name adds its own properties only if includeStopClass, and its bases are
// never visited.
void mRCClassInstanceC::collectProperties(mRCPropertyListT& out, const mzComStringC& stopClassName,
                                          bool includeStopClass, int depth) {
    if (!isValid()) return;
    bool isStop = !stopClassName.isEmpty() && getName() == stopClassName;
    if (isStop && !includeStopClass) return;
    mRCClassInstancePropertiesC properties = getProperties();
    for (int i = 0; i < properties.getCount(); ++i) {
        mRCClassInstancePropertyC property = properties.getAt(i);
        mzComStringC name = property.getName();
        bool seen = false;
        // Compares against everything already in out, entries the caller put there included, so
        // collection cost grows with the square of the property count.
        for (uint64_t k = 0; k < out.size() && !seen; ++k) seen = out[k].getName() == name;
        if (!seen) out.pushBack(property);
    }
    if (isStop || depth >= kRuntimeClassMaxDepth || !hasBaseClasses()) return;
    mRCClassInstanceBaseClassesC bases = getBaseClasses();
    for (int i = 0; i < bases.getCount(); ++i)
        bases.getAt(i).collectProperties(out, stopClassName, includeStopClass, depth + 1);
}

// The requested name is folded once here; the overload below folds each stored name as it
// compares.
mRCClassInstancePropertyC mRCClassInstanceC::findProperty(const mzComStringC& propertyName, bool caseSensitive,
                                                          const mzComStringC& stopClassName, bool includeStopClass) {
    return findProperty(folded(propertyName, caseSensitive), caseSensitive, stopClassName, includeStopClass, 0);
}

// Uses the same order and stop rules as collectProperties: own properties first, then bases
// depth-first, and the first match wins. Example: with caseSensitive false, asking for Width
// matches a stored WIDTH because both fold to the same text.
mRCClassInstancePropertyC mRCClassInstanceC::findProperty(const mzComStringC& foldedName, bool caseSensitive,
                                                          const mzComStringC& stopClassName, bool includeStopClass,
                                                          int depth) {
    if (!isValid()) return mRCClassInstancePropertyC();
    bool isStop = !stopClassName.isEmpty() && getName() == stopClassName;
    if (isStop && !includeStopClass) return mRCClassInstancePropertyC();
    mRCClassInstancePropertiesC properties = getProperties();
    for (int i = 0; i < properties.getCount(); ++i) {
        mRCClassInstancePropertyC property = properties.getAt(i);
        if (folded(property.getName(), caseSensitive) == foldedName) return property;
    }
    if (isStop || depth >= kRuntimeClassMaxDepth || !hasBaseClasses()) return mRCClassInstancePropertyC();
    mRCClassInstanceBaseClassesC bases = getBaseClasses();
    for (int i = 0; i < bases.getCount(); ++i) {
        mRCClassInstancePropertyC found =
            bases.getAt(i).findProperty(foldedName, caseSensitive, stopClassName, includeStopClass, depth + 1);
        // hasKey tells a real hit from the empty property that a miss returns.
        if (found.hasKey()) return found;
    }
    return mRCClassInstancePropertyC();
}

// ---------------------------------------------------------------------------
// Instantiation and lookup

int countClassDefinitions(const metaObjKeyContainerC& container) {
    return container.getCount(mRCClassDefinitionC::typeKey());
}

int countClassInstances(const metaObjKeyContainerC& container) {
    return container.getCount(mRCClassInstanceC::typeKey());
}

// A linear scan over definitions in container order. With duplicate names the first wins, and a
// miss returns an empty definition that callers check with isValid.
mRCClassDefinitionC findClassDefinition(const metaObjKeyContainerC& container, const mzComStringC& name) {
    mzComStringC definitionKey = mRCClassDefinitionC::typeKey();
    int count = container.getCount(definitionKey);
    for (int i = 0; i < count; ++i) {
        mRCClassDefinitionC definition(container.getChild(definitionKey, i), 0);
        if (definition.isValid() && definition.getName() == name) return definition;
    }
    return mRCClassDefinitionC();
}

bool createClassInstance(const metaObjKeyContainerC& container, const mzComStringC& className,
                         mRCClassInstanceC& out) {
    // Each top-level call starts from an empty chain at depth 0.
    classChainT chain;
    return createInstance(container, className, out, chain, 0);
}

void instantiateClass(mRCClassInstanceC& instance, const mRCClassDefinitionC& definition,
                      const metaObjKeyContainerC& container) {
    classChainT chain;
    // The const definition is rewrapped as a non-owning view on the same node so it can be passed
    // by value.
    instantiate(instance, mRCClassDefinitionC(definition.getTreePtr(), 0), container, chain, 0);
}

void buildInstanceProperties(mRCClassInstancePropertyListBaseC& instanceProperties,
                             const metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC>& definitionProperties,
                             const metaObjKeyContainerC& container) {
    classChainT chain;
    buildProperties(instanceProperties, definitionProperties, container, chain, 0);
}

bool isDerivedFrom(const metaObjKeyContainerC& container, const mzComStringC& className,
                   const mRCClassDefinitionC& definition) {
    std::vector<metaTreePtrT> visited;
    return derivedFrom(container, className, mRCClassDefinitionC(definition.getTreePtr(), 0), visited, 0);
}

mzComStringC mRCClassInstancePropertyC::getTextValue() const {
    // Reads the VALUE child directly as a string, whatever kind of property this is. A missing
    // VALUE child gives an empty string.
    metaTreePtrT value = findChild(mzComStringC("VALUE"));
    if (!value) return mzComStringC();
    return metaObjStrC(value, 0).get(nullptr);
}
