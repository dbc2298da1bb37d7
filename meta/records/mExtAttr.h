// Extended attributes: named values that the catalog attaches to a meta
// object (a document, a 2D shape, a group of the creation options).
//
//   EXTATTRLIST   the attributes, in order: EXTATTRSTR, EXTATTRVAL, EXTATTRVAR
//   EXTATTRSTR    NAME (string), VALUE (string)
//   EXTATTRVAL    NAME (string), VALUE (number)
//   EXTATTRVAR    NAME (string), VALUE (string)
//   EXTLANGATTR   PAIR items: ATTRLANGIDENT (the language, a string) and
//                 EXTATTRLIST (the attributes of that language)
//
// An owner carries one language-independent EXTATTRLIST and one EXTLANGATTR
// with a list per language; "default" names the fallback language. NAMEs
// compare without regard to case; language identifiers compare as nodes
// through the tree library.
//
// The value text of an attribute is written by its kind: the class
// registered for the node's key under the interface "mExtAttrBaseC". Reads
// create the child they read when it is missing; nothing throws, and
// absence gives an empty view or an empty text.
//
// The dictionary templates (a keyed list of PAIR children, each with a key
// child and a value child) serve the language lists here and the attribute
// map of the creation options.
#pragma once

#include "metaKeys.h"
#include "metaObjContainer.h"
#include "metaObjScalar.h"

class mExtAttrBaseC : public metaObjectC {
public:
    static constexpr const char* kInterfaceName = "mExtAttrBaseC";

    META_VIEW_CONSTRUCTORS(mExtAttrBaseC, metaObjectC)
    ~mExtAttrBaseC() override = default;

    // The value as text, written by the kind registered for the node's key;
    // empty for a node without key or of an unregistered kind.
    virtual mzComStringC getValueText() const;

    mzComStringC getName() const;
    void setName(const mzComStringC& name);
    // VALUE as a string (for the string kinds).
    void setValue(const mzComStringC& value);
};

class mExtAttrStrC : public mExtAttrBaseC {
public:
    META_VIEW_CONSTRUCTORS(mExtAttrStrC, mExtAttrBaseC)
    ~mExtAttrStrC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"EXTATTRSTR">(); }

    mzComStringC getValue() const;
    mzComStringC getValueText() const override;
};

class mExtAttrValC : public mExtAttrBaseC {
public:
    META_VIEW_CONSTRUCTORS(mExtAttrValC, mExtAttrBaseC)
    ~mExtAttrValC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"EXTATTRVAL">(); }

    // 0 with found 0 when VALUE holds no number.
    double getValue(int* found = nullptr) const;
    // The number with format 'g' and precision 14.
    mzComStringC getValueText() const override;
};

class mExtAttrVarC : public mExtAttrBaseC {
public:
    META_VIEW_CONSTRUCTORS(mExtAttrVarC, mExtAttrBaseC)
    ~mExtAttrVarC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"EXTATTRVAR">(); }

    mzComStringC getValue() const;
    mzComStringC getValueText() const override;
};

class mExtAttrListC : public metaObjListObjectCommonBaseTemplateC<mExtAttrBaseC> {
public:
    META_VIEW_CONSTRUCTORS(mExtAttrListC, metaObjListObjectCommonBaseTemplateC<mExtAttrBaseC>)
    ~mExtAttrListC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"EXTATTRLIST">(); }

    // The first child, of whatever key, whose NAME equals the name without
    // regard to case; an empty view when none does. Reading NAME gives every
    // child passed a NAME child when it has none.
    mExtAttrBaseC findAttribute(const mzComStringC& name) const;
    // A new child with the key and no content at the end; null for an empty
    // list.
    metaTreePtrT appendAttribute(const mzComStringC& key);
    // Adds an EXTATTRVAR for every assignment {NAME=VALUE} after the leading
    // section of an identifier text whose NAME the list does not have yet,
    // so the first assignment of a name wins. In a value, a "}" right after
    // a backslash does not end it; both stay in the value.
    void addVariables(const mzComStringC& identText);
};

// A PAIR node: the key child under K's node key, the value child under V's.
template <class K, class V>
class metaObjDictPairTemplateC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(metaObjDictPairTemplateC, metaObjectC)
    ~metaObjDictPairTemplateC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"PAIR">(); }

    // The key and value children, created when missing.
    K getKey() const { return K(self().getOrCreateChild(K::typeKey()), 0); }
    V getValue() const { return V(self().getOrCreateChild(V::typeKey()), 0); }

    bool isPair() const { return isPair(getTreePtr()); }
    static bool isPair(metaTreePtrT node) { return metaTreeKeyEquals(node, typeKey()); }

private:
    metaObjectC& self() const { return const_cast<metaObjDictPairTemplateC&>(*this); }
};

// A keyed list of PAIR children. Several pairs may have equal keys; the
// lookups take the first. Children of other keys are neither counted nor
// compared.
template <class K, class V>
class metaObjDictTemplateC : public metaObjKeyContainerTemplateC<metaObjDictPairTemplateC<K, V>> {
    typedef metaObjKeyContainerTemplateC<metaObjDictPairTemplateC<K, V>> baseT;

public:
    typedef metaObjDictPairTemplateC<K, V> pairT;

    META_VIEW_CONSTRUCTORS(metaObjDictTemplateC, baseT)
    ~metaObjDictTemplateC() override = default;

    // A new PAIR at the end; an empty pair for an empty list.
    pairT addPair() { return this->add(); }
    int getPairCount() const { return this->getCount(); }

    // The first PAIR whose key child equals the key as a whole subtree; an
    // empty pair when none does. A pair without key child gains an empty
    // one.
    pairT findPair(const K& key) const {
        // The tree library's comparison answers 0 for equal subtrees, and
        // also when it cannot compare; so both sides must be there.
        if (!key.isValid()) return pairT();
        metaObjEnumC children(this->getChildEnum(), true);
        for (bool valid = children.isValid(); valid; valid = children.next()) {
            if (!pairT::isPair(children.getCurrent())) continue;
            pairT pair(children.getCurrent(), 0);
            K candidate = pair.getKey();
            if (candidate.isValid() && candidate.compare(key, 1) == 0) return pair;
        }
        return pairT();
    }
    // The same for a key holding the text (K::create makes its node).
    pairT findPair(const mzComStringC& key) const {
        K pattern = K::create(1);
        pattern.set(key);
        return findPair(pattern);
    }
};

class mExtAttrLanguageIdentC : public metaObjStrC {
public:
    META_VIEW_CONSTRUCTORS(mExtAttrLanguageIdentC, metaObjStrC)
    ~mExtAttrLanguageIdentC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"ATTRLANGIDENT">(); }

    // A new ATTRLANGIDENT node outside any tree, owned by the view when
    // owned is not 0.
    static mExtAttrLanguageIdentC create(int owned);
};

typedef metaObjDictPairTemplateC<mExtAttrLanguageIdentC, mExtAttrListC> mExtAttrLanguagePairC;

class mExtAttrLanguageListC : public metaObjDictTemplateC<mExtAttrLanguageIdentC, mExtAttrListC> {
public:
    META_VIEW_CONSTRUCTORS(mExtAttrLanguageListC, metaObjDictTemplateC)
    ~mExtAttrLanguageListC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"EXTLANGATTR">(); }
};

// The owner's EXTATTRLIST and EXTLANGATTR, created when missing.
mExtAttrListC getExtAttrList(metaObjectC& owner);
mExtAttrLanguageListC getExtAttrLanguageList(metaObjectC& owner);

// The attribute named name in the owner's list for the language. When that
// list is missing or lacks the name: an empty view when fallback is 0; else
// the attribute from the "default" list when that list exists and has it,
// and otherwise the owner's language-independent list's answer.
mExtAttrBaseC findExtAttr(metaObjectC& owner, const mzComStringC& language, const mzComStringC& name, int fallback);
// The list findExtAttr searches: the language's list; else, with fallback,
// the "default" list when it exists, otherwise the language-independent
// list; without fallback an empty list.
mExtAttrListC getExtAttrListFor(metaObjectC& owner, const mzComStringC& language, int fallback);

// The length of the leading section of an identifier text: up to the first
// "}," or double quote followed by a comma, the separator, a three-digit
// length and that many characters; 0 when there is no separator. Never
// more than the text's length.
int identLeadingSectionLength(const mzComStringC& text);
// The text between "{M=" and the next "}" inside the leading section;
// empty when either is missing.
mzComStringC identMValue(const mzComStringC& text);
