/*
 * Builds a CAD part family from a parametric document. Create runs a fresh builder and turns
 * builder errors into 0, keeping the message. build works in this order: it resolves the target;
 * it returns at once when the part is open or already on disk; it creates the part from a
 * template; the feature factory adds every default body and then each member's values; for each
 * member it suppresses the features its instance does not use; it saves; and on request it writes
 * every member as its own file. featureNames is filled once per build and drives the suppression
 * lists.
 */
#include "buildseparam.h"

#include <string>

#include "TeskCadComm.h"
#include "TeskCadCommLog.h"
#include "TeskCadSystem.h"
#include "TeskCadWinCOM.h"
#include "TeskCadWinComUtils.h"
#include "TeskCadXchg.h"
#include "buildseparamfeaturefactory.h"
#include "gen3dBuildSteps.h"
#include "gen3dDocumentSave.h"
#include "m3dParamDocument.h"
#include "m3dParamFeature.h"
#include "m3dParamModel.h"
#include "mDocumentCreationOptions.h"
#include "metaObject.h"
#include "seApplicationUtils.h"
#include "seDocuments.h"
#include "seErrors.h"
#include "seLog.h"
#include "seOpenDocuments.h"
#include "seViews.h"
#include "solidedge/seDispIds.h"

namespace {

namespace did = solidedge::dispid;

const GUID kPartDocumentIid = {0x23C52E80, 0x4698, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};

template <class F>
decltype(auto) traced(const char* signature, int line, const char* text, F&& body) {
    return logTracedFrameT(__FILE__, signature, line, text, 5000, std::forward<F>(body));
}
#define TRACED(text, ...) traced(__func__, __LINE__, text, __VA_ARGS__)

// An empty _bstr_t can hold a null pointer, so the length is checked before converting. Names are
// then compared as exact, case-sensitive wide text.
std::wstring wide(const _bstr_t& text) { return text.length() ? std::wstring(static_cast<const wchar_t*>(text)) : std::wstring(); }
bool sameName(const _bstr_t& a, const _bstr_t& b) { return wide(a) == wide(b); }
_bstr_t bstrOf(const mzComStringC& text) { return _bstr_t(text.toStdWString().c_str()); }

// An integer option: 0 when empty or not a number.
long optionNumber(const mzComStringC& text) {
    // std::stol skips leading blanks and stops at the first non-digit, so "12abc" gives 12. "abc"
    // or an out-of-range number throws, which gives 0.
    std::wstring t = text.toStdWString();
    try {
        size_t used = 0;
        long v = std::stol(t, &used);
        return used ? v : 0;
    } catch (...) {
        return 0;
    }
}

// The member's name as a file name: every character a file name cannot
// hold becomes "_".
mzComStringC memberFileName(const _bstr_t& memberName) {
    // Example: the member name "M8 x 20/A" becomes "M8 x 20_A.par"; control characters below 32
    // are replaced as well.
    std::wstring name = wide(memberName);
    for (wchar_t& ch : name)
        if (ch < 32 || std::wstring(L"\\/:*?\"<>|").find(ch) != std::wstring::npos) ch = L'_';
    return mzComStringC(name.c_str()) + ".par";
}

}  // namespace

bool seParametricDocument::featureExists(const _bstr_t& featureName) const {
    // A linear scan with exact name comparison; build uses it to keep featureNames free of
    // duplicates.
    return TRACED("featureExists(featureName)", [&]() {
        for (const auto& name : featureNames)
            if (sameName(name, featureName)) return true;
        return false;
    });
}

std::list<_bstr_t> seParametricDocument::getSuppressedFeatures(m3dParamModelInstanceC& currentModelInstance) const {
    return TRACED("getSuppressedFeatures(currentModelInstance)", [&]() {
        // Starts from every feature name and removes one entry per feature the instance uses. With
        // names A, B, C and an instance using B, the result is A, C. A used name that is not in
        // the list removes nothing.
        std::list<_bstr_t> rest = featureNames;
        for (int i = 0; i < currentModelInstance.getFeatureInstanceCount(); ++i) {
            _bstr_t used = bstrOf(currentModelInstance.getFeatureInstance(i).getFeatureName());
            for (auto it = rest.begin(); it != rest.end(); ++it)
                if (sameName(*it, used)) {
                    rest.erase(it);
                    break;
                }
        }
        return rest;
    });
}

int seParametricDocument::indexOfDefaultInstance(m3dParamDocumentC& paramDocument) const {
    // Only the counts are compared, not the names: the first instance using as many features as
    // featureNames holds wins.
    return TRACED("indexOfDefaultInstance(paramDocument)", [&]() {
        for (int k = 0; k < paramDocument.getModelInstanceCount(); ++k)
            if (size_t(paramDocument.getModelInstance(k).getFeatureInstanceCount()) == featureNames.size()) return k;
        return 0;
    });
}

void seParametricDocument::populateMembers(IDispatch* members, mzComPathC folder) {
    // The member count is read again on each pass, and members are addressed from 1.
    for (long i = 1; i <= seCom::toLong(seCom::get(members, did::familyMembers::Count)); ++i) {
        seCom::dispatchPtrT member = seCom::item(members, i);
        seCom::call(member, did::familyMember::Apply);
        pumpMessages();
        seCom::dispatchPtrT part = seCom::queryDispatch(seCom::getObject(member, did::familyMember::Document), kPartDocumentIid);
        fitFirstWindowView(part);
        mzComStringC fileName = memberFileName(seCom::toText(seCom::get(member, did::familyMember::Name)));
        // Before the file is looked for: a device "exists" as a file would.
        checkTargetFileName(fileName);
        mzComPathC file = folder + fileName;
        mzComStringC fileText = file.toString();
        seCom::put(member, did::familyMember::FileName, seCom::bstr(fileText.toStdWString().c_str()));
        pumpMessages();
        // An existing file is only logged, never overwritten; Populate runs only when the path is
        // free.
        if (file.exists())
            SE_LOG(5000, mzComStringC("Member already exists: ") + fileText);
        else
            seCom::call(member, did::familyMember::Populate);
        pumpMessages();
    }
}

void setFamilyAttribute(mzComStringC requestedName, mzComStringC requestedValue, IDispatch* actPart,
                        IDispatch* familyMember) {
    TRACED("setFamilyAttribute(requestedName, requestedValue, actPart, familyMember )", [&]() {
        seCom::dispatchPtrT members = seCom::getObject(actPart, did::partDocument::FamilyMembers);
        for (long i = 1; seCom::toLong(seCom::get(members, did::familyMembers::VariableCount)) >= i; ++i) {
            seCom::dispatchPtrT variable = getFamilyVariable(familyMember, bstrOf(requestedName));
            if (variable) {
                seCom::call(variable, did::variable::SetValueText, {seCom::bstr(requestedValue.toStdWString().c_str())});
                break;
            }
        }
        // A new part variable is always added and registered as a family column, whether or not
        // the member already had a variable of that name.
        seCom::dispatchPtrT variables = seCom::queryDispatch(seCom::getObject(actPart, did::partDocument::Variables), kVariablesIid);
        seCom::dispatchPtrT added = seCom::callObject(
            variables, did::variables::Add,
            {seCom::bstr(requestedName.toStdWString().c_str()), seCom::bstr(requestedValue.toStdWString().c_str()),
             seCom::missing()});
        seCom::call(members, did::familyMembers::AddFamilyVariable, {seCom::disp(added)});
    });
}

int seParametricDocument::Create(seCreation3dS& ctrl, metaObjectC& obj) {
    return TRACED("Create(ctrl,obj)", [&]() {
        applicationFlagGuardC guard(false, ctrl.application);
        // A fresh builder is made on each call, so featureNames starts empty.
        seParametricDocument builder;
        try {
            return builder.build(ctrl, obj);
        } catch (const errorC& error) {
            ctrl.message = error.text;
            SE_LOG(5000, error.text);
            TeskCadXchg::displayCreationWarningI(TeskCadXchg::warnLevel(error.code), mzComStringC("Create Document"),
                                                 error.text, TeskCadComm::getUserApplicationName(), __FILE__,
                                                 __func__, __LINE__);
            return 0;
        } catch (...) {
            return 0;
        }
    });
}

int seParametricDocument::build(seCreation3dS& ctrl, metaObjectC& obj) {
    m3dParamDocumentC document(obj.getTreePtr(), 0);
    // Creation options are set up on the tree before they are read; a failure throws errorC, which
    // Create reports.
    if (!TeskCadXchg::setupMetaCreationOptionsShowError(document.getTreePtr(), mzComStringC("velarix")))
        throw errorC(mzComStringC("SEParametricDocumentC: Couldn't setup creation options"));
    mDocumentCreationOptionsC options = document.getCreationOptions();

    mzComStringC fileName = creationOptionText(options, "FileName");
    seCom::dispatchPtrT open;
    // A document that is already open counts as success and records the bare file name, not a path
    // in the pool folder.
    if (docIsLoaded(ctrl.application, fileName, open)) {
        SE_LOG(5000, fileName + " is already loaded in session");
        ctrl.documentNames.pushBack(fileName);
        return 1;
    }

    // poolPath may hold environment references, which are resolved before the path is normalised.
    mzComPathC folder = mzComPathC(TeskCadSystem::resolveEnvironment(creationOptionText(options, "poolPath"))).normalized();
    folder.makeDirectory();  // a failure shows as the save failure
    mzComStringC target = (folder + fileName).toString();
    SE_LOG(5000, mzComStringC("Partname from callback: ") + target);
    // Before the file is looked for: a device "exists" as a file would.
    checkTargetFileName(fileName);
    // A file already on disk is taken as the result: nothing is built and its full path is
    // recorded.
    if (TeskCadSystem::fileExists(target)) {
        SE_LOG(5000, mzComStringC("fileExists: ") + target);
        ctrl.documentNames.pushBack(target);
        return 1;
    }

    // A member file name that cannot be written refuses the build before
    // anything is made, as the target's own name does.
    const bool populate = optionNumber(creationOptionText(options, "PopulateMembers")) != 0;
    if (populate)
        for (int k = 0; k < document.getModelInstanceCount(); ++k)
            checkTargetFileName(memberFileName(bstrOf(document.getModelInstance(k).getName())));

    mzComStringC templateName = creationOptionText(options, "TemplateName");
    seCom::dispatchPtrT documents = seCom::getObject(ctrl.application, did::application::Documents);
    int found = 0;
    double unitBase = document.getDocPrefs().getDesignUnitBase(&found);
    seCom::dispatchPtrT part;
    createNewDocFromTemplate(mzComStringC("SolidEdge.PartDocument"), templateName, unitBase, documents, part);

    // The document's unit base is set to 1000 after the part exists and before any feature measure
    // is read.
    document.setUnitBase(1000.0, true);

    FeatureFactoryC& factory = FeatureFactoryC::instance();
    // Each feature name is collected once, in document order; the suppression lists are built
    // against this list.
    for (int i = 0; i < document.getFeatureCount(); ++i) {
        _bstr_t name = bstrOf(document.getFeature(i).getName());
        if (!featureExists(name)) featureNames.push_back(name);
    }
    factory.CreateDefaultFeatures(document, part);

    seCom::dispatchPtrT members = seCom::getObject(part, did::partDocument::FamilyMembers);
    int instances = document.getModelInstanceCount();
    // All members are added first, by instance name, and the next loop takes item k + 1 as
    // instance k's member.
    for (int k = 0; k < instances; ++k)
        seCom::call(members, did::familyMembers::Add, {seCom::bstr(document.getModelInstance(k).getName().toStdWString().c_str())});
    for (int k = 0; k < instances; ++k) {
        m3dParamModelInstanceC instance = document.getModelInstance(k);
        seCom::dispatchPtrT member = seCom::item(members, k + 1);
        factory.CreateFeatures(instance, part, member);
        std::list<_bstr_t> suppressed = getSuppressedFeatures(instance);
        seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        seCom::dispatchPtrT model = seCom::item(models, 1);
        seCom::dispatchPtrT features = seCom::getObject(model, did::model::Features);
        long count = seCom::toLong(seCom::get(features, did::features::Count));
        // Every feature of the first model whose name is in the instance's unused list is
        // suppressed for this member; the search stops at the first equal name.
        for (long j = 1; j <= count; ++j) {
            seCom::dispatchPtrT feature = seCom::item(features, j);
            _bstr_t name = TeskCadWin::getDispatchName(feature);
            for (const auto& s : suppressed)
                if (sameName(s, name)) {
                    seCom::call(member, did::familyMember::AddSuppressedFeature, {seCom::disp(feature)});
                    break;
                }
        }
        // The member is applied and the view fitted before the next member is filled.
        seCom::call(member, did::familyMember::Apply);
        pumpMessages();
        fitFirstWindowView(part);
    }

    // The member named like the selected instance is applied again before saving; with no match,
    // the part keeps the last member's state.
    _bstr_t selected = bstrOf(document.getSelectedInstance().getName());
    for (long i = 1; i <= seCom::toLong(seCom::get(members, did::familyMembers::Count)); ++i) {
        seCom::dispatchPtrT member = seCom::item(members, i);
        if (sameName(seCom::toText(seCom::get(member, did::familyMember::Name)), selected)) {
            seCom::call(member, did::familyMember::Apply);
            break;
        }
    }

    // DocumentState is read as an integer (0 when absent or not a number) and set before the
    // family and the first model are updated.
    seCom::put(part, did::document::Status, seCom::i4(optionNumber(creationOptionText(options, "DocumentState"))));
    seCom::call(part, did::partDocument::UpdateFamily);
    seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
    seCom::call(seCom::item(models, 1), did::model::Update, {seCom::missing()});
    fitFirstWindowView(part);

    // Every answer of the save but S_OK (a success code such as S_FALSE, a
    // failing HRESULT, an exception of the call) is the saving error, which
    // the user is shown; the call helper raises the failures before the
    // result could be compared.
    HRESULT saved = S_OK;
    bool raised = false;
    seCom::argsT saveArgs{seCom::bstr(target.toStdWString().c_str())};
    // SaveAs takes the target followed by eight omitted optional arguments.
    for (int i = 0; i < 8; ++i) saveArgs.push_back(seCom::missing());
    try {
        seCom::invoke(part, did::document::SaveAs, DISPATCH_METHOD, saveArgs, &saved);
    } catch (const _com_error&) {
        raised = true;
    }
    if (raised || saved != S_OK) throw errorC(mzComStringC("Error while saving part: ") + target);

    // Members are written only after the part itself saved with S_OK, and the part is closed after
    // that.
    if (populate) populateMembers(members, folder);

    seCom::call(part, did::document::Close, {seCom::missing(), seCom::missing(), seCom::missing()});
    SE_LOG(5000, mzComStringC("Add part to collection: ") + target);
    // The full target path becomes the last document name, which is where Create's caller finds
    // it.
    ctrl.documentNames.pushBack(target);
    return 1;
}
