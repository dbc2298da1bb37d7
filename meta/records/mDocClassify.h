// Document classification records: to which catalog classifications a
// document belongs, with the class and instance identifiers it has in each
// and the classification variables of each identifier record.
//
//   DOCCLASSIFYLIST          DOCCLASSIFYINFO items, one per classification
//   DOCCLASSIFYINFO          NAME, DOCCLASSIFYIDLIST
//   DOCCLASSIFYIDLIST        DOCCLASSIFYIDINFO items
//   DOCCLASSIFYIDINFO        CLASSID, INSTID, DOCCLASSPARENTLST (the
//                            identifiers of the parent classes, string
//                            values in order), DOCCLASSIFYVARLIST
//   DOCCLASSIFYVARLIST       DOCCLASSIFYVARINFO items
//   DOCCLASSIFYVARINFO       VARID, VARNAME, VALUE, UNIT
//
// Every scalar is a string. A record belongs to a class when its CLASSID or
// one of its parents is that class's identifier. Lists count only the
// children with their item key. Reads create the child they read when it
// is missing (an empty list, a scalar without value); nothing throws, and
// absence gives an empty view, an empty text or the given default.
//
// A document's attribute node carries its classification list in two forms:
// the text CLASSIFICATIONINFO (the list written as meta text) and the node
// DOCCLASSIFYLIST, made from the text on first use. The two stay in step
// through the two setters.
#pragma once

#include "blockArray.h"
#include "mDocument.h"
#include "metaKeys.h"
#include "metaObjContainer.h"
#include "metaObjScalar.h"

class mDocClassifyVarInfoC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mDocClassifyVarInfoC, metaObjectC)
    ~mDocClassifyVarInfoC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"DOCCLASSIFYVARINFO">(); }
    // A new DOCCLASSIFYVARINFO outside any tree, owned by the view when
    // owned is not 0.
    static mDocClassifyVarInfoC create(int owned);

    mzComStringC getValue() const;
    void setVarId(const mzComStringC& id);
    void setVarName(const mzComStringC& name);
    void setValue(const mzComStringC& value);
    void setUnit(const mzComStringC& unit);

    bool isVarInfo() const { return isVarInfo(getTreePtr()); }
    static bool isVarInfo(metaTreePtrT node);
};

class mDocClassifyVarListC : public metaObjKeyContainerTemplateC<mDocClassifyVarInfoC> {
public:
    META_VIEW_CONSTRUCTORS(mDocClassifyVarListC, metaObjKeyContainerTemplateC<mDocClassifyVarInfoC>)
    ~mDocClassifyVarListC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"DOCCLASSIFYVARLIST">(); }

    // The first variable whose child under fieldKey holds the string
    // fieldValue; an empty view when there is none.
    mDocClassifyVarInfoC findBy(const mzComStringC& fieldKey, const mzComStringC& fieldValue) const;
};

class mDocClassifyIdInfoParentListC : public metaObjListStrContainerC {
public:
    META_VIEW_CONSTRUCTORS(mDocClassifyIdInfoParentListC, metaObjListStrContainerC)
    ~mDocClassifyIdInfoParentListC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"DOCCLASSPARENTLST">(); }
};

class mDocClassifyIdInfoC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mDocClassifyIdInfoC, metaObjectC)
    ~mDocClassifyIdInfoC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"DOCCLASSIFYIDINFO">(); }

    mzComStringC getClassId() const;
    void setClassId(const mzComStringC& id);
    void setInstId(const mzComStringC& id);
    mDocClassifyVarListC getVarList() const;
    mDocClassifyIdInfoParentListC getParentList() const;

    // 1 when CLASSID is the identifier or the parent list holds it, else 0
    // (case-sensitive). Asking the parents gives a record without parent
    // list an empty one.
    int belongsTo(const mzComStringC& classId) const;

    // The VALUE of the first variable whose field holds the value; the
    // default when there is none.
    mzComStringC getVarValue(const mzComStringC& fieldKey, const mzComStringC& fieldValue,
                             const mzComStringC& defaultValue) const;
    mzComStringC getVarValueById(const mzComStringC& id, const mzComStringC& defaultValue) const;
    mzComStringC getVarValueByName(const mzComStringC& name, const mzComStringC& defaultValue) const;
    mDocClassifyVarInfoC getVarByName(const mzComStringC& name) const;
};

class mDocClassifyIdListC : public metaObjKeyContainerTemplateC<mDocClassifyIdInfoC> {
public:
    META_VIEW_CONSTRUCTORS(mDocClassifyIdListC, metaObjKeyContainerTemplateC<mDocClassifyIdInfoC>)
    ~mDocClassifyIdListC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"DOCCLASSIFYIDLIST">(); }
};

class mDocClassifyInfoC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mDocClassifyInfoC, metaObjectC)
    ~mDocClassifyInfoC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"DOCCLASSIFYINFO">(); }

    mzComStringC getName() const;
    void setName(const mzComStringC& name);
    mDocClassifyIdListC getIdList() const;

    // The identifier records that belong to the class, in list order.
    blockArrayT<mDocClassifyIdInfoC, 8> getIdInfosOf(const mzComStringC& classId) const;
    // The index-th of them; an empty view for an index outside the range.
    mDocClassifyIdInfoC getIdInfoOf(const mzComStringC& classId, int index) const;
    // The first record of the class whose variable found by field key and
    // value has exactly the VALUE value; an empty view when none has.
    mDocClassifyIdInfoC findIdInfoByVariable(const mzComStringC& classId, const mzComStringC& fieldKey,
                                             const mzComStringC& fieldValue, const mzComStringC& value) const;
};

class mDocClassifyListC : public metaObjKeyContainerTemplateC<mDocClassifyInfoC> {
public:
    META_VIEW_CONSTRUCTORS(mDocClassifyListC, metaObjKeyContainerTemplateC<mDocClassifyInfoC>)
    ~mDocClassifyListC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"DOCCLASSIFYLIST">(); }
    // A new DOCCLASSIFYLIST outside any tree, owned by the view when owned
    // is not 0.
    static mDocClassifyListC create(int owned);

    // The first classification whose NAME is the name (case-sensitive); an
    // empty view when there is none.
    mDocClassifyInfoC findByName(const mzComStringC& name) const;
};

// The classification of a document is read and written on its attribute
// node: mDocumentAttrC::getClassificationInfo and its companions.
