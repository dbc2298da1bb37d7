// The ASSEMBLY handler: builds the member documents depth first (each
// member's PART or ASSEMBLY through the reader, its file name the last one
// recorded), then the assembly from its template with one occurrence per
// member at the member's placement, the mates, hidden planes, attributes,
// identifier and physical properties between the catalog's creation
// callbacks, the named view, PMI dimensions, and the save. An assembly
// open or on disk is only named.
#include <cmath>
#include <string>
#include <vector>

#include "TeskCadCommLog.h"
#include "TeskCadSystem.h"
#include "assemblyHandler.h"
#include "gen3dBuildSteps.h"
#include "gen3dContext.h"
#include "gen3dDocumentSave.h"
#include "m3dAsm.h"
#include "m3dMate.h"
#include "m3dPart.h"
#include "pmiDimensions.h"
#include "seApplicationUtils.h"
#include "seDocAttr.h"
#include "seDocuments.h"
#include "seErrors.h"
#include "seLog.h"
#include "seOpenDocuments.h"
#include "seProperties.h"
#include "seViews.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace {

namespace did = solidedge::dispid;


// Each item of a collection (count read before every step, items from 1)
// gets the Boolean put.
void putOnEach(IDispatch* collection, DISPID countId, DISPID flagId, bool value) {
    // Count is re-read before each item, so the loop follows the collection even if its size
    // changes while flags are put.
    for (long i = 1;; ++i) {
        seCom::needObject(collection);
        if (i > seCom::toLong(seCom::get(collection, countId))) break;
        seCom::dispatchPtrT item = seCom::item(collection, i);
        seCom::needObject(item.GetInterfacePtr());
        seCom::put(item, flagId, seCom::vbool(value));
    }
}

bool excludedFromBom(m3dDocumentContainerC& member) {
    if (member.hasAssembly()) return member.getAssembly().getAsmAttr().getExcludeFromBom(nullptr) != 0;
    // The part's attribute tree is read as assembly attributes so that the same exclude-from-BOM
    // accessor can be used.
    if (member.hasPart()) return m3dAsmAttrC(member.getPart().getPartAttr().getTreePtr(), 0).getExcludeFromBom(nullptr) != 0;
    return false;
}

bool negativePart(m3dDocumentContainerC& member) { return member.hasPart() && member.getPart().isNegative(); }

void buildAssembly(metaReaderC& reader, metaTreePtrT node, m3dAsmC& ass, mDocumentCreationOptionsC& opts,
                   gen3dLocalDataC& local, const gen3dTargetS& target) {
    IDispatch* application = local.creation->application.GetInterfacePtr();
    seCom::needObject(application);
    auto idle = [&]() { seCom::call(application, did::application::DoIdle); };

    SE_LOG(5000, mzComStringC("Assembly not found"));
    m3dMembersC members = ass.getMembers();
    int n = members.getCount(mzComStringC("MEMBER", -1));
    SE_LOG(5000, mzComStringC("Create members"));
    std::vector<mzComStringC> memberNames;
    // Negative parts get an empty name, so memberNames stays indexed like the members. Depth is
    // raised only around the recursive build of each member.
    for (int i = 0; i < n; ++i) {
        SE_LOG(5000, mzComStringC("Member index: ") + mzComStringC::number(i, 10));
        m3dMemberC member = members.getMember(i);
        if (negativePart(member)) {
            memberNames.push_back(mzComStringC(""));
            continue;
        }
        ++local.depth;
        reader.exeNode(member.getDocument().getTreePtr(), nullptr, 0);
        --local.depth;
        // Relies on the member's execute having pushed its target name last, which it does whether
        // or not it built the member.
        mzComStringC name = lastDocumentName(local.creation->documentNames);
        SE_LOG(5000, mzComStringC("Member name: ") + name);
        memberNames.push_back(name);
    }

    idle();
    // The before-create callback runs before the document exists, and it is passed the abort
    // message shown.
    runCreationCallback(opts, "DocBeforeCreate", ass.getTreePtr(), nullptr, "beforAsmCreate:Abort");
    idle();
    seCom::dispatchPtrT documents = seCom::getObject(application, did::application::Documents);
    mzComStringC templateName = creationOptionText(opts, "TemplateName");
    seCom::dispatchPtrT document;
    createDocFromTemplate(SolidEdgeAssembly::IID_AssemblyDocument, mzComStringC("SolidEdge.AssemblyDocument"),
                          templateName, ass.getAsmPrefs().getDesignUnitBase(nullptr), documents, document);
    // A failed template creation stops the build with a translated message naming the file and the
    // template.
    if (!document) {
        mzComStringC message = translateAddinString(L"Erstellen vom Dokument %1 mit ausgew\u00e4hlter Vorlage %2 fehlgeschlagen.")
                                   .arg(creationOptionText(opts, "FileName"))
                                   .arg(templateName);
        SE_LOG(5000, message);
        throw errorC(message);
    }
    gen3dAsmC context(ass.getTreePtr(), document);
    {
        // The guard lasts for the occurrence adds, the mates and the hiding of planes.
        applicationFlag44GuardC screenGuard(local.creation->application);
        SE_LOG(5000, mzComStringC("Add members to assembly"));
        for (int i = 0; i < n; ++i) {
            m3dMemberC member = members.getMember(i);
            if (negativePart(member)) continue;
            double matrix[16];
            member.getMatrix(matrix);
            // Each placement must be finite, and it is orthonormalised before it is passed as a
            // 16-value array.
            checkFiniteNumbers(matrix, 16, itemText(mzComStringC("MEMBER"), memberNames[size_t(i)]));
            orthonormalizeMatrix4x4(matrix);
            seCom::doubleArrayC placement(matrix, 16);
            SE_LOG(5000, mzComStringC("Add Member: ") + memberNames[size_t(i)]);
            seCom::dispatchPtrT occurrences = seCom::getObject(document, did::assemblyDocument::Occurrences);
            seCom::needObject(occurrences.GetInterfacePtr());
            _bstr_t file = memberNames[size_t(i)].toBstr();
            seCom::dispatchPtrT occurrence = seCom::callObject(
                occurrences, did::occurrences::AddWithMatrix, {seCom::bstr(file), seCom::arrayRef(placement.ref())});
            seCom::needObject(occurrence.GetInterfacePtr());
            // IncludeInBom is always set, and it is turned back off for a member that excludes
            // itself.
            seCom::put(occurrence, did::occurrence::IncludeInBom, seCom::vbool(true));
            if (excludedFromBom(member)) seCom::put(occurrence, did::occurrence::IncludeInBom, seCom::vbool(false));
        }
        SE_LOG(5000, mzComStringC("Create Assembly constraints"));
        // Mates run with the assembly context, after every occurrence exists.
        reader.exeNode(ass.getMates().getTreePtr(), &context, 0);
        SE_LOG(5000, mzComStringC("Make refplanes invisible"));
        seCom::dispatchPtrT planes = seCom::getObject(document, did::assemblyDocument::AsmRefPlanes);
        putOnEach(planes, did::asmRefPlanes::Count, did::asmRefPlane::Visible, false);
    }
    SE_LOG(5000, mzComStringC("Add assembly attributes"));
    seCom::dispatchPtrT sets = seCom::queryDispatch(seCom::getObject(document, did::document::PropertySets),
                                                    SolidEdgeFramework::IID_PropertySets);
    setDocumentAttributes(opts.getAttrMap(), sets);
    mzComStringC ident = documentIdentifierText(ass.getMident());
    // The identifier is written to the "Custom" set only when it is not empty.
    if (ident.length() > 0) SetMident(sets, mzComStringC("Custom"), ident, 1);
    // Physical properties are written before the property sets are saved.
    meta3dComAssC::setPhysicalProperties(opts, &local, document, ass);
    seCom::needObject(sets.GetInterfacePtr());
    seCom::call(sets, did::propertySets::Save);

    SE_LOG(5000, mzComStringC("Activate members"));
    // All members are activated, and then each occurrence is hidden.
    seCom::call(document, did::assemblyDocument::ActivateAll);
    putOnEach(seCom::getObject(document, did::assemblyDocument::Occurrences), did::occurrences::Count,
              did::occurrence::Displayed, false);

    idle();
    runCreationCallback(opts, "DocAfterCreate", ass.getTreePtr(), document, "Assembly after create abort");
    idle();
    applyViewInformation(document, ass, true);
    // Dimensions are added only when the option text is exactly "1" and the mode is not 3.
    if (creationOptionText(opts, "CreateDimensions") == mzComStringC("1") && local.mode != 3)
        add_dimensions_assy(ass, node, document);
    // The model and document are updated before the save, and the document is closed afterwards
    // with all optional arguments missing.
    seCom::call(document, did::document::UpdateModel);
    seCom::call(document, did::document::UpdateDocument);
    logTracedFrameT(__FILE__, __func__, __LINE__, "saveAsm", 5000, [&]() {
        meta3dComAssC::saveAsm(document, ass, target.fullName, target.folder, opts, *local.creation);
    });
    seCom::call(document, did::document::Close, {seCom::missing(), seCom::missing(), seCom::missing()});
}

}  // namespace

// Rows 0 and 1 are scaled to unit length over their first three entries, and a zero row is left as
// it is. Row 2 becomes their cross product. For example, (2,0,0) and (0,3,0) become (1,0,0) and
// (0,1,0), and row 2 becomes (0,0,1). Entries 3, 7, 11 and 12 to 15 are untouched.
void orthonormalizeMatrix4x4(double m[16]) {
    for (int row = 0; row < 2; ++row) {
        double* r = m + row * 4;
        double length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        if (length > 0)
            for (int k = 0; k < 3; ++k) r[k] /= length;
    }
    m[8] = m[1] * m[6] - m[2] * m[5];
    m[9] = m[2] * m[4] - m[0] * m[6];
    m[10] = m[0] * m[5] - m[1] * m[4];
}

// Registers the handler under the assembly record's type key.
meta3dComAssC::meta3dComAssC() : myMetaComC(m3dAsmC::typeKey()) {}

// The assembly is built only when the target is neither open nor on disk. Its full name is
// recorded either way, so a parent assembly can read it back as the last document name.
void meta3dComAssC::execute(metaReaderC& reader, metaTreePtrT node, void*) {
    GEN3D_EXECUTE_FRAME({
        m3dAsmC ass(node.getParent(), 0);
        gen3dLocalDataC& local = *static_cast<gen3dLocalDataC*>(reader.context());
        mDocumentCreationOptionsC opts = ass.getCreationOptions();
        SE_LOG(5000, mzComStringC("Checkpoint"));
        gen3dTargetS target = targetOfOptions(opts);
        SE_LOG(5000, mzComStringC("Assemblyname from callback: ") + target.fullName);
        // Before the name is looked up: a device "exists" as a file would.
        checkTargetFileName(creationOptionText(opts, "FileName"));
        if (!targetPresent(local.creation->application, target)) {
            buildAssembly(reader, node, ass, opts, local, target);
        }
        local.creation->documentNames.pushBack(target.fullName);
    });
}
