// Option pages: the settings an interface library offers, below the
// "OPTIONS" node of its description (mDllIfaceRecords.h).
//
//   OPTIONS
//     TRANSFEROPTPAGES  the pages; every child is a page, whatever its key
//       OPTPAGE         ID, DESC, MODULE, PRIORITY and
//         OPTGROUPS     OPTGROUP children: ID
//         OPTITEMS      OPTITEM children: ID, DESC, GROUP, TYP, DEFVAL,
//                       VAL, HIG
//         OPTTYPES      OPTTYPE children (custom types): ID, TYP, DEFVAL, VAL
//         SHOWINAPP     string values: the applications that show the page
//
// A value is the first child of "VAL" (the current value) or of "DEFVAL"
// (the default): a number or a string; integers and booleans are numbers.
// Built-in types: "int", "str", "dbl", "intsel", "strsel", "file", "bool",
// "compound", "dir"; the selection types "intsel" and "strsel" count a
// "VAL" without children as set. Any other "TYP" names a custom type of the
// same page. Type names compare exactly, identifiers of pages, groups,
// items and types ignoring case (dependencies and the built-in pages
// exactly). Reading "ID", "GROUP" or "TYP" creates the child when it is
// missing, also during a search. Lookups answer non-owning views of the
// first match, or an empty view.
#pragma once

#include "baseRuntime.h"
#include "blockArray.h"
#include "mDllIfaceRecords.h"
#include "metaObjContainer.h"

typedef blockArrayT<mzComStringC, 8> mDllIfaceTextListT;

// What items and custom types share: identifier, type and values.
class mDllIfaceOptBaseC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceOptBaseC, metaObjectC)
    ~mDllIfaceOptBaseC() override = default;

    mzComStringC getId();
    void setId(const mzComStringC& id);
    bool hasId() const;
    mzComStringC getType();
    void setType(const mzComStringC& type);
    bool hasType() const;
    void setDefault(double value);
    bool hasDefault() const;
    void setHig(double value);

    // A "VAL" with a value; for the selection types a "VAL" at all.
    bool hasValue();
    // The value of "VAL", else of "DEFVAL": a string as it is, a number as
    // text with 14 significant digits; empty without one.
    mzComStringC getStringValue() const;
    // The same as a number: a string parsed; 0 without one.
    double getNumberValue() const;
    int getIntValue() const;
    // The number differs from 0 (NaN counts as true).
    bool getBoolValue() const;
    // The getter when hasValue, else the default.
    mzComStringC getStringValueOr(const mzComStringC& fallback);
    mzComStringC getStringValueOr(const char* fallback);
    double getNumberValueOr(double fallback);
    int getIntValueOr(int fallback);
    bool getBoolValueOr(bool fallback);
    // "VAL" replaced by a new last child holding the value.
    void setStringValue(const mzComStringC& value);
    void setNumberValue(double value);

    // "VAL" with its children as text; empty without a value (selection
    // types: without "VAL").
    mzComStringC getValueNodeText();
    // "VAL" replaced by the node the text describes. Only one "VAL" node
    // with a value (selection types: with or without) is taken; any other
    // text, an empty one included, leaves the option without "VAL".
    void setValueNodeText(mzComStringC text);

    bool isBuiltInType() const;
    bool isTextType() const;

    // The source's "VAL" when it has a value and its "DEFVAL" when it has
    // one replace this option's; the rest stays.
    void copyValueFrom(mDllIfaceOptBaseC source);
    // This node's children replaced by copies of the other's; the value of
    // this node stays.
    void copyContentFrom(const metaObjectC& other);
};

class mDllIfaceOptItemC : public mDllIfaceOptBaseC {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceOptItemC, mDllIfaceOptBaseC)
    ~mDllIfaceOptItemC() override = default;
    static const mzComStringC& typeKey();

    void setDescription(const char* description);
    void setDescription(const mzComStringC& description);
    mzComStringC getGroup();
    void setGroup(const mzComStringC& group);
};

class mDllIfaceOptTypeC : public mDllIfaceOptBaseC {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceOptTypeC, mDllIfaceOptBaseC)
    ~mDllIfaceOptTypeC() override = default;
    static const mzComStringC& typeKey();
};

class mDllIfaceOptGroupC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceOptGroupC, metaObjectC)
    ~mDllIfaceOptGroupC() override = default;
    static const mzComStringC& typeKey();

    mzComStringC getId();
    void setId(const mzComStringC& id);
};

// A dependency record "DEP" of a list that the caller holds.
class mDllIfaceOptDepInfoC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceOptDepInfoC, metaObjectC)
    ~mDllIfaceOptDepInfoC() override = default;
    static const mzComStringC& typeKey();

    mzComStringC getId();
    void setId(const mzComStringC& id);
};

// The keyed containers of a page: elements by index among the children
// with T's key.
template <class T>
class mDllIfaceOptListT : public metaObjKeyContainerTemplateC<T> {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceOptListT, metaObjKeyContainerTemplateC<T>)
    ~mDllIfaceOptListT() override = default;

    T addNew() { return this->add(); }
};

class mDllIfaceOptGroupListC : public mDllIfaceOptListT<mDllIfaceOptGroupC> {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceOptGroupListC, mDllIfaceOptListT<mDllIfaceOptGroupC>)
    ~mDllIfaceOptGroupListC() override = default;
    static const mzComStringC& typeKey();
};

class mDllIfaceOptItemListC : public mDllIfaceOptListT<mDllIfaceOptItemC> {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceOptItemListC, mDllIfaceOptListT<mDllIfaceOptItemC>)
    ~mDllIfaceOptItemListC() override = default;
    static const mzComStringC& typeKey();

    bool removeAt(int index) { return removeChild(mDllIfaceOptItemC::typeKey(), index); }
};

class mDllIfaceOptTypeListC : public mDllIfaceOptListT<mDllIfaceOptTypeC> {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceOptTypeListC, mDllIfaceOptListT<mDllIfaceOptTypeC>)
    ~mDllIfaceOptTypeListC() override = default;
    static const mzComStringC& typeKey();

    bool removeAt(int index) { return removeChild(mDllIfaceOptTypeC::typeKey(), index); }
};

// A list of values: numbers or strings.
class mDllIfaceListStrContainerC : public metaObjListStrContainerC {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceListStrContainerC, metaObjListStrContainerC)
    ~mDllIfaceListStrContainerC() override = default;

    // The children replaced by one value node per element, in order.
    void setList(const blockArrayT<double, 8>& values);
    void setList(const blockArrayT<int, 8>& values);
    void setList(const blockArrayT<mzComStringC, 8>& values);
};

class mDllIfaceOptShowInAppC : public mDllIfaceListStrContainerC {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceOptShowInAppC, mDllIfaceListStrContainerC)
    ~mDllIfaceOptShowInAppC() override = default;
    static const mzComStringC& typeKey();
};

typedef blockArrayT<mDllIfaceOptItemC, 8> mDllIfaceOptItemArrayT;

class mDllIfaceOptionPageC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceOptionPageC, metaObjectC)
    ~mDllIfaceOptionPageC() override = default;
    static const mzComStringC& typeKey();

    mzComStringC getId();
    void setId(const mzComStringC& id);
    void setId(const char* id);
    void setDescription(const mzComStringC& description);
    void setDescription(const char* description);
    void setModule(const char* module);
    void setPriority(int priority);

    mDllIfaceOptGroupListC getGroups();
    mDllIfaceOptItemListC getItems();
    mDllIfaceOptTypeListC getTypes();
    mDllIfaceOptShowInAppC getShowInApp();

    mDllIfaceOptGroupC findGroup(const mzComStringC& id);
    mDllIfaceOptItemC findItem(const mzComStringC& id);
    mDllIfaceOptTypeC findType(const mzComStringC& id);
    bool containsGroup(const mzComStringC& id);
    bool containsItem(const mzComStringC& id);
    bool containsType(const mzComStringC& id);
    // The find, else a new element with the identifier at the end.
    mDllIfaceOptGroupC findOrAddGroup(const mzComStringC& id);
    mDllIfaceOptItemC findOrAddItem(const mzComStringC& id);
    mDllIfaceOptTypeC findOrAddType(const mzComStringC& id);
    // The first match is removed and freed; items keep a group's name.
    bool removeGroup(const mzComStringC& id);
    bool removeItem(const mzComStringC& id);
    bool removeType(const mzComStringC& id);

    // The items whose "GROUP" equals the text exactly, in item order.
    mDllIfaceTextListT getItemIdsOfGroup(const mzComStringC& group);
    mDllIfaceOptItemArrayT getItemsOfGroup(const mzComStringC& group);
    // Every distinct (exactly) group text of the items, and every distinct
    // item identifier, in order of first appearance.
    mDllIfaceTextListT getGroupNames();
    mDllIfaceTextListT getItemIds();
    // Whether the item's type, or that of the custom type it names, is a
    // text type ("str", "strsel", "file", "dir").
    bool isTextItem(const mzComStringC& id);

    // Appends the other page's groups, custom types and items that this
    // page lacks, as copies. An item on both pages loses its own value
    // when both values are equal (it falls back to its default). Merging a
    // page into itself changes nothing.
    void mergeFrom(mDllIfaceOptionPageC& other);
    // Each item of this page that the other page has with the same type
    // takes the other's value and default.
    void applyValuesFrom(mDllIfaceOptionPageC& other);
    // An owning copy of the page merged with the other; empty for an empty
    // page.
    static mDllIfaceOptionPageC mergedCopy(const metaObjectVirtualDataBaseC& page, mDllIfaceOptionPageC& other);
};

// The pages of a list: every child, of any key.
class mDllIfaceOptionPageListBaseC : public metaObjListObjectCommonBaseTemplateC<mDllIfaceOptionPageC> {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceOptionPageListBaseC, metaObjListObjectCommonBaseTemplateC<mDllIfaceOptionPageC>)
    ~mDllIfaceOptionPageListBaseC() override = default;

    mDllIfaceOptionPageC getPageAt(int index) const { return getAt(index); }
    mDllIfaceOptionPageC addNewPage(const mzComStringC& key);
    mDllIfaceOptionPageC findPage(const mzComStringC& id);
    mDllIfaceOptionPageC findOrAddPage(const mzComStringC& id, const mzComStringC& description);
    bool containsPage(const mzComStringC& id);
    bool removePage(const mzComStringC& id);
    // A copy of a page with an "ID" that the list lacks, keyed by that ID.
    bool addPageIfMissing(mDllIfaceOptionPageC& page);
    bool addMissingPages(mDllIfaceOptionPageListBaseC& other);
    // The page merged into the list's page with its ID, else added as a
    // copy; false only for a page without "ID".
    bool mergePage(mDllIfaceOptionPageC& page);
    bool mergePages(mDllIfaceOptionPageListBaseC& other);
    // The list's page with the page's ID takes its values, or gives them.
    bool applyValuesFromPage(mDllIfaceOptionPageC& page);
    bool applyValuesToPage(mDllIfaceOptionPageC& page);
    bool applyValuesToPages(mDllIfaceOptionPageListBaseC& other);
};

class mDllIfaceLocalOptionPagesC : public mDllIfaceOptionPageListBaseC {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceLocalOptionPagesC, mDllIfaceOptionPageListBaseC)
    ~mDllIfaceLocalOptionPagesC() override = default;
    static const mzComStringC& typeKey();
};

class mDllIfaceOptionsC : public mBaseDllC {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceOptionsC, mBaseDllC)
    ~mDllIfaceOptionsC() override = default;
    static const mzComStringC& typeKey();

    mDllIfaceLocalOptionPagesC getTransferPages();
};

mDllIfaceOptionsC getOptions(metaObjectC& description);

// Dependency records in a list the caller holds.
mDllIfaceOptDepInfoC getDependencyAt(metaObjListContainerC& list, int index);
mDllIfaceOptDepInfoC addNewDependency(metaObjListContainerC& list, const mzComStringC& key);
mDllIfaceOptDepInfoC findDependency(metaObjListContainerC& list, const mzComStringC& id);
mDllIfaceOptDepInfoC findOrAddDependency(metaObjListContainerC& list, const mzComStringC& id);
bool containsDependency(metaObjListContainerC& list, const mzComStringC& id);

// The process-wide list of built-in pages, made on first use with the
// batch-export page (mDllBatchExportPage.h) and freed by the global cleanup.
// Its pages own their trees.
class mDllIfaceOptionPageBuildInListS : public blockArrayT<mDllIfaceOptionPageC, 8>,
                                        public singletonT<mDllIfaceOptionPageBuildInListS, 1000> {
    friend class singletonT<mDllIfaceOptionPageBuildInListS, 1000>;

public:
    static constexpr const char* singletonName = "mDllIfaceOptionPageBuildInListS";

private:
    mDllIfaceOptionPageBuildInListS();
    ~mDllIfaceOptionPageBuildInListS() = default;
};

mDllIfaceOptionPageBuildInListS& getBuiltInOptionPages();
// The page joins the list by the view copy rule: an owning view's tree is
// copied, an unowned node is shared (its owner keeps it alive).
void addBuiltInOptionPage(const mDllIfaceOptionPageC& page);
// A view copy of the first built-in page whose "ID" equals the id exactly:
// an independent tree; an empty view when there is none.
mDllIfaceOptionPageC findBuiltInOptionPage(const mzComStringC& id);
