/*
 * Splits and joins member references (a connection-point name, "@", then a member path) and
 * converts between a member path and the member it addresses. resolveMemberPath consumes the path
 * from its last "@" backward: each number picks a member at the current assembly level, and the
 * walk then descends into that member's sub-assembly. buildPath climbs from a member the same way,
 * so its text lists the innermost position first. All the functions share the one static "@"
 * separator.
 */
#include "m3dMemberPath.h"

#include "m3dPart.h"

namespace {

const mzComStringC& at() {
    static const mzComStringC separator("@", -1);
    return separator;
}

}  // namespace

int splitNameAndNumber(mzComStringC& text) {
    int position = text.lastIndexOf(at());
    if (position < 0) {
        int number = text.toInt();
        text.clear();
        return number;
    }
    // For "a@12" the last "@" stands at 1, so this answers 12 and leaves "a".
    int number = text.mid(position + 1).toInt();
    text = text.left(position);
    return number;
}

mzComStringC splitReference(const mzComStringC& reference) {
    int position = reference.indexOf(at());
    return position < 0 ? mzComStringC() : reference.mid(position + 1);
}

mzComStringC referenceConnPointName(const mzComStringC& reference) {
    int position = reference.indexOf(at());
    return position < 0 ? mzComStringC() : reference.left(position);
}

mzComStringC setReferenceConnPointName(const mzComStringC& reference, const mzComStringC& name) {
    mzComStringC result(name);
    result += at();
    result += splitReference(reference);
    return result;
}

m3dMemberC resolveMemberPath(const mzComStringC& path, const metaObjectVirtualDataBaseC& assembly) {
    metaTreePtrT current = assembly.getTreePtr();
    if (!isAssemblyNode(current)) return m3dMemberC();
    mzComStringC rest(path);
    for (;;) {
        // For "2@3" the first split answers 3 (index 2) and leaves "2", and the next answers 2
        // (index 1) and leaves the text empty. A zero or non-numeric position gives -1 and so an
        // empty member.
        int index = splitNameAndNumber(rest) - 1;
        m3dMembersC members(current, 0);
        if (index < 0 || index >= members.getMemberCount()) return m3dMemberC();
        m3dMemberC member = members.getMember(index);
        if (!isMemberNode(member.getTreePtr())) return m3dMemberC();
        // Only an empty rest ends the walk; any remaining position needs a sub-assembly below the
        // chosen member.
        if (rest.isEmpty()) return member;
        metaTreePtrT sub = member.findChild(m3dAsmC::typeKey());
        if (!sub) return m3dMemberC();
        current = sub;
    }
}

namespace {

bool buildPath(metaTreePtrT current, metaTreePtrT target, mzComStringC& path) {
    if (!isMemberNode(current)) return false;
    for (;;) {
        metaTreePtrT holder = current.getParent();
        // A node without a parent gets -1 here, so the climb fails on it.
        int position = holder ? m3dMembersC(holder, 0).indexOfMember(metaObjectVirtualDataBaseC(current, 0)) : -1;
        if (position < 0) return false;
        if (!path.isEmpty()) path += at();
        path += mzComStringC::number(position + 1);
        if (!isAssemblyNode(holder)) return false;
        if (holder == target) return true;
        // Climbs from the sub-assembly node to the member that holds it, whose position comes next
        // in the path.
        current = holder.getParent();
        if (!isMemberNode(current)) return false;
    }
}

}  // namespace

// A member outside the assembly leaves no partial path behind.
bool buildMemberPath(const metaObjectVirtualDataBaseC& assembly, const metaObjectVirtualDataBaseC& member,
                     mzComStringC& path) {
    path.clear();
    if (buildPath(member.getTreePtr(), assembly.getTreePtr(), path)) return true;
    // buildPath may have appended positions before failing, so they are cleared here.
    path.clear();
    return false;
}

mzComStringC buildMateMemberReference(const metaObjectVirtualDataBaseC& assembly,
                                      const metaObjectVirtualDataBaseC& member, const mzComStringC& name) {
    mzComStringC path;
    if (!buildMemberPath(assembly, member, path)) return mzComStringC();
    m3dDocumentC document = m3dMemberC(member.getTreePtr(), 0).getDocument();
    metaTreePtrT part = document.getTreePtr();
    // A member whose document is an assembly rather than a part gets no reference.
    if (!part || !part.hasKey() || part.getKey() != m3dPartC::typeKey()) return mzComStringC();
    m3dConnPointC point = m3dPartC(part, 0).getConnections().findByName(name);
    if (!isConnPointNode(point.getTreePtr())) return mzComStringC();
    mzComStringC reference = point.getName();
    reference += at();
    reference += path;
    return reference;
}

m3dMemberC findMemberByReference(const mzComStringC& reference, const metaObjectVirtualDataBaseC& assembly) {
    return resolveMemberPath(splitReference(reference), assembly);
}

m3dConnPointC findConnPointByReference(const mzComStringC& reference, const metaObjectVirtualDataBaseC& assembly) {
    m3dMemberC member = findMemberByReference(reference, assembly);
    if (!member.isValid() || !member.hasPart()) return m3dConnPointC();
    return member.getPart().getConnections().findByName(referenceConnPointName(reference));
}

// work is declared after path, so it copies the already split path.
memberPathC::memberPathC(const mzComStringC& reference) : path(splitReference(reference)), work(path) {}

int splitNameAndNumber(memberPathC& path) { return splitNameAndNumber(path.work); }
