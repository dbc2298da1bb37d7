/*
 * Views over classification records in a meta tree: a document's attributes hold a classification
 * list, each classification holds identifier records, and each record holds a variable list and a
 * parent list of class ids. Lookups go down that chain: findByName picks a classification,
 * getIdInfosOf collects the records that belong to a class directly or through a parent, and
 * getVarValue finds a variable by one field through a tree query. The attributes keep the list
 * both as a child node and as the CLASSIFICATIONINFO text; getClassificationList builds the child
 * from the text on first use, and both setters refresh an existing child along with the text.
 */
#include "mDocClassify.h"

#include "recordAccess.h"

// ---------------------------------------------------------------------------
// Variables

mDocClassifyVarInfoC mDocClassifyVarInfoC::create(int owned) {
    return mDocClassifyVarInfoC(metaTreeNewKeyNode(typeKey()), owned);
}

mzComStringC mDocClassifyVarInfoC::getValue() const { return readString(*this, "VALUE"); }
void mDocClassifyVarInfoC::setVarId(const mzComStringC& id) { setTypedProperty<metaObjStrC>(*this, "VARID", id); }
void mDocClassifyVarInfoC::setVarName(const mzComStringC& name) {
    setTypedProperty<metaObjStrC>(*this, "VARNAME", name);
}
void mDocClassifyVarInfoC::setValue(const mzComStringC& value) { setTypedProperty<metaObjStrC>(*this, "VALUE", value); }
void mDocClassifyVarInfoC::setUnit(const mzComStringC& unit) { setTypedProperty<metaObjStrC>(*this, "UNIT", unit); }

bool mDocClassifyVarInfoC::isVarInfo(metaTreePtrT node) { return metaTreeKeyEquals(node, typeKey()); }

mDocClassifyVarInfoC mDocClassifyVarListC::findBy(const mzComStringC& fieldKey, const mzComStringC& fieldValue) const {
    // An invalid or childless list gives an empty view before any pattern is built.
    metaTreePtrT first = isValid() ? getTreePtr().getFirstChild() : metaTreePtrT();
    if (!first) return mDocClassifyVarInfoC();
    // The pattern: a detached variable with the one field; the tree library
    // answers the first variable of the list that has the field's string.
    mDocClassifyVarInfoC pattern = mDocClassifyVarInfoC::create(1);
    // Once appended, the field is part of the pattern's tree; only when the append fails is it
    // released here, since nothing else holds it.
    metaObjStrC field(metaTreeNewKeyNode(fieldKey), 0);
    field.set(fieldValue);
    if (!pattern.appendChild(field.getTreePtr(), 0)) {
        metaTreeRelease(field.getTreePtr());
        return mDocClassifyVarInfoC();
    }
    // The query starts at the list's first child; a match that is not a node of the variable type
    // is treated as not found.
    metaTreePtrT found = metaTreeQuery(pattern.getTreePtr(), first, 1);
    if (!mDocClassifyVarInfoC::isVarInfo(found)) return mDocClassifyVarInfoC();
    return mDocClassifyVarInfoC(found, 0);
}

// ---------------------------------------------------------------------------
// Identifier records

mzComStringC mDocClassifyIdInfoC::getClassId() const { return readString(*this, "CLASSID"); }
void mDocClassifyIdInfoC::setClassId(const mzComStringC& id) { setTypedProperty<metaObjStrC>(*this, "CLASSID", id); }
void mDocClassifyIdInfoC::setInstId(const mzComStringC& id) { setTypedProperty<metaObjStrC>(*this, "INSTID", id); }

mDocClassifyVarListC mDocClassifyIdInfoC::getVarList() const {
    return mDocClassifyVarListC(writable(*this).getOrCreateChild(mDocClassifyVarListC::typeKey()), 0);
}

mDocClassifyIdInfoParentListC mDocClassifyIdInfoC::getParentList() const {
    return mDocClassifyIdInfoParentListC(writable(*this).getOrCreateChild(mDocClassifyIdInfoParentListC::typeKey()), 0);
}

// Example: a record with CLASSID "B" whose parent list holds "A" belongs to both "A" and "B".
int mDocClassifyIdInfoC::belongsTo(const mzComStringC& classId) const {
    if (getClassId() == classId) return 1;
    // getParentList creates the parent-list child when it is missing, so this check can add an
    // empty child to the record.
    return getParentList().indexOf(classId) != -1 ? 1 : 0;
}

mzComStringC mDocClassifyIdInfoC::getVarValue(const mzComStringC& fieldKey, const mzComStringC& fieldValue,
                                              const mzComStringC& defaultValue) const {
    mDocClassifyVarInfoC variable = getVarList().findBy(fieldKey, fieldValue);
    // Only a missing variable gives defaultValue.
    return variable.isVarInfo() ? variable.getValue() : defaultValue;
}

mzComStringC mDocClassifyIdInfoC::getVarValueById(const mzComStringC& id, const mzComStringC& defaultValue) const {
    return getVarValue(mzComStringC("VARID"), id, defaultValue);
}

mzComStringC mDocClassifyIdInfoC::getVarValueByName(const mzComStringC& name, const mzComStringC& defaultValue) const {
    return getVarValue(mzComStringC("VARNAME"), name, defaultValue);
}

mDocClassifyVarInfoC mDocClassifyIdInfoC::getVarByName(const mzComStringC& name) const {
    return getVarList().findBy(mzComStringC("VARNAME"), name);
}

// ---------------------------------------------------------------------------
// Classifications

mzComStringC mDocClassifyInfoC::getName() const { return readString(*this, "NAME"); }
void mDocClassifyInfoC::setName(const mzComStringC& name) { setTypedProperty<metaObjStrC>(*this, "NAME", name); }

mDocClassifyIdListC mDocClassifyInfoC::getIdList() const {
    return mDocClassifyIdListC(writable(*this).getOrCreateChild(mDocClassifyIdListC::typeKey()), 0);
}

// Records keep the list's order; a record counts once even when both its CLASSID and a parent
// match.
blockArrayT<mDocClassifyIdInfoC, 8> mDocClassifyInfoC::getIdInfosOf(const mzComStringC& classId) const {
    blockArrayT<mDocClassifyIdInfoC, 8> records;
    mDocClassifyIdListC list = getIdList();
    for (int i = 0; i < list.getCount(); ++i) {
        mDocClassifyIdInfoC record = list.getAt(i);
        if (record.belongsTo(classId)) records.pushBack(record);
    }
    return records;
}

// Each call collects the matching records afresh, so stepping through index after index rescans
// the whole list every time.
mDocClassifyIdInfoC mDocClassifyInfoC::getIdInfoOf(const mzComStringC& classId, int index) const {
    blockArrayT<mDocClassifyIdInfoC, 8> records = getIdInfosOf(classId);
    // The negative check comes first, so the unsigned cast compares only non-negative indexes
    // against size.
    if (index < 0 || uint64_t(index) >= records.size()) return mDocClassifyIdInfoC();
    return records[uint64_t(index)];
}

mDocClassifyIdInfoC mDocClassifyInfoC::findIdInfoByVariable(const mzComStringC& classId, const mzComStringC& fieldKey,
                                                            const mzComStringC& fieldValue,
                                                            const mzComStringC& value) const {
    blockArrayT<mDocClassifyIdInfoC, 8> records = getIdInfosOf(classId);
    for (uint64_t i = 0; i < records.size(); ++i)
        if (records[i].getVarValue(fieldKey, fieldValue, mzComStringC()) == value) return records[i];
    return mDocClassifyIdInfoC();
}

mDocClassifyListC mDocClassifyListC::create(int owned) {
    return mDocClassifyListC(metaTreeNewKeyNode(typeKey()), owned);
}

// Exact comparison; with duplicate names the first one in the list wins.
mDocClassifyInfoC mDocClassifyListC::findByName(const mzComStringC& name) const {
    for (int i = 0; i < getCount(); ++i) {
        mDocClassifyInfoC info = getAt(i);
        if (info.getName() == name) return info;
    }
    return mDocClassifyInfoC();
}

// ---------------------------------------------------------------------------
// The classification of a document

mzComStringC mDocumentAttrC::getClassificationInfo() {
    return getTypedProperty<metaObjStrC>(*this, "CLASSIFICATIONINFO");
}

mDocClassifyListC mDocumentAttrC::getClassificationList() {
    mDocumentAttrC& attributes = *this;
    metaTreePtrT existing = attributes.findChild(mDocClassifyListC::typeKey());
    // An invalid attributes view gives a view of the null lookup result, without parsing anything.
    if (existing || !attributes.isValid()) return mDocClassifyListC(existing, 0);
    // The parse hands over its root (and any nodes after it), owned by
    // nobody until it is linked or released here.
    metaObjectC parsed(metaParseTextS{}, attributes.getClassificationInfo(), 0, 1);
    metaTreePtrT root = parsed.getTreePtr();
    if (!root) return mDocClassifyListC();
    metaTreePtrT list;
    // Only a root of the list type is used; when more nodes follow it, a copy of the root is taken
    // so those following nodes are not linked in; otherwise the root itself becomes the list.
    if (metaTreeKeyEquals(root, mDocClassifyListC::typeKey())) list = root.getNext() ? metaTreeCopy(root, false) : root;
    // Reached after a copy, or when the text did not start with a list node; in both cases nothing
    // else will release the parsed root.
    if (list != root) metaTreeRelease(root);
    if (!list) return mDocClassifyListC();
    // When linking fails, the list is released here, so nothing is left owned by nobody.
    if (!metaTreeAppend(list, attributes.getTreePtr())) {
        metaTreeRelease(list);
        return mDocClassifyListC();
    }
    // Now a child of the attributes, so the next call finds it through findChild without parsing
    // again.
    return mDocClassifyListC(list, 0);
}

void mDocumentAttrC::setClassificationInfo(const mzComStringC& text) {
    mDocumentAttrC& attributes = *this;
    setTypedProperty<metaObjStrC>(attributes, "CLASSIFICATIONINFO", text);
    metaObjectC list(attributes.findChild(mDocClassifyListC::typeKey()), 0);
    // Without a list child only the text is stored; getClassificationList parses it on first use.
    if (!list.isValid()) return;
    metaObjectC parsed(metaParseTextS{}, text, 1, 1);
    list.assignContent(parsed.getTreePtr(), 0);
}

void mDocumentAttrC::setClassificationList(const mDocClassifyListC& list) {
    mDocumentAttrC& attributes = *this;
    metaObjectC existing(attributes.findChild(mDocClassifyListC::typeKey()), 0);
    if (existing.isValid()) existing.assignContent(list.getTreePtr(), 0);
    // The text is written from the list even when no child existed, so the next
    // getClassificationList builds its child from this text.
    setTypedProperty<metaObjStrC>(attributes, "CLASSIFICATIONINFO", list.getText(1, 0));
}
