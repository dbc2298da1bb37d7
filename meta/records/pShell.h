// The shell document of a placed catalog part: the catalog's description
// of the part being placed, read and lightly edited by the placement.
//
//   DOCUMENT     CADIDENT (the CAD identity), DEFAULTNB (the default name
//                template), CURVARSET, MEMBERS, USEDFILES, WANTFILES and any
//                number of VARIANT children, all optional and in any order
//   CURVARSET    VAR children: the current variable values
//   MEMBERS      DOCUMENT children: the member documents, in order
//   USEDFILES    string values: paths of files the document uses
//   WANTFILES    string values: paths of files the document wants
//   VAR, VARIANT VARNAME and VARVALUE (a number may use "." or ",")
//
// In DEFAULTNB a "$" followed by a variable name and a "." refers to that
// current variable. Every scalar is a string; reading an absent one appends
// it (without value), and every container getter appends its list when it
// is missing. Searches find nothing rather than fail: an empty view or an
// empty text. Views returned by the accessors never own their node.
#pragma once

#include "metaKeys.h"
#include "metaObjContainer.h"
#include "metaObjScalar.h"

class pShellBaseC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(pShellBaseC, metaObjectC)
    ~pShellBaseC() override = default;
};

// The name and value of a variable record.
class pShellVarBaseC : public pShellBaseC {
public:
    META_VIEW_CONSTRUCTORS(pShellVarBaseC, pShellBaseC)
    ~pShellVarBaseC() override = default;

    mzComStringC getName() const;
    void setName(const mzComStringC& name);
    mzComStringC getValue() const;
    void setValue(const mzComStringC& value);
    // VARVALUE as a number, "," read as "."; 0 for a text that is no number.
    double getValueAsDouble() const;
};

// A variable of a set of variable descriptions.
class pShellVarDescC : public pShellVarBaseC {
public:
    META_VIEW_CONSTRUCTORS(pShellVarDescC, pShellVarBaseC)
    ~pShellVarDescC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"VAR">(); }
};

// A current variable value.
class pShellVarValueC : public pShellVarBaseC {
public:
    META_VIEW_CONSTRUCTORS(pShellVarValueC, pShellVarBaseC)
    ~pShellVarValueC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"VAR">(); }
};

class pShellVariantC : public pShellBaseC {
public:
    META_VIEW_CONSTRUCTORS(pShellVariantC, pShellBaseC)
    ~pShellVariantC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"VARIANT">(); }
    // A new VARIANT outside any tree; owned by the view when owned is not 0,
    // else the caller attaches it or hands it to an owner.
    static pShellVariantC create(int owned);

    mzComStringC getName() const;
    void setName(const mzComStringC& name);
    mzComStringC getValue() const;
    void setValue(const mzComStringC& value);
    double getValueAsDouble() const;

    bool isVariant() const { return isVariant(getTreePtr()); }
    static bool isVariant(metaTreePtrT node);
};

// A set of variables (the current values, or descriptions): by index among
// the VAR children, or by name without regard to case.
template <class T>
class pShellVarSetT : public metaObjKeyContainerTemplateC<T> {
    typedef metaObjKeyContainerTemplateC<T> baseT;

public:
    META_VIEW_CONSTRUCTORS(pShellVarSetT, baseT)
    ~pShellVarSetT() override = default;

    // The first variable whose VARNAME equals the name without regard to
    // case; an empty view when none does.
    T findByName(const mzComStringC& name) const {
        for (int i = 0; i < this->getCount(); ++i)
            if (this->getAt(i).getName().compare(name, 0) == 0) return this->getAt(i);
        return T();
    }
    // findByName's variable, or a new VAR without VARNAME (the caller names
    // it).
    T findOrAdd(const mzComStringC& name) {
        T found = findByName(name);
        return found.isValid() ? found : this->add();
    }
};

class pShellVarValueSetBaseC : public pShellVarSetT<pShellVarValueC> {
public:
    META_VIEW_CONSTRUCTORS(pShellVarValueSetBaseC, pShellVarSetT<pShellVarValueC>)
    ~pShellVarValueSetBaseC() override = default;
};

class pShellCurVarSetC : public pShellVarValueSetBaseC {
public:
    META_VIEW_CONSTRUCTORS(pShellCurVarSetC, pShellVarValueSetBaseC)
    ~pShellCurVarSetC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"CURVARSET">(); }
};

// A set of variable descriptions, wherever its caller has its node.
class pShellVarDescSetC : public pShellVarSetT<pShellVarDescC> {
public:
    META_VIEW_CONSTRUCTORS(pShellVarDescSetC, pShellVarSetT<pShellVarDescC>)
    ~pShellVarDescSetC() override = default;
};

class pShellDocUsedFilesC : public metaObjListStrContainerC {
public:
    META_VIEW_CONSTRUCTORS(pShellDocUsedFilesC, metaObjListStrContainerC)
    ~pShellDocUsedFilesC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"USEDFILES">(); }
};

class pShellDocWantFilesC : public metaObjListStrContainerC {
public:
    META_VIEW_CONSTRUCTORS(pShellDocWantFilesC, metaObjListStrContainerC)
    ~pShellDocWantFilesC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"WANTFILES">(); }
};

class pShellDocBaseC;
class pShellMemberSetC;

class pShellDocBaseRootC : public pShellBaseC {
public:
    META_VIEW_CONSTRUCTORS(pShellDocBaseRootC, pShellBaseC)
    ~pShellDocBaseRootC() override = default;
};

class pShellDocBaseC : public pShellDocBaseRootC {
public:
    META_VIEW_CONSTRUCTORS(pShellDocBaseC, pShellDocBaseRootC)
    ~pShellDocBaseC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"DOCUMENT">(); }

    mzComStringC getCadIdent() const;
    mzComStringC getDefaultNb() const;
    pShellCurVarSetC getCurVarSet() const;
    pShellMemberSetC getMembers() const;
    pShellDocUsedFilesC getUsedFiles() const;
    pShellDocWantFilesC getWantFiles() const;

    // This document or the first member document at any depth (a document
    // before its members, members in order) whose CADIDENT equals ident
    // case-sensitively; an empty view when none does. Every document
    // visited gains a CADIDENT when it had none; none gains MEMBERS.
    pShellDocBaseC findByCadIdent(const mzComStringC& ident) const;
    // The entry of USEDFILES, then of WANTFILES, that names the same file as
    // name ("\" and "/" alike, letters in any case), with "/" as separator;
    // empty when there is none or name is empty.
    mzComStringC findFile(const mzComStringC& name) const;
    // DEFAULTNB with every reference "$name." replaced, left to right, by the
    // current value of that variable (empty for a variable not in the set);
    // a value put in is scanned again. The replacements are bounded, so that
    // values that refer to themselves or to each other end: at the bound the
    // text is returned as far as it was resolved.
    mzComStringC resolveDefaultName() const;
    // The VARIANT child with this name and value, appended (as last child)
    // when there is none. With replace not 0 an existing one is removed
    // first, so the variant moves to the end and loses any other children.
    pShellVariantC addVariant(const mzComStringC& name, const mzComStringC& value, int replace);

    // The number of replacements resolveDefaultName makes at most.
    static constexpr int kMaxNameReferences = 256;
};

class pShellMemberSetC : public metaObjKeyContainerTemplateC<pShellDocBaseC> {
public:
    META_VIEW_CONSTRUCTORS(pShellMemberSetC, metaObjKeyContainerTemplateC<pShellDocBaseC>)
    ~pShellMemberSetC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"MEMBERS">(); }
};
