/*
 * Reads and edits the shell document's records: string children for names, values and identities,
 * container children created on demand, and searches over them. Numbers accept a decimal comma and
 * file paths compare with either slash. The document walks its member tree depth first without
 * recursion, looks up a file in USEDFILES before WANTFILES, expands "$name." references in
 * DEFAULTNB from CURVARSET, and adds VARIANT children by matching a pattern node against its
 * children.
 */
#include "pShell.h"

#include <vector>

#include "recordAccess.h"

namespace {

// The text is taken by value, so the replacement leaves the caller's string alone; "3,5" becomes
// "3.5" and reads as 3.5.
double numberOf(mzComStringC text) {
    text.replace(mzComStringC(","), mzComStringC("."));
    return text.toDouble();
}

// "a\b\c.prt" becomes "a/b/c.prt".
mzComStringC slashed(mzComStringC path) {
    path.replace(mzComStringC("\\"), mzComStringC("/"));
    return path;
}

// The entry of the list that names the same file as the normalised name,
// normalised; empty when there is none.
mzComStringC findInList(const metaObjListStrContainerC& list, const mzComStringC& name) {
    for (int i = 0; i < list.getCount(); ++i) {
        // Each entry is normalised before the case-insensitive compare; name is expected already
        // normalised by the caller.
        mzComStringC entry = slashed(list.getString(i, nullptr));
        if (entry.compare(name, 0) == 0) return entry;
    }
    return mzComStringC();
}

}  // namespace

// ---------------------------------------------------------------------------
// Variables and variants

mzComStringC pShellVarBaseC::getName() const { return readString(*this, "VARNAME"); }
void pShellVarBaseC::setName(const mzComStringC& name) { setTypedProperty<metaObjStrC>(*this, "VARNAME", name); }
mzComStringC pShellVarBaseC::getValue() const { return readString(*this, "VARVALUE"); }
void pShellVarBaseC::setValue(const mzComStringC& value) { setTypedProperty<metaObjStrC>(*this, "VARVALUE", value); }
double pShellVarBaseC::getValueAsDouble() const { return numberOf(getValue()); }

pShellVariantC pShellVariantC::create(int owned) { return pShellVariantC(metaTreeNewKeyNode(typeKey()), owned); }

// VARIANT keeps the same VARNAME and VARVALUE children as a variable but does not derive from
// pShellVarBaseC, so these accessors repeat.
mzComStringC pShellVariantC::getName() const { return readString(*this, "VARNAME"); }
void pShellVariantC::setName(const mzComStringC& name) { setTypedProperty<metaObjStrC>(*this, "VARNAME", name); }
mzComStringC pShellVariantC::getValue() const { return readString(*this, "VARVALUE"); }
void pShellVariantC::setValue(const mzComStringC& value) { setTypedProperty<metaObjStrC>(*this, "VARVALUE", value); }
double pShellVariantC::getValueAsDouble() const { return numberOf(getValue()); }

bool pShellVariantC::isVariant(metaTreePtrT node) { return metaTreeKeyEquals(node, typeKey()); }

// ---------------------------------------------------------------------------
// The document

mzComStringC pShellDocBaseC::getCadIdent() const { return readString(*this, "CADIDENT"); }
mzComStringC pShellDocBaseC::getDefaultNb() const { return readString(*this, "DEFAULTNB"); }

pShellCurVarSetC pShellDocBaseC::getCurVarSet() const {
    // writable drops const so that a const getter can append the list when it is missing.
    return pShellCurVarSetC(writable(*this).getOrCreateChild(pShellCurVarSetC::typeKey()), 0);
}
pShellMemberSetC pShellDocBaseC::getMembers() const {
    return pShellMemberSetC(writable(*this).getOrCreateChild(pShellMemberSetC::typeKey()), 0);
}
pShellDocUsedFilesC pShellDocBaseC::getUsedFiles() const {
    return pShellDocUsedFilesC(writable(*this).getOrCreateChild(pShellDocUsedFilesC::typeKey()), 0);
}
pShellDocWantFilesC pShellDocBaseC::getWantFiles() const {
    return pShellDocWantFilesC(writable(*this).getOrCreateChild(pShellDocWantFilesC::typeKey()), 0);
}

pShellDocBaseC pShellDocBaseC::findByCadIdent(const mzComStringC& ident) const {
    if (!isValid()) return pShellDocBaseC();
    if (getCadIdent() == ident) return pShellDocBaseC(getTreePtr(), 0);
    // Depth first in pre-order, with a stack of its own instead of the
    // call stack: member nesting comes from catalog data and may be deep.
    struct levelS {
        pShellDocBaseC document;  // whose members are being walked
        int next;                 // the member to visit next
    };
    std::vector<levelS> levels;
    // Only documents that already have MEMBERS are pushed, because getMembers would otherwise
    // append an empty MEMBERS to each one visited.
    if (hasChild(pShellMemberSetC::typeKey())) levels.push_back({pShellDocBaseC(getTreePtr(), 0), 0});
    while (!levels.empty()) {
        // level refers into the vector; it is not used after the push_back below, which may
        // reallocate.
        levelS& level = levels.back();
        pShellMemberSetC members = level.document.getMembers();
        if (level.next >= members.getCount()) {
            levels.pop_back();
            continue;
        }
        // With A's members B and C and B's member D, the visits run A, B, D, C.
        pShellDocBaseC member = members.getAt(level.next++);
        if (member.getCadIdent() == ident) return member;
        if (member.hasChild(pShellMemberSetC::typeKey())) levels.push_back({member, 0});
    }
    return pShellDocBaseC();
}

mzComStringC pShellDocBaseC::findFile(const mzComStringC& name) const {
    // Returning here means an empty name creates neither list.
    if (name.isEmpty()) return mzComStringC();
    mzComStringC wanted = slashed(name);
    mzComStringC found = findInList(getUsedFiles(), wanted);
    if (!found.isEmpty()) return found;
    // WANTFILES is read, and created when missing, only when USEDFILES had no match.
    return findInList(getWantFiles(), wanted);
}

mzComStringC pShellDocBaseC::resolveDefaultName() const {
    mzComStringC text = getDefaultNb();
    pShellCurVarSetC variables = getCurVarSet();
    const mzComStringC dollar("$"), dot(".");
    for (int replaced = 0; replaced < kMaxNameReferences; ++replaced) {
        // The search restarts at 0 each time, so a value just put in is scanned again.
        int start = text.indexOf(dollar, 0, 1);
        if (start < 0) break;
        int end = text.indexOf(dot, start + 1, 1);
        // A "$" without a later "." ends the loop, leaving the rest of the text as it is.
        if (end < 0) break;
        mzComStringC name = text.mid(start + 1, end - start - 1);
        pShellVarValueC variable = variables.findByName(name);
        mzComStringC value = variable.isValid() ? variable.getValue() : mzComStringC();
        // With W = 10 and H = 20, "P$W.x$H." becomes "P10x$H." and then "P10x20"; the closing "."
        // is consumed with the name.
        text.replace(start, end - start + 1, value);
    }
    return text;
}

pShellVariantC pShellDocBaseC::addVariant(const mzComStringC& name, const mzComStringC& value, int replace) {
    if (!isValid()) return pShellVariantC();
    // The pattern carries the wanted name and value and is used both to query the children and,
    // when appended, as the new variant.
    pShellVariantC pattern = pShellVariantC::create(1);
    pattern.setName(name);
    pattern.setValue(value);
    metaTreePtrT first = getTreePtr().getFirstChild();
    // A document without children skips the query, so a new variant is appended.
    metaTreePtrT found = first && pattern.isValid() ? metaTreeQuery(pattern.getTreePtr(), first, 1) : metaTreePtrT();
    // The check discards a match whose node is not a VARIANT.
    if (pShellVariantC::isVariant(found)) {
        if (!replace) return pShellVariantC(found, 0);
        metaTreePtrT removed = metaTreePtrT::detach(found);
        metaTreeRelease(removed);
    }
    // The pattern itself becomes the child, so the appended variant has only VARNAME and VARVALUE.
    return pShellVariantC(appendChild(pattern.getTreePtr(), 1), 0);
}
