/*
 * Implements the option tree of interface libraries. Pages hold item, type and group lists whose
 * elements are named by an "ID" child matched ignoring case. A value is stored as the child of a
 * "VAL" node, with the child of "DEFVAL" read in its place when "VAL" has none. Page lists find,
 * add and merge pages by ID and copy values between pages; a merge keeps this page's entries and
 * drops values of its own that equal the other page's. List and child accessors find or create
 * their nodes, so reading can grow the tree, and built-in pages live in one shared list that
 * starts with the batch-export page.
 */
#include "mDllIfaceOptions.h"

#include "mDllBatchExportPage.h"
#include "metaKeys.h"
#include "metaNumberText.h"
#include "metaObjScalar.h"

namespace {

// These are the type names an item can use directly; an item whose TYP is not one of them is
// resolved through the page's type list in isTextItem.
const char* const kBuiltInTypes[] = {"int", "str", "dbl", "intsel", "strsel", "file", "bool", "compound", "dir"};
// This is the subset of the built-in types whose values are text.
const char* const kTextTypes[] = {"str", "strsel", "file", "dir"};

template <size_t N>
bool isOneOf(const mzComStringC& text, const char* const (&names)[N]) {
    // Each name is turned into a key with metaKey before it is compared with ==.
    for (const char* name : names)
        if (text == metaKey(name)) return true;
    return false;
}

// Selection types may carry a "VAL" with no child, so the value tests below treat them apart from
// the other types.
bool isSelectionType(const mzComStringC& type) { return type == metaKey("intsel") || type == metaKey("strsel"); }

bool sameId(const mzComStringC& a, const mzComStringC& b) { return a.compare(b, 0) == 0; }

mzComStringC stringOf(metaObjectC& view, const char* name) { return getTypedProperty<metaObjStrC>(view, name); }

// The first element of the container whose "ID" equals id ignoring case,
// and its index among the elements; an empty view and -1 when none.
template <class ListT>
auto findById(const ListT& list, const mzComStringC& id, int* index = nullptr) {
    // The count is read once, and the element type is whatever getAt returns.
    int count = list.getCount();
    for (int i = 0; i < count; ++i) {
        auto element = list.getAt(i);
        // The first match wins, so among elements with duplicate IDs the later ones are never
        // found.
        if (sameId(element.getId(), id)) {
            if (index) *index = i;
            return element;
        }
    }
    if (index) *index = -1;
    // decltype only names the element type here; getAt is not called, so the miss returns that
    // type default-constructed.
    return decltype(list.getAt(0))();
}

template <class ListT>
auto findOrAdd(ListT list, const mzComStringC& id) {
    auto element = findById(list, id);
    // A new element is appended at the end and given the id with the case it was passed in.
    if (!element.isValid()) {
        element = list.addNew();
        element.setId(id);
    }
    return element;
}

// Detaches the element and frees it.
bool removeNode(metaObjectC element) {
    // An empty view, as left by a failed find, gives false without touching the tree.
    if (!element.isValid()) return false;
    element.detach(1);  // the view now owns the node and frees it
    return true;
}

template <class ListT>
bool removeById(ListT list, const mzComStringC& id) {
    int index = -1;
    findById(list, id, &index);
    // removeAt is reached only for a found index, and its result is the answer.
    return index >= 0 && list.removeAt(index);
}

// Appends copies of the other list's elements whose "ID" this page's list
// (mine(), found or created when an element is looked up) lacks.
template <class MineF, class ListT>
void appendMissing(MineF&& mine, const ListT& theirs) {
    int count = theirs.getCount();
    for (int i = 0; i < count; ++i) {
        auto element = theirs.getAt(i);
        // mine() is called for every lookup and append, not once. Elements copied earlier in the
        // loop are therefore seen by later lookups, so an ID repeated in theirs is copied only
        // once.
        if (findById(mine(), element.getId()).isValid()) continue;
        mine().addNew().assignContent(element.getTreePtr(), 0);
    }
}

// Appends the text when no equal one is there yet.
void addDistinct(mDllIfaceTextListT& list, const mzComStringC& text) {
    // Each text is checked against the whole list, so n texts cost about n squared comparisons.
    for (uint64_t i = 0; i < list.size(); ++i)
        if (list[i] == text) return;
    list.pushBack(text);
}

// A page without "ID" cannot be matched by findPage, so the page-list operations refuse it.
bool hasPageId(mDllIfaceOptionPageC& page) { return page.isValid() && page.hasChild(metaKey("ID")); }

// The value nodes of the list, made by make, replace its children.
template <class T, class MakeF>
void replaceValues(metaObjectC& list, const blockArrayT<T, 8>& values, MakeF&& make) {
    // An empty view has no node and is left untouched.
    metaTreePtrT node = list.getTreePtr();
    if (!node) return;
    // Each old child is detached before it is released, so the list never keeps a pointer to a
    // freed node.
    while (metaTreePtrT child = node.getFirstChild()) {
        metaTreeDetach(child);
        metaTreeRelease(child);
    }
    for (uint64_t i = 0; i < values.size(); ++i) {
        metaTreePtrT value = make(values[i]);
        // A value that cannot be appended is released here, and a null from make is skipped.
        if (value && !list.appendChild(value, 0)) metaTreeRelease(value);
    }
}

}  // namespace

const mzComStringC& mDllIfaceOptItemC::typeKey() { return metaKeyOnce<"OPTITEM">(); }
const mzComStringC& mDllIfaceOptTypeC::typeKey() { return metaKeyOnce<"OPTTYPE">(); }
const mzComStringC& mDllIfaceOptGroupC::typeKey() { return metaKeyOnce<"OPTGROUP">(); }
const mzComStringC& mDllIfaceOptDepInfoC::typeKey() { return metaKeyOnce<"DEP">(); }
const mzComStringC& mDllIfaceOptGroupListC::typeKey() { return metaKeyOnce<"OPTGROUPS">(); }
const mzComStringC& mDllIfaceOptItemListC::typeKey() { return metaKeyOnce<"OPTITEMS">(); }
const mzComStringC& mDllIfaceOptTypeListC::typeKey() { return metaKeyOnce<"OPTTYPES">(); }
const mzComStringC& mDllIfaceOptShowInAppC::typeKey() { return metaKeyOnce<"SHOWINAPP">(); }
const mzComStringC& mDllIfaceOptionPageC::typeKey() { return metaKeyOnce<"OPTPAGE">(); }
const mzComStringC& mDllIfaceLocalOptionPagesC::typeKey() { return metaKeyOnce<"TRANSFEROPTPAGES">(); }
const mzComStringC& mDllIfaceOptionsC::typeKey() { return metaKeyOnce<"OPTIONS">(); }

// ---------------------------------------------------------------------------
// Options and their values

mzComStringC mDllIfaceOptBaseC::getId() { return stringOf(*this, "ID"); }
void mDllIfaceOptBaseC::setId(const mzComStringC& id) { setTypedProperty<metaObjStrC>(*this, "ID", id); }
bool mDllIfaceOptBaseC::hasId() const { return hasChild(metaKey("ID")); }
mzComStringC mDllIfaceOptBaseC::getType() { return stringOf(*this, "TYP"); }
void mDllIfaceOptBaseC::setType(const mzComStringC& type) { setTypedProperty<metaObjStrC>(*this, "TYP", type); }
bool mDllIfaceOptBaseC::hasType() const { return hasChild(metaKey("TYP")); }
// Defaults are stored as doubles whatever the item's type is, and so is HIG below.
void mDllIfaceOptBaseC::setDefault(double value) { setTypedProperty<metaObjDoubleC>(*this, "DEFVAL", value); }
bool mDllIfaceOptBaseC::hasDefault() const { return hasChild(metaKey("DEFVAL")); }
void mDllIfaceOptBaseC::setHig(double value) { setTypedProperty<metaObjDoubleC>(*this, "HIG", value); }

namespace {

// The first child of "VAL", else of "DEFVAL"; null when neither has one.
metaTreePtrT firstChildOf(const metaObjectC& option, const char* name) {
    // A missing node and one without children both give null, so an empty "VAL" counts here as no
    // value.
    metaTreePtrT child = option.findChild(metaKey(name));
    return child ? child.getFirstChild() : metaTreePtrT();
}

metaTreePtrT valueNode(const metaObjectC& option) {
    metaTreePtrT value = firstChildOf(option, "VAL");
    // An empty "VAL" falls through to "DEFVAL", just like a missing one.
    return value ? value : firstChildOf(option, "DEFVAL");
}

}  // namespace

bool mDllIfaceOptBaseC::hasValue() {
    // For selection types the presence of "VAL" is enough, even when it is empty; other types need
    // a child in it. "DEFVAL" never counts as a value here.
    if (isSelectionType(getType())) return hasChild(metaKey("VAL"));
    return bool(firstChildOf(*this, "VAL"));
}

mzComStringC mDllIfaceOptBaseC::getStringValue() const {
    metaTreePtrT value = valueNode(*this);
    mzComStringC text;
    if (!value) return text;
    // A string node is tried first, then a number node; a node of any other kind gives the empty
    // text.
    if (metaTreeGetString(value, text)) return text;
    double number = 0.0;
    if (metaTreeGetDouble(value, &number)) return doubleToString(number, 'g', 14);
    return mzComStringC();
}

double mDllIfaceOptBaseC::getNumberValue() const {
    metaTreePtrT value = valueNode(*this);
    mzComStringC text;
    if (!value) return 0.0;
    if (metaTreeGetString(value, text)) return text.toDouble();
    double number = 0.0;
    return metaTreeGetDouble(value, &number) ? number : 0.0;
}

// This uses the same lookup as getNumberValue, so no value node at all gives 0.
int mDllIfaceOptBaseC::getIntValue() const { return metaNumberToInt(getNumberValue()); }
bool mDllIfaceOptBaseC::getBoolValue() const { return getNumberValue() != 0.0; }

mzComStringC mDllIfaceOptBaseC::getStringValueOr(const mzComStringC& fallback) {
    // hasValue ignores "DEFVAL", so an option with only a default returns the fallback here, not
    // the default that getStringValue would read; the other Or variants do the same.
    return hasValue() ? getStringValue() : fallback;
}
mzComStringC mDllIfaceOptBaseC::getStringValueOr(const char* fallback) {
    return hasValue() ? getStringValue() : mzComStringC(fallback, -1);
}
double mDllIfaceOptBaseC::getNumberValueOr(double fallback) { return hasValue() ? getNumberValue() : fallback; }
int mDllIfaceOptBaseC::getIntValueOr(int fallback) { return hasValue() ? getIntValue() : fallback; }
bool mDllIfaceOptBaseC::getBoolValueOr(bool fallback) { return hasValue() ? getBoolValue() : fallback; }

namespace {

// "VAL" of the option replaced by a new last child holding value.
void replaceValue(metaObjectC& option, metaTreePtrT value) {
    // The node is released on every failing path, so the caller hands over ownership in every
    // case.
    if (!option.isValid() || !value) {
        metaTreeRelease(value);
        return;
    }
    // The old "VAL" is removed before the new one is appended as the last child.
    option.removeChild(metaKey("VAL"));
    if (!option.appendNewChild(metaKey("VAL"), value, 0)) metaTreeRelease(value);
}

}  // namespace

void mDllIfaceOptBaseC::setStringValue(const mzComStringC& value) {
    if (!isValid()) return;
    // A fresh node is built on each call and handed to replaceValue, which takes charge of it.
    metaTreePtrT node = metaTreeNewNode();
    metaTreeSetString(node, value);
    replaceValue(*this, node);
}

void mDllIfaceOptBaseC::setNumberValue(double value) {
    if (!isValid()) return;
    metaTreePtrT node = metaTreeNewNode();
    metaTreeSetDouble(node, value);
    replaceValue(*this, node);
}

mzComStringC mDllIfaceOptBaseC::getValueNodeText() {
    // Only "VAL" is read; "DEFVAL" plays no part in this text.
    metaTreePtrT value = findChild(metaKey("VAL"));
    if (!value) return mzComStringC();
    // An empty "VAL" gives text only for selection types, matching hasValue.
    if (!isSelectionType(getType()) && !value.getFirstChild()) return mzComStringC();
    return metaTreeValueText(value, 1, 0);
}

void mDllIfaceOptBaseC::setValueNodeText(mzComStringC text) {
    if (!isValid()) return;
    // The old "VAL" goes first, so an empty text or one that does not parse leaves the option
    // without a value.
    removeChild(metaKey("VAL"));
    if (text.length() <= 0) return;
    metaTreePtrT parsed = metaTreeParseText(text);
    if (!parsed) return;
    // Only a single "VAL" node may stand in the option: a text of another
    // key or of several nodes would bring foreign children into it.
    bool single = !parsed.getNext() && metaTreeKeyEquals(parsed, metaKey("VAL"));
    // As in hasValue, an option that is not a selection type only takes a "VAL" that has a child.
    bool valued = isSelectionType(getType()) || parsed.getFirstChild();
    // A parse that is rejected or cannot be appended is released here.
    if (!single || !valued || !appendChild(parsed, 0)) metaTreeRelease(parsed);
}

bool mDllIfaceOptBaseC::isBuiltInType() const {
    metaTreePtrT type = findChild(metaKey("TYP"));
    // Only the option's own "TYP" child is checked; without one the option is not built-in.
    return type && isOneOf(metaObjStrC(type, 0).getValue(), kBuiltInTypes);
}

bool mDllIfaceOptBaseC::isTextType() const {
    metaTreePtrT type = findChild(metaKey("TYP"));
    return type && isOneOf(metaObjStrC(type, 0).getValue(), kTextTypes);
}

void mDllIfaceOptBaseC::copyValueFrom(mDllIfaceOptBaseC source) {
    if (!isValid()) return;
    // The copies are taken before this option's own children are removed,
    // so that an option copying from itself keeps its values.
    metaTreePtrT value = source.hasValue() ? source.findChild(metaKey("VAL")) : metaTreePtrT();
    metaTreePtrT valueCopy = value ? metaTreeCopy(value, false) : metaTreePtrT();
    metaTreePtrT def = source.findChild(metaKey("DEFVAL"));
    metaTreePtrT defCopy = def ? metaTreeCopy(def, false) : metaTreePtrT();
    // Only what the source has is replaced: without a source value this option keeps its own
    // "VAL", and the same holds for "DEFVAL". An empty "VAL" of a type that is not a selection
    // type is not copied, because hasValue rejects it.
    if (value) {
        removeChild(metaKey("VAL"));
        if (valueCopy && !appendChild(valueCopy, 0)) metaTreeRelease(valueCopy);
    }
    if (def) {
        removeChild(metaKey("DEFVAL"));
        if (defCopy && !appendChild(defCopy, 0)) metaTreeRelease(defCopy);
    }
}

void mDllIfaceOptBaseC::copyContentFrom(const metaObjectC& other) {
    if (!isValid() || !other.isValid()) return;
    assignContent(other.getTreePtr(), 1);
}

void mDllIfaceOptItemC::setDescription(const char* description) {
    setTypedProperty<metaObjStrC>(*this, "DESC", mzComStringC(description, -1));
}
void mDllIfaceOptItemC::setDescription(const mzComStringC& description) {
    setTypedProperty<metaObjStrC>(*this, "DESC", description);
}
mzComStringC mDllIfaceOptItemC::getGroup() { return stringOf(*this, "GROUP"); }
void mDllIfaceOptItemC::setGroup(const mzComStringC& group) { setTypedProperty<metaObjStrC>(*this, "GROUP", group); }

mzComStringC mDllIfaceOptGroupC::getId() { return stringOf(*this, "ID"); }
void mDllIfaceOptGroupC::setId(const mzComStringC& id) { setTypedProperty<metaObjStrC>(*this, "ID", id); }
mzComStringC mDllIfaceOptDepInfoC::getId() { return stringOf(*this, "ID"); }
void mDllIfaceOptDepInfoC::setId(const mzComStringC& id) { setTypedProperty<metaObjStrC>(*this, "ID", id); }

// ---------------------------------------------------------------------------
// Value lists

void mDllIfaceListStrContainerC::setList(const blockArrayT<double, 8>& values) {
    // Every call replaces all the list's children, so an empty array leaves the list with none.
    replaceValues(*this, values, [](double v) { return metaTreeNewDoubleNode(v); });
}

void mDllIfaceListStrContainerC::setList(const blockArrayT<int, 8>& values) {
    // Integers are stored as double nodes, so reading them back gives doubles.
    replaceValues(*this, values, [](int v) { return metaTreeNewDoubleNode(double(v)); });
}

void mDllIfaceListStrContainerC::setList(const blockArrayT<mzComStringC, 8>& values) {
    replaceValues(*this, values, [](const mzComStringC& v) { return metaTreeNewStringNode(v); });
}

// ---------------------------------------------------------------------------
// Pages

mzComStringC mDllIfaceOptionPageC::getId() { return stringOf(*this, "ID"); }
void mDllIfaceOptionPageC::setId(const mzComStringC& id) { setTypedProperty<metaObjStrC>(*this, "ID", id); }
void mDllIfaceOptionPageC::setId(const char* id) { setId(mzComStringC(id, -1)); }
void mDllIfaceOptionPageC::setDescription(const mzComStringC& description) {
    setTypedProperty<metaObjStrC>(*this, "DESC", description);
}
void mDllIfaceOptionPageC::setDescription(const char* description) { setDescription(mzComStringC(description, -1)); }
void mDllIfaceOptionPageC::setModule(const char* module) {
    setTypedProperty<metaObjStrC>(*this, "MODULE", mzComStringC(module, -1));
}
void mDllIfaceOptionPageC::setPriority(int priority) { setTypedProperty<metaObjIntC>(*this, "PRIORITY", priority); }

mDllIfaceOptGroupListC mDllIfaceOptionPageC::getGroups() {
    // Each of these getters finds or creates its list child, so calling one on a page adds the
    // list when it is missing.
    return mDllIfaceOptGroupListC(getOrCreateChild(mDllIfaceOptGroupListC::typeKey()), 0);
}
mDllIfaceOptItemListC mDllIfaceOptionPageC::getItems() {
    return mDllIfaceOptItemListC(getOrCreateChild(mDllIfaceOptItemListC::typeKey()), 0);
}
mDllIfaceOptTypeListC mDllIfaceOptionPageC::getTypes() {
    return mDllIfaceOptTypeListC(getOrCreateChild(mDllIfaceOptTypeListC::typeKey()), 0);
}
mDllIfaceOptShowInAppC mDllIfaceOptionPageC::getShowInApp() {
    return mDllIfaceOptShowInAppC(getOrCreateChild(mDllIfaceOptShowInAppC::typeKey()), 0);
}

mDllIfaceOptGroupC mDllIfaceOptionPageC::findGroup(const mzComStringC& id) { return findById(getGroups(), id); }
// The finds go through these getters, so even a failed find leaves an empty list child behind.
mDllIfaceOptItemC mDllIfaceOptionPageC::findItem(const mzComStringC& id) { return findById(getItems(), id); }
mDllIfaceOptTypeC mDllIfaceOptionPageC::findType(const mzComStringC& id) { return findById(getTypes(), id); }
bool mDllIfaceOptionPageC::containsGroup(const mzComStringC& id) { return findGroup(id).isValid(); }
bool mDllIfaceOptionPageC::containsItem(const mzComStringC& id) { return findItem(id).isValid(); }
bool mDllIfaceOptionPageC::containsType(const mzComStringC& id) { return findType(id).isValid(); }
mDllIfaceOptGroupC mDllIfaceOptionPageC::findOrAddGroup(const mzComStringC& id) { return findOrAdd(getGroups(), id); }
mDllIfaceOptItemC mDllIfaceOptionPageC::findOrAddItem(const mzComStringC& id) { return findOrAdd(getItems(), id); }
mDllIfaceOptTypeC mDllIfaceOptionPageC::findOrAddType(const mzComStringC& id) { return findOrAdd(getTypes(), id); }
// Groups are removed by detaching the found node, while items and types are removed by index
// through removeAt.
bool mDllIfaceOptionPageC::removeGroup(const mzComStringC& id) { return removeNode(findGroup(id)); }
bool mDllIfaceOptionPageC::removeItem(const mzComStringC& id) { return removeById(getItems(), id); }
bool mDllIfaceOptionPageC::removeType(const mzComStringC& id) { return removeById(getTypes(), id); }

mDllIfaceTextListT mDllIfaceOptionPageC::getItemIdsOfGroup(const mzComStringC& group) {
    mDllIfaceTextListT ids;
    mDllIfaceOptItemArrayT items = getItemsOfGroup(group);
    for (uint64_t i = 0; i < items.size(); ++i) ids.pushBack(items[i].getId());
    return ids;
}

mDllIfaceOptItemArrayT mDllIfaceOptionPageC::getItemsOfGroup(const mzComStringC& group) {
    mDllIfaceOptItemArrayT found;
    mDllIfaceOptItemListC items = getItems();
    int count = items.getCount();
    for (int i = 0; i < count; ++i) {
        mDllIfaceOptItemC item = items.getAt(i);
        // Group names are compared exactly here, not ignoring case as IDs are.
        if (item.getGroup() == group) found.pushBack(item);
    }
    return found;
}

mDllIfaceTextListT mDllIfaceOptionPageC::getGroupNames() {
    mDllIfaceTextListT names;
    mDllIfaceOptItemListC items = getItems();
    int count = items.getCount();
    // Names keep the order in which they first appear among the items.
    for (int i = 0; i < count; ++i) addDistinct(names, items.getAt(i).getGroup());
    return names;
}

mDllIfaceTextListT mDllIfaceOptionPageC::getItemIds() {
    mDllIfaceTextListT ids;
    mDllIfaceOptItemListC items = getItems();
    int count = items.getCount();
    // The duplicate check is exact, so two IDs that differ only in case are both listed.
    for (int i = 0; i < count; ++i) addDistinct(ids, items.getAt(i).getId());
    return ids;
}

bool mDllIfaceOptionPageC::isTextItem(const mzComStringC& id) {
    mDllIfaceOptBaseC option = findItem(id);
    // An item of a custom type is answered by the page's type entry whose ID matches the item's
    // TYP.
    if (!option.isBuiltInType()) option = findType(option.getType());
    return option.isTextType();
}

void mDllIfaceOptionPageC::mergeFrom(mDllIfaceOptionPageC& other) {
    // Merging a page into itself does nothing; this is detected by comparing tree pointers.
    if (!isValid() || !other.isValid() || other.getTreePtr() == getTreePtr()) return;
    appendMissing([this] { return getGroups(); }, other.getGroups());
    appendMissing([this] { return getTypes(); }, other.getTypes());

    mDllIfaceOptItemListC theirs = other.getItems();
    int count = theirs.getCount();
    for (int i = 0; i < count; ++i) {
        mDllIfaceOptItemC item = theirs.getAt(i);
        mDllIfaceOptItemC mine = findItem(item.getId());
        if (!mine.isValid()) {
            // An item this page lacks is taken over whole, value included.
            getItems().addNew().assignContent(item.getTreePtr(), 0);
            continue;
        }
        bool mineHasValue = mine.hasValue();
        // Nothing changes unless both sides have a value; otherwise this page's item is kept as it
        // is.
        if (!item.hasValue() || !mineHasValue) continue;
        metaTreePtrT a = firstChildOf(mine, "VAL");
        metaTreePtrT b = firstChildOf(item, "VAL");
        // An equal value is no setting of this page's own.
        if (a && b && metaTreeCompareAlt(a, b, 1) == 0) mine.removeChild(metaKey("VAL"));
    }
}

void mDllIfaceOptionPageC::applyValuesFrom(mDllIfaceOptionPageC& other) {
    mDllIfaceOptItemListC theirs = other.getItems();
    int count = theirs.getCount();
    for (int i = 0; i < count; ++i) {
        mDllIfaceOptItemC item = theirs.getAt(i);
        mDllIfaceOptItemC mine = findItem(item.getId());
        // Values are copied only between items with the same ID and exactly the same TYP; this
        // page's items that the other page lacks are left alone.
        if (mine.isValid() && mine.getType() == item.getType()) mine.copyValueFrom(item);
    }
}

mDllIfaceOptionPageC mDllIfaceOptionPageC::mergedCopy(const metaObjectVirtualDataBaseC& page,
                                                      mDllIfaceOptionPageC& other) {
    metaTreePtrT node = page.getTreePtr();
    // Merging works on a copy owned by the returned view, so the passed page is not changed; a
    // page without a tree gives an invalid view and no merge.
    mDllIfaceOptionPageC merged(node ? metaTreeCopy(node, false) : metaTreePtrT(), 1);
    if (merged.isValid()) merged.mergeFrom(other);
    return merged;
}

// ---------------------------------------------------------------------------
// Page lists

mDllIfaceOptionPageC mDllIfaceOptionPageListBaseC::addNewPage(const mzComStringC& key) {
    // The page is appended at the end of the list.
    return mDllIfaceOptionPageC(appendNewChild(key), 0);
}

mDllIfaceOptionPageC mDllIfaceOptionPageListBaseC::findPage(const mzComStringC& id) {
    int count = getCount();
    for (int i = 0; i < count; ++i) {
        mDllIfaceOptionPageC page = getPageAt(i);
        // IDs match ignoring case, and the first match wins.
        if (sameId(page.getId(), id)) return page;
    }
    return mDllIfaceOptionPageC();
}

mDllIfaceOptionPageC mDllIfaceOptionPageListBaseC::findOrAddPage(const mzComStringC& id,
                                                                 const mzComStringC& description) {
    mDllIfaceOptionPageC page = findPage(id);
    if (page.isValid()) return page;
    // A new page is keyed "OPTPAGE" and takes the id and description as they were given.
    page = addNewPage(mDllIfaceOptionPageC::typeKey());
    page.setId(id);
    page.setDescription(description);
    return page;
}

bool mDllIfaceOptionPageListBaseC::containsPage(const mzComStringC& id) { return findPage(id).isValid(); }
bool mDllIfaceOptionPageListBaseC::removePage(const mzComStringC& id) { return removeNode(findPage(id)); }

namespace {

// op on every page of the list, in order (the count taken once).
template <class OpF>
void forEachPage(mDllIfaceOptionPageListBaseC& list, OpF&& op) {
    int count = list.getCount();
    for (int i = 0; i < count; ++i) {
        mDllIfaceOptionPageC page = list.getPageAt(i);
        op(page);
    }
}

// op(list's page, page) for the list's page with the page's "ID"; false
// when there is none or the page has no "ID".
template <class OpF>
bool withListPage(mDllIfaceOptionPageListBaseC& list, mDllIfaceOptionPageC& page, OpF&& op) {
    if (!hasPageId(page)) return false;
    mDllIfaceOptionPageC mine = list.findPage(page.getId());
    if (!mine.isValid()) return false;
    op(mine, page);
    return true;
}

}  // namespace

bool mDllIfaceOptionPageListBaseC::addPageIfMissing(mDllIfaceOptionPageC& page) {
    if (!hasPageId(page)) return false;
    mzComStringC id = page.getId();
    if (findPage(id).isValid()) return false;
    addNewPage(id).assignContent(page.getTreePtr(), 0);
    return true;
}

bool mDllIfaceOptionPageListBaseC::addMissingPages(mDllIfaceOptionPageListBaseC& other) {
    if (!other.isValid()) return false;
    // Pages without "ID" and pages already present are skipped one by one; any valid other list
    // answers true.
    forEachPage(other, [this](mDllIfaceOptionPageC& page) { addPageIfMissing(page); });
    return true;
}

bool mDllIfaceOptionPageListBaseC::mergePage(mDllIfaceOptionPageC& page) {
    if (!hasPageId(page)) return false;
    // A page whose ID this list knows is merged into that page, and an unknown one is appended.
    if (!withListPage(*this, page, [](mDllIfaceOptionPageC& mine, mDllIfaceOptionPageC& p) { mine.mergeFrom(p); }))
        addNewPage(page.getId()).assignContent(page.getTreePtr(), 0);
    return true;
}

bool mDllIfaceOptionPageListBaseC::mergePages(mDllIfaceOptionPageListBaseC& other) {
    // Every page is tried; the results for each page are dropped and true is returned.
    forEachPage(other, [this](mDllIfaceOptionPageC& page) { mergePage(page); });
    return true;
}

bool mDllIfaceOptionPageListBaseC::applyValuesFromPage(mDllIfaceOptionPageC& page) {
    // This and applyValuesToPage differ only in direction: here this list's page takes the values,
    // while there the given page does.
    return withListPage(*this, page, [](mDllIfaceOptionPageC& mine, mDllIfaceOptionPageC& p) { mine.applyValuesFrom(p); });
}

bool mDllIfaceOptionPageListBaseC::applyValuesToPage(mDllIfaceOptionPageC& page) {
    return withListPage(*this, page, [](mDllIfaceOptionPageC& mine, mDllIfaceOptionPageC& p) { p.applyValuesFrom(mine); });
}

bool mDllIfaceOptionPageListBaseC::applyValuesToPages(mDllIfaceOptionPageListBaseC& other) {
    if (!other.isValid()) return false;
    forEachPage(other, [this](mDllIfaceOptionPageC& page) { applyValuesToPage(page); });
    return true;
}

mDllIfaceLocalOptionPagesC mDllIfaceOptionsC::getTransferPages() {
    return mDllIfaceLocalOptionPagesC(getOrCreateChild(mDllIfaceLocalOptionPagesC::typeKey()), 0);
}

mDllIfaceOptionsC getOptions(metaObjectC& description) {
    // "OPTIONS" is created under the description when it has none.
    return mDllIfaceOptionsC(description.getOrCreateChild(mDllIfaceOptionsC::typeKey()), 0);
}

// ---------------------------------------------------------------------------
// Dependencies

mDllIfaceOptDepInfoC getDependencyAt(metaObjListContainerC& list, int index) {
    return mDllIfaceOptDepInfoC(list.getChild(index), 0);
}

mDllIfaceOptDepInfoC addNewDependency(metaObjListContainerC& list, const mzComStringC& key) {
    return mDllIfaceOptDepInfoC(list.appendChild(key), 0);
}

mDllIfaceOptDepInfoC findDependency(metaObjListContainerC& list, const mzComStringC& id) {
    int count = list.getCount();
    for (int i = 0; i < count; ++i) {
        mDllIfaceOptDepInfoC record = getDependencyAt(list, i);
        // Dependency IDs must match exactly, unlike page and item IDs.
        if (record.getId() == id) return record;
    }
    return mDllIfaceOptDepInfoC();
}

mDllIfaceOptDepInfoC findOrAddDependency(metaObjListContainerC& list, const mzComStringC& id) {
    mDllIfaceOptDepInfoC record = findDependency(list, id);
    if (record.isValid()) return record;
    // The new record is appended under the "DEP" key and then given its ID.
    record = addNewDependency(list, mDllIfaceOptDepInfoC::typeKey());
    record.setId(id);
    return record;
}

bool containsDependency(metaObjListContainerC& list, const mzComStringC& id) {
    return findDependency(list, id).isValid();
}

// ---------------------------------------------------------------------------
// Built-in pages

mDllIfaceOptionPageBuildInListS::mDllIfaceOptionPageBuildInListS() { pushBack(createBatchExportPage(1)); }

// Every built-in page function shares this one instance.
mDllIfaceOptionPageBuildInListS& getBuiltInOptionPages() { return *mDllIfaceOptionPageBuildInListS::instance(); }

// Pages are appended without an ID check, so a duplicate ID is kept and findBuiltInOptionPage
// returns the earlier page.
void addBuiltInOptionPage(const mDllIfaceOptionPageC& page) { getBuiltInOptionPages().pushBack(page); }

mDllIfaceOptionPageC findBuiltInOptionPage(const mzComStringC& id) {
    mDllIfaceOptionPageBuildInListS& pages = getBuiltInOptionPages();
    for (uint64_t i = 0; i < pages.size(); ++i)
        if (pages[i].getId() == id) return pages[i];
    return mDllIfaceOptionPageC();
}
